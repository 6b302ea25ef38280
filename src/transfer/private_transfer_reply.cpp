/*
 * Turns the device's ConfirmedPrivateTransfer acknowledgement into either printed configuration or
 * a command failure. The ack is decoded to its parameter octets. Service number 0 carries a block
 * type, a block index and the block's content, which go to PrintBlock. Any other service number
 * carries a single result code. Every failure passes through Fail, which puts the reader's current
 * line number in front of the text.
 */
#include "transfer/private_transfer_reply.h"

#include "bacnet/encoding.h"
#include "bacnet/private_transfer.h"
#include "command/command_state.h"
#include "config/reader.h"
#include "transfer/config_printer.h"
#include "transfer/transfer_state.h"

namespace tw::transfer {

namespace {

// Indexed by the write result code. Slot 0 is never read, because code 0 means success and returns
// before the lookup.
const char* const kResultTexts[] = {
    nullptr,
    "Device returned \"Value Out Of Range\" error response!\n",
    "Device returned \"Incorrect Block Version Number\" error response!\n",
    "Device returned \"Incorrect Block Type\" error response!\n",
    "Device returned \"Wrong Data Type For Value\" error response!\n",
    "Device returned \"Object ID Already In Use\" error response!\n",
    "Device returned \"Object Name Already In Use\" error response!\n",
    "Device returned \"Incorrect Model Type\" error response!\n",
};

void Fail(config::ConfigState& ctx, const char* text) {
    command::FailCommand(ctx, "Line %d: Error - %s", ctx.reader.line, text);
}

// One Unsigned whose tag number must be 2 (the class is not looked at).
bool TakeUnsigned(const uint8_t* in, size_t len, size_t* pos, uint32_t* value) {
    bacnet::TagHeader h;
    size_t hs = bacnet::DecodeTagHeader(in + *pos, len - *pos, &h);
    // A header that does not decode (size 0), another tag number, or an opening or closing tag
    // ends the parse with false.
    if (hs == 0 || h.number != 2 || h.opening || h.closing) return false;
    *pos += hs;
    // The value's length must fit in the octets left after the header before its content is
    // decoded; pos then moves past the content too.
    if (h.lvt > len - *pos) return false;
    *pos += bacnet::DecodeUnsigned(in + *pos, len - *pos, h.lvt, value);
    return true;
}

}  // namespace

void FailUnexpectedResponse(config::ConfigState& ctx) {
    // An answer that does not decode is an unexpected response to what we asked.
    Fail(ctx, ctx.CommandMode == command::Mode::kRead ? "Unexpected response to read request from device!\n"
                                                      : "Unexpected response to write request from device!\n");
}

void HandlePrivateTransferAck(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress&,
                              const bacnet::ComplexAckHeader&) {
    if (context == nullptr) return;  // no command waits for it
    // The handler gets the waiting command's CommandState pointer, and the object it points at is
    // a TransferState, so it is downcast to reach the printer state.
    TransferState& ctx = static_cast<TransferState&>(*static_cast<command::CommandState*>(context));
    bacnet::PrivateTransferData ack;
    if (bacnet::DecodePrivateTransferAck(data, len, &ack) < 0) {
        FailUnexpectedResponse(ctx);
        return;
    }
    const uint8_t* p = ack.parameters;
    const size_t n = ack.parameters_len;
    size_t pos = 0;
    if (ack.service_number == 0) {
        uint32_t type = 0;
        uint32_t index = 0;
        if (!TakeUnsigned(p, n, &pos, &type) || !TakeUnsigned(p, n, &pos, &index)) {
            Fail(ctx, "Unexpected response to read request from device!\n");
            return;
        }
        // Everything after the two numbers is the block's content; type and index are narrowed to
        // 8 bits for the printer.
        PrintBlock(ctx, static_cast<uint8_t>(type), static_cast<uint8_t>(index), p + pos, n - pos);
        return;
    }
    uint32_t result = 0;
    if (!TakeUnsigned(p, n, &pos, &result)) {
        Fail(ctx, "Unexpected response to write request from device!\n");
        return;
    }
    if (result == 0) return;
    // Codes 1 to 7 have fixed texts; for example, 3 gives the "Incorrect Block Type" text.
    if (result <= 7) {
        Fail(ctx, kResultTexts[result]);
        return;
    }
    // Unknown codes are failures too: the block was not confirmed as written.
    char text[96];
    snprintf(text, sizeof text, "Device returned unknown error response [%lu]!\n", static_cast<unsigned long>(result));
    Fail(ctx, text);
}

}  // namespace tw::transfer
