// Decoders of primitive contents. `len` comes from the tag header and is not
// trusted: every decoder refuses (returns 0) a length that runs past `avail`.
// The output is cleared first, so a refused item never leaves stale data.
#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/encoding_detail.h"

namespace tw::bacnet {

using detail::GetBigEndian;

namespace {

// Zero is refused as well as an overrun, so every decoder returns 0 for empty content even where
// the type itself could be empty.
bool Readable(const uint8_t* in, size_t avail, uint32_t len) {
    return in != nullptr && len > 0 && len <= avail;
}

}  // namespace

size_t DecodeUnsigned(const uint8_t* in, size_t avail, uint32_t len, uint32_t* value) {
    if (value == nullptr) return 0;
    *value = 0;
    if (!Readable(in, avail, len)) return 0;
    // Another length than 1 to 4 yields 0 but is still stepped over.
    if (len <= 4) *value = static_cast<uint32_t>(GetBigEndian(in, len));
    return len;
}

size_t DecodeSigned(const uint8_t* in, size_t avail, uint32_t len, int32_t* value) {
    if (value == nullptr) return 0;
    *value = 0;
    if (!Readable(in, avail, len)) return 0;
    // A length above 4 is consumed but leaves the value 0, matching DecodeUnsigned.
    if (len > 4) return len;
    uint32_t raw = static_cast<uint32_t>(GetBigEndian(in, len));
    // Example: len 2 with octets FF 38 gives raw 0xFF38; the sign bit is set, so the upper 16 bits
    // are filled, giving 0xFFFFFF38 = -200.
    if (len < 4 && (in[0] & 0x80) != 0) raw |= 0xFFFFFFFFu << (8 * len);  // sign-extend
    *value = static_cast<int32_t>(raw);
    return len;
}

size_t DecodeEnumerated(const uint8_t* in, size_t avail, uint32_t len, uint32_t* value) {
    // Same wire form and same length rules as an unsigned value.
    return DecodeUnsigned(in, avail, len, value);
}

size_t DecodeReal(const uint8_t* in, size_t avail, uint32_t len, float* value) {
    if (value == nullptr) return 0;
    *value = 0.0f;
    if (!Readable(in, avail, len)) return 0;
    if (len == 4) {
        uint32_t bits = static_cast<uint32_t>(GetBigEndian(in, 4));
        // The big-endian wire bits are copied into the float's storage unchanged; any length but 4
        // is consumed and leaves 0.0.
        memcpy(value, &bits, sizeof bits);
    }
    return len;
}

size_t DecodeDouble(const uint8_t* in, size_t avail, uint32_t len, double* value) {
    if (value == nullptr) return 0;
    *value = 0.0;
    if (!Readable(in, avail, len)) return 0;
    if (len == 8) {
        uint64_t bits = GetBigEndian(in, 8);
        memcpy(value, &bits, sizeof bits);
    }
    return len;
}

size_t DecodeObjectId(const uint8_t* in, size_t avail, uint32_t len, uint32_t* object_type, uint32_t* instance) {
    if (object_type == nullptr || instance == nullptr) return 0;
    *object_type = 0;
    *instance = 0;
    // Only the four-octet form has a meaning; anything else is undecodable.
    if (len != 4 || !Readable(in, avail, len)) return 0;
    // The top 10 bits are the object type and the low 22 the instance: 0x02000005 gives type 8,
    // instance 5.
    uint32_t word = static_cast<uint32_t>(GetBigEndian(in, 4));
    *object_type = word >> 22;
    *instance = word & 0x3FFFFFu;
    return 4;
}

size_t DecodeOctetString(const uint8_t* in, size_t avail, uint32_t len, OctetString* value) {
    if (value == nullptr) return 0;
    memset(value->value, 0, sizeof value->value);
    value->length = 0;
    // The length is checked against the record's buffer before the copy, so an oversize string is
    // refused rather than cut.
    if (len > kMaxStringLen || !Readable(in, avail, len)) return 0;
    memcpy(value->value, in, len);
    value->length = len;
    return len;
}

size_t DecodeCharacterString(const uint8_t* in, size_t avail, uint32_t len, CharString* value) {
    if (value == nullptr) return 0;
    memset(value->value, 0, sizeof value->value);
    value->length = 0;
    value->encoding = 0;
    if (!Readable(in, avail, len)) return 0;
    // Readable guarantees len >= 1, so this cannot wrap; len 1 is a valid empty string carrying
    // only its encoding octet.
    uint32_t text = len - 1;  // after the encoding octet
    // One octet of kMaxStringLen goes to the encoding octet, so the whole content stays within
    // kMaxStringLen.
    if (text > kMaxStringLen - 1) return 0;
    value->encoding = in[0];
    if (text > 0) memcpy(value->value, in + 1, text);
    value->length = text;
    return len;
}

size_t DecodeBitString(const uint8_t* in, size_t avail, uint32_t len, BitString* value) {
    if (value == nullptr) return 0;
    *value = BitString{};
    if (!Readable(in, avail, len)) return 0;
    uint32_t octets = len - 1;  // after the unused-bits octet
    uint8_t unused = in[0];
    // Refused: more octets than the record holds, more than 7 unused bits, or unused bits with no
    // octet to hold them; len 1 with 0 unused is an empty bit string.
    if (octets > kMaxBitStringBytes || unused > 7 || (octets == 0 && unused != 0)) return 0;
    BitString b;
    // Example: len 2 with unused 3 gives one octet and bits_used 5; the result is built in a local
    // and copied out whole only on success.
    for (uint32_t i = 0; i < octets; ++i) b.value[i] = detail::ReverseBits(in[1 + i]);
    b.bits_used = static_cast<uint8_t>(8 * octets - unused);
    *value = b;
    return len;
}

size_t DecodeDate(const uint8_t* in, size_t avail, uint32_t len, BacDate* value) {
    if (value == nullptr) return 0;
    *value = BacDate{};
    if (!Readable(in, avail, len)) return 0;
    if (len == 4) {
        // The first octet is the year offset from 1900: 255 gives 2155.
        value->year = static_cast<uint16_t>(in[0] + 1900);
        value->month = in[1];
        value->day = in[2];
        value->weekday = in[3];
    }
    return len;
}

size_t DecodeTime(const uint8_t* in, size_t avail, uint32_t len, BacTime* value) {
    if (value == nullptr) return 0;
    *value = BacTime{};
    if (!Readable(in, avail, len)) return 0;
    // Any length but 4 is consumed and leaves every field 0.
    if (len == 4) {
        value->hour = in[0];
        value->minute = in[1];
        value->second = in[2];
        value->hundredths = in[3];
    }
    return len;
}

}  // namespace tw::bacnet
