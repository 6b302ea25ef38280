#include "config/io_keys.h"

namespace tw::config {

int ExpectKeyword(const char* key, const Keyword* table, size_t count, const char* message, int32_t* code) {
    if (ExpectKey(key, kText, 0) != kKeyMatched) return 0;
    if (!LookupKeyword(reader.value, table, count, code)) return ReportError(message);
    return 1;
}

int ReadPolarity(uint32_t* polarity) {
    static const Keyword kPolarities[] = {{"NORMAL", 0}, {"REVERSE", 1}};
    int32_t code = 0;
    if (!ExpectKeyword("Polarity", kPolarities, "Polarity must be either NORMAL or REVERSE", &code)) return 0;
    *polarity = static_cast<uint32_t>(code);
    return 1;
}

int ExpectNumberInRange(const char* key, uint64_t low, uint64_t high, const char* message, int64_t* out) {
    if (ExpectNumber(key, out) != kKeyMatched) return 0;
    if (!InUnsignedRange(*out, low, high)) return ReportError(message);
    return 1;
}

int ReadUnits(uint32_t* units) {
    if (ExpectKey("Units", kText, 0) != kKeyMatched) return 0;
    if (!LookupUnits(reader.value, units)) return ReportError("Unrecognised engineering units");
    return 1;
}

}  // namespace tw::config
