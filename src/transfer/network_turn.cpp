#include "transfer/network_turn.h"

#include "bacnet/apdu_dispatch.h"
#include "bacnet/datalink.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "bacnet/transactions.h"
#include "command/command_state.h"

namespace tw::transfer {

namespace {
struct ReceiveBuffer {
    uint8_t octets[bacnet::kMaxMpdu];
};
ReceiveBuffer receive_buffer;
}  // namespace

void AdvanceTransactionTimers(uint64_t* previous_second) {
    uint64_t now = bacnet::NowMs() / 1000;
    if (now != *previous_second) {
        uint64_t elapsed = now > *previous_second ? now - *previous_second : 0;
        bacnet::TransactionTimer(static_cast<uint32_t>(elapsed > 60 ? 60000 : elapsed * 1000));
        *previous_second = now;
    }
}

bool ReceiveAndProcess(uint32_t timeout_ms) {
    bacnet::BacAddress src;
    uint16_t n = bacnet::DatalinkReceive(&src, receive_buffer.octets, timeout_ms);
    if (n == 0) return false;
    bacnet::ProcessReceivedPdu(src, receive_buffer.octets, n);
    return true;
}

void DrainSocket(uint32_t timeout_ms) {
    bacnet::BacAddress src;
    // Bounded: a peer that never stops talking cannot hold the command here.
    for (int i = 0; i < 1000 && !command::stop_requested; ++i) {
        if (bacnet::DatalinkReceive(&src, receive_buffer.octets, timeout_ms) == 0) return;
    }
}

TurnResult NetworkTurn(uint8_t pending, uint64_t* previous_second) {
    auto& g = command::g;
    ReceiveAndProcess(pending != 0 ? kTurnWaitMs : 0);
    AdvanceTransactionTimers(previous_second);
    if (g.CommandError) return TurnResult::kFailed;
    if (command::StopRequested()) {
        if (pending != 0) bacnet::FreeInvokeId(pending);
        return TurnResult::kFailed;
    }
    if (pending == 0) return TurnResult::kRunning;
    if (bacnet::InvokeIdFree(pending)) return TurnResult::kEnded;
    if (bacnet::InvokeIdFailed(pending)) {
        command::FailCommand("Error: TSM Timeout!");
        bacnet::FreeInvokeId(pending);
        return TurnResult::kFailed;
    }
    return TurnResult::kRunning;
}

}  // namespace tw::transfer
