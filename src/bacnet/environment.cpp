// Start-up of the stack from the environment variables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

constexpr uint16_t kDefaultPort = 47808;  // 0xBAC0

// A number with base detection: decimal, 0x hexadecimal, leading 0 octal.
long EnvironmentNumber(const char* text) { return strtol(text, nullptr, 0); }

constexpr long kDefaultTimeToLive = 60000;
// Registers as a foreign device only when BACNET_BBMD_ADDRESS names a host that resolves to a
// nonzero address. Port and time-to-live come from their own variables, defaulting to 47808 and
// 60000. A port above 65535 falls back to the default, and a time-to-live above 65535 is clamped
// to 65535; only values above 65535 are corrected here.
void RegisterWithBbmd() {
    long port = kDefaultPort;
    if (const char* text = getenv("BACNET_BBMD_PORT")) {
        port = EnvironmentNumber(text);
        if (port > 65535) port = kDefaultPort;
    }
    long time_to_live = kDefaultTimeToLive;
    if (const char* text = getenv("BACNET_BBMD_TIMETOLIVE")) {
        time_to_live = EnvironmentNumber(text);
        if (time_to_live > 65535) time_to_live = 65535;
    }
    const char* name = getenv("BACNET_BBMD_ADDRESS");
    if (name == nullptr) return;
    uint32_t address = 0;
    // The function returns without a message when the name does not resolve or resolves to 0.
    if (!Sockets().resolve(name, &address) || address == 0) return;

    char text[16];
    FormatDottedAddress(address, text, sizeof text);
    // Port and time-to-live travel as 16 bits; the message shows the numbers read.
    fprintf(stderr, "Registering with BBMD at %s:%ld for %ld seconds\n", text, port, time_to_live);
    SetBbmdAddress(address, PortToNetwork(static_cast<uint16_t>(port)));
    if (RegisterForeignDevice(static_cast<uint16_t>(time_to_live)) < 0) {
        fprintf(stderr, "FAILED to Register with BBMD at %s \n", text);
        return;
    }
    // Before the first broadcast goes to it: a refusal is said at once.
    AwaitRegistrationResult(g_stack.settings.ApduTimeout);
}

}  // namespace

// Copies environment settings into g_stack before and after starting the datalink, and returns
// false only when DatalinkInit fails. Without BACNET_IP_PORT, a stored port below 1024 is replaced
// by 47808.
bool ReadEnvironment() {
    if (const char* text = getenv("BACNET_IP_PORT")) {
        g_stack.datalink.port = PortToNetwork(static_cast<uint16_t>(EnvironmentNumber(text)));
    } else if (PortToHost(g_stack.datalink.port) < 1024) {
        g_stack.datalink.port = PortToNetwork(kDefaultPort);
    }
    if (const char* text = getenv("BACNET_APDU_TIMEOUT")) {
        g_stack.settings.ApduTimeout = static_cast<uint16_t>(EnvironmentNumber(text));
        fprintf(stderr, "BACNET_APDU_TIMEOUT=%s\r\n", text);
    }
    if (const char* text = getenv("BACNET_APDU_RETRIES")) {
        g_stack.settings.ApduRetries = static_cast<uint8_t>(EnvironmentNumber(text));
    }
    const char* enable = getenv("BACNET_BBMD_ENABLE");
    g_stack.datalink.bbmd_duties = enable != nullptr && strcmp(enable, "1") == 0;

    // Port and BBMD duties are set before the datalink starts, and BBMD registration is attempted
    // only after it is up.
    if (!DatalinkInit(getenv("BACNET_IFACE"))) return false;

    if (const char* text = getenv("BACNET_INVOKE_ID")) {
        uint8_t first = static_cast<uint8_t>(EnvironmentNumber(text));
        // An invoke id of 0 becomes 1. BACNET_INVOKE_ID=256 is cut to 0 by the cast and so also
        // ends up as 1.
        g_stack.settings.FirstInvokeId = first == 0 ? 1 : first;
    }
    RegisterWithBbmd();
    return true;
}

}  // namespace tw::bacnet
