// Block types 1 to 4: the hardware inputs and outputs.
#include "config/block_bodies.h"

namespace tw::config {

void PutAnalogInputBody(BlockWriter* w, const AnalogInputConfig& r) {
    PutPointHead(w, r);
    PutUnsigned(w, r.units);
    PutUnsigned(w, r.reserved1);
    PutUnsigned(w, r.polarity);
    PutUnsigned(w, r.input_mode);
    PutUnsigned(w, r.reserved2);
    PutSigned(w, r.sensor_type);
    for (float c : r.coefficient) PutReal(w, c);
    PutUnsigned(w, r.filter_time);  // the lower limit in digital mode
    PutUnsigned(w, r.upper_limit);
}

void PutDigitalInputBody(BlockWriter* w, const DigitalInputConfig& r) {
    PutPointHead(w, r);
    PutUnsigned(w, r.units);
    PutUnsigned(w, r.input_mode);
    PutUnsigned(w, r.polarity);
    PutScaleFields(w, r);
    PutUnsigned(w, r.trigger_type);
    // Optional tail: only what the section gave.
    if (r.scaling != kNoScaling) {
        PutUnsigned(w, r.scaling);
        PutUnsigned(w, r.factor);
    }
    if (r.filter != kNoFilter) PutUnsigned(w, r.filter);
}

void PutAnalogOutputBody(BlockWriter* w, const AnalogOutputConfig& r) {
    PutPointHead(w, r);
    PutUnsigned(w, r.units);
    PutUnsigned(w, r.output_mode);
    PutUnsigned(w, r.polarity);
    PutUnsigned(w, r.lower_limit);
    PutUnsigned(w, r.upper_limit);
}

void PutDigitalOutputBody(BlockWriter* w, const DigitalOutputConfig& r) {
    PutPointHead(w, r);
    PutUnsigned(w, r.reserved);
    PutUnsigned(w, r.output_mode);
    PutUnsigned(w, r.polarity);
    PutReal(w, r.reserved_real);
    PutUnsigned(w, r.mode_word1);  // interval, or input mask
    PutUnsigned(w, r.mode_word2);  // duration, or minimum width
}

}  // namespace tw::config
