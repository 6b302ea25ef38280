// ConfirmedPrivateTransfer (service 18): request encoding and ACK decoding.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::bacnet {

constexpr uint8_t kServiceConfirmedPrivateTransfer = 18;

struct PrivateTransferData {
    uint16_t vendor_id = 0;
    uint32_t service_number = 0;
    const uint8_t* parameters = nullptr;
    size_t parameters_len = 0;
};

// 00 05 invoke 12, [0] vendor, [1] service, opening tag 2, the parameter
// octets unchanged, closing tag 2. Returns the APDU length, 0 if it does not fit.
size_t EncodePrivateTransfer(uint8_t* out, size_t cap, uint8_t invoke_id, const PrivateTransferData& data);

// Service data of a ConfirmedPrivateTransfer-ACK: [0] vendor, [1] service,
// opening tag 2; the parameters run to the last octet, which is taken as the
// closing tag. Returns the octets read before the parameters, or -1.
int DecodePrivateTransferAck(const uint8_t* in, size_t len, PrivateTransferData* data);

}  // namespace tw::bacnet
