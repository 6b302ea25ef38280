/*
 * Feeds received datagrams from the datalink into the network layer and keeps the transaction
 * timers in step with the wall clock. AdvanceTransactionTimers turns changes of whole seconds into
 * milliseconds for the timers. ReceiveAndProcess hands one datagram to the dispatcher. DrainSocket
 * receives for a fixed time, dispatching only I-Ams and dropping everything else.
 */
#include "session/network_wait.h"

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"
#include "bacnet/platform_socket.h"
#include "bacnet/transactions.h"
#include "command/command_state.h"

namespace tw::session {

namespace {
// An I-Am, by its NPDU and the first two octets of its APDU.
bool IsIAm(const uint8_t* pdu, uint16_t len) {
    bacnet::BacAddress dest;
    bacnet::BacAddress source;
    bacnet::NpduInfo info;
    const int offset = bacnet::DecodeNpdu(pdu, len, &dest, &source, &info);
    // A network-layer message, or an APDU shorter than two octets, cannot be an I-Am.
    if (offset <= 0 || info.network_layer_message || static_cast<size_t>(offset) + 2 > len) return false;
    return pdu[offset] == bacnet::kPduUnconfirmedRequest && pdu[offset + 1] == bacnet::kServiceIAm;
}
}  // namespace

void AdvanceTransactionTimers(uint64_t* previous_second) {
    uint64_t now = bacnet::NowMs() / 1000;
    if (now != *previous_second) {
        // A clock that went back counts as no time, and a gap over 60 s is cut to 60000 ms; going
        // from second 100 to 103 gives 3000 ms.
        uint64_t elapsed = now > *previous_second ? now - *previous_second : 0;
        bacnet::TransactionTimer(static_cast<uint32_t>(elapsed > 60 ? 60000 : elapsed * 1000));
        *previous_second = now;
    }
}

bool ReceiveAndProcess(command::CommandState& ctx, uint32_t timeout_ms) {
    // One datagram, handled before this returns: the buffer need not outlive the call.
    uint8_t datagram[bacnet::kMaxMpdu];
    bacnet::BacAddress src;
    uint16_t n = bacnet::DatalinkReceive(&src, datagram, timeout_ms);
    if (n == 0) return false;
    bacnet::ProcessReceivedPdu(&ctx, src, datagram, n);
    return true;
}

void DrainSocket(command::CommandState& ctx, uint32_t duration_ms) {
    const uint64_t start = bacnet::NowMs();
    uint8_t datagram[bacnet::kMaxMpdu];
    bacnet::BacAddress src;
    for (int i = 0; i < kMaxDatagramsPerWait && !command::stop_requested; ++i) {
        const uint64_t elapsed = bacnet::NowMs() - start;
        if (elapsed >= duration_ms) return;
        // Each receive waits only for what is left of the duration, so the drain ends on time even
        // when nothing arrives.
        const uint32_t left = static_cast<uint32_t>(duration_ms - elapsed);
        const uint16_t n = bacnet::DatalinkReceive(&src, datagram, left);
        if (n != 0 && IsIAm(datagram, n)) bacnet::ProcessReceivedPdu(&ctx, src, datagram, n);
    }
}

}  // namespace tw::session
