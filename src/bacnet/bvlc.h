// BACnet Virtual Link Control framing (Annex J): the 4-octet header and the
// messages this node builds. Pure functions over caller buffers; every
// encoder returns the octets written, 0 when the message does not fit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"

namespace tw::bacnet {

constexpr uint8_t kBvlcType = 0x81;

enum BvlcFunction : uint8_t {
    kBvlcResult = 0x00,
    kBvlcWriteBdt = 0x01,
    kBvlcReadBdt = 0x02,
    kBvlcReadBdtAck = 0x03,
    kBvlcForwardedNpdu = 0x04,
    kBvlcRegisterForeignDevice = 0x05,
    kBvlcReadFdt = 0x06,
    kBvlcReadFdtAck = 0x07,
    kBvlcDeleteFdtEntry = 0x08,
    kBvlcDistributeBroadcastToNetwork = 0x09,
    kBvlcOriginalUnicastNpdu = 0x0A,
    kBvlcOriginalBroadcastNpdu = 0x0B,
};

// BVLC-Result codes.
constexpr uint16_t kBvlcSuccessfulCompletion = 0x0000;
constexpr uint16_t kBvlcWriteBdtNak = 0x0010;
constexpr uint16_t kBvlcReadBdtNak = 0x0020;
constexpr uint16_t kBvlcRegisterForeignDeviceNak = 0x0030;
constexpr uint16_t kBvlcReadFdtNak = 0x0040;
constexpr uint16_t kBvlcDeleteFdtEntryNak = 0x0050;
constexpr uint16_t kBvlcDistributeBroadcastNak = 0x0060;

constexpr size_t kBvlcHeaderLen = 4;
constexpr size_t kBvlcForwardedHeaderLen = 10;  // header, originator address and port
constexpr size_t kBvlcTableRecordLen = 10;      // one BDT or FDT record

struct BvlcHeader {
    uint8_t function = 0;
    uint16_t length = 0;  // whole message, header included
};

// Checks type 0x81 and a length field between 4 and the octets received.
bool DecodeBvlcHeader(const uint8_t* in, size_t avail, BvlcHeader* header);

size_t EncodeBvlcHeader(uint8_t* out, size_t cap, uint8_t function, size_t message_len);
// Header followed by the NPDU.
size_t EncodeBvlcNpdu(uint8_t* out, size_t cap, uint8_t function, const uint8_t* npdu, size_t npdu_len);
// Header, originator address and port, NPDU.
size_t EncodeForwardedNpdu(uint8_t* out, size_t cap, uint32_t origin_address, uint16_t origin_port,
                           const uint8_t* npdu, size_t npdu_len);
size_t EncodeBvlcResult(uint8_t* out, size_t cap, uint16_t result_code);
size_t EncodeRegisterForeignDevice(uint8_t* out, size_t cap, uint16_t time_to_live);

// Six octets: the address, then the port, both as held (network order).
void PutBipAddress(uint8_t* out, uint32_t address, uint16_t port);
void GetBipAddress(const uint8_t* in, uint32_t* address, uint16_t* port);

uint16_t GetBig16(const uint8_t* in);
void PutBig16(uint8_t* out, uint16_t value);

// Ports between network and host byte order.
uint16_t PortToHost(uint16_t network_port);
uint16_t PortToNetwork(uint16_t host_port);

// A B/IP station on the local network: MAC length 6, network 0.
BacAddress MakeBipAddress(uint32_t address, uint16_t port);

}  // namespace tw::bacnet
