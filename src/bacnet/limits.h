// Size limits shared by every layer of the stack.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::bacnet {

constexpr size_t kMaxApdu = 1476;          // BACnet/IP maximum APDU (max-APDU code 5)
constexpr size_t kMaxNpduHeader = 26;      // longest NPDU header
constexpr size_t kMaxPdu = 1502;           // NPDU + APDU kept for a retry
constexpr size_t kMaxMpdu = 1506;          // largest BACnet/IP datagram
constexpr size_t kMaxStringLen = 1470;     // character and octet string payload
constexpr size_t kMaxBitStringBytes = 15;  // 120 bits

constexpr uint32_t kWildcardInstance = 4194303;
constexpr uint32_t kNoArrayIndex = 0xFFFFFFFFu;
constexpr uint16_t kGlobalBroadcastNet = 65535;

}  // namespace tw::bacnet
