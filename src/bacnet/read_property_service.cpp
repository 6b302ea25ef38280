// The ReadProperty service of the local device: decodes the request, asks
// the object's property reader and answers the requester itself.
#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/local_device.h"
#include "bacnet/local_device_detail.h"
#include "bacnet/npdu.h"
#include "bacnet/reply_codec.h"
#include "bacnet/tagged_fields.h"

namespace tw::bacnet {

namespace {

// Sends the answer written after the NPDU header.
void Send(const BacAddress& dest, const uint8_t* pdu, size_t npdu_len, size_t apdu_len) {
    if (apdu_len != 0) DatalinkSend(dest, pdu, npdu_len + apdu_len);
}

}  // namespace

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

void HandleReadPropertyRequest(void*, const uint8_t* data, size_t len, const BacAddress& src,
                               const ConfirmedRequestHeader& header) {
    // The answer is built and handed to the datalink within this call.
    uint8_t pdu[kMaxPdu];
    NpduInfo info;  // no reply expected, normal priority
    size_t npdu_len = EncodeNpdu(pdu, sizeof pdu, &src, nullptr, info);
    if (npdu_len == 0) return;
    const uint8_t invoke_id = header.invoke_id;
    uint8_t* apdu = pdu + npdu_len;
    const size_t cap = sizeof pdu - npdu_len;
    const uint8_t too_long = AbortReasonFor(kErrorAbortSegmentationNotSupported);
    if (header.segmented_message) {
        Send(src, pdu, npdu_len, EncodeAbortPdu(apdu, cap, invoke_id, too_long));
        return;
    }
    ReadPropertyRequest r;
    uint8_t reject = DecodeReadPropertyRequest(data, len, &r);
    if (reject != 0) {
        Send(src, pdu, npdu_len, EncodeRejectPdu(apdu, cap, invoke_id, reject));
        return;
    }
    if (r.object_type == kObjectTypeDevice && r.instance == kWildcardInstance) r.instance = LocalDeviceInstance();

    size_t n = EncodeReadPropertyAckHeader(apdu, cap, invoke_id, r);
    if (n == 0) return;
    PropertyReadError error;
    const ObjectTypeHandlers* type = FindObjectType(r.object_type);
    if (type == nullptr || !type->valid_instance(r.instance)) {
        Send(src, pdu, npdu_len,
             EncodeErrorPdu(apdu, cap, invoke_id, kServiceReadProperty, kErrorClassObject, kErrorUnknownObject));
        return;
    }
    // The room left keeps one octet for the closing tag.
    int result = type->read_property(r.instance, r.property, r.array_index, apdu + n, cap - n - 1, &error);
    if (result == kPropertyError) {
        Send(src, pdu, npdu_len,
             EncodeErrorPdu(apdu, cap, invoke_id, kServiceReadProperty, error.error_class, error.error_code));
        return;
    }
    if (result < 0) {
        Send(src, pdu, npdu_len, EncodeAbortPdu(apdu, cap, invoke_id, AbortReasonFor(error.error_code)));
        return;
    }
    n += static_cast<size_t>(result);
    n += EncodeClosingTag(apdu + n, cap - n, 3);
    if (n > header.max_apdu) {
        Send(src, pdu, npdu_len, EncodeAbortPdu(apdu, cap, invoke_id, too_long));
        return;
    }
    Send(src, pdu, npdu_len, n);
}

}  // namespace tw::bacnet
