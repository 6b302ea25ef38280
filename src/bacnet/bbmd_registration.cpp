// What the BBMD that this node registered with as a foreign device answers.
// A refusal, or no answer at all, would otherwise leave every search empty
// with no hint why, so each is said once on standard error.
#include <cstdio>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

constexpr uint32_t kRegistrationTurnMs = 100;
// Bounds the wait in turns too, whatever the clock does.
constexpr int kMaxRegistrationTurns = 10000;

void SayAboutBbmd(const char* what) {
    char text[16];
    FormatDottedAddress(g_stack.datalink.bbmd_address, text, sizeof text);
    fprintf(stderr, "BBMD %s:%u %s\n", text, static_cast<unsigned>(PortToHost(g_stack.datalink.bbmd_port)), what);
    fflush(stderr);
}

}  // namespace

void NoteBvlcResult(uint16_t code, uint32_t address, uint16_t port) {
    const DatalinkState& link = g_stack.datalink;
    if (link.bbmd_port == 0 || address != link.bbmd_address || port != link.bbmd_port) return;
    if (code == kBvlcRegisterForeignDeviceNak) {
        g_stack.datalink.registration_pending = false;
        if (!g_stack.datalink.registration_nak_said) {
            g_stack.datalink.registration_nak_said = true;
            SayAboutBbmd("refused the registration (NAK 0x0030)");
        }
    } else if (code == kBvlcDistributeBroadcastNak) {
        if (!g_stack.datalink.distribute_nak_said) {
            g_stack.datalink.distribute_nak_said = true;
            SayAboutBbmd("refused Distribute-Broadcast-To-Network (NAK 0x0060)");
        }
    } else if (code == kBvlcSuccessfulCompletion) {
        g_stack.datalink.registration_pending = false;
    }
}

bool AwaitRegistrationResult(uint32_t timeout_ms) {
    uint8_t buffer[kMaxMpdu];
    const uint64_t start = NowMs();
    for (int turn = 0; turn < kMaxRegistrationTurns && g_stack.datalink.registration_pending; ++turn) {
        const uint64_t elapsed = NowMs() - start;
        if (elapsed >= timeout_ms) break;
        const uint64_t left = timeout_ms - elapsed;
        BacAddress source;
        // Nothing has been asked yet: what else arrives is for no one.
        DatalinkReceive(&source, buffer, static_cast<uint32_t>(left < kRegistrationTurnMs ? left : kRegistrationTurnMs));
    }
    if (!g_stack.datalink.registration_pending) return !g_stack.datalink.registration_nak_said;
    g_stack.datalink.registration_pending = false;
    char what[96];
    snprintf(what, sizeof what, "did not answer the registration within %u ms", static_cast<unsigned>(timeout_ms));
    SayAboutBbmd(what);
    return false;
}

}  // namespace tw::bacnet
