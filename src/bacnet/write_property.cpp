/*
 * Builds a WriteProperty request APDU in the caller's buffer, one encoder step at a time; each
 * step returns its length, and 0 from any step abandons the whole request.
 */
#include "bacnet/write_property.h"

#include <cstring>

#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/reply_codec.h"

namespace tw::bacnet {

size_t EncodeWritePropertyRequest(uint8_t* out, size_t cap, uint8_t invoke_id, uint32_t object_type,
                                  uint32_t instance, uint32_t property, const uint8_t* values, size_t values_len) {
    // Four bytes is the confirmed-request header; a null value pointer is accepted only with a
    // zero length.
    if (out == nullptr || cap < 4 || (values == nullptr && values_len > 0)) return 0;
    size_t n = EncodeConfirmedRequestHeader(out, cap, invoke_id, kServiceWriteProperty);
    size_t k = EncodeContextObjectId(out + n, cap - n, 0, object_type, instance);
    if (k == 0) return 0;
    n += k;
    k = EncodeContextEnumerated(out + n, cap - n, 1, property);
    if (k == 0) return 0;
    n += k;
    k = EncodeOpeningTag(out + n, cap - n, 3);
    if (k == 0) return 0;
    n += k;
    // The value octets are copied raw, so their length is checked against the space left before
    // the memcpy.
    if (values_len > cap - n) return 0;
    if (values_len > 0) memcpy(out + n, values, values_len);
    n += values_len;
    k = EncodeClosingTag(out + n, cap - n, 3);
    if (k == 0) return 0;
    return n + k;
}

}  // namespace tw::bacnet
