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

using command::g;

constexpr uint16_t kErrorClassServices = 5;

void Report(uint16_t error_class, uint16_t error_code) {
    g.LastErrorClass = error_class;
    g.LastErrorCode = error_code;
    g.CommandError = 1;
    FormatFailureReport(error_class, error_code, g.StatusMessage, sizeof g.StatusMessage);
}

using AckDecoder = int (*)(const uint8_t*, size_t, bacnet::ReadAccessSpec*);

void TakeAck(AckDecoder decode, const uint8_t* data, size_t len, const bacnet::ComplexAckHeader& header) {
    auto* access = new (std::nothrow) bacnet::ReadAccessSpec{};
    if (access == nullptr) return;
    int r = decode(data, len, access);
    if (r > 0) {
        // A reply nobody took is replaced by the newer one.
        ClearAckMailbox();
        g.AckMailbox.segmented_message = header.segmented_message;
        g.AckMailbox.more_follows = header.more_follows;
        g.AckMailbox.invoke_id = header.invoke_id;
        g.AckMailbox.sequence_number = header.sequence_number;
        g.AckMailbox.proposed_window_size = header.proposed_window_size;
        g.AckMailbox.reply = access;
        g.AckMailbox.full = true;
        return;
    }
    if (r < 0) g.CommandError = 1;
    bacnet::FreeReadAccessSpecs(access);
}

}  // namespace

void HandleServiceError(const bacnet::BacAddress&, uint8_t, uint32_t error_class, uint32_t error_code) {
    Report(static_cast<uint16_t>(error_class), static_cast<uint16_t>(error_code));
}

void HandleReject(const bacnet::BacAddress&, uint8_t, uint8_t reason) {
    uint16_t code = (reason >= 1 && reason <= 9) ? static_cast<uint16_t>(reason + 58) : 69;
    Report(kErrorClassServices, code);
}

void HandleAbort(const bacnet::BacAddress&, uint8_t, uint8_t reason, bool) {
    uint16_t code = (reason >= 1 && reason <= 4) ? static_cast<uint16_t>(reason + 50) : 56;
    Report(kErrorClassServices, code);
}

void HandleReadPropertyAck(const uint8_t* data, size_t len, const bacnet::BacAddress&,
                           const bacnet::ComplexAckHeader& header) {
    TakeAck(bacnet::DecodeReadPropertyAckValues, data, len, header);
}

void HandleReadPropertyMultipleAck(const uint8_t* data, size_t len, const bacnet::BacAddress&,
                                   const bacnet::ComplexAckHeader& header) {
    TakeAck(bacnet::DecodeReadPropertyMultipleAck, data, len, header);
}

void RegisterHandlers() {
    auto& h = bacnet::g_stack.handlers;
    bacnet::InitLocalDevice();
    h.UnrecognizedServiceHandler = bacnet::UnrecognizedServiceHandler;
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
