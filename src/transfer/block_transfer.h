// One configuration block per ConfirmedPrivateTransfer request (vendor 935):
// read from the device (service 0), written to it (service 1), or written to
// the HEX image in the offline mode.
#pragma once

#include <cstdint>

#include "config/records.h"

namespace tw::transfer {

struct TransferState;

constexpr uint16_t kVendorId = 935;

// Returns the invoke ID of the request it started, or 0 when it started none
// (always 0 offline).
uint8_t TransferBlock(TransferState& ctx, config::BlockType block_type, uint8_t block_index);

// Drops the parameters of a write that is waiting to be sent again (start of
// a command).
void ForgetHeldBlock(TransferState& ctx);

}  // namespace tw::transfer
