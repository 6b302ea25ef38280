/*
 * Builds the fixed parts of confirmed-service PDUs and reads the one request this side decodes.
 * The composite encoders chain smaller ones: each piece writes at out + n into the room left, cap
 * - n, and the first piece that returns 0 makes the whole result 0, so a caller never sends a
 * partial PDU. The ReadProperty answer is split so that HandleReadPropertyRequest can call
 * EncodeReadPropertyAckHeader, let the object write its value after it, then add closing tag 3.
 */
#include "bacnet/reply_codec.h"

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/tagged_fields.h"

namespace tw::bacnet {

namespace {

constexpr uint8_t kMaxApdu1476 = 0x05;  // max segments unspecified, max APDU 1476
constexpr uint8_t kAbortFromServer = 0x01;
constexpr size_t kShortestReadProperty = 7;  // [0] object identifier and a one-octet [1]

// Shared by SimpleACK, ComplexACK header, Error header, Reject and Abort; a null buffer or fewer
// than 3 octets of room writes nothing and returns 0.
size_t ThreeOctets(uint8_t* out, size_t cap, uint8_t first, uint8_t second, uint8_t third) {
    if (out == nullptr || cap < 3) return 0;
    out[0] = first;
    out[1] = second;
    out[2] = third;
    return 3;
}

}  // namespace

// The octet after the PDU type is always kMaxApdu1476, whatever the peer accepts; with less than 4
// octets of room nothing is written.
size_t EncodeConfirmedRequestHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service) {
    if (out == nullptr || cap < 4) return 0;
    out[0] = kPduConfirmedRequest;
    out[1] = kMaxApdu1476;
    out[2] = invoke_id;
    out[3] = service;
    return 4;
}

size_t EncodeSimpleAck(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service) {
    return ThreeOctets(out, cap, kPduSimpleAck, invoke_id, service);
}

size_t EncodeComplexAckHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service) {
    return ThreeOctets(out, cap, kPduComplexAck, invoke_id, service);
}

size_t EncodeErrorPduHeader(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service) {
    return ThreeOctets(out, cap, kPduError, invoke_id, service);
}

// Octets already written stay in out when a later piece fails, but the result is 0. With class and
// code both below 256, each enumerated takes two octets in standard BACnet encoding, so the result
// is 3 + 2 + 2 = 7.
size_t EncodeErrorPdu(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t service, uint32_t error_class,
                      uint32_t error_code) {
    size_t n = EncodeErrorPduHeader(out, cap, invoke_id, service);
    if (n == 0) return 0;
    size_t k = EncodeApplicationEnumerated(out + n, cap - n, error_class);
    if (k == 0) return 0;
    n += k;
    k = EncodeApplicationEnumerated(out + n, cap - n, error_code);
    return k == 0 ? 0 : n + k;
}

size_t EncodeRejectPdu(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t reason) {
    return ThreeOctets(out, cap, kPduReject, invoke_id, reason);
}

// The reason follows the invoke ID directly, with no service octet.
size_t EncodeAbortPdu(uint8_t* out, size_t cap, uint8_t invoke_id, uint8_t reason) {
    return ThreeOctets(out, cap, static_cast<uint8_t>(kPduAbort | kAbortFromServer), invoke_id, reason);
}

// Checks in order: overall length, [0], [1], optional [2], then leftover octets. Fields are
// written into r as they decode, so a rejected request may leave r partly filled. When [2] is
// absent, array_index keeps what r held. The 7-octet minimum is 5 for [0] (header and 4 content
// octets) plus 2 for a one-octet [1].
uint8_t DecodeReadPropertyRequest(const uint8_t* data, size_t len, ReadPropertyRequest* r) {
    if (data == nullptr || len < kShortestReadProperty) return kRejectReasonMissingRequiredParameter;
    size_t pos = 0;
    if (!ReadContextObjectId(data, len, &pos, 0, &r->object_type, &r->instance)) return kRejectReasonInvalidTag;
    if (!ReadContextUnsigned(data, len, &pos, 1, &r->property)) return kRejectReasonInvalidTag;
    // [2] is tried only when the next octet carries context tag 2; a tag 2 that is there but does
    // not decode earns InvalidTag rather than TooManyArguments.
    if (pos < len && IsContextTagNumber(data + pos, len - pos, 2) &&
        !ReadContextUnsigned(data, len, &pos, 2, &r->array_index)) {
        return kRejectReasonInvalidTag;
    }
    // Any octet after the last field, such as a second [2], makes the request TooManyArguments.
    return pos == len ? 0 : kRejectReasonTooManyArguments;
}

size_t EncodeReadPropertyAckHeader(uint8_t* out, size_t cap, uint8_t invoke_id, const ReadPropertyRequest& r) {
    size_t n = EncodeComplexAckHeader(out, cap, invoke_id, kServiceReadProperty);
    if (n == 0) return 0;
    size_t k = EncodeContextObjectId(out + n, cap - n, 0, r.object_type, r.instance);
    if (k == 0) return 0;
    n += k;
    k = EncodeContextEnumerated(out + n, cap - n, 1, r.property);
    if (k == 0) return 0;
    n += k;
    // The index is echoed only when the request named one, so the ACK mirrors the request.
    if (r.array_index != kNoArrayIndex) {
        k = EncodeContextUnsigned(out + n, cap - n, 2, r.array_index);
        if (k == 0) return 0;
        n += k;
    }
    k = EncodeOpeningTag(out + n, cap - n, 3);
    return k == 0 ? 0 : n + k;
}

}  // namespace tw::bacnet
