/*
 * Reads the accumulator scale keys of a point section into the fields the caller points at, or
 * fills those fields with a fixed scale for points that are not accumulators. ReadAccumulatorScale
 * reads Scale Type, Scale and the three prescale and limit keys in that fixed order. It stops at
 * the first key that fails, and fields already written keep their new values.
 */
#include "config/scale_keys.h"

#include "config/io_keys.h"
#include "config/reader.h"
#include "config/section_keys.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

// Each type has a long and a short spelling. Code 1 means integer and 0 means floating point,
// matching the scale_type field.
constexpr Keyword kScaleTypes[] = {
    {"INTEGER", 1}, {"INT", 1}, {"FLOATING POINT", 0}, {"FLOAT", 0},
};

}  // namespace

bool ReadAccumulatorScale(ConfigState& ctx, const ScaleFields& f) {
    int32_t type = 0;
    if (!ExpectKeyword(ctx, "Scale Type", kScaleTypes,
                       "Scale Type must be one of: INT, INTEGER, FLOAT or FLOATING POINT", &type)) {
        return false;
    }
    *f.scale_type = static_cast<uint8_t>(type);

    // Scale is read as plain numeric text so that the scale type chosen above decides how it is
    // converted.
    if (ExpectKey(ctx, "Scale", kNumeric, 0) != kKeyMatched) return false;
    // Only one scale field carries the value and the other is zeroed. For example, "2.5" with INT
    // gives integer_scale 2, because LeadingInteger stops at the dot, and float_scale 0.
    if (type == 1) {
        *f.integer_scale = static_cast<int32_t>(LeadingInteger(ctx.reader.value));
        *f.float_scale = 0.0f;
    } else {
        *f.integer_scale = 0;
        *f.float_scale = LeadingFloat(ctx.reader.value);
    }

    // 32-bit fields without a range check: they keep the low bits.
    int64_t v = 0;
    if (ExpectNumber(ctx, "Prescale Multiplier", &v) != kKeyMatched) return false;
    *f.prescale_multiplier = static_cast<uint32_t>(v);
    if (ExpectNumber(ctx, "Prescale Modulo Divider", &v) != kKeyMatched) return false;
    *f.prescale_modulo_divider = static_cast<uint32_t>(v);
    if (ExpectNumber(ctx, "Max Present Value", &v) != kKeyMatched) return false;
    *f.max_present_value = static_cast<uint32_t>(v);
    return true;
}

void SetFixedScale(const ScaleFields& f) {
    *f.scale_type = 1;
    *f.integer_scale = 1;
    *f.float_scale = 0.0f;
    *f.prescale_multiplier = 1;
    *f.prescale_modulo_divider = 1;
    *f.max_present_value = 0xFFFFFFFFu;
}

}  // namespace tw::config
