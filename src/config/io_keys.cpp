/*
 * Small helpers that each read one key line through ExpectKey and then check its value, so a bad
 * value becomes a reported error. The keyword helpers map the value text through a table to an
 * integer code. ExpectNumberInRange checks a number against bounds, and ReadUnits passes the value
 * to LookupUnits. When any of them returns false, a message has already been reported, so callers
 * can simply return.
 */
#include "config/io_keys.h"
#include "config/config_state.h"

namespace tw::config {

bool ExpectKeyword(ConfigState& ctx, const char* key, const Keyword* table, size_t count, const char* message,
                  int32_t* code) {
    // A missing line, a wrong key or an empty value has already been reported by ExpectKey, so no
    // second message is added here.
    if (ExpectKey(ctx, key, kText, 0) != kKeyMatched) return false;
    if (!LookupKeyword(ctx.reader.value, table, count, code)) return ReportError(ctx, message);
    return true;
}

bool ReadPolarity(ConfigState& ctx, uint32_t* polarity) {
    static const Keyword kPolarities[] = {{"NORMAL", 0}, {"REVERSE", 1}};
    int32_t code = 0;
    if (!ExpectKeyword(ctx, "Polarity", kPolarities, "Polarity must be either NORMAL or REVERSE", &code)) return false;
    *polarity = static_cast<uint32_t>(code);
    return true;
}

bool ExpectNumberInRange(ConfigState& ctx, const char* key, uint64_t low, uint64_t high, const char* message,
                        int64_t* out) {
    if (ExpectNumber(ctx, key, out) != kKeyMatched) return false;
    if (!InUnsignedRange(*out, low, high)) return ReportError(ctx, message);
    return true;
}

bool ReadUnits(ConfigState& ctx, uint32_t* units) {
    if (ExpectKey(ctx, "Units", kText, 0) != kKeyMatched) return false;
    if (!LookupUnits(ctx.reader.value, units)) return ReportError(ctx, "Unrecognised engineering units");
    return true;
}

}  // namespace tw::config
