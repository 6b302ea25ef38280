// The accumulator scale keys that digital inputs, meters and Modbus points
// share: Scale Type, Scale, Prescale Multiplier, Prescale Modulo Divider and
// Max Present Value.
#pragma once

#include <cstdint>

namespace tw::config {

struct ConfigState;

struct ScaleFields {
    uint8_t* scale_type;  // 1 integer, 0 floating point
    int32_t* integer_scale;
    float* float_scale;
    uint32_t* prescale_multiplier;
    uint32_t* prescale_modulo_divider;
    uint32_t* max_present_value;
};

// Reads the five keys into `f`. True, or false with the message reported.
bool ReadAccumulatorScale(ConfigState& ctx, const ScaleFields& f);

// The scale of a point that is not an accumulator: integer scale 1, float
// scale 0, prescale 1 / 1 and the largest present value.
void SetFixedScale(const ScaleFields& f);

}  // namespace tw::config
