// ReadPropertyMultiple (confirmed service 14): request encoder and sender.
#include "bacnet/client_services.h"
#include "bacnet/confirmed_sender.h"
#include "bacnet/encoding.h"
#include "bacnet/reply_codec.h"

namespace tw::bacnet {

namespace {

size_t EncodeFromRequest(uint8_t* out, size_t cap, uint8_t invoke_id, const void* request) {
    return EncodeReadPropertyMultipleRequest(out, cap, invoke_id, static_cast<const ReadAccessSpec*>(request));
}

// Adds one encoded item to the running length; false when it did not fit.
bool Append(size_t written, size_t* total) {
    if (written == 0) return false;
    *total += written;
    return true;
}

}  // namespace

size_t EncodeReadPropertyMultipleRequest(uint8_t* out, size_t cap, uint8_t invoke_id, const ReadAccessSpec* first) {
    if (out == nullptr || first == nullptr || cap < 4) return 0;
    size_t n = EncodeConfirmedRequestHeader(out, cap, invoke_id, kServiceReadPropertyMultiple);
    // Every object and reference adds octets, so even a list that runs in a
    // circle ends when the buffer is full.
    for (const ReadAccessSpec* access = first; access != nullptr; access = access->next) {
        if (!Append(EncodeContextObjectId(out + n, cap - n, 0, access->object_type, access->object_instance), &n)) {
            return 0;
        }
        if (!Append(EncodeOpeningTag(out + n, cap - n, 1), &n)) return 0;
        for (const PropertyReference* ref = access->properties; ref != nullptr; ref = ref->next) {
            if (!Append(EncodeContextEnumerated(out + n, cap - n, 0, ref->property), &n)) return 0;
            if (ref->array_index != kNoArrayIndex &&
                !Append(EncodeContextUnsigned(out + n, cap - n, 1, ref->array_index), &n)) {
                return 0;
            }
        }
        if (!Append(EncodeClosingTag(out + n, cap - n, 1), &n)) return 0;
    }
    return n;
}

uint8_t SendReadPropertyMultiple(uint8_t* buffer, size_t buffer_size, const BacAddress& dest, uint32_t max_apdu,
                                 const ReadAccessSpec* first) {
    if (first == nullptr) return 0;
    return SendConfirmedRequest(buffer, buffer_size, dest, max_apdu, EncodeFromRequest, first);
}

}  // namespace tw::bacnet
