// Analog input sections: mode, sensor and coefficients, units, and the BACnet
// object the controller publishes the input as.
#include <cstdio>

#include "config/io_keys.h"
#include "config/reader.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/sensor_table.h"
#include "config/config_state.h"

namespace tw::config {

namespace {

// The codes stored in input_mode. kInputModes maps both CURRENT and 0-20MA to kModeCurrent.
enum : int32_t {
    kModeRaw = 0,
    kModeVoltage = 1,
    kModeCurrent = 2,
    kMode4To20mA = 3,
    kModeSensor = 4,
    kModeResistance = 5,
    kModeDigital = 6,
};

// This is stored as units by the digital mode, which reads no Units key.
constexpr uint32_t kNoUnits = 95;

// ExpectKeyword looks up the Input Mode value in this table; several words can give the same code.
const Keyword kInputModes[] = {
    {"RAW", kModeRaw},
    {"VOLTAGE", kModeVoltage},
    {"CURRENT", kModeCurrent},
    {"0-20MA", kModeCurrent},
    {"4-20MA", kMode4To20mA},
    {"SENSOR", kModeSensor},
    {"RESISTANCE", kModeResistance},
    {"DIGITAL", kModeDigital},
};

// Analog object types: each full name and its short form give the same code, 0 or 2, which is
// stored as object_type.
const Keyword kAnalogObjectTypes[] = {
    {"AI", 0}, {"ANALOG INPUT", 0}, {"AV", 2}, {"ANALOG VALUE", 2},
};

// Digital and binary spellings are synonyms: DI and BI both give 3, and DV and BV both give 5.
const Keyword kDigitalObjectTypes[] = {
    {"DI", 3}, {"DIGITAL INPUT", 3}, {"BI", 3}, {"BINARY INPUT", 3},
    {"DV", 5}, {"DIGITAL VALUE", 5}, {"BV", 5}, {"BINARY VALUE", 5},
};

// Reads Sensor Type as text and turns it into a sensor code through kSensorTypes. For an unknown
// word it reports the error, prints the accepted types to standard output and fails.
bool ReadSensorType(ConfigState& ctx, int32_t* sensor) {
    if (ExpectKey(ctx, "Sensor Type", kText, 0) != kKeyMatched) return false;
    if (LookupKeyword(ctx.reader.value, kSensorTypes, kSensorTypeCount, sensor)) return true;
    ReportError(ctx, "Unrecognised Sensor Type. Must be one of:\n");
    // The status line has no room for the list; the console gets it.
    for (const char* line : kSensorTypeListLines) fputs(line, stdout);
    fflush(stdout);
    return false;
}

// Sensors that only work on a voltage input force that mode.
void RequireVoltage(ConfigState& ctx, uint32_t* mode) {
    // It warns only when the mode actually changes, so a file that already says Voltage reads
    // without a warning.
    if (*mode != kModeVoltage) {
        ReportWarning(ctx, "Input mode incorrect, changing to Voltage");
        *mode = kModeVoltage;
    }
}

// Turns the three numbers read into what the controller needs for the sensor.
// The arithmetic runs in double and each result is rounded once to single.
void ApplySensorCoefficients(ConfigState& ctx, AnalogInputConfig* ai) {
    // Works in place on the three coefficients read from the file.
    float* c = ai->coefficient;
    int32_t sensor = ai->sensor_type;
    // A sensor with a row in SensorCoefficientTable gets fixed coefficients, and whatever the file
    // gave is replaced.
    if (sensor >= 0 && static_cast<size_t>(sensor) < kSensorTableRows) {
        for (int i = 0; i < 3; ++i) c[i] = SensorCoefficientTable[sensor][i];
        return;
    }
    // No sensor and custom sensors keep the coefficients exactly as they were read.
    if (sensor == kSensorNone || sensor == kSensorCustom) return;

    // The range sensors: c1 is the range of the transmitter, 200 when not given.
    const double r = c[0] == 0.0f ? 200.0 : static_cast<double>(c[0]);
    // Every range sensor clears the third coefficient. A sensor code not named in the switch keeps
    // the first two as read.
    c[2] = 0.0f;
    switch (sensor) {
        case kSensorEVane:
            RequireVoltage(ctx, &ai->input_mode);
            break;
        case kSensorEmuRadiance:
            c[0] = 250.0f;
            c[1] = 0.0f;
            RequireVoltage(ctx, &ai->input_mode);
            break;
        case kSensorEmuTemperature:
            c[0] = 30.0f;
            c[1] = -20.0f;
            RequireVoltage(ctx, &ai->input_mode);
            break;
        case kSensorH970_5V:
            // With r = 200, this gives c[0] = 40 and c[1] = 0.
            c[0] = static_cast<float>(r / 5.0);
            c[1] = 0.0f;
            RequireVoltage(ctx, &ai->input_mode);
            break;
        case kSensorH970_10V:
            c[0] = static_cast<float>(r / 10.0);
            c[1] = 0.0f;
            RequireVoltage(ctx, &ai->input_mode);
            break;
        case kSensorH970mA:
            // With r = 200, this gives c[0] = 12.5 and c[1] = -50.
            c[0] = static_cast<float>(r * 0.0625);
            c[1] = static_cast<float>(-(r * 0.25));
            ai->input_mode = kMode4To20mA;  // silently: the sensor has no other wiring
            break;
        case kSensorH971:
            // With r = 200, this gives c[0] = 25 and c[1] = -300. Unlike the mA transmitter, a
            // wrong mode here is warned about.
            c[0] = static_cast<float>((r * 2.0) * 0.0625);
            c[1] = static_cast<float>(-r - r * 0.5);
            if (ai->input_mode != kMode4To20mA) {
                ReportWarning(ctx, "Input mode incorrect, changing to 4-20mA");
                ai->input_mode = kMode4To20mA;
            }
            break;
        default:
            break;
    }
}

// Sensor Type to Filter Time of an analog mode.
bool ReadAnalogMeasurement(ConfigState& ctx, AnalogInputConfig* ai) {
    if (!ReadSensorType(ctx, &ai->sensor_type)) return false;

    if (ExpectKey(ctx, "Coefficient", kList, 0) != kKeyMatched) return false;
    float* c = ai->coefficient;
    // The spaces in the format let whitespace surround each number and comma. Fewer than three
    // numbers fails the section, and text after the third number is ignored.
    if (sscanf(ctx.reader.value, " %f , %f , %f", &c[0], &c[1], &c[2]) != 3) {
        return ReportError(ctx, "Bad Coefficients, expecting 3 comma seperated numbers\n");
    }
    // The coefficients are adjusted only after all three have parsed, so the range in c[0] is the
    // file's own value.
    ApplySensorCoefficients(ctx, ai);

    if (!ReadUnits(ctx, &ai->units)) return false;

    int64_t filter = 0;
    if (ExpectNumber(ctx, "Filter Time", &filter) != kKeyMatched) return false;
    ai->filter_time = static_cast<uint32_t>(filter);
    return true;
}

// Lower Limit to Polarity of the digital mode.
bool ReadDigitalMeasurement(ConfigState& ctx, AnalogInputConfig* ai) {
    // The digital mode has no sensor and no units, so both get fixed values before the limits are
    // read.
    ai->sensor_type = 0;
    ai->units = kNoUnits;
    int64_t limit = 0;
    if (ExpectNumber(ctx, "Lower Limit", &limit) != kKeyMatched) return false;
    ai->filter_time = static_cast<uint32_t>(limit);  // the field doubles as the lower limit
    if (ExpectNumber(ctx, "Upper Limit", &limit) != kKeyMatched) return false;
    ai->upper_limit = static_cast<uint32_t>(limit);
    return ReadPolarity(ctx, &ai->polarity);
}

bool ReadObjectType(ConfigState& ctx, AnalogInputConfig* ai) {
    int32_t code = 0;
    // The table used depends on input_mode, which is why the mode must be read before this key;
    // each table has its own error text.
    int ok =
        ai->input_mode == kModeDigital
            ? ExpectKeyword(ctx, "Object Type", kDigitalObjectTypes,
                            "For digital mode, Object Type must be one of: DI, BI, DV, BV, DIGITAL INPUT, "
                            "BINARY INPUT, DIGITAL VALUE or BINARY VALUE",
                            &code)
            : ExpectKeyword(ctx, "Object Type", kAnalogObjectTypes,
                            "For analog mode, Object Type must be one of: AI, ANALOG INPUT, AV or ANALOG VALUE", &code);
    if (!ok) return false;
    ai->object_type = static_cast<uint32_t>(code);
    return true;
}

}  // namespace

// Clears and fills the single analog input record in ctx.sections, so the next call replaces what
// the returned pointer shows. It returns nullptr as soon as any key read fails.
const AnalogInputConfig* ReadAnalogInput(ConfigState& ctx, uint8_t index) {
    AnalogInputConfig* ai = &ctx.sections.analog_input;
    *ai = AnalogInputConfig{};

    if (!ExpectHeader(ctx, "Analog Input", index)) return nullptr;

    int32_t mode = 0;
    if (!ExpectKeyword(
            ctx, "Input Mode", kInputModes,
            "Input Mode must be one of: CURRENT, 0-20MA, 4-20MA, VOLTAGE, RAW, SENSOR, RESISTANCE or DIGITAL", &mode)) {
        return nullptr;
    }
    // The mode is stored before the measurement keys because the branch below reads it and
    // ApplySensorCoefficients may change it.
    ai->input_mode = static_cast<uint32_t>(mode);

    // The digital mode reads limits and polarity; every other mode reads sensor, coefficients,
    // units and filter time.
    int ok = ai->input_mode == kModeDigital ? ReadDigitalMeasurement(ctx, ai) : ReadAnalogMeasurement(ctx, ai);
    if (!ok) return nullptr;

    if (!ReadObjectType(ctx, ai)) return nullptr;
    // The point keys shared with the other sections come last, after Object Type.
    if (!ReadCommonPointKeys(ctx, &ai->object_id, ai->name, ai->description, ai->device_type)) return nullptr;
    return ai;
}

}  // namespace tw::config
