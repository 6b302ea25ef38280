// The steps every request sender of the client services shares, and their
// transmit buffers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/limits.h"

namespace tw::bacnet {

// A PDU must stay intact only until it is handed to the datalink: the
// transaction table keeps its own copy for the retries.
struct ClientBuffers {
    uint8_t pdu[kMaxPdu] = {};
    uint8_t read_property_pdu[kMaxPdu] = {};
    uint8_t values[kMaxApdu] = {};  // EncodeValueList's work area
};

// Writes the APDU of a confirmed request carrying `invoke_id` into `out` (room
// for `cap` octets); returns its length, or 0 when it does not fit.
using ConfirmedApduEncoder = size_t (*)(uint8_t* out, size_t cap, uint8_t invoke_id, const void* request);

// NextInvokeId, then the NPDU (expecting a reply, normal priority) and the
// APDU into `pdu` (at most kMaxPdu octets of `pdu_size` are used). Only when
// the whole PDU is strictly shorter than `max_apdu` is the transaction started
// and the PDU sent; otherwise the invoke ID is released. Returns the invoke
// ID, or 0 when nothing was sent.
uint8_t SendConfirmedRequest(uint8_t* pdu, size_t pdu_size, const BacAddress& dest, uint32_t max_apdu,
                             ConfirmedApduEncoder encode, const void* request);

// An unconfirmed request: NPDU without reply to `dest`, then `apdu`. Nothing
// is sent when it does not fit in a PDU.
void SendUnconfirmedRequest(const BacAddress& dest, const uint8_t* apdu, size_t apdu_len);

}  // namespace tw::bacnet
