/*
 * Reads and writes BVLC framing for BACnet/IP. Each encoder checks the capacity, then writes the
 * header with EncodeBvlcHeader, so a 16-bit length field bounds every message. IPv4 addresses and
 * ports stay in network order as held; only GetBig16 and PutBig16 move octets to and from integer
 * values.
 */
#include "bacnet/bvlc.h"

#include <cstring>

namespace tw::bacnet {

uint16_t GetBig16(const uint8_t* in) { return static_cast<uint16_t>((in[0] << 8) | in[1]); }

void PutBig16(uint8_t* out, uint16_t value) {
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

// The two octets as stored are read big-endian, so this works on either host byte order: port
// 47808 held as BA C0 gives 0xBAC0.
uint16_t PortToHost(uint16_t network_port) {
    uint8_t octets[2];
    memcpy(octets, &network_port, 2);
    return GetBig16(octets);
}

uint16_t PortToNetwork(uint16_t host_port) {
    uint8_t octets[2];
    PutBig16(octets, host_port);
    uint16_t network_port;
    memcpy(&network_port, octets, 2);
    return network_port;
}

void PutBipAddress(uint8_t* out, uint32_t address, uint16_t port) {
    memcpy(out, &address, 4);
    memcpy(out + 4, &port, 2);
}

void GetBipAddress(const uint8_t* in, uint32_t* address, uint16_t* port) {
    memcpy(address, in, 4);
    memcpy(port, in + 4, 2);
}

// Network and remote length keep their default 0, so this is a local station.
BacAddress MakeBipAddress(uint32_t address, uint16_t port) {
    BacAddress a;
    a.mac_len = 6;
    PutBipAddress(a.mac, address, port);
    return a;
}

bool DecodeBvlcHeader(const uint8_t* in, size_t avail, BvlcHeader* header) {
    if (in == nullptr || avail < kBvlcHeaderLen || in[0] != kBvlcType) return false;
    uint16_t length = GetBig16(in + 2);
    // The length field covers the whole message; octets past it are left for the caller, and the
    // function code is not checked.
    if (length < kBvlcHeaderLen || length > avail) return false;
    header->function = in[1];
    header->length = length;
    return true;
}

size_t EncodeBvlcHeader(uint8_t* out, size_t cap, uint8_t function, size_t message_len) {
    // The length field is 16 bits, so longer messages are refused.
    if (out == nullptr || cap < kBvlcHeaderLen || message_len > 0xFFFF) return 0;
    out[0] = kBvlcType;
    out[1] = function;
    PutBig16(out + 2, static_cast<uint16_t>(message_len));
    return kBvlcHeaderLen;
}

size_t EncodeBvlcNpdu(uint8_t* out, size_t cap, uint8_t function, const uint8_t* npdu, size_t npdu_len) {
    size_t total = kBvlcHeaderLen + npdu_len;
    // A 20-octet NPDU gives total 24, written as length 0x0018.
    if (total > cap || EncodeBvlcHeader(out, cap, function, total) == 0) return 0;
    if (npdu_len > 0) memcpy(out + kBvlcHeaderLen, npdu, npdu_len);
    return total;
}

size_t EncodeForwardedNpdu(uint8_t* out, size_t cap, uint32_t origin_address, uint16_t origin_port,
                           const uint8_t* npdu, size_t npdu_len) {
    size_t total = kBvlcForwardedHeaderLen + npdu_len;
    if (total > cap || EncodeBvlcHeader(out, cap, kBvlcForwardedNpdu, total) == 0) return 0;
    PutBipAddress(out + kBvlcHeaderLen, origin_address, origin_port);
    // The NPDU starts after the 10-octet header that carries the originating address and port.
    if (npdu_len > 0) memmove(out + kBvlcForwardedHeaderLen, npdu, npdu_len);
    return total;
}

size_t EncodeBvlcResult(uint8_t* out, size_t cap, uint16_t result_code) {
    // Six octets: the header and the 16-bit result code.
    if (cap < 6 || EncodeBvlcHeader(out, cap, kBvlcResult, 6) == 0) return 0;
    PutBig16(out + 4, result_code);
    return 6;
}

size_t EncodeRegisterForeignDevice(uint8_t* out, size_t cap, uint16_t time_to_live) {
    if (cap < 6 || EncodeBvlcHeader(out, cap, kBvlcRegisterForeignDevice, 6) == 0) return 0;
    PutBig16(out + 4, time_to_live);
    return 6;
}

}  // namespace tw::bacnet
