// Setters and checks of the character, octet and bit string records.
#include <cstring>

#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

// Longest text a character string record takes from a setter: the record
// keeps one spare octet.
constexpr size_t kMaxCharStringText = kMaxStringLen - 1;

// Clamps a stored length to kMaxStringLen, so comparing or scanning never reads past the value
// buffer even when a length field holds more.
uint32_t UsedLength(uint32_t length) {
    return length > kMaxStringLen ? static_cast<uint32_t>(kMaxStringLen) : length;
}

}  // namespace

// A refused call leaves the record untouched. memmove allows value to overlap s->value, and
// zeroing the tail of the buffer means two records set to the same text match octet for octet.
bool CharStringSet(CharString* s, const char* value, size_t length, uint8_t encoding) {
    if (s == nullptr || length > kMaxCharStringText) return false;
    if (value == nullptr && length > 0) return false;
    if (length > 0) memmove(s->value, value, length);
    memset(s->value + length, 0, sizeof s->value - length);
    s->length = static_cast<uint32_t>(length);
    s->encoding = encoding;
    return true;
}

// A null text sets an empty string with encoding 0. strnlen stops at kMaxCharStringText + 1, which
// CharStringSet then refuses.
bool CharStringSetText(CharString* s, const char* text) {
    if (text == nullptr) return CharStringSet(s, nullptr, 0, 0);
    // Measure no further than one past the limit, so that a long text is refused
    // without being read to its end.
    return CharStringSet(s, text, strnlen(text, kMaxCharStringText + 1), 0);
}

// A null record counts as empty, so it equals any record of length 0, whatever that record's
// encoding.
bool CharStringEqual(const CharString* a, const CharString* b) {
    if (a == nullptr && b == nullptr) return true;
    if (a == nullptr) return b->length == 0;
    if (b == nullptr) return a->length == 0;
    if (a->length != b->length || a->encoding != b->encoding) return false;
    return memcmp(a->value, b->value, UsedLength(a->length)) == 0;
}

// Only encoding 0 is scanned; any other encoding is reported printable. Octets below 32 and 127
// fail, while octets from 128 up pass.
bool CharStringPrintable(const CharString& s) {
    if (s.encoding != 0) return true;
    uint32_t used = UsedLength(s.length);
    for (uint32_t i = 0; i < used; ++i) {
        auto c = static_cast<unsigned char>(s.value[i]);
        if (c < 32 || c == 127) return false;
    }
    return true;
}

// A null value clears the record whatever length says; a length over kMaxStringLen is refused with
// the record unchanged.
bool OctetStringSet(OctetString* s, const uint8_t* value, size_t length) {
    if (s == nullptr) return false;
    if (value == nullptr) {
        memset(s->value, 0, sizeof s->value);
        s->length = 0;
        return true;
    }
    if (length > kMaxStringLen) return false;
    if (length > 0) memmove(s->value, value, length);
    memset(s->value + length, 0, sizeof s->value - length);
    s->length = static_cast<uint32_t>(length);
    return true;
}

// Bit 9 lands in value[1] under mask 0x02. Setting or clearing any bit grows bits_used to cover
// it, so clearing bit 10 of an empty string makes bits_used 11. Bits past the capacity are
// ignored.
void BitStringSetBit(BitString* s, uint8_t bit, bool value) {
    if (s == nullptr || bit >= kMaxBitStringBytes * 8) return;
    uint8_t mask = static_cast<uint8_t>(1u << (bit % 8));
    if (value) {
        s->value[bit / 8] |= mask;
    } else {
        s->value[bit / 8] &= static_cast<uint8_t>(~mask);
    }
    if (bit >= s->bits_used) s->bits_used = static_cast<uint8_t>(bit + 1);
}

// A bit at or past bits_used reads false, even when its octet has it set.
bool BitStringBit(const BitString& s, uint8_t bit) {
    if (bit >= s.bits_used || bit >= kMaxBitStringBytes * 8) return false;
    return (s.value[bit / 8] >> (bit % 8) & 1u) != 0;
}

}  // namespace tw::bacnet
