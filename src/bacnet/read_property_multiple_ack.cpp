// ReadPropertyMultiple-ACK: object results with their property values or
// access errors, decoded into a ReadAccessSpec list.
#include <climits>
#include <new>

#include "bacnet/tagged_fields.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

// One property result: [2] property, optional [3] index, then {4 values }4
// or {5 class code }5. The reference is linked into the list before its values
// are read, so that what was built can be freed by the caller on failure.
bool DecodePropertyResult(const uint8_t* data, size_t len, size_t* pos, PropertyReference*** tail) {
    uint32_t property = 0;
    if (!ReadContextUnsigned(data, len, pos, 2, &property)) return false;
    uint32_t array_index = kNoArrayIndex;
    if (*pos < len && IsContextTagNumber(data + *pos, len - *pos, 3) &&
        !ReadContextUnsigned(data, len, pos, 3, &array_index)) {
        return false;
    }
    auto* ref = new (std::nothrow) PropertyReference{};
    if (ref == nullptr) return false;
    ref->property = property;
    ref->array_index = array_index;
    **tail = ref;
    *tail = &ref->next;
    if (ReadOpeningTag(data, len, pos, 4)) {
        int used = DecodePropertyValues(data + *pos, len - *pos, property, 4, &ref->value);
        if (used < 0) return false;
        *pos += static_cast<size_t>(used);
        return ReadClosingTag(data, len, pos, 4);
    }
    if (!ReadOpeningTag(data, len, pos, 5)) return false;
    ref->has_error = true;
    if (!ReadAnyUnsigned(data, len, pos, &ref->error_class)) return false;
    if (!ReadAnyUnsigned(data, len, pos, &ref->error_code)) return false;
    return ReadClosingTag(data, len, pos, 5);
}

}  // namespace

int DecodeReadPropertyMultipleAck(const uint8_t* data, size_t len, ReadAccessSpec* first) {
    if (first == nullptr || len > static_cast<size_t>(INT_MAX)) return -1;
    if (len == 0) return 0;  // no object result at all
    if (data == nullptr) return -1;
    size_t pos = 0;
    ReadAccessSpec* last = nullptr;
    while (pos < len) {
        size_t at = pos;
        uint32_t type = 0;
        uint32_t instance = 0;
        if (!ReadContextObjectId(data, len, &at, 0, &type, &instance)) break;
        if (!ReadOpeningTag(data, len, &at, 1)) break;
        ReadAccessSpec* access = first;
        if (last != nullptr) {
            access = new (std::nothrow) ReadAccessSpec{};
            if (access == nullptr) return -1;
            last->next = access;
        }
        last = access;
        access->object_type = type;
        access->object_instance = instance;
        PropertyReference** tail = &access->properties;
        while (*tail != nullptr) tail = &(*tail)->next;
        // Property results up to the closing tag 1; the input must not end first.
        while (!ReadClosingTag(data, len, &at, 1)) {
            if (!DecodePropertyResult(data, len, &at, &tail)) return -1;
        }
        pos = at;
    }
    return static_cast<int>(pos);
}

}  // namespace tw::bacnet
