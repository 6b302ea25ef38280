/*
 * Turns IP text into a six-byte B/IP address and back, and binds a device instance for a command.
 * An address given as text goes into the address cache directly. Otherwise the cache is checked,
 * and if the device is not there a ranged Who-Is is sent and the network pumped until an I-Am
 * fills the cache, the wait runs out or a stop comes.
 */
#include "app/device_binding.h"

#include <cstdio>
#include <cstring>

#include "bacnet/address_cache.h"
#include "bacnet/client_services.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "session/network_wait.h"

namespace tw::app {

namespace {
constexpr uint32_t kReceiveMs = 100;
}

bool ParseIpAddress(const char* text, bacnet::BacAddress* out) {
    if (text == nullptr) return false;
    unsigned a[4] = {};
    unsigned port = 47808;
    char tail = 0;
    int n = sscanf(text, "%3u.%3u.%3u.%3u:%5u%c", &a[0], &a[1], &a[2], &a[3], &port, &tail);
    if (n != 4 && n != 5) return false;
    if (n == 4 && strchr(text, ':') != nullptr) return false;
    for (unsigned octet : a) {
        if (octet > 255) return false;
    }
    if (port == 0 || port > 65535) return false;
    *out = bacnet::BacAddress{};
    out->mac_len = 6;
    for (int i = 0; i < 4; ++i) out->mac[i] = static_cast<uint8_t>(a[i]);
    // The port is stored big-endian after the four octets: 47808 (0xBAC0) becomes 0xBA, 0xC0.
    out->mac[4] = static_cast<uint8_t>(port >> 8);
    out->mac[5] = static_cast<uint8_t>(port & 0xFF);
    return true;
}

void FormatIpAddress(const bacnet::BacAddress& a, char* text, size_t size) {
    if (a.mac_len != 6) {
        snprintf(text, size, "?");
        return;
    }
    snprintf(text, size, "%u.%u.%u.%u:%u", a.mac[0], a.mac[1], a.mac[2], a.mac[3],
             static_cast<unsigned>(a.mac[4] << 8 | a.mac[5]));
}

bool BindDeviceForCommand(command::CommandState& ctx, uint32_t device_instance, const char* address_text,
                          uint32_t wait_ms) {
    uint32_t max_apdu = 0;
    bacnet::BacAddress address;
    if (address_text != nullptr && address_text[0] != '\0') {
        if (!ParseIpAddress(address_text, &address)) return false;
        bacnet::AddAddress(device_instance, bacnet::kMaxApdu, address);
        // The lookup confirms that the entry was taken.
        return bacnet::GetAddressByDevice(device_instance, &max_apdu, &address);
    }
    if (bacnet::GetAddressByDevice(device_instance, &max_apdu, &address)) return true;

    bacnet::SendWhoIsRange(device_instance, device_instance);
    const uint64_t start = bacnet::NowMs();
    bool asked_again = false;
    while (bacnet::NowMs() - start < wait_ms && !command::StopRequested(ctx)) {
        session::ReceiveAndProcess(ctx, kReceiveMs);
        if (bacnet::GetAddressByDevice(device_instance, &max_apdu, &address)) return true;
        // The second Who-Is goes out once half the wait has passed, at 1500 ms for a wait of 3000
        // ms.
        if (!asked_again && bacnet::NowMs() - start >= wait_ms / 2) {
            bacnet::SendWhoIsRange(device_instance, device_instance);  // a lost datagram gets a second chance
            asked_again = true;
        }
    }
    // One last lookup catches an I-Am handled in the final turn of the loop.
    return bacnet::GetAddressByDevice(device_instance, &max_apdu, &address);
}

}  // namespace tw::app
