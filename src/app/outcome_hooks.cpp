/*
 * Records how each confirmed request ended, for the command that waits on it; a null context drops
 * the reply. Error, Reject and Abort all end in Report, which sets LastErrorClass, LastErrorCode
 * and CommandError and formats StatusMessage. ReadProperty and ReadPropertyMultiple acks are
 * decoded into a newly allocated ReadAccessSpec and put in AckMailbox for the waiting command to
 * take. RegisterHandlers enters these hooks into the stack's dispatcher tables, after the local
 * device is initialised.
 */
#include "app/outcome_hooks.h"

#include <cstdio>
#include <new>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/local_device.h"
#include "bacnet/private_transfer.h"
#include "bacnet/read_access.h"
#include "bacnet/stack_state.h"
#include "command/command_state.h"
#include "command/failure_report.h"
#include "transfer/private_transfer_reply.h"

namespace tw::app {

namespace {

// The error class that Reject and Abort reports carry; only their codes differ.
constexpr uint16_t kErrorClassServices = 5;

// The report text is bounded by the size of StatusMessage.
void Report(command::CommandState& ctx, uint16_t error_class, uint16_t error_code) {
    ctx.LastErrorClass = error_class;
    ctx.LastErrorCode = error_code;
    ctx.CommandError = true;
    FormatFailureReport(error_class, error_code, ctx.StatusMessage, sizeof ctx.StatusMessage);
}

using AckDecoder = int (*)(const uint8_t*, size_t, bacnet::ReadAccessSpec*);

// The mailbox owns the decoded reply once stored. If the allocation fails, the ack is dropped and
// nothing is recorded. A decode result of 0 frees the reply without an error; a negative result
// also sets CommandError.
void TakeAck(command::CommandState& ctx, AckDecoder decode, const uint8_t* data, size_t len,
             const bacnet::ComplexAckHeader& header) {
    auto* access = new (std::nothrow) bacnet::ReadAccessSpec{};
    if (access == nullptr) return;
    int r = decode(data, len, access);
    if (r > 0) {
        // A reply nobody took is replaced by the newer one.
        ClearAckMailbox(ctx);
        // The ack header is copied next to the reply, so whoever takes the reply also sees its
        // invoke id and segmentation fields.
        ctx.AckMailbox.segmented_message = header.segmented_message;
        ctx.AckMailbox.more_follows = header.more_follows;
        ctx.AckMailbox.invoke_id = header.invoke_id;
        ctx.AckMailbox.sequence_number = header.sequence_number;
        ctx.AckMailbox.proposed_window_size = header.proposed_window_size;
        ctx.AckMailbox.reply = access;
        // full is set last, after reply points at the new spec.
        ctx.AckMailbox.full = true;
        return;
    }
    if (r < 0) ctx.CommandError = true;
    bacnet::FreeReadAccessSpecs(access);
}

}  // namespace

void HandleServiceError(void* context, const bacnet::BacAddress&, uint8_t, uint32_t error_class, uint32_t error_code) {
    if (context == nullptr) return;  // no command waits for it
    command::CommandState& ctx = *static_cast<command::CommandState*>(context);
    Report(ctx, static_cast<uint16_t>(error_class), static_cast<uint16_t>(error_code));
}

void HandleReject(void* context, const bacnet::BacAddress&, uint8_t, uint8_t reason) {
    if (context == nullptr) return;  // no command waits for it
    command::CommandState& ctx = *static_cast<command::CommandState*>(context);
    // Reasons 1 to 9 map to codes 59 to 67 (reason 3 gives 61); reason 0 and anything above 9 give
    // 69.
    uint16_t code = (reason >= 1 && reason <= 9) ? static_cast<uint16_t>(reason + 58) : 69;
    Report(ctx, kErrorClassServices, code);
}

void HandleAbort(void* context, const bacnet::BacAddress&, uint8_t, uint8_t reason, bool) {
    if (context == nullptr) return;  // no command waits for it
    command::CommandState& ctx = *static_cast<command::CommandState*>(context);
    // Reasons 1 to 4 map to codes 51 to 54 (reason 2 gives 52); any other reason gives 56.
    uint16_t code = (reason >= 1 && reason <= 4) ? static_cast<uint16_t>(reason + 50) : 56;
    Report(ctx, kErrorClassServices, code);
}

void HandleReadPropertyAck(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress&,
                           const bacnet::ComplexAckHeader& header) {
    if (context == nullptr) return;  // no command waits for it
    command::CommandState& ctx = *static_cast<command::CommandState*>(context);
    TakeAck(ctx, bacnet::DecodeReadPropertyAckValues, data, len, header);
}

void HandleReadPropertyMultipleAck(void* context, const uint8_t* data, size_t len, const bacnet::BacAddress&,
                                   const bacnet::ComplexAckHeader& header) {
    if (context == nullptr) return;  // no command waits for it
    command::CommandState& ctx = *static_cast<command::CommandState*>(context);
    TakeAck(ctx, bacnet::DecodeReadPropertyMultipleAck, data, len, header);
}

// The I-Am handler is not entered here; StartStack adds it after the datalink starts.
// WriteProperty gets an error handler but no ack handler in this table.
void RegisterHandlers() {
    auto& h = bacnet::g_stack.handlers;
    bacnet::InitLocalDevice();
    h.UnrecognizedServiceHandler = bacnet::UnrecognizedServiceHandler;
    // This program also answers ReadProperty requests from other devices, through the stack's own
    // request handler.
    h.ConfirmedServiceTable[bacnet::kServiceReadProperty] = bacnet::HandleReadPropertyRequest;
    h.AckHandlerTable[bacnet::kServiceReadProperty].complex = HandleReadPropertyAck;
    h.AckHandlerTable[bacnet::kServiceReadPropertyMultiple].complex = HandleReadPropertyMultipleAck;
    h.AckHandlerTable[bacnet::kServiceConfirmedPrivateTransfer].complex = transfer::HandlePrivateTransferAck;
    const uint8_t failing_services[] = {bacnet::kServiceReadProperty, bacnet::kServiceReadPropertyMultiple,
                                        bacnet::kServiceWriteProperty, bacnet::kServiceConfirmedPrivateTransfer};
    for (uint8_t service : failing_services) {
        h.ErrorHandlerTable[service] = HandleServiceError;
    }
    h.AbortHandler = HandleAbort;
    h.RejectHandler = HandleReject;
}

}  // namespace tw::app
