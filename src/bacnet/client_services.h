// The services this program uses as a client: request encoders and senders,
// and the decoders of their replies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/bacnet_types.h"
#include "bacnet/read_access.h"

namespace tw::bacnet {

// Service choices.
enum : uint8_t {
    kServiceReadProperty = 12,
    kServiceReadPropertyMultiple = 14,
    kServiceWriteProperty = 15,
    kServiceIAm = 0,
    kServiceWhoIs = 8,
    kServiceTimeSynchronization = 6,
};

struct IAmData {
    uint32_t device_instance = 0;
    uint32_t max_apdu = 0;
    uint8_t segmentation = 0;
    uint16_t vendor_id = 0;
};

struct ReadPropertyAckData {
    uint32_t object_type = 0;
    uint32_t object_instance = 0;
    uint32_t property = 0;
    uint32_t array_index = 0xFFFFFFFFu;
    const uint8_t* value_data = nullptr;  // the encoded values, closing tag left out
    size_t value_len = 0;
};

// ---- Senders ----

// Unranged Who-Is to the global broadcast.
void SendWhoIs();
// Who-Is limited to one device instance (low = high = instance), to the
// global broadcast; the command-line tool binds one device with it.
void SendWhoIsRange(uint32_t low, uint32_t high);
void SendTimeSynchronization(const BacAddress& dest, const BacDate& date, const BacTime& time);

// Each returns the invoke ID of the new transaction, or 0 when nothing was sent.
uint8_t SendReadProperty(const BacAddress& dest, uint32_t object_type, uint32_t instance, uint32_t property,
                         uint32_t array_index, uint32_t max_apdu);
uint8_t SendReadPropertyMultiple(uint8_t* buffer, size_t buffer_size, const BacAddress& dest, uint32_t max_apdu,
                                 const ReadAccessSpec* first);
uint8_t SendTrendLogWrite(uint32_t device_instance, uint32_t trend_log_instance, uint32_t property,
                          const uint8_t* value, size_t value_len);
// Encodes the list and sends it to the target device of the command.
uint8_t EncodeValueList(uint32_t trend_log_instance, uint32_t property, const AppValue* first);

// ---- Request encoders (APDU only) ----

size_t EncodeWhoIs(uint8_t* out, size_t cap, bool ranged, uint32_t low, uint32_t high);
size_t EncodeTimeSynchronization(uint8_t* out, size_t cap, const BacDate& date, const BacTime& time);
size_t EncodeReadPropertyRequest(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t object_type,
                                 uint32_t instance, uint32_t property, uint32_t array_index);
size_t EncodeReadPropertyMultipleRequest(uint8_t* out, size_t cap, uint8_t invoke_id, const ReadAccessSpec* first);
// I-Am, for the simulated controller and the local device.
size_t EncodeIAm(uint8_t* out, size_t cap, uint32_t device_instance, uint32_t max_apdu, uint8_t segmentation,
                 uint16_t vendor_id);

// ---- Reply decoders ----

int DecodeIAm(const uint8_t* data, size_t len, IAmData* out);
int DecodeReadPropertyAck(const uint8_t* data, size_t len, ReadPropertyAckData* out);
// Fills `out` (its PropertyReference list is allocated here). Negative on a
// value that does not decode, after freeing what it allocated.
int DecodeReadPropertyAckValues(const uint8_t* data, size_t len, ReadAccessSpec* out);
int DecodeReadPropertyMultipleAck(const uint8_t* data, size_t len, ReadAccessSpec* first);

}  // namespace tw::bacnet
