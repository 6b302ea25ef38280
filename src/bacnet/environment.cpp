// Start-up of the stack from the environment variables.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_settings.h"

namespace tw::bacnet {

namespace {

constexpr uint16_t kDefaultPort = 47808;  // 0xBAC0

// A number with base detection: decimal, 0x hexadecimal, leading 0 octal.
long EnvironmentNumber(const char* text) { return strtol(text, nullptr, 0); }

constexpr long kDefaultTimeToLive = 60000;

// The registration's time-to-live travels as 16 bits, and 0 would ask the
// BBMD to forget this node at once: anything outside 1 to 65535 is refused
// rather than cut to some other number.
bool ReadTimeToLive(long* time_to_live) {
    *time_to_live = kDefaultTimeToLive;
    const char* text = getenv("BACNET_BBMD_TIMETOLIVE");
    if (text == nullptr) return true;
    char* end = nullptr;
    errno = 0;
    long value = strtol(text, &end, 0);
    if (errno != 0 || end == text || *end != '\0' || value < 1 || value > 65535) {
        fprintf(stderr, "BACNET_BBMD_TIMETOLIVE must be a number of seconds from 1 to 65535, not '%s'\n", text);
        return false;
    }
    *time_to_live = value;
    return true;
}

void RegisterWithBbmd(long time_to_live) {
    long port = kDefaultPort;
    if (const char* text = getenv("BACNET_BBMD_PORT")) {
        port = EnvironmentNumber(text);
        if (port > 65535) port = kDefaultPort;
    }
    const char* name = getenv("BACNET_BBMD_ADDRESS");
    if (name == nullptr) return;
    uint32_t address = 0;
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
    AwaitRegistrationResult(stack_settings.ApduTimeout);
}

}  // namespace

bool ReadEnvironment() {
    long time_to_live = kDefaultTimeToLive;
    if (!ReadTimeToLive(&time_to_live)) return false;
    if (const char* text = getenv("BACNET_IP_PORT")) {
        datalink.port = PortToNetwork(static_cast<uint16_t>(EnvironmentNumber(text)));
    } else if (PortToHost(datalink.port) < 1024) {
        datalink.port = PortToNetwork(kDefaultPort);
    }
    if (const char* text = getenv("BACNET_APDU_TIMEOUT")) {
        stack_settings.ApduTimeout = static_cast<uint16_t>(EnvironmentNumber(text));
        fprintf(stderr, "BACNET_APDU_TIMEOUT=%s\r\n", text);
    }
    if (const char* text = getenv("BACNET_APDU_RETRIES")) {
        stack_settings.ApduRetries = static_cast<uint8_t>(EnvironmentNumber(text));
    }
    const char* enable = getenv("BACNET_BBMD_ENABLE");
    datalink.bbmd_duties = enable != nullptr && strcmp(enable, "1") == 0;

    if (!DatalinkInit(getenv("BACNET_IFACE"))) return false;

    if (const char* text = getenv("BACNET_INVOKE_ID")) {
        uint8_t first = static_cast<uint8_t>(EnvironmentNumber(text));
        stack_settings.FirstInvokeId = first == 0 ? 1 : first;
    }
    RegisterWithBbmd(time_to_live);
    return true;
}

}  // namespace tw::bacnet
