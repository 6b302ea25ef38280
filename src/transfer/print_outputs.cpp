// Analog and digital output sections.
#include "transfer/print_text.h"
#include "command/command_state.h"

namespace tw::transfer {
namespace {

// Mode 0 and any code not listed print as normal and add no mode lines.
enum : uint8_t { kPassThrough = 1, kResetPulse = 2, kSynchResetPulse = 3 };

const char* DigitalOutputModeText(uint8_t mode) {
    switch (mode) {
        case kPassThrough:
            return "pass through";
        case kResetPulse:
            return "reset pulse";
        case kSynchResetPulse:
            return "synch reset pulse";
        default:
            return "normal";
    }
}

}  // namespace

// A nonzero output_mode prints the limit and polarity lines, and 0 prints Units. The object type
// is named by OutputObjectTypeText, so codes 0 and 3 print as the output itself.
void PrintAnalogOutput(command::CommandState& ctx, uint8_t index, const config::AnalogOutputConfig& r) {
    Emit(ctx, "Analog Output: %d\n", index);
    Emit(ctx, "  Output Mode : %s\n", r.output_mode != 0 ? "digital" : "analog");
    // Every mode printed "digital" gets the digital lines, as the reader wants.
    if (r.output_mode != 0) {
        Emit(ctx, "  Lower Limit : %d\n", static_cast<int32_t>(r.lower_limit));
        Emit(ctx, "  Upper limit : %d\n", static_cast<int32_t>(r.upper_limit));
        Emit(ctx, "  Polarity    : %s\n", r.polarity != 0 ? "reverse" : "normal");
    } else {
        char units[kUnitsTextSize];
        Emit(ctx, "  Units       : %s\n", UnitsText(r.units, units, sizeof units));
    }
    char type_text[kObjectTypeTextSize];
    Emit(ctx, "  Object Type : %s\n", OutputObjectTypeText(r.object_type, type_text, sizeof type_text));
    Emit(ctx, "  Object ID   : %d\n", static_cast<int32_t>(r.object_id));
    Emit(ctx, "  Name        : %s\n", r.name);
    Emit(ctx, "  Description : %s\n", r.description);
    Emit(ctx, "  Device Type : %s\n", r.device_type);
}

// The lines specific to the mode follow the common lines. Pass through adds the mask and minimum
// width; both reset-pulse modes add interval and duration from the same two mode words.
void PrintDigitalOutput(command::CommandState& ctx, uint8_t index, const config::DigitalOutputConfig& r) {
    Emit(ctx, "Digital Output: %d\n", index);
    Emit(ctx, "  Output Mode  : %s\n", DigitalOutputModeText(r.output_mode));
    Emit(ctx, "  Polarity     : %s\n", r.polarity != 0 ? "reverse" : "normal");
    char type_text[kObjectTypeTextSize];
    Emit(ctx, "  Object Type  : %s\n", OutputObjectTypeText(r.object_type, type_text, sizeof type_text));
    Emit(ctx, "  Object ID    : %d\n", static_cast<int32_t>(r.object_id));
    Emit(ctx, "  Name         : %s\n", r.name);
    Emit(ctx, "  Description  : %s\n", r.description);
    Emit(ctx, "  Device Type  : %s\n", r.device_type);
    if (r.output_mode == kPassThrough) {
        // Digital input 1 first: bit 7 of the mask's low byte.
        char mask[9] = {};
        for (int bit = 7; bit >= 0; --bit) mask[7 - bit] = (r.mode_word1 >> bit) & 1 ? '1' : '0';
        Emit(ctx, "  Input Mask    : %s\n", mask);
        Emit(ctx, "  Minimum Width : %d\n", r.mode_word2);
    } else if (r.output_mode == kResetPulse || r.output_mode == kSynchResetPulse) {
        Emit(ctx, "  interval     : %d\n", r.mode_word1);
        Emit(ctx, "  Duration     : %d\n", r.mode_word2);
    }
}

}  // namespace tw::transfer
