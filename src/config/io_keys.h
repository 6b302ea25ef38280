// Keys that the input and output sections share.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/section_keys.h"

namespace tw::config {

// A Text key whose value must be one of `table`, else `message` is the error.
// Returns 1 with *code set, or 0.
int ExpectKeyword(const char* key, const Keyword* table, size_t count, const char* message, int32_t* code);
template <size_t N>
int ExpectKeyword(const char* key, const Keyword (&table)[N], const char* message, int32_t* code) {
    return ExpectKeyword(key, table, N, message, code);
}

// `Polarity`: NORMAL 0 or REVERSE 1.
int ReadPolarity(uint32_t* polarity);

// A Numeric key whose value, taken as unsigned, must lie in [low, high],
// else `message` is the error. Returns 1 with *out set, or 0.
int ExpectNumberInRange(const char* key, uint64_t low, uint64_t high, const char* message, int64_t* out);

// The engineering-units code of the shared `Units` key.
int ReadUnits(uint32_t* units);

}  // namespace tw::config
