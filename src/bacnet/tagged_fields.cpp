#include "bacnet/tagged_fields.h"

#include <climits>
#include <new>

#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

// A primitive header at in + *pos whose content (lvt octets) lies within len.
bool ReadPrimitiveHeader(const uint8_t* in, size_t len, size_t pos, TagHeader* h, size_t* header_size) {
    if (pos >= len) return false;
    size_t hs = DecodeTagHeader(in + pos, len - pos, h);
    if (hs == 0 || h->opening || h->closing || h->lvt > len - pos - hs) return false;
    *header_size = hs;
    return true;
}

// Octets of the constructed value that opens at `in`, up to and with its
// matching closing tag (nested ones included, each closed by its own
// number); 0 when it does not close within `len`, nests deeper than any
// BACnet value does, or a header does not decode. Every step uses at least
// one octet, so the walk is bounded by `len`.
size_t ConstructedLength(const uint8_t* in, size_t len) {
    constexpr size_t kMaxDepth = 32;
    uint8_t open[kMaxDepth];
    size_t pos = 0;
    size_t depth = 0;
    do {
        TagHeader h;
        size_t hs = DecodeTagHeader(in + pos, len - pos, &h);
        if (hs == 0) return 0;
        pos += hs;
        if (h.opening) {
            if (depth == kMaxDepth) return 0;
            open[depth++] = h.number;
        } else if (h.closing) {
            if (depth == 0 || open[depth - 1] != h.number) return 0;
            --depth;
        } else if (h.context || h.number != kTagBoolean) {
            // An application Boolean carries its value in the header.
            if (h.lvt > len - pos) return 0;
            pos += h.lvt;
        }
    } while (depth > 0 && pos < len);
    return depth == 0 ? pos : 0;
}

}  // namespace

bool ReadContextObjectId(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, uint32_t* type,
                         uint32_t* instance) {
    TagHeader h;
    size_t hs = 0;
    if (!ReadPrimitiveHeader(in, len, *pos, &h, &hs) || !h.context || h.number != tag || h.lvt != 4) return false;
    if (DecodeObjectId(in + *pos + hs, len - *pos - hs, h.lvt, type, instance) != 4) return false;
    *pos += hs + 4;
    return true;
}

bool ReadContextUnsigned(const uint8_t* in, size_t len, size_t* pos, uint8_t tag, uint32_t* value) {
    if (!IsContextTagNumber(in + *pos, *pos < len ? len - *pos : 0, tag)) return false;
    return ReadAnyUnsigned(in, len, pos, value);
}

bool ReadAnyUnsigned(const uint8_t* in, size_t len, size_t* pos, uint32_t* value) {
    TagHeader h;
    size_t hs = 0;
    if (!ReadPrimitiveHeader(in, len, *pos, &h, &hs) || h.lvt < 1 || h.lvt > 4) return false;
    if (DecodeUnsigned(in + *pos + hs, len - *pos - hs, h.lvt, value) != h.lvt) return false;
    *pos += hs + h.lvt;
    return true;
}

bool ReadOpeningTag(const uint8_t* in, size_t len, size_t* pos, uint8_t tag) {
    if (*pos >= len || !IsOpeningTagNumber(in + *pos, len - *pos, tag)) return false;
    *pos += tag > 14 ? 2 : 1;
    return true;
}

bool ReadClosingTag(const uint8_t* in, size_t len, size_t* pos, uint8_t tag) {
    if (*pos >= len || !IsClosingTagNumber(in + *pos, len - *pos, tag)) return false;
    *pos += tag > 14 ? 2 : 1;
    return true;
}

int DecodePropertyValues(const uint8_t* in, size_t len, uint32_t property, int stop_tag, AppValue** first) {
    if (in == nullptr || first == nullptr || len > static_cast<size_t>(INT_MAX)) return -1;
    AppValue** tail = first;
    while (*tail != nullptr) tail = &(*tail)->next;
    size_t pos = 0;
    while (pos < len) {
        if (stop_tag >= 0 && IsClosingTagNumber(in + pos, len - pos, static_cast<uint8_t>(stop_tag))) break;
        if ((in[pos] & 0x0F) == 0x0E) {
            // A constructed value (event-time-stamps and the like): none that
            // this program uses, so it is stepped over whole.
            size_t skip = ConstructedLength(in + pos, len - pos);
            if (skip == 0) return -1;
            pos += skip;
            continue;
        }
        auto* value = new (std::nothrow) AppValue{};
        if (value == nullptr) return -1;
        const bool context = (in[pos] & 0x08) != 0;
        int used = context ? DecodeContextValue(in + pos, len - pos, property, value)
                           : DecodeApplicationValue(in + pos, len - pos, value);
        if (used <= 0 || static_cast<size_t>(used) > len - pos) {
            delete value;
            return -1;
        }
        value->next = nullptr;
        *tail = value;
        tail = &value->next;
        pos += static_cast<size_t>(used);
    }
    return static_cast<int>(pos);
}

}  // namespace tw::bacnet
