// The services this program uses as a client: request encoders and senders,
// and the decoders of their replies.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/bacnet_types.h"
#include "bacnet/private_transfer.h"  // kServiceConfirmedPrivateTransfer
#include "bacnet/read_access.h"

namespace tw::bacnet {

// Service choices (confirmed: ReadProperty, ReadPropertyMultiple,
// WriteProperty; unconfirmed: I-Am, TimeSynchronization, Who-Is).
enum : uint8_t {
    kServiceReadProperty = 12,
    kServiceReadPropertyMultiple = 14,
    kServiceWriteProperty = 15,
    kServiceIAm = 0,
    kServiceWhoIs = 8,
    kServiceTimeSynchronization = 6,
};

constexpr uint32_t kObjectTypeDevice = 8;
constexpr uint32_t kObjectTypeTrendLog = 20;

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
// The confirmed senders take an invoke ID, write NPDU and APDU, and send only
// when the whole PDU is strictly shorter than the destination's maximum APDU.
// Each returns the invoke ID of the new transaction, or 0 when nothing was
// sent; no transaction is then left behind.

// Unranged Who-Is to the global broadcast.
void SendWhoIs();
// Who-Is limited to the instances low..high (low = high = one device), to the
// global broadcast; nothing is sent for a range outside 0..4194303 or with
// low above high.
void SendWhoIsRange(uint32_t low, uint32_t high);
void SendTimeSynchronization(const BacAddress& dest, const BacDate& date, const BacTime& time);

uint8_t SendReadProperty(const BacAddress& dest, uint32_t object_type, uint32_t instance, uint32_t property,
                         uint32_t array_index, uint32_t max_apdu);
// Encodes into the caller's buffer (at most kMaxPdu octets of it are used).
uint8_t SendReadPropertyMultiple(uint8_t* buffer, size_t buffer_size, const BacAddress& dest, uint32_t max_apdu,
                                 const ReadAccessSpec* first);
// WriteProperty of a trend-log property; the device's address and maximum
// APDU come from the address cache (an unbound device gives 0).
uint8_t SendTrendLogWrite(uint32_t device_instance, uint32_t trend_log_instance, uint32_t property,
                          const uint8_t* value, size_t value_len);
// Encodes the list (context form where flagged) and writes it to the trend
// log of `device_instance` with SendTrendLogWrite; 0 when the list does not
// encode or reaches kMaxApdu octets.
uint8_t EncodeValueList(uint32_t device_instance, uint32_t trend_log_instance, uint32_t property,
                        const AppValue* first);

// ---- Request encoders (APDU only; 0 when it does not fit in `cap`) ----

size_t EncodeWhoIs(uint8_t* out, size_t cap, bool ranged, uint32_t low, uint32_t high);
size_t EncodeTimeSynchronization(uint8_t* out, size_t cap, const BacDate& date, const BacTime& time);
// [0] only for an object type below 1024, [1] only for a property below
// 4194304, [2] only for an array index other than 0xFFFFFFFF.
size_t EncodeReadPropertyRequest(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t object_type,
                                 uint32_t instance, uint32_t property, uint32_t array_index);
// 0 also for an empty list.
size_t EncodeReadPropertyMultipleRequest(uint8_t* out, size_t cap, uint8_t invoke_id, const ReadAccessSpec* first);
// I-Am, for the simulated controller and the local device.
size_t EncodeIAm(uint8_t* out, size_t cap, uint32_t device_instance, uint32_t max_apdu, uint8_t segmentation,
                 uint16_t vendor_id);

// ---- Reply decoders ----
// Each reads at most `len` octets and returns the octets it used, or -1 for
// a reply that does not decode (empty input included).

// Device object identifier, maximum APDU, segmentation below 4, vendor
// identifier up to 65535, all application-tagged.
int DecodeIAm(const uint8_t* data, size_t len, IAmData* out);
// The header of a ReadProperty-ACK; the value data run from the opening tag 3
// to the last octet, which must be the closing tag 3.
int DecodeReadPropertyAck(const uint8_t* data, size_t len, ReadPropertyAckData* out);
// Fills `out` (empty on entry) with the object and one PropertyReference
// holding the decoded values. On a value that does not decode, frees what it
// allocated, leaves out->properties empty and returns -1.
int DecodeReadPropertyAckValues(const uint8_t* data, size_t len, ReadAccessSpec* out);
// Fills `first` (empty on entry) with the first object result and links one
// new ReadAccessSpec behind it for each further one. Decoding stops before an
// object result that lacks its [0] identifier or opening tag 1 (0 when that is
// the first). On a property result that does not decode it returns -1 and
// leaves what it built linked into the list, for the caller to free.
int DecodeReadPropertyMultipleAck(const uint8_t* data, size_t len, ReadAccessSpec* first);

}  // namespace tw::bacnet
