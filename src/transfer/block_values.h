// Reads the application-tagged values of one configuration block in order.
// Each take checks the tag number of the value's header against the kind it
// expects and that the value lies wholly inside the block; the first that
// does not marks the reader failed, and every later take then yields zero
// without reading. Nothing is ever read past the block's bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::transfer {

struct BlockValues {
    const uint8_t* data = nullptr;
    size_t len = 0;
    size_t pos = 0;
    bool ok = true;
};

BlockValues StartValues(const uint8_t* data, size_t len);

// True while the reader has not failed and bytes remain (for optional tails).
bool MoreValues(const BlockValues& v);

uint32_t TakeUnsigned(BlockValues* v);
int32_t TakeSigned(BlockValues* v);
float TakeReal(BlockValues* v);
bool TakeBoolean(BlockValues* v);

// A character string into a text field of `width` bytes plus its
// terminator, as UTF-8 with control characters escaped (DeviceTextToUtf8).
// Longer texts are cut at the width.
void TakeText(BlockValues* v, char* field, size_t width);
template <size_t N>
void TakeText(BlockValues* v, char (&field)[N]) {
    TakeText(v, field, N - 1);
}

// An octet string into `out` (`capacity` bytes, the rest cut off); the count
// kept goes to *count.
void TakeOctets(BlockValues* v, uint8_t* out, size_t capacity, size_t* count);

}  // namespace tw::transfer
