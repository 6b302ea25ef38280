/*
 * Chooses the socket table in use and holds the address helpers that need no system call. Sockets
 * prefers a table installed through SetSocketOps over the platform's own, and NowMs goes through
 * that choice, so a fake table also sets the time. The address helpers build IPv4 values octet by
 * octet in memory, which puts them in network byte order whatever the host's byte order.
 */
#include "bacnet/platform_socket.h"

#include <cstdio>

#include "bacnet/stack_state.h"

namespace tw::bacnet {

const SocketOps& Sockets() {
    // Read on every call, so SetSocketOps takes effect with the next call.
    const SocketOps* installed = g_stack.sockets.installed_ops;
    return installed != nullptr ? *installed : PlatformSocketOps();
}

void SetSocketOps(const SocketOps* ops) { g_stack.sockets.installed_ops = ops; }

uint64_t NowMs() { return Sockets().now_ms(); }

uint32_t ParseDottedAddress(const char* text) {
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    if (text == nullptr) return kNone;
    uint8_t octets[4] = {};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < '0' || *p > '9') return kNone;
        unsigned value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            if (++digits > 3 || value > 255) return kNone;
            ++p;
        }
        octets[i] = static_cast<uint8_t>(value);
        if (i < 3) {
            if (*p != '.') return kNone;
            ++p;
        }
    }
    if (*p != '\0') return kNone;
    // Network byte order: the first octet lowest in memory.
    uint32_t address = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(&address);
    for (int i = 0; i < 4; ++i) bytes[i] = octets[i];
    return address;
}

uint32_t MaskFromPrefixLength(unsigned length) {
    if (length > 32) length = 32;
    uint32_t address = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(&address);
    for (unsigned i = 0; i < 4; ++i) {
        // The number of mask bits that fall in this octet. For prefix 20, octets 0 and 1 get 0xFF,
        // octet 2 gets (0xFF00 >> 4) & 0xFF = 0xF0 and octet 3 gets 0: 255.255.240.0.
        unsigned bits = length > i * 8 ? length - i * 8 : 0;
        bytes[i] = static_cast<uint8_t>(bits >= 8 ? 0xFF : (0xFF00u >> bits) & 0xFF);
    }
    return address;
}

void FormatDottedAddress(uint32_t address, char* out, size_t cap) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(&address);
    // Reads octets in memory order, matching ParseDottedAddress. Snprintf cuts the text short when
    // cap is under 16.
    snprintf(out, cap, "%u.%u.%u.%u", bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace tw::bacnet
