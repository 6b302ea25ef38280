// The command context as the block transfer sees it: the configuration
// layer's state, the printer's last record of every block type and the
// request being sent.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/limits.h"
#include "config/config_state.h"
#include "transfer/block_decoder.h"

namespace tw::transfer {

struct TransferBuffers {
    uint8_t pdu[bacnet::kMaxPdu];
    uint8_t parameters[bacnet::kMaxApdu];
    size_t parameters_len;
    // A write whose section was read but whose request could not go out keeps
    // its parameters, so that the retry does not read the next section.
    bool held;
    config::BlockType held_type;
    uint8_t held_index;
};

struct TransferState : config::ConfigState {
    PrinterState printer = {};
    TransferBuffers transfer_buffers = {};
};

}  // namespace tw::transfer
