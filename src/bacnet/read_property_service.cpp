// The ReadProperty service of the local device: decodes the request, asks
// the object's property reader and answers the requester itself.
#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/local_device.h"
#include "bacnet/local_device_detail.h"
#include "bacnet/npdu.h"
#include "bacnet/tagged_fields.h"

namespace tw::bacnet {

namespace {

constexpr uint8_t kAbortSentByServer = kPduAbort | 0x01;
constexpr size_t kShortestRequest = 7;  // [0] object identifier and a one-octet [1]

struct ReadPropertyServiceState {
    uint8_t pdu[kMaxPdu];
};
ReadPropertyServiceState service;

struct PropertyRequest {
    uint32_t object_type = 0;
    uint32_t instance = 0;
    uint32_t property = 0;
    uint32_t array_index = kNoArrayIndex;
};

// 0, or the reject error code that the request earns.
uint32_t DecodeRequest(const uint8_t* data, size_t len, PropertyRequest* r) {
    if (data == nullptr || len < kShortestRequest) return kErrorRejectMissingRequiredParameter;
    size_t pos = 0;
    if (!ReadContextObjectId(data, len, &pos, 0, &r->object_type, &r->instance)) return kErrorRejectInvalidTag;
    if (!ReadContextUnsigned(data, len, &pos, 1, &r->property)) return kErrorRejectInvalidTag;
    if (pos < len && IsContextTagNumber(data + pos, len - pos, 2) &&
        !ReadContextUnsigned(data, len, &pos, 2, &r->array_index)) {
        return kErrorRejectInvalidTag;
    }
    if (pos != len) return kErrorRejectTooManyArguments;
    return 0;
}

void Send(const BacAddress& dest, size_t pdu_len) { DatalinkSend(dest, service.pdu, pdu_len); }

void SendThreeOctets(const BacAddress& dest, size_t npdu_len, uint8_t type, uint8_t invoke_id, uint8_t reason) {
    uint8_t* apdu = service.pdu + npdu_len;
    apdu[0] = type;
    apdu[1] = invoke_id;
    apdu[2] = reason;
    Send(dest, npdu_len + 3);
}

void SendError(const BacAddress& dest, size_t npdu_len, uint8_t invoke_id, const PropertyReadError& error) {
    uint8_t* apdu = service.pdu + npdu_len;
    size_t cap = sizeof service.pdu - npdu_len;
    apdu[0] = kPduError;
    apdu[1] = invoke_id;
    apdu[2] = kServiceReadProperty;
    size_t n = 3;
    size_t k = EncodeApplicationEnumerated(apdu + n, cap - n, error.error_class);
    if (k == 0) return;
    n += k;
    k = EncodeApplicationEnumerated(apdu + n, cap - n, error.error_code);
    if (k == 0) return;
    Send(dest, npdu_len + n + k);
}

// 0x30 invoke 0C, [0] object, [1] property, [2] index unless the whole
// property, opening tag 3. 0 when it does not fit.
size_t EncodeAckHeader(uint8_t* apdu, size_t cap, uint8_t invoke_id, const PropertyRequest& r) {
    if (cap < 3) return 0;
    apdu[0] = kPduComplexAck;
    apdu[1] = invoke_id;
    apdu[2] = kServiceReadProperty;
    size_t n = 3;
    size_t k = EncodeContextObjectId(apdu + n, cap - n, 0, r.object_type, r.instance);
    if (k == 0) return 0;
    n += k;
    k = EncodeContextEnumerated(apdu + n, cap - n, 1, r.property);
    if (k == 0) return 0;
    n += k;
    if (r.array_index != kNoArrayIndex) {
        k = EncodeContextUnsigned(apdu + n, cap - n, 2, r.array_index);
        if (k == 0) return 0;
        n += k;
    }
    k = EncodeOpeningTag(apdu + n, cap - n, 3);
    if (k == 0) return 0;
    return n + k;
}

}  // namespace

uint8_t RejectReasonFor(uint32_t error_code) {
    switch (error_code) {
        case 59: return 1;   // buffer-overflow
        case 60: return 2;   // inconsistent-parameters
        case 61: return 3;   // invalid-parameter-data-type
        case 62: return 4;   // invalid-tag
        case 63: return 5;   // missing-required-parameter
        case 64: return 6;   // parameter-out-of-range
        case 65: return 7;   // too-many-arguments
        case 66: return 8;   // undefined-enumeration
        case 67: return 9;   // unrecognized-service
        case 68: return 64;  // proprietary
        default: return 0;   // other
    }
}

uint8_t AbortReasonFor(uint32_t error_code) {
    switch (error_code) {
        case 51: return 1;   // buffer-overflow
        case 52: return 2;   // invalid-apdu-in-this-state
        case 53: return 3;   // preempted-by-higher-priority-task
        case 54: return 4;   // segmentation-not-supported
        case 55: return 64;  // proprietary
        default: return 0;   // other
    }
}

void HandleReadPropertyRequest(const uint8_t* data, size_t len, const BacAddress& src,
                               const ConfirmedRequestHeader& header) {
    NpduInfo info;  // no reply expected, normal priority
    size_t npdu_len = EncodeNpdu(service.pdu, sizeof service.pdu, &src, nullptr, info);
    if (npdu_len == 0) return;
    const uint8_t invoke_id = header.invoke_id;
    if (header.segmented_message) {
        SendThreeOctets(src, npdu_len, kAbortSentByServer, invoke_id,
                        AbortReasonFor(kErrorAbortSegmentationNotSupported));
        return;
    }
    PropertyRequest r;
    uint32_t reject = DecodeRequest(data, len, &r);
    if (reject != 0) {
        SendThreeOctets(src, npdu_len, kPduReject, invoke_id, RejectReasonFor(reject));
        return;
    }
    if (r.object_type == kObjectTypeDevice && r.instance == kWildcardInstance) r.instance = LocalDeviceInstance();

    uint8_t* apdu = service.pdu + npdu_len;
    const size_t cap = sizeof service.pdu - npdu_len;
    size_t n = EncodeAckHeader(apdu, cap, invoke_id, r);
    if (n == 0) return;
    PropertyReadError error;
    const ObjectTypeHandlers* type = FindObjectType(r.object_type);
    if (type == nullptr || !type->valid_instance(r.instance)) {
        SendError(src, npdu_len, invoke_id, PropertyReadError{kErrorClassObject, kErrorUnknownObject});
        return;
    }
    // The room left keeps one octet for the closing tag.
    int result = type->read_property(r.instance, r.property, r.array_index, apdu + n, cap - n - 1, &error);
    if (result == kPropertyError) {
        SendError(src, npdu_len, invoke_id, error);
        return;
    }
    if (result < 0) {
        SendThreeOctets(src, npdu_len, kAbortSentByServer, invoke_id, AbortReasonFor(error.error_code));
        return;
    }
    n += static_cast<size_t>(result);
    n += EncodeClosingTag(apdu + n, cap - n, 3);
    if (n > header.max_apdu) {
        SendThreeOctets(src, npdu_len, kAbortSentByServer, invoke_id,
                        AbortReasonFor(kErrorAbortSegmentationNotSupported));
        return;
    }
    Send(src, npdu_len + n);
}

}  // namespace tw::bacnet
