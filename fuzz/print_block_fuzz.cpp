// Feeds arbitrary blocks, as a device could send them in a read reply,
// through the private-transfer reply handler and the printer. No input may
// make them read past the block or write past a field.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bacnet/handler_tables.h"
#include "command/command_state.h"
#include "transfer/config_printer.h"
#include "transfer/private_transfer_reply.h"
#include "transfer/transfer_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tw;
    static FILE* sink = fopen("/dev/null", "wb");
    if (size < 3) return 0;
    // Each input is a command of its own.
    auto state = std::make_unique<transfer::TransferState>();
    transfer::TransferState& ctx = *state;
    ctx.ConfigTextFile = sink;
    ctx.CommandMode = command::Mode::kRead;
    ctx.CommandError = false;
    // First octet: the controller type the meters are decoded by; the rest a
    // whole ACK's service data, or a bare block when the second octet is odd.
    ctx.ControllerType = command::ModelOf(data[0] % 12);
    std::vector<uint8_t> body(data + 2, data + size);  // exact size: overreads are caught
    if (data[1] & 1) {
        transfer::PrintBlock(ctx, static_cast<uint8_t>(data[1] >> 1 & 7), static_cast<uint8_t>(data[1] >> 4),
                             body.data(), body.size());
    } else {
        bacnet::BacAddress src;
        bacnet::ComplexAckHeader header;
        transfer::HandlePrivateTransferAck(static_cast<command::CommandState*>(&ctx), body.data(), body.size(), src, header);
    }
    ctx.ConfigTextFile = nullptr;
    return 0;
}
