// Byte-order and size helpers shared by the encoding files only; the rest of
// the program uses encoding.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::bacnet::detail {

constexpr size_t kMaxTagHeader = 7;

// Octets of a tag header for this tag number and length/value/type.
inline size_t TagHeaderSize(uint8_t tag_number, uint32_t len_value_type) {
    size_t n = tag_number > 14 ? 2 : 1;
    if (len_value_type <= 4) return n;
    if (len_value_type <= 253) return n + 1;
    if (len_value_type <= 65535) return n + 3;
    return n + 5;
}

inline void PutBigEndian(uint8_t* out, uint64_t value, size_t octets) {
    for (size_t i = 0; i < octets; ++i) out[i] = static_cast<uint8_t>(value >> (8 * (octets - 1 - i)));
}

inline uint64_t GetBigEndian(const uint8_t* in, size_t octets) {
    uint64_t value = 0;
    for (size_t i = 0; i < octets; ++i) value = (value << 8) | in[i];
    return value;
}

// Shortest big-endian form of an unsigned value: 1 to 4 octets.
inline size_t UnsignedOctets(uint32_t value) {
    if (value < 0x100u) return 1;
    if (value < 0x10000u) return 2;
    if (value < 0x1000000u) return 3;
    return 4;
}

// Shortest two's-complement form of a signed value: 1 to 4 octets.
inline size_t SignedOctets(int32_t value) {
    if (value >= -128 && value <= 127) return 1;
    if (value >= -32768 && value <= 32767) return 2;
    if (value >= -8388608 && value <= 8388607) return 3;
    return 4;
}

// Bit n of the record is the most significant bit of its wire octet.
inline uint8_t ReverseBits(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    b = static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
    return b;
}

}  // namespace tw::bacnet::detail
