// The Make HEX form of one trend-log property write: a WriteProperty request
// with invoke ID 0 as one line of the HEX image.
#pragma once

#include <cstdint>

#include "bacnet/bacnet_types.h"
#include "command/command_state.h"

namespace tw::trendlog {

// Writes the request for `property` of Trend Log `instance` with the values
// from `first` on. A request that would not fit one APDU is left out of the
// image. Returns false only when the image file could not be written
// (CommandError is then set).
bool WriteTrendLogImageLine(command::CommandState& ctx, uint32_t instance, uint32_t property,
                            const bacnet::AppValue* first);

}  // namespace tw::trendlog
