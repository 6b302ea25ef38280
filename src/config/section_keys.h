// Small steps that every section reader repeats: numbered headers, numeric
// keys, keyword tables, the common point keys.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/reader.h"

namespace tw::config {

struct ConfigState;

constexpr size_t kPointTextChars = 32;  // Name, Description, Device Type

struct Keyword {
    const char* text;
    int32_t code;
};

// Leading decimal integer of a value, converted as 64 bits ("12.7" gives 12).
int64_t LeadingInteger(const char* text);

// Value read as a floating-point number (0 when it does not scan).
float LeadingFloat(const char* text);

// Range check on the value taken as unsigned: a negative value counts as huge.
bool InUnsignedRange(int64_t value, uint64_t low, uint64_t high);

// Case-insensitive whole-value lookup; true and *code on a match.
bool LookupKeyword(const char* value, const Keyword* table, size_t count, int32_t* code);
template <size_t N>
bool LookupKeyword(const char* value, const Keyword (&table)[N], int32_t* code) {
    return LookupKeyword(value, table, N, code);
}

// A section header: a Numeric key whose value must equal the index, else
// "Wrong sequence number". True on success.
bool ExpectHeader(ConfigState& ctx, const char* key, uint32_t index);

// A Numeric key; on success *out holds its leading integer. Returns a KeyResult.
int ExpectNumber(ConfigState& ctx, const char* key, int64_t* out, int optional = 0);

// Copies at most `width` characters of src into dst (dst holds width + 1).
void CopyCut(char* dst, size_t width, const char* src);

// Copies src into dst when it has at most `limit` characters; otherwise
// reports the length error for `field` and returns false.
bool CopyChecked(ConfigState& ctx, char* dst, size_t limit, const char* src, const char* field);

// Object ID, Name, Description and Device Type, in this order. Device Type is
// skipped when device_type is nullptr.
bool ReadCommonPointKeys(ConfigState& ctx, uint32_t* object_id, char* name, char* description, char* device_type);

// The engineering-units name, rewritten in place (lower case, blanks to
// dashes) and looked up. 1 and *code on a match.
int LookupUnits(char* text, uint32_t* code);

}  // namespace tw::config
