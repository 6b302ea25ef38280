// ReadProperty-ACK: the header and the decoded values.
#include <climits>
#include <new>

#include "bacnet/tagged_fields.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"

namespace tw::bacnet {

// Fields are decoded into a local and copied to *out only on success, so *out is left unchanged on
// failure. value_data points into data, and the result is the whole of len.
int DecodeReadPropertyAck(const uint8_t* data, size_t len, ReadPropertyAckData* out) {
    // Lengths above INT_MAX are refused because the result is len returned as an int.
    if (data == nullptr || out == nullptr || len == 0 || len > static_cast<size_t>(INT_MAX)) return -1;
    ReadPropertyAckData d;
    size_t pos = 0;
    if (!ReadContextObjectId(data, len, &pos, 0, &d.object_type, &d.object_instance)) return -1;
    if (!ReadContextUnsigned(data, len, &pos, 1, &d.property)) return -1;
    // [2] is optional, but when present it must be a whole array index.
    if (pos < len && IsContextTagNumber(data + pos, len - pos, 2) &&
        !ReadContextUnsigned(data, len, &pos, 2, &d.array_index)) {
        return -1;
    }
    if (!ReadOpeningTag(data, len, &pos, 3)) return -1;
    // The values end where the last octet, the closing tag 3, begins.
    if (pos >= len || !IsClosingTagNumber(data + len - 1, 1, 3)) return -1;
    // Example: in 12 octets with pos 9 after opening tag 3, and octet 11 being closing tag 3, the
    // values are the 2 octets from data+9.
    d.value_data = data + pos;
    d.value_len = len - pos - 1;
    *out = d;
    return static_cast<int>(len);
}

// Allocates one PropertyReference and hangs it on out->properties; the caller owns it and frees it
// with FreePropertyReferences.
int DecodeReadPropertyAckValues(const uint8_t* data, size_t len, ReadAccessSpec* out) {
    if (out == nullptr) return -1;
    ReadPropertyAckData ack;
    int r = DecodeReadPropertyAck(data, len, &ack);
    if (r < 0) return -1;
    auto* ref = new (std::nothrow) PropertyReference{};
    if (ref == nullptr) return -1;
    ref->property = ack.property;
    ref->array_index = ack.array_index;
    // An empty value section leaves ref->value null, so the reference carries no values.
    if (ack.value_len > 0 && DecodePropertyValues(ack.value_data, ack.value_len, ack.property, -1, &ref->value) < 0) {
        // On a decode failure out is not touched and the reference is released here.
        FreePropertyReferences(ref);
        return -1;
    }
    out->object_type = ack.object_type;
    out->object_instance = ack.object_instance;
    out->properties = ref;
    return r;
}

}  // namespace tw::bacnet
