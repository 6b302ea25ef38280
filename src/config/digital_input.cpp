// Digital input sections: plain binary inputs, pulse counters and wind-speed
// (vortex) sensors, with their scaling and the BACnet object they publish.
#include "config/io_keys.h"
#include "config/reader.h"
#include "config/scale_keys.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/config_state.h"

namespace tw::config {

namespace {

// Stored in input_mode; the mode decides which keys follow it and which object-type table applies.
enum : int32_t { kModeNormal = 0, kModePulse = 1, kModeWind = 2 };

// Object type code of an accumulator, the only object type whose scale fields are read from the
// file.
constexpr uint32_t kAccumulator = 23;

// Each mode has two accepted spellings that map to one code.
const Keyword kInputModes[] = {
    {"NORMAL", kModeNormal}, {"DIGITAL", kModeNormal}, {"PULSE", kModePulse},
    {"COUNTER", kModePulse}, {"VORTEX", kModeWind},    {"WIND", kModeWind},
};

const Keyword kTriggerTypes[] = {{"RISING EDGE", 0}, {"FALLING EDGE", 1}, {"BOTH EDGES", 2}};

// Wind sensors may publish only analog objects (0 or 2), so they always get the fixed scale.
const Keyword kWindObjectTypes[] = {{"AI", 0}, {"ANALOG INPUT", 0}, {"AV", 2}, {"ANALOG VALUE", 2}};

const Keyword kPulseObjectTypes[] = {
    {"AI", 0}, {"ANALOG INPUT", 0}, {"AV", 2}, {"ANALOG VALUE", 2}, {"ACC", kAccumulator}, {"ACCUMULATOR", kAccumulator},
};

// The digital and binary spellings are aliases: DI and BI both give 3, DV and BV both give 5.
const Keyword kBinaryObjectTypes[] = {
    {"DI", 3}, {"DIGITAL INPUT", 3}, {"BI", 3}, {"BINARY INPUT", 3},
    {"DV", 5}, {"DIGITAL VALUE", 5}, {"BV", 5}, {"BINARY VALUE", 5},
};

// Codes stored in `scaling`: 0 none, 1 multiply, 2 divide.
const Keyword kScalings[] = {
    {"NONE", 0}, {"MULTIPLY", 1}, {"MULTIPLIER", 1}, {"DIVIDE", 2}, {"DIVISOR", 2},
};

// Picks the table from input_mode, so the mode must already be read; then sets the scale fields
// for the chosen object type.
bool ReadObjectType(ConfigState& ctx, DigitalInputConfig* di) {
    int32_t code = 0;
    int ok = 0;
    switch (di->input_mode) {
        case kModeWind:
            // A wind section has no Trigger Type key, so the field is held at 0.
            di->trigger_type = 0;
            ok = ExpectKeyword(ctx, "Object Type", kWindObjectTypes,
                               "Object Type for wind speed sensor must be one of: AI, AV, ANALOG INPUT or ANALOG VALUE",
                               &code);
            break;
        case kModePulse:
            ok = ExpectKeyword(ctx, "Object Type", kPulseObjectTypes,
                               "Object Type must be one of: AI, AV, ACC, ACCUMULATOR, ANALOG INPUT or ANALOG VALUE",
                               &code);
            break;
        default:
            ok = ExpectKeyword(ctx, "Object Type", kBinaryObjectTypes,
                               "Object Type must be one of: DI, BI, DV, BV, DIGITAL INPUT, BINARY INPUT, DIGITAL "
                               "VALUE or BINARY VALUE",
                               &code);
            break;
    }
    if (!ok) return false;
    di->object_type = static_cast<uint32_t>(code);

    // Points the shared scale helpers at this record's own fields so they fill it in place.
    const ScaleFields scale{&di->scale_type,          &di->integer_scale,           &di->float_scale,
                            &di->prescale_multiplier, &di->prescale_modulo_divider, &di->max_present_value};
    // Only an accumulator reads scale keys; every other type gets SetFixedScale's values, which a
    // wind input partly overwrites with its period later.
    if (di->object_type == kAccumulator) return ReadAccumulatorScale(ctx, scale);
    SetFixedScale(scale);
    return true;
}

// The optional Scaling (with its Factor) and Filter of a pulse input; an
// absent key leaves its "none given" value.
bool ReadPulseTail(ConfigState& ctx, DigitalInputConfig* di) {
    // Three outcomes: kKeyError stops the read, kKeyMatched takes the value, and anything else
    // leaves `scaling` at kNoScaling so the encoder leaves it out.
    int r = ExpectKey(ctx, "Scaling", kText, 1);
    if (r == kKeyError) return false;
    if (r == kKeyMatched) {
        int32_t scaling = 0;
        // The key has already matched, so a bad value is reported here, directly through
        // ReportError.
        if (!LookupKeyword(ctx.reader.value, kScalings, &scaling)) {
            return ReportError(ctx, "Scaling must be one of: NONE, MULTIPLY or DIVIDE");
        }
        di->scaling = static_cast<uint8_t>(scaling);
        int64_t factor = 0;
        // Factor is required once Scaling is present.
        if (!ExpectNumberInRange(ctx, "Factor", 1, 64000, "Factor must be between 1 and 64000", &factor)) return false;
        di->factor = static_cast<uint32_t>(factor);
    }

    int64_t filter = 0;
    r = ExpectNumber(ctx, "Filter", &filter, 1);
    if (r == kKeyError) return false;
    if (r == kKeyMatched) {
        // The 0 to 64000 range fits the uint16_t field; 70000, for example, is refused.
        if (!InUnsignedRange(filter, 0, 64000)) return ReportError(ctx, "Filter must be between 0 and 64000");
        di->filter = static_cast<uint16_t>(filter);
    }
    return true;
}

}  // namespace

// Fills the one digital input record in ctx.sections; each call resets it, so the returned pointer
// shows only the latest section read.
const DigitalInputConfig* ReadDigitalInput(ConfigState& ctx, uint8_t index) {
    DigitalInputConfig* di = &ctx.sections.digital_input;
    *di = DigitalInputConfig{};
    // These markers stand for "key absent" and tell the encoder to leave the optional tail out.
    di->scaling = kNoScaling;
    di->filter = kNoFilter;

    if (!ExpectHeader(ctx, "Digital Input", index)) return nullptr;

    int32_t mode = 0;
    if (!ExpectKeyword(ctx, "Input Mode", kInputModes,
                       "Input Mode must be one of: NORMAL, DIGITAL, PULSE, COUNTER, VORTEX or WIND", &mode)) {
        return nullptr;
    }
    di->input_mode = static_cast<uint8_t>(mode);

    // The keys after Input Mode depend on it: pulse reads Trigger Type then Units, wind reads
    // Units only, and normal reads Polarity.
    switch (di->input_mode) {
        case kModePulse: {
            int32_t trigger = 0;
            if (!ExpectKeyword(ctx, "Trigger Type", kTriggerTypes,
                               "Trigger Mode must be one of: RISING EDGE, FALLING EDGE or BOTH EDGES", &trigger)) {
                return nullptr;
            }
            di->trigger_type = static_cast<uint8_t>(trigger);
            if (!ReadUnits(ctx, &di->units)) return nullptr;
            break;
        }
        case kModeWind:
            if (!ReadUnits(ctx, &di->units)) return nullptr;
            break;
        default:
            if (!ReadPolarity(ctx, &di->polarity)) return nullptr;
            break;
    }

    // Read after the mode keys because the allowed object types depend on the mode.
    if (!ReadObjectType(ctx, di)) return nullptr;
    if (!ReadCommonPointKeys(ctx, &di->object_id, di->name, di->description, di->device_type)) return nullptr;

    if (di->input_mode == kModeWind) {
        int64_t period = 0;
        if (!ExpectNumberInRange(ctx, "Period", 1, 64000, "Period must be between 1 and 64000", &period)) {
            return nullptr;
        }
        // The period in seconds is stored as milliseconds, replacing the fixed integer scale;
        // Period 5 becomes 5000, and 64000 becomes 64000000, which still fits int32_t. A wind
        // input returns here with no pulse tail.
        di->integer_scale = static_cast<int32_t>(period * 1000);  // milliseconds
        return di;
    }
    // A normal input ends after the common keys.
    if (di->input_mode == kModePulse && !ReadPulseTail(ctx, di)) return nullptr;
    return di;
}

}  // namespace tw::config
