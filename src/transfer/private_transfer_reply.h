// The ConfirmedPrivateTransfer-ACK handler: a read reply goes to the printer,
// a write reply is a result code.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/handler_tables.h"

namespace tw::config {
struct ConfigState;
}

namespace tw::transfer {

// Fails the command with the line and the "Unexpected response to read/write
// request from device!" text of its mode: the answer to a block request was
// no reply that decodes.
void FailUnexpectedResponse(config::ConfigState& ctx);

// `context`: the transfer::TransferState of the command that waits (as its
// command::CommandState*), or null.
void HandlePrivateTransferAck(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                              const bacnet::ComplexAckHeader& header);

}  // namespace tw::transfer
