// Appends application-tagged values to a configuration block. The first value
// that does not fit marks the writer failed; the block is then unusable and
// FinishBlock gives 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::config {

struct BlockWriter {
    uint8_t* out = nullptr;
    size_t cap = 0;
    size_t length = 0;
    bool failed = false;
};

BlockWriter StartBlock(uint8_t* out, size_t cap);
void PutUnsigned(BlockWriter* w, uint32_t value);
void PutSigned(BlockWriter* w, int32_t value);
void PutReal(BlockWriter* w, float value);
void PutBoolean(BlockWriter* w, bool value);
// Character string, encoding 0, of the text in a field of `field_size` bytes
// (up to its terminator or the end of the field).
void PutText(BlockWriter* w, const char* field, size_t field_size);
template <size_t N>
void PutText(BlockWriter* w, const char (&field)[N]) {
    PutText(w, field, N);
}
void PutOctets(BlockWriter* w, const uint8_t* bytes, size_t count);
// The block length, or 0 when a value did not fit.
size_t FinishBlock(const BlockWriter& w);

}  // namespace tw::config
