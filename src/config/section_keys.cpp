/*
 * Provides the small steps that section readers share: converting value text to numbers, looking
 * up keyword tables, copying into fixed buffers with truncation or a length check, and reading the
 * keys every point begins with. Key readers call ExpectKey and, once it reports kKeyMatched,
 * convert or copy ctx.reader.value straight away. LookupUnits also accepts a bare unit number
 * alongside unit names.
 */
#include "config/section_keys.h"

#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "bacnet/enum_text.h"
#include "config/config_state.h"

namespace tw::config {

int64_t LeadingInteger(const char* text) { return strtoll(text, nullptr, 10); }

float LeadingFloat(const char* text) {
    // Beyond the float range the conversion is undefined: saturate instead.
    double d = strtod(text, nullptr);
    // Infinities and NaN fail isfinite and convert to float unchanged. Only finite values beyond
    // the float range are clamped, so "1e39" gives FLT_MAX and "-1e39" gives -FLT_MAX.
    if (std::isfinite(d) && d > FLT_MAX) return FLT_MAX;
    if (std::isfinite(d) && d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

bool InUnsignedRange(int64_t value, uint64_t low, uint64_t high) {
    // The cast maps a negative value above 2^63, so -1 becomes 0xFFFFFFFFFFFFFFFF and fails any
    // high bound below that.
    uint64_t u = static_cast<uint64_t>(value);
    return u >= low && u <= high;
}

bool LookupKeyword(const char* value, const Keyword* table, size_t count, int32_t* code) {
    for (size_t i = 0; i < count; ++i) {
        if (strcasecmp(value, table[i].text) == 0) {
            *code = table[i].code;
            return true;
        }
    }
    return false;
}

bool ExpectHeader(ConfigState& ctx, const char* key, uint32_t index) {
    if (ExpectKey(ctx, key, kNumeric, 0) != kKeyMatched) return false;
    // The comparison is done on 64 bits, so a value such as 4294967296 cannot pass as index 0
    // through truncation.
    if (LeadingInteger(ctx.reader.value) != static_cast<int64_t>(index)) {
        return ReportError(ctx, "Wrong sequence number");
    }
    return true;
}

int ExpectNumber(ConfigState& ctx, const char* key, int64_t* out, int optional) {
    int r = ExpectKey(ctx, key, kNumeric, optional);
    if (r == kKeyMatched) *out = LeadingInteger(ctx.reader.value);
    return r;
}

void CopyCut(char* dst, size_t width, const char* src) {
    // strnlen stops at width, so longer text is cut to width characters and dst must hold width +
    // 1 bytes for the terminator.
    size_t n = strnlen(src, width);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

bool CopyChecked(ConfigState& ctx, char* dst, size_t limit, const char* src, const char* field) {
    size_t n = strlen(src);
    // limit counts characters without the terminator, so dst needs limit + 1 bytes. The memcpy
    // below copies the terminator too.
    if (n > limit) return ReportLengthError(ctx, field, static_cast<int>(limit));
    memcpy(dst, src, n + 1);
    return true;
}

bool ReadCommonPointKeys(ConfigState& ctx, uint32_t* object_id, char* name, char* description, char* device_type) {
    int64_t id = 0;
    if (ExpectNumber(ctx, "Object ID", &id) != kKeyMatched) return false;
    // Taken as a signed 32-bit decimal, stored unsigned, no range check.
    *object_id = static_cast<uint32_t>(id);
    // An empty Name is a form only retrieved files use: a file that checked
    // ok before never had one.
    if (ExpectKey(ctx, "Name", kOptionalText, 0) != kKeyMatched) return false;
    CopyCut(name, kPointTextChars, ctx.reader.value);
    if (ExpectKey(ctx, "Description", kOptionalText, 0) != kKeyMatched) return false;
    CopyCut(description, kPointTextChars, ctx.reader.value);
    // When no buffer is passed, the Device Type key is not expected at all, and the next key is
    // read in its place.
    if (device_type != nullptr) {
        if (ExpectKey(ctx, "Device Type", kOptionalText, 0) != kKeyMatched) return false;
        CopyCut(device_type, kPointTextChars, ctx.reader.value);
    }
    return true;
}

int LookupUnits(char* text, uint32_t* code) {
    // A unit without a name is written as its number (decimal digits only).
    const size_t digits = strspn(text, "0123456789");
    // Allowing at most ten digits keeps strtoull from overflowing, and the bound check then
    // refuses 32-bit overflow such as "4294967296". Text like "12a" fails the terminator test and
    // falls through to the name lookup.
    if (digits > 0 && digits <= 10 && text[digits] == '\0' && strtoull(text, nullptr, 10) <= 0xFFFFFFFFull) {
        *code = static_cast<uint32_t>(strtoull(text, nullptr, 10));
        return 1;
    }
    // The caller's text is rewritten even when the lookup then fails. For example, "Degrees
    // Celsius" becomes "degrees-celsius" before it is looked up.
    for (char* p = text; *p != '\0'; ++p) {
        *p = static_cast<char>(tolower(static_cast<unsigned char>(*p)));
        if (*p == ' ') *p = '-';
    }
    return bacnet::EnumValue(bacnet::kUnitsNames, text, code) ? 1 : 0;
}

}  // namespace tw::config
