// The fixed sequence of configuration blocks that each controller model's
// file holds.
#pragma once

#include <cstdint>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::config {

// Block type that follows `block_type` in the sequence of `controller_type`;
// 7 after the last. Types 0 to 4 for the QTR-5100, then 5 (meters) for the
// QTR-5100WM and QTR-5100MB, 6 (Modbus points) for every other model.
BlockType NextBlockType(command::ControllerModel controller_type, BlockType block_type);

// Highest block index of a type for a model (meters: 62 on the QTR-5100MB),
// 0 for a type that has no blocks.
int32_t LastBlockIndex(command::ControllerModel controller_type, BlockType block_type);

}  // namespace tw::config
