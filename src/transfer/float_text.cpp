#include "transfer/float_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/section_keys.h"

namespace tw::transfer {
namespace {

bool SameBits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

// Enough fixed decimals for any float (the smallest subnormal needs 45 plus a
// few significant digits); the loop stops long before for ordinary values.
constexpr int kMaxFixedDecimals = 112;
// Nine significant digits identify every float.
constexpr int kMaxGeneralDigits = 9;

}  // namespace

bool ReadsBackAs(const char* text, float value) {
    return SameBits(strtof(text, nullptr), value) && SameBits(config::LeadingFloat(text), value);
}

const char* FloatText(float value, FloatForm form, char* out, size_t size) {
    if (out == nullptr || size == 0) return out;
    if (!std::isfinite(value)) {
        snprintf(out, size, "%s", "0");
        return out;
    }
    const double d = value;
    char text[kFloatTextSize];
    snprintf(text, sizeof text, form == FloatForm::kFixed ? "%f" : "%g", d);
    if (!ReadsBackAs(text, value)) {
        if (form == FloatForm::kFixed) {
            for (int decimals = 7; decimals <= kMaxFixedDecimals; ++decimals) {
                snprintf(text, sizeof text, "%.*f", decimals, d);
                if (ReadsBackAs(text, value)) break;
            }
        } else {
            for (int digits = 7; digits <= kMaxGeneralDigits; ++digits) {
                snprintf(text, sizeof text, "%.*g", digits, d);
                if (ReadsBackAs(text, value)) break;
            }
        }
    }
    snprintf(out, size, "%s", text);
    return out;
}

}  // namespace tw::transfer
