// Analog output sections: a scaled analog signal or an on/off signal, and the
// BACnet object the controller publishes the output as.
#include "config/io_keys.h"
#include "config/reader.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/config_state.h"

namespace tw::config {

namespace {

// The codes stored in output_mode. NORMAL and ANALOG both give kModeAnalog, and BINARY and DIGITAL
// both give kModeDigital.
enum : int32_t { kModeAnalog = 0, kModeDigital = 1 };

const Keyword kOutputModes[] = {
    {"NORMAL", kModeAnalog}, {"ANALOG", kModeAnalog}, {"BINARY", kModeDigital}, {"DIGITAL", kModeDigital},
};

// Codes 0 and 3 are the hardware output as an analog or binary object.
const Keyword kAnalogObjectTypes[] = {{"AO", 0}, {"ANALOG OUTPUT", 0}, {"AV", 2}, {"ANALOG VALUE", 2}};

// DO and BO share code 3, and DV and BV share code 5.
const Keyword kDigitalObjectTypes[] = {
    {"DO", 3}, {"DIGITAL OUTPUT", 3}, {"BO", 3}, {"BINARY OUTPUT", 3},
    {"DV", 5}, {"DIGITAL VALUE", 5}, {"BV", 5}, {"BINARY VALUE", 5},
};

// An on/off output reads Lower Limit, Upper Limit and Polarity, in that order; the analog mode
// reads Units instead.
bool ReadDigitalSignal(ConfigState& ctx, AnalogOutputConfig* ao) {
    int64_t limit = 0;
    if (ExpectNumber(ctx, "Lower Limit", &limit) != kKeyMatched) return false;
    ao->lower_limit = static_cast<uint32_t>(limit);
    if (ExpectNumber(ctx, "Upper Limit", &limit) != kKeyMatched) return false;
    ao->upper_limit = static_cast<uint32_t>(limit);
    return ReadPolarity(ctx, &ao->polarity);
}

bool ReadObjectType(ConfigState& ctx, AnalogOutputConfig* ao) {
    int32_t code = 0;
    // The table follows output_mode, so Object Type has to come after Output Mode.
    int ok =
        ao->output_mode == kModeDigital
            ? ExpectKeyword(ctx, "Object Type", kDigitalObjectTypes,
                            "Digital mode, Object Type must be one of: DO, BO, DV, BV, DIGITAL OUTPUT, "
                            "BINARY OUTPUT, DIGITAL VALUE or BINARY VALUE",
                            &code)
            : ExpectKeyword(ctx, "Object Type", kAnalogObjectTypes,
                            "Analog mode, Object Type must be one of: AO, AV, ANALOG OUTPUT or ANALOG VALUE", &code);
    if (!ok) return false;
    ao->object_type = static_cast<uint32_t>(code);
    return true;
}

}  // namespace

// Clears and fills the single analog output record in ctx.sections; the next call replaces its
// contents. It returns nullptr when any key read fails.
const AnalogOutputConfig* ReadAnalogOutput(ConfigState& ctx, uint8_t index) {
    AnalogOutputConfig* ao = &ctx.sections.analog_output;
    *ao = AnalogOutputConfig{};

    if (!ExpectHeader(ctx, "Analog Output", index)) return nullptr;

    int32_t mode = 0;
    // The controller's own wording says Input Mode here.
    if (!ExpectKeyword(ctx, "Output Mode", kOutputModes, "Input Mode must be one of: NORMAL, ANALOG, BINARY or DIGITAL",
                       &mode)) {
        return nullptr;
    }
    // Narrowed to uint8_t; both mode codes fit.
    ao->output_mode = static_cast<uint8_t>(mode);

    // Only one branch runs. A digital output keeps units at its default value, and an analog
    // output keeps its limits and polarity at their defaults.
    int ok = ao->output_mode == kModeDigital ? ReadDigitalSignal(ctx, ao) : ReadUnits(ctx, &ao->units);
    if (!ok) return nullptr;

    if (!ReadObjectType(ctx, ao)) return nullptr;
    // The identity keys common to all points are read last.
    if (!ReadCommonPointKeys(ctx, &ao->object_id, ao->name, ao->description, ao->device_type)) return nullptr;
    return ao;
}

}  // namespace tw::config
