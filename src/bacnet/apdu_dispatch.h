// The receive step of every wait loop and the dispatch of APDUs to the
// handlers registered in g_stack.handlers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bac_address.h"
#include "bacnet/handler_tables.h"

namespace tw::bacnet {

// PDU types (high nibble of the first APDU octet).
enum : uint8_t {
    kPduConfirmedRequest = 0x00,
    kPduUnconfirmedRequest = 0x10,
    kPduSimpleAck = 0x20,
    kPduComplexAck = 0x30,
    kPduSegmentAck = 0x40,
    kPduError = 0x50,
    kPduReject = 0x60,
    kPduAbort = 0x70,
};

constexpr uint8_t kRejectUnrecognizedService = 9;

// One NPDU as received from `src`: checks the protocol version, decodes the
// header and dispatches the APDU when it is meant for this node (local
// network, or a global broadcast that is not a confirmed request). `context`
// goes to the handler as it is.
void ProcessReceivedPdu(void* context, const BacAddress& src, const uint8_t* pdu, size_t len);

// Hands one APDU to its handler by PDU type and service choice. An ACK of a
// known service, an Error, a Reject or an Abort frees its invoke ID after the
// handler has returned. Never reads past `len` octets: a truncated APDU, or an
// Error whose class and code are not two application Enumerated values, is
// dropped.
void ApduDispatch(void* context, const BacAddress& src, const uint8_t* apdu, size_t len);

// Answers a confirmed request to `src` with Reject, reason 9
// (unrecognized-service). Shape of a confirmed service handler; takes no
// context.
void UnrecognizedServiceHandler(void* context, const uint8_t* service_data, size_t len, const BacAddress& src,
                                const ConfirmedRequestHeader& header);

}  // namespace tw::bacnet
