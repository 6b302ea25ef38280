// The key of the configuration language behind each value of a block, in
// the block's order, for the warnings of Get Config.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::transfer {

constexpr size_t kMaxBlockFields = 96;

struct BlockFieldNames {
    const char* name[kMaxBlockFields];
    size_t count = 0;
};

// Names of the values after the leading Unsigned 0 of a block of `type`.
// `controller_type` is the model of the general block (its own value for
// a general block); `tail_count` the number of values a digital input has
// after its trigger type (0 to 3).
void NamesOfBlock(config::BlockType type, command::ControllerModel controller_type, size_t tail_count,
                  BlockFieldNames* out);

}  // namespace tw::transfer
