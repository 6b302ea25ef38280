/*
 * Emit formats one piece into a stack buffer and appends it to the command's ConfigTextFile; every
 * section printer writes through it. UnitsText and OutputObjectTypeText turn codes into names,
 * falling back to a number or to ObjectTypeText. EmitScaleLine and EmitAccumulatorScale print the
 * accumulator scale lines that the digital-input and Modbus printers share.
 */
#include "transfer/print_text.h"

#include <cstdarg>
#include <cstdio>

#include "bacnet/enum_text.h"
#include "command/command_state.h"
#include "command/text_file.h"
#include "transfer/config_printer.h"
#include "transfer/float_text.h"

namespace tw::transfer {

void Emit(command::CommandState& ctx, const char* fmt, ...) {
    // Fields are at most 64 characters and numbers short, so a line fits.
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    // vsnprintf truncates past 511 characters, so a longer piece is cut rather than dropped. Only
    // a format error, a negative result, writes nothing.
    int n = vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    // The buffer is passed as a "%s" argument, so a '%' in a name or description is not read as a
    // format.
    command::TextPrintf(ctx.ConfigTextFile, "%s", line);
}

const char* UnitsText(uint32_t units, char* out, size_t size) {
    // A unit without a name prints as its number, which the reader takes;
    // "Vendor Proprietary Value" would not read back.
    for (const bacnet::EnumPair* p = bacnet::kUnitsNames; p->text != nullptr; ++p) {
        if (p->value == units) return p->text;
    }
    // Example: a unit code of 200 with no name is written into out as "200".
    snprintf(out, size, "%lu", static_cast<unsigned long>(units));
    return out;
}

const char* OutputObjectTypeText(uint32_t object_type, char* out, size_t size) {
    // Codes 0 and 3 are checked before the general lookup, so they get the output wording.
    if (object_type == 0) {
        snprintf(out, size, "%s", "analog output");
        return out;
    }
    if (object_type == 3) {
        snprintf(out, size, "%s", "binary output");
        return out;
    }
    return ObjectTypeText(object_type, out, size);
}

void EmitScaleLine(command::CommandState& ctx, const char* key_text, uint8_t scale_type, int32_t integer_scale,
                   float float_scale) {
    // A nonzero scale_type prints the integer scale; 0 prints the float in fixed form.
    if (scale_type != 0) {
        Emit(ctx, "%s%d\n", key_text, integer_scale);
        return;
    }
    char text[kFloatTextSize];
    Emit(ctx, "%s%s\n", key_text, FloatText(float_scale, FloatForm::kFixed, text, sizeof text));
}

void EmitAccumulatorScale(command::CommandState& ctx, uint8_t scale_type, int32_t integer_scale, float float_scale,
                          uint32_t prescale_multiplier, uint32_t prescale_modulo_divider, uint32_t max_present_value) {
    Emit(ctx, "  Scale Type   : %s\n", scale_type != 0 ? "integer" : "floating point");
    EmitScaleLine(ctx, "  Scale        : ", scale_type, integer_scale, float_scale);
    Emit(ctx, "  Prescale Multiplier : %d\n", static_cast<int32_t>(prescale_multiplier));
    Emit(ctx, "  Prescale Modulo Divider : %d\n", static_cast<int32_t>(prescale_modulo_divider));
    Emit(ctx, "  Max Present Value : %d\n", static_cast<int32_t>(max_present_value));
}

}  // namespace tw::transfer
