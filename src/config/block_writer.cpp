/*
 * Writes one configuration block into a caller's buffer. StartBlock sets up the writer, and each
 * Put call encodes one value at the current length into the room left (cap - length). All calls
 * share the failed flag: once one value fails, every later Put does nothing. A caller can
 * therefore emit a whole body and check only FinishBlock.
 */
#include "config/block_writer.h"

#include <cstring>

#include "bacnet/bacnet_types.h"
#include "bacnet/encoding.h"

namespace tw::config {

namespace {

// Takes the result of one primitive encoder: 0 means the value did not fit.
void Advance(BlockWriter* w, size_t written) {
    // The bacnet encoders return 0 when the value does not fit, so length only grows by bytes
    // actually written.
    if (written == 0) {
        w->failed = true;
    } else {
        w->length += written;
    }
}

// The length check keeps cap - length in the Put calls from wrapping below zero.
bool Usable(const BlockWriter* w) { return !w->failed && w->out != nullptr && w->length <= w->cap; }

}  // namespace

BlockWriter StartBlock(uint8_t* out, size_t cap) {
    BlockWriter w;
    w.out = out;
    w.cap = cap;
    // A null buffer starts the writer failed, so nothing is written and FinishBlock gives 0.
    w.failed = out == nullptr;
    return w;
}

void PutUnsigned(BlockWriter* w, uint32_t value) {
    if (!Usable(w)) return;
    Advance(w, bacnet::EncodeApplicationUnsigned(w->out + w->length, w->cap - w->length, value));
}

void PutSigned(BlockWriter* w, int32_t value) {
    if (!Usable(w)) return;
    Advance(w, bacnet::EncodeApplicationSigned(w->out + w->length, w->cap - w->length, value));
}

void PutReal(BlockWriter* w, float value) {
    if (!Usable(w)) return;
    Advance(w, bacnet::EncodeApplicationReal(w->out + w->length, w->cap - w->length, value));
}

void PutBoolean(BlockWriter* w, bool value) {
    if (!Usable(w)) return;
    Advance(w, bacnet::EncodeApplicationBoolean(w->out + w->length, w->cap - w->length, value));
}

void PutText(BlockWriter* w, const char* field, size_t field_size) {
    if (!Usable(w)) return;
    bacnet::CharString text;
    // strnlen stops at field_size, so a field with no terminator is read only to its end; if the
    // string cannot be set, the block fails.
    if (!bacnet::CharStringSet(&text, field, strnlen(field, field_size), 0)) {
        w->failed = true;
        return;
    }
    Advance(w, bacnet::EncodeApplicationCharacterString(w->out + w->length, w->cap - w->length, text));
}

void PutOctets(BlockWriter* w, const uint8_t* bytes, size_t count) {
    if (!Usable(w)) return;
    bacnet::OctetString octets;  // empty until set
    // With count 0 the octet string stays empty and `bytes` is not read, which encodes an empty
    // octet string.
    if (count > 0 && !bacnet::OctetStringSet(&octets, bytes, count)) {
        w->failed = true;
        return;
    }
    Advance(w, bacnet::EncodeApplicationOctetString(w->out + w->length, w->cap - w->length, octets));
}

size_t FinishBlock(const BlockWriter& w) { return w.failed ? 0 : w.length; }

}  // namespace tw::config
