// ReadProperty (confirmed service 12): request encoder and sender.
#include "bacnet/client_services.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/encoding.h"
#include "bacnet/reply_codec.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

// Fits SendConfirmedRequest's encoder callback; request points to the ReadPropertyRequest built in
// SendReadProperty.
size_t EncodeFromRequest(uint8_t* out, size_t cap, uint8_t invoke_id, const void* request) {
    const auto& r = *static_cast<const ReadPropertyRequest*>(request);
    return EncodeReadPropertyRequest(out, cap, invoke_id, r.object_type, r.instance, r.property, r.array_index);
}

}  // namespace

size_t EncodeReadPropertyRequest(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t object_type,
                                 uint32_t instance, uint32_t property, uint32_t array_index) {
    // The header is written without checking its result, so a cap below 4 is refused first.
    if (out == nullptr || cap < 4) return 0;
    size_t n = EncodeConfirmedRequestHeader(out, cap, invoke_id, kServiceReadProperty);
    size_t k = 0;
    // An object type of 1024 or more leaves out the whole [0] field rather than making the encode
    // fail.
    if (object_type < 1024) {
        k = EncodeContextObjectId(out + n, cap - n, 0, object_type, instance);
        if (k == 0) return 0;
        n += k;
    }
    // A property of 4194304 or more likewise leaves out [1].
    if (property < 4194304) {
        k = EncodeContextEnumerated(out + n, cap - n, 1, property);
        if (k == 0) return 0;
        n += k;
    }
    // kNoArrayIndex asks for the whole property, so [2] is sent only for a real index.
    if (array_index != kNoArrayIndex) {
        k = EncodeContextUnsigned(out + n, cap - n, 2, array_index);
        if (k == 0) return 0;
        n += k;
    }
    return n;
}

uint8_t SendReadProperty(const BacAddress& dest, uint32_t object_type, uint32_t instance, uint32_t property,
                         uint32_t array_index, uint32_t max_apdu) {
    const ReadPropertyRequest request{object_type, instance, property, array_index};
    // Every call encodes into the same read_property_pdu buffer in g_stack.
    uint8_t* pdu = g_stack.client_buffers.read_property_pdu;
    return SendConfirmedRequest(pdu, sizeof g_stack.client_buffers.read_property_pdu, dest, max_apdu, EncodeFromRequest,
                                &request);
}

}  // namespace tw::bacnet
