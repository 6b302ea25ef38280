// Analog and digital input sections.
#include "config/sensor_table.h"
#include "transfer/config_printer.h"
#include "transfer/float_text.h"
#include "transfer/print_text.h"
#include "command/command_state.h"

namespace tw::transfer {
namespace {

enum : uint32_t { kAnalogDigitalMode = 6 };
enum : uint8_t { kPulseMode = 1, kNormalMode = 0, kWindMode = 2 };

const char* const kAnalogModeNames[] = {"raw", "voltage", "current", "4-20mA", "sensor", "resistance", "digital"};

// Multiplier from a range sensor's stored c1 back to the range value of its
// Coefficient line; 0 for the other sensors.
double RangeFactor(int32_t sensor) {
    switch (sensor) {
        case config::kSensorH970_5V:
            return 5.0;
        case config::kSensorH970_10V:
            return 10.0;
        case config::kSensorH970mA:
            return 16.0;
        case config::kSensorH971:
            return 8.0;
        default:
            return 0.0;
    }
}

// The range value of a range sensor's Coefficient line: c1 times the factor,
// taken in double precision and stored as single. Reading it back divides
// again and gives the same c1, so a retrieved file keeps the coefficients
// (for H971 that is 8 x c1; its -c2 is one and a half times the range).
float RangeValue(int32_t sensor, float c1) {
    return static_cast<float>(static_cast<double>(c1) * RangeFactor(sensor));
}

void EmitSensorAndCoefficients(command::CommandState& ctx, const config::AnalogInputConfig& r) {
    const int32_t sensor = r.sensor_type;
    const char* name = config::SensorTypeName(sensor);  // row 5 and unknown codes have none
    Emit(ctx, "  Sensor Type : %s\n", name != nullptr ? name : "NONE");

    float c[3] = {r.coefficient[0], r.coefficient[1], r.coefficient[2]};
    if (RangeFactor(sensor) != 0.0) {
        c[0] = RangeValue(sensor, c[0]);
        c[1] = 0.0f;
        c[2] = 0.0f;
    } else if (sensor == config::kSensorEmuRadiance || sensor == config::kSensorEmuTemperature) {
        c[1] = 0.0f;
        c[2] = 0.0f;
    }
    // The table sensors get their coefficients from the table when read back;
    // NONE keeps what it reads, so its stored coefficients are shown.
    if (sensor <= config::kSensorCustom || sensor == config::kSensorNone) {
        char t[3][kFloatTextSize];
        for (int i = 0; i < 3; ++i) FloatText(c[i], FloatForm::kGeneral, t[i], sizeof t[i]);
        Emit(ctx, "  Coefficient : %s, %s, %s\n", t[0], t[1], t[2]);
    } else {
        Emit(ctx, "  Coefficient : 0, 0, 0\n");
    }
}

}  // namespace

void PrintAnalogInput(command::CommandState& ctx, uint8_t index, const config::AnalogInputConfig& r) {
    Emit(ctx, "Analog Input: %d\n", index);
    // An unknown mode prints as raw (the check names it): without a mode line
    // the section would not read back.
    Emit(ctx, "  Input Mode  : %s\n", kAnalogModeNames[r.input_mode <= kAnalogDigitalMode ? r.input_mode : 0]);
    if (r.input_mode == kAnalogDigitalMode) {
        Emit(ctx, "  Lower Limit : %d\n", static_cast<int32_t>(r.filter_time));
        Emit(ctx, "  Upper limit : %d\n", static_cast<int32_t>(r.upper_limit));
        Emit(ctx, "  Polarity    : %s\n", r.polarity != 0 ? "reverse" : "normal");
    } else {
        EmitSensorAndCoefficients(ctx, r);
        char units[kUnitsTextSize];
        Emit(ctx, "  Units       : %s\n", UnitsText(r.units, units, sizeof units));
        Emit(ctx, "  Filter Time : %d\n", static_cast<int32_t>(r.filter_time));
    }
    char type_text[kObjectTypeTextSize];
    Emit(ctx, "  Object Type : %s\n", ObjectTypeText(r.object_type, type_text, sizeof type_text));
    Emit(ctx, "  Object ID   : %d\n", static_cast<int32_t>(r.object_id));
    Emit(ctx, "  Name        : %s\n", r.name);
    Emit(ctx, "  Description : %s\n", r.description);
    Emit(ctx, "  Device Type : %s\n", r.device_type);
}

void PrintDigitalInput(command::CommandState& ctx, uint8_t index, const config::DigitalInputConfig& r) {
    Emit(ctx, "Digital Input: %d\n", index);
    if (r.input_mode == kNormalMode) {
        Emit(ctx, "  Input Mode   : normal\n");
        Emit(ctx, "  Polarity     : %s\n", r.polarity != 0 ? "reverse" : "normal");
    } else if (r.input_mode == kPulseMode) {
        Emit(ctx, "  Input Mode   : pulse\n");
        // An unknown trigger type prints as "rising edge" (the check names
        // it): with nothing, the Units line would run on in this one.
        Emit(ctx, "  Trigger Type : ");
        if (r.trigger_type == 1) {
            Emit(ctx, "falling edge\n");
        } else if (r.trigger_type == 2) {
            Emit(ctx, "both edges\n");
        } else {
            Emit(ctx, "rising edge\n");
        }
        char units[kUnitsTextSize];
        Emit(ctx, "  Units        : %s\n", UnitsText(r.units, units, sizeof units));
    } else {
        Emit(ctx, "  Input Mode   : Vortex\n");
        char units[kUnitsTextSize];
        Emit(ctx, "  Units        : %s\n", UnitsText(r.units, units, sizeof units));
    }
    char type_text[kObjectTypeTextSize];
    Emit(ctx, "  Object Type  : %s\n", ObjectTypeText(r.object_type, type_text, sizeof type_text));
    if (r.object_type == kAccumulatorObjectType) {
        EmitAccumulatorScale(ctx, r.scale_type, r.integer_scale, r.float_scale, r.prescale_multiplier,
                             r.prescale_modulo_divider, r.max_present_value);
    }
    Emit(ctx, "  Object ID    : %d\n", static_cast<int32_t>(r.object_id));
    Emit(ctx, "  Name         : %s\n", r.name);
    Emit(ctx, "  Description  : %s\n", r.description);
    Emit(ctx, "  Device Type  : %s\n", r.device_type);
    // Every mode printed as Vortex has the Period its section reads.
    if (r.input_mode != kNormalMode && r.input_mode != kPulseMode) {
        Emit(ctx, "  Period       : %d\n", r.integer_scale / 1000);
    }
    if (r.input_mode == kPulseMode && r.scaling != config::kNoScaling) {
        switch (r.scaling) {
            case 1:
                Emit(ctx, "  Scaling      : multiply\n");
                break;
            case 2:
                Emit(ctx, "  Scaling      : divide\n");
                break;
            default:
                Emit(ctx, "  Scaling      : none\n");
                break;
        }
        Emit(ctx, "  Factor       : %d\n", static_cast<int32_t>(r.factor));
    }
    if (r.input_mode == kPulseMode && r.filter != config::kNoFilter) Emit(ctx, "  Filter       : %d\n", r.filter);
}

}  // namespace tw::transfer
