// Turns a section record into its configuration block: three header values
// (Unsigned type, Unsigned index, Unsigned 0) and the section's fields, all
// application-tagged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/records.h"

namespace tw::command {
struct CommandState;
}

namespace tw::config {

// `record` points at the record of the block type (GeneralConfig for 0,
// AnalogInputConfig for 1, ...). Writes at most `capacity` bytes to `out` and
// returns the block length; 0 for a type above 6, an index out of bounds or a
// block that does not fit. The meter tail follows ControllerType.
size_t EncodeBlock(command::CommandState& ctx, BlockType block_type, uint32_t index, const void* record, uint8_t* out,
                   size_t capacity);

}  // namespace tw::config
