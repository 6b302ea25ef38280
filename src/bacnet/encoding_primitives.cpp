// Encoders of the primitive kinds, in application form (fixed application tag)
// and context form (caller's tag number). Each checks the whole item against
// `cap` before writing anything.
#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/encoding_detail.h"

namespace tw::bacnet {

using detail::PutBigEndian;
using detail::TagHeaderSize;

namespace {

// Header plus `len` content octets, or 0 when that does not fit.
size_t EncodeTagged(uint8_t* out, size_t cap, uint8_t tag, bool context, const uint8_t* content, size_t len) {
    if (out == nullptr) return 0;
    // Header size depends on the tag number and length: a tag of 14 or below with len 2 needs 1
    // octet (item of 3); len 5 needs 2; a tag of 15 or above adds one more.
    size_t header = TagHeaderSize(tag, static_cast<uint32_t>(len));
    // Written as cap - header < len so the sum cannot overflow; nothing is written when the item
    // does not fit.
    if (cap < header || cap - header < len) return 0;
    // Its return can be ignored: the whole item was checked to fit above.
    EncodeTag(out, cap, tag, context, static_cast<uint32_t>(len));
    if (len > 0) memcpy(out + header, content, len);
    return header + len;
}

size_t EncodeUnsignedAs(uint8_t* out, size_t cap, uint8_t tag, bool context, uint32_t value) {
    uint8_t buf[4];
    // Shortest form: 300 needs two octets, 01 2C.
    size_t n = detail::UnsignedOctets(value);
    PutBigEndian(buf, value, n);
    return EncodeTagged(out, cap, tag, context, buf, n);
}

size_t EncodeSignedAs(uint8_t* out, size_t cap, uint8_t tag, bool context, int32_t value) {
    uint8_t buf[4];
    size_t n = detail::SignedOctets(value);
    // The cast keeps the two's-complement bits and only the low n octets are written: -200 becomes
    // FF 38.
    PutBigEndian(buf, static_cast<uint32_t>(value), n);
    return EncodeTagged(out, cap, tag, context, buf, n);
}

size_t EncodeRealAs(uint8_t* out, size_t cap, uint8_t tag, bool context, float value) {
    uint32_t bits;
    // The float's bit pattern goes out big-endian whatever the host byte order.
    memcpy(&bits, &value, sizeof bits);
    uint8_t buf[4];
    PutBigEndian(buf, bits, 4);
    return EncodeTagged(out, cap, tag, context, buf, 4);
}

size_t EncodeDoubleAs(uint8_t* out, size_t cap, uint8_t tag, bool context, double value) {
    uint64_t bits;
    // Same as the real form, with all eight octets.
    memcpy(&bits, &value, sizeof bits);
    uint8_t buf[8];
    PutBigEndian(buf, bits, 8);
    return EncodeTagged(out, cap, tag, context, buf, 8);
}

size_t EncodeObjectIdAs(uint8_t* out, size_t cap, uint8_t tag, bool context, uint32_t type, uint32_t instance) {
    // Type is cut to 10 bits and instance to 22, dropping higher bits: type 8, instance 5 gives
    // 0x02000005.
    uint32_t word = (type & 0x3FFu) << 22 | (instance & 0x3FFFFFu);
    uint8_t buf[4];
    PutBigEndian(buf, word, 4);
    return EncodeTagged(out, cap, tag, context, buf, 4);
}

// Strings may not bring the item to a whole APDU.
bool FitsApdu(uint8_t tag, size_t content_len) {
    // Strictly below kMaxApdu: an item of exactly kMaxApdu octets is refused.
    return TagHeaderSize(tag, static_cast<uint32_t>(content_len)) + content_len < kMaxApdu;
}

size_t EncodeOctetStringAs(uint8_t* out, size_t cap, uint8_t tag, bool context, const OctetString& value) {
    // Checked before the copy, so value.value is never read beyond its buffer.
    if (value.length > kMaxStringLen || !FitsApdu(tag, value.length)) return 0;
    return EncodeTagged(out, cap, tag, context, value.value, value.length);
}

size_t EncodeCharacterStringAs(uint8_t* out, size_t cap, uint8_t tag, bool context, const CharString& value) {
    if (out == nullptr || value.length > kMaxStringLen) return 0;
    // The content carries the encoding octet ahead of the text, so an empty string still has one
    // content octet.
    size_t len = value.length + 1;  // encoding octet first
    if (!FitsApdu(tag, len)) return 0;
    size_t header = TagHeaderSize(tag, static_cast<uint32_t>(len));
    // The whole item is checked before the tag and text are written, as in EncodeTagged.
    if (cap < header || cap - header < len) return 0;
    EncodeTag(out, cap, tag, context, static_cast<uint32_t>(len));
    out[header] = value.encoding;
    if (value.length > 0) memcpy(out + header + 1, value.value, value.length);
    return header + len;
}

size_t EncodeBitStringAs(uint8_t* out, size_t cap, uint8_t tag, bool context, const BitString& value) {
    // Rounds up: 5 used bits need 1 octet, with 3 unused bits in the leading octet; 0 bits give
    // only that leading octet, set to 0.
    size_t octets = (value.bits_used + 7u) / 8u;
    if (octets > kMaxBitStringBytes) return 0;
    // The stack buffer holds the unused-bits octet plus the largest record.
    uint8_t buf[1 + kMaxBitStringBytes];
    buf[0] = static_cast<uint8_t>(8 * octets - value.bits_used);
    // Reversed back so record bit 0 of each octet goes out as its most significant bit, as
    // DecodeBitString expects.
    for (size_t i = 0; i < octets; ++i) buf[1 + i] = detail::ReverseBits(value.value[i]);
    return EncodeTagged(out, cap, tag, context, buf, 1 + octets);
}

size_t EncodeDateAs(uint8_t* out, size_t cap, uint8_t tag, bool context, const BacDate& value) {
    uint8_t buf[4];
    // A year below 256 is passed through, so the unspecified year may be given either as 255 or as
    // 2155.
    if (value.year < 256) {
        buf[0] = static_cast<uint8_t>(value.year);  // already an offset from 1900
    } else if (value.year >= 1900 && value.year <= 2155) {
        buf[0] = static_cast<uint8_t>(value.year - 1900);
    } else {
        return 0;
    }
    buf[1] = value.month;
    buf[2] = value.day;
    buf[3] = value.weekday;
    return EncodeTagged(out, cap, tag, context, buf, 4);
}

size_t EncodeTimeAs(uint8_t* out, size_t cap, uint8_t tag, bool context, const BacTime& value) {
    // Fields go out as given, unchecked.
    uint8_t buf[4] = {value.hour, value.minute, value.second, value.hundredths};
    return EncodeTagged(out, cap, tag, context, buf, 4);
}

}  // namespace

// ---- Application form ----

size_t EncodeApplicationNull(uint8_t* out, size_t cap) {
    // Null has no content: the tag alone with length 0.
    return EncodeTag(out, cap, kTagNull, false, 0);
}

size_t EncodeApplicationBoolean(uint8_t* out, size_t cap, bool value) {
    // The application Boolean keeps its value in the tag's length field and has no content octet.
    return EncodeTag(out, cap, kTagBoolean, false, value ? 1 : 0);
}

size_t EncodeApplicationUnsigned(uint8_t* out, size_t cap, uint32_t value) {
    return EncodeUnsignedAs(out, cap, kTagUnsigned, false, value);
}

size_t EncodeApplicationSigned(uint8_t* out, size_t cap, int32_t value) {
    return EncodeSignedAs(out, cap, kTagSigned, false, value);
}

size_t EncodeApplicationEnumerated(uint8_t* out, size_t cap, uint32_t value) {
    // Enumerated uses the unsigned wire form under its own tag.
    return EncodeUnsignedAs(out, cap, kTagEnumerated, false, value);
}

size_t EncodeApplicationReal(uint8_t* out, size_t cap, float value) {
    return EncodeRealAs(out, cap, kTagReal, false, value);
}

size_t EncodeApplicationDouble(uint8_t* out, size_t cap, double value) {
    return EncodeDoubleAs(out, cap, kTagDouble, false, value);
}

size_t EncodeApplicationObjectId(uint8_t* out, size_t cap, uint32_t object_type, uint32_t instance) {
    return EncodeObjectIdAs(out, cap, kTagObjectId, false, object_type, instance);
}

size_t EncodeApplicationOctetString(uint8_t* out, size_t cap, const OctetString& value) {
    // Refused when longer than kMaxStringLen or when the item would reach a whole APDU.
    return EncodeOctetStringAs(out, cap, kTagOctetString, false, value);
}

size_t EncodeApplicationCharacterString(uint8_t* out, size_t cap, const CharString& value) {
    return EncodeCharacterStringAs(out, cap, kTagCharacterString, false, value);
}

size_t EncodeApplicationBitString(uint8_t* out, size_t cap, const BitString& value) {
    return EncodeBitStringAs(out, cap, kTagBitString, false, value);
}

size_t EncodeApplicationDate(uint8_t* out, size_t cap, const BacDate& value) {
    // Gives 0 for a year with no one-octet form.
    return EncodeDateAs(out, cap, kTagDate, false, value);
}

size_t EncodeApplicationTime(uint8_t* out, size_t cap, const BacTime& value) {
    return EncodeTimeAs(out, cap, kTagTime, false, value);
}

// ---- Context form ----

size_t EncodeContextNull(uint8_t* out, size_t cap, uint8_t tag_number) {
    // The caller's tag number with the class bit set and length 0.
    return EncodeTag(out, cap, tag_number, true, 0);
}

size_t EncodeContextBoolean(uint8_t* out, size_t cap, uint8_t tag_number, bool value) {
    // Unlike the application form, the context Boolean carries its value in one content octet.
    uint8_t octet = value ? 1 : 0;
    return EncodeTagged(out, cap, tag_number, true, &octet, 1);
}

size_t EncodeContextUnsigned(uint8_t* out, size_t cap, uint8_t tag_number, uint32_t value) {
    return EncodeUnsignedAs(out, cap, tag_number, true, value);
}

size_t EncodeContextSigned(uint8_t* out, size_t cap, uint8_t tag_number, int32_t value) {
    return EncodeSignedAs(out, cap, tag_number, true, value);
}

size_t EncodeContextEnumerated(uint8_t* out, size_t cap, uint8_t tag_number, uint32_t value) {
    // Encoded exactly like a context Unsigned under the same tag number.
    return EncodeUnsignedAs(out, cap, tag_number, true, value);
}

size_t EncodeContextReal(uint8_t* out, size_t cap, uint8_t tag_number, float value) {
    return EncodeRealAs(out, cap, tag_number, true, value);
}

size_t EncodeContextDouble(uint8_t* out, size_t cap, uint8_t tag_number, double value) {
    return EncodeDoubleAs(out, cap, tag_number, true, value);
}

size_t EncodeContextObjectId(uint8_t* out, size_t cap, uint8_t tag_number, uint32_t object_type, uint32_t instance) {
    // Type and instance are masked as in the application form.
    return EncodeObjectIdAs(out, cap, tag_number, true, object_type, instance);
}

size_t EncodeContextOctetString(uint8_t* out, size_t cap, uint8_t tag_number, const OctetString& value) {
    return EncodeOctetStringAs(out, cap, tag_number, true, value);
}

size_t EncodeContextCharacterString(uint8_t* out, size_t cap, uint8_t tag_number, const CharString& value) {
    // The encoding octet is counted in the length, as in the application form.
    return EncodeCharacterStringAs(out, cap, tag_number, true, value);
}

size_t EncodeContextBitString(uint8_t* out, size_t cap, uint8_t tag_number, const BitString& value) {
    return EncodeBitStringAs(out, cap, tag_number, true, value);
}

size_t EncodeContextDate(uint8_t* out, size_t cap, uint8_t tag_number, const BacDate& value) {
    // Years are checked as in the application form; a year with no one-octet form gives 0.
    return EncodeDateAs(out, cap, tag_number, true, value);
}

size_t EncodeContextTime(uint8_t* out, size_t cap, uint8_t tag_number, const BacTime& value) {
    // Four content octets, hour first, after the caller's context tag.
    return EncodeTimeAs(out, cap, tag_number, true, value);
}

}  // namespace tw::bacnet
