// Address of a BACnet station.
#pragma once

#include <cstdint>

namespace tw::bacnet {

// For BACnet/IP the MAC is 6 octets: the IPv4 address, then the UDP port,
// both in network byte order.
struct BacAddress {
    uint8_t mac_len = 0;   // 0 = broadcast
    uint8_t mac[7] = {};
    uint16_t net = 0;      // 0 local, 65535 global broadcast
    uint8_t len = 0;       // remote address length, 0 to 7
    uint8_t adr[7] = {};
};

}  // namespace tw::bacnet
