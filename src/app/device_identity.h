// Before a command writes into a controller or reads its configuration, the
// device at the bound address must be the one named: a stale address cache
// line or a wrong --address would otherwise reach another controller.
#pragma once

#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::command {
struct CommandState;
}

namespace tw::app {

// Asks the device at `address` for Device `instance`'s object-identifier and,
// when it is not that device, for its own (the wildcard instance). True when it
// is `instance`; otherwise the command fails: "Error: The device at A.B.C.D:P
// is N, not M" (or "... is not M"), "Error: TSM Timeout!" for a silent device,
// or the stop text.
bool ConfirmDeviceIdentity(command::CommandState& ctx, uint32_t instance, const bacnet::BacAddress& address,
                           uint32_t max_apdu);

}  // namespace tw::app
