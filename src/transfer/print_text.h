// Small pieces that every section printer uses: one formatted line into the
// command's text file, and the names of units and object types.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::command {
struct CommandState;
}

namespace tw::transfer {

// Formats one piece of a section (usually a whole line) and appends it to
// ConfigTextFile; every "\n" goes to the file as CR LF.
void Emit(command::CommandState& ctx, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Lower-case hyphenated engineering-units name ("degrees-celsius"); a unit
// without a name is written into `out` as its number.
constexpr size_t kUnitsTextSize = 16;
const char* UnitsText(uint32_t units, char* out, size_t size);

// Object-type name of an output block: the hardware-point codes 0 and 3 name
// the output itself ("analog output", "binary output"), which is what the
// output sections read back; other codes as ObjectTypeText gives them.
const char* OutputObjectTypeText(uint32_t object_type, char* out, size_t size);

constexpr size_t kObjectTypeTextSize = 64;
constexpr uint32_t kAccumulatorObjectType = 23;

// The scale lines of an accumulator as digital inputs and Modbus points
// print them: Scale Type, Scale, Prescale Multiplier, Prescale Modulo
// Divider, Max Present Value.
void EmitAccumulatorScale(command::CommandState& ctx, uint8_t scale_type, int32_t integer_scale, float float_scale,
                          uint32_t prescale_multiplier, uint32_t prescale_modulo_divider, uint32_t max_present_value);

// The "Scale" line of an accumulator: the integer scale, or the float scale
// with the fixed-point text that reads back to the same value.
void EmitScaleLine(command::CommandState& ctx, const char* key_text, uint8_t scale_type, int32_t integer_scale,
                   float float_scale);

// Section printers, one per block type.
void PrintGeneralSection(command::CommandState& ctx, const config::GeneralConfig& r);
void PrintAnalogInput(command::CommandState& ctx, uint8_t index, const config::AnalogInputConfig& r);
void PrintDigitalInput(command::CommandState& ctx, uint8_t index, const config::DigitalInputConfig& r);
void PrintAnalogOutput(command::CommandState& ctx, uint8_t index, const config::AnalogOutputConfig& r);
void PrintDigitalOutput(command::CommandState& ctx, uint8_t index, const config::DigitalOutputConfig& r);
void PrintMeter(command::CommandState& ctx, uint8_t index, const config::MeterConfig& r,
                command::ControllerModel controller_type);
void PrintModbusPoint(command::CommandState& ctx, uint8_t index, const config::ModbusPointConfig& r);

}  // namespace tw::transfer
