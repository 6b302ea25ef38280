// Tag headers: application and context tags, opening and closing tags.
#include "bacnet/encoding.h"
#include "bacnet/encoding_detail.h"

namespace tw::bacnet {

using detail::PutBigEndian;
using detail::TagHeaderSize;

size_t EncodeTag(uint8_t* out, size_t cap, uint8_t tag_number, bool context, uint32_t len_value_type) {
    size_t need = TagHeaderSize(tag_number, len_value_type);
    if (out == nullptr || cap < need) return 0;
    uint8_t first = context ? 0x08 : 0x00;
    size_t n = 1;
    // Tag numbers 0 to 14 fit in the high nibble. Larger numbers set the nibble to 0xF and follow
    // in their own octet, so tag 20 becomes 0xF_ and then 0x14.
    if (tag_number <= 14) {
        first |= static_cast<uint8_t>(tag_number << 4);
    } else {
        first |= 0xF0;
        out[n++] = tag_number;
    }
    // Lengths 0 to 4 sit in the low three bits. Larger lengths put 5 there and extend: 5 to 253
    // take one octet, up to 65535 take 254 plus two big-endian octets, and anything else takes 255
    // plus four. For example, context tag 2 with length 300 gives 0x2D, 254, 0x01, 0x2C, four
    // octets in all.
    if (len_value_type <= 4) {
        first |= static_cast<uint8_t>(len_value_type);
    } else {
        first |= 5;
        if (len_value_type <= 253) {
            out[n++] = static_cast<uint8_t>(len_value_type);
        } else if (len_value_type <= 65535) {
            out[n++] = 254;
            PutBigEndian(out + n, len_value_type, 2);
            n += 2;
        } else {
            out[n++] = 255;
            PutBigEndian(out + n, len_value_type, 4);
            n += 4;
        }
    }
    // The first octet is stored last because its bits are gathered while the later octets are
    // placed.
    out[0] = first;
    return n;
}

// Opening and closing tags are always context class. They carry no length: the low three bits hold
// the marker, and a tag number above 14 takes a second octet.
static size_t EncodeConstructTag(uint8_t* out, size_t cap, uint8_t tag_number, uint8_t low_bits) {
    size_t need = tag_number > 14 ? 2 : 1;
    if (out == nullptr || cap < need) return 0;
    if (tag_number <= 14) {
        out[0] = static_cast<uint8_t>(tag_number << 4 | 0x08 | low_bits);
    } else {
        out[0] = static_cast<uint8_t>(0xF8 | low_bits);
        out[1] = tag_number;
    }
    return need;
}

size_t EncodeOpeningTag(uint8_t* out, size_t cap, uint8_t tag_number) {
    return EncodeConstructTag(out, cap, tag_number, 6);
}

size_t EncodeClosingTag(uint8_t* out, size_t cap, uint8_t tag_number) {
    return EncodeConstructTag(out, cap, tag_number, 7);
}

// Fills *header and returns its size in octets. It returns 0, with *header zeroed, when the input
// is too short or when the 6 or 7 marker appears in application class.
size_t DecodeTagHeader(const uint8_t* in, size_t avail, TagHeader* header) {
    if (header == nullptr) return 0;
    *header = TagHeader{};
    if (in == nullptr || avail == 0) return 0;
    TagHeader h;
    size_t n = 1;
    h.context = (in[0] & 0x08) != 0;
    h.number = static_cast<uint8_t>(in[0] >> 4);
    if (h.number == 0x0F) {
        // An extended tag number is only read when its second octet is within avail.
        if (avail < 2) return 0;
        h.number = in[n++];
    }
    uint8_t low = in[0] & 0x07;
    if (low == 6 || low == 7) {
        // Opening and closing tags exist only in the context class.
        if (!h.context) return 0;
        h.opening = low == 6;
        h.closing = low == 7;
    } else if (low == 5) {
        // Each extended-length form is checked against avail before it is read, so a cut-off
        // header returns 0 instead of reading past the buffer.
        if (avail < n + 1) return 0;
        uint8_t ext = in[n++];
        if (ext == 254) {
            if (avail < n + 2) return 0;
            h.lvt = static_cast<uint32_t>(detail::GetBigEndian(in + n, 2));
            n += 2;
        } else if (ext == 255) {
            if (avail < n + 4) return 0;
            h.lvt = static_cast<uint32_t>(detail::GetBigEndian(in + n, 4));
            n += 4;
        } else {
            h.lvt = ext;
        }
    } else {
        // For an application Boolean this value is the Boolean itself, not a length.
        h.lvt = low;
    }
    // n is at most 7 (one octet, one tag octet, one marker and four length octets), so it fits the
    // uint8_t field.
    h.size = static_cast<uint8_t>(n);
    *header = h;
    return n;
}

// Each of these predicates is false both for an unreadable header and for a mismatch, so the two
// cases cannot be told apart.
bool IsOpeningTagNumber(const uint8_t* in, size_t avail, uint8_t tag_number) {
    TagHeader h;
    return DecodeTagHeader(in, avail, &h) != 0 && h.opening && h.number == tag_number;
}

bool IsClosingTagNumber(const uint8_t* in, size_t avail, uint8_t tag_number) {
    TagHeader h;
    return DecodeTagHeader(in, avail, &h) != 0 && h.closing && h.number == tag_number;
}

bool IsContextTagNumber(const uint8_t* in, size_t avail, uint8_t tag_number) {
    TagHeader h;
    return DecodeTagHeader(in, avail, &h) != 0 && h.context && h.number == tag_number;
}

}  // namespace tw::bacnet
