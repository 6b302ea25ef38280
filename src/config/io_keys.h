// Keys that the input and output sections share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/section_keys.h"

namespace tw::config {

struct ConfigState;

// A Text key whose value must be one of `table`, else `message` is the error.
// True with *code set, or false.
bool ExpectKeyword(ConfigState& ctx, const char* key, const Keyword* table, size_t count, const char* message,
                  int32_t* code);
template <size_t N>
bool ExpectKeyword(ConfigState& ctx, const char* key, const Keyword (&table)[N], const char* message, int32_t* code) {
    return ExpectKeyword(ctx, key, table, N, message, code);
}

// `Polarity`: NORMAL 0 or REVERSE 1.
bool ReadPolarity(ConfigState& ctx, uint32_t* polarity);

// A Numeric key whose value, taken as unsigned, must lie in [low, high],
// else `message` is the error. True with *out set, or false.
bool ExpectNumberInRange(ConfigState& ctx, const char* key, uint64_t low, uint64_t high, const char* message,
                        int64_t* out);

// The engineering-units code of the shared `Units` key.
bool ReadUnits(ConfigState& ctx, uint32_t* units);

}  // namespace tw::config
