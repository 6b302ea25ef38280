// The fixed parts of confirmed-service PDUs, for both sides: the header of a
// confirmed request, the decoder of the ReadProperty request a server
// receives, and the answers a server sends (SimpleACK, ComplexACK header,
// Error, Reject, Abort). Pure functions: each writes into `out` and returns
// the octets written, 0 when they do not fit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/limits.h"

namespace tw::bacnet {

// Reject reasons a server gives a request that does not decode.
enum : uint8_t {
    kRejectReasonInvalidTag = 4,
    kRejectReasonMissingRequiredParameter = 5,
    kRejectReasonTooManyArguments = 7,
};

// Abort reason for an answer that would take more than one APDU.
constexpr uint8_t kAbortReasonSegmentationNotSupported = 4;

// Confirmed request, not segmented, no segmented answer accepted, max APDU
// 1476: the four octets before every request's parameters.
size_t EncodeConfirmedRequestHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service);

size_t EncodeSimpleAck(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service);

// The three octets of an unsegmented ComplexACK; the service's ACK follows.
size_t EncodeComplexAckHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service);

// The three octets that start an Error; the service's error parameters follow.
size_t EncodeErrorPduHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service);

// Error with its class and code as application Enumerated values.
size_t EncodeErrorPdu(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service, uint32_t error_class,
                      uint32_t error_code);

size_t EncodeRejectPdu(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t reason);

// An Abort sent by a server.
size_t EncodeAbortPdu(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t reason);

struct ReadPropertyRequest {
    uint32_t object_type = 0;
    uint32_t instance = 0;
    uint32_t property = 0;
    uint32_t array_index = kNoArrayIndex;
};

// The parameters of a ReadProperty request: 0 when they decode, else the
// Reject reason they earn.
uint8_t DecodeReadPropertyRequest(const uint8_t* data, size_t len, ReadPropertyRequest* r);

// ComplexACK header, [0] object, [1] property, [2] index unless the whole
// property, opening tag 3: everything before the value.
size_t EncodeReadPropertyAckHeader(uint8_t* out, size_t cap, uint8_t invoke_id, const ReadPropertyRequest& r);

}  // namespace tw::bacnet
