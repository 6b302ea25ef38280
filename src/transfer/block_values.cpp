#include "transfer/block_values.h"

#include <cstring>

#include "bacnet/bacnet_types.h"
#include "bacnet/device_text.h"
#include "bacnet/encoding.h"

namespace tw::transfer {
namespace {

// Steps over the header of the next value, which must be an application tag
// of `tag` whose content lies inside the block. Returns the content length.
bool TakeHeader(BlockValues* v, uint8_t tag, uint32_t* content) {
    *content = 0;
    if (!v->ok) return false;
    bacnet::TagHeader h;
    const size_t hs = bacnet::DecodeTagHeader(v->data + v->pos, v->len - v->pos, &h);
    // Context tags have no place in a block (a context Boolean would even
    // carry its value in a content octet), so they count as the wrong tag.
    if (hs == 0 || h.context || h.number != tag || h.lvt > v->len - v->pos - hs) {
        v->ok = false;
        return false;
    }
    v->pos += hs;
    *content = h.lvt;
    return true;
}

const uint8_t* Here(const BlockValues* v) { return v->data + v->pos; }
size_t Left(const BlockValues* v) { return v->len - v->pos; }

}  // namespace

BlockValues StartValues(const uint8_t* data, size_t len) {
    BlockValues v;
    v.data = data;
    v.len = data != nullptr ? len : 0;
    v.ok = data != nullptr || len == 0;
    return v;
}

bool MoreValues(const BlockValues& v) { return v.ok && v.pos < v.len; }

uint32_t TakeUnsigned(BlockValues* v) {
    uint32_t n = 0;
    uint32_t value = 0;
    if (!TakeHeader(v, bacnet::kTagUnsigned, &n)) return 0;
    if (n > 0) bacnet::DecodeUnsigned(Here(v), Left(v), n, &value);
    v->pos += n;
    return value;
}

int32_t TakeSigned(BlockValues* v) {
    uint32_t n = 0;
    int32_t value = 0;
    if (!TakeHeader(v, bacnet::kTagSigned, &n)) return 0;
    if (n > 0) bacnet::DecodeSigned(Here(v), Left(v), n, &value);
    v->pos += n;
    return value;
}

float TakeReal(BlockValues* v) {
    uint32_t n = 0;
    float value = 0.0f;
    if (!TakeHeader(v, bacnet::kTagReal, &n)) return 0.0f;
    if (n > 0) bacnet::DecodeReal(Here(v), Left(v), n, &value);
    v->pos += n;
    return value;
}

bool TakeBoolean(BlockValues* v) {
    uint32_t value = 0;
    // The application Boolean holds its value in the header, with no content.
    if (!TakeHeader(v, bacnet::kTagBoolean, &value)) return false;
    return value != 0;
}

void TakeText(BlockValues* v, char* field, size_t width) {
    memset(field, 0, width + 1);
    uint32_t n = 0;
    if (!TakeHeader(v, bacnet::kTagCharacterString, &n)) return;
    if (n == 0) return;  // not even the encoding octet: an empty text
    bacnet::CharString text;
    if (bacnet::DecodeCharacterString(Here(v), Left(v), n, &text) != n) {
        v->ok = false;
        return;
    }
    v->pos += n;
    // Into UTF-8, control characters escaped (a line feed would end the line
    // in the file), cut at the field's width without splitting a character.
    bacnet::DeviceTextToUtf8(text, field, width + 1, nullptr);
}

void TakeOctets(BlockValues* v, uint8_t* out, size_t capacity, size_t* count) {
    *count = 0;
    memset(out, 0, capacity);
    uint32_t n = 0;
    if (!TakeHeader(v, bacnet::kTagOctetString, &n)) return;
    if (n == 0) return;
    bacnet::OctetString octets;
    if (bacnet::DecodeOctetString(Here(v), Left(v), n, &octets) != n) {
        v->ok = false;
        return;
    }
    v->pos += n;
    *count = octets.length < capacity ? octets.length : capacity;
    memcpy(out, octets.value, *count);
}

}  // namespace tw::transfer
