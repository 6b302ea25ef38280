// Decodes the fields of one configuration block, after its leading
// Unsigned 0, into the record of its type, with the block's optional tails.
// The printer keeps the last record of every type; the general record is the
// one that tells how meter blocks end.
#pragma once

#include <cstdint>

#include "command/command_state.h"
#include "config/records.h"
#include "transfer/block_values.h"

namespace tw::transfer {

struct PrinterState {
    config::GeneralConfig general;
    config::AnalogInputConfig analog_input;
    config::DigitalInputConfig digital_input;
    config::AnalogOutputConfig analog_output;
    config::DigitalOutputConfig digital_output;
    config::MeterConfig meter;
    config::ModbusPointConfig modbus_point;
};

// Each fills *out from the reader's values and returns true, or false when a
// value is missing or carries another tag; *out is then not to be used.
bool DecodeGeneral(BlockValues* v, config::GeneralConfig* out);
bool DecodeAnalogInput(BlockValues* v, config::AnalogInputConfig* out);
// A digital input's tail: one value is the filter, two are the scaling and
// its factor, three are all of them; absent ones keep their "none given" marks.
bool DecodeDigitalInput(BlockValues* v, config::DigitalInputConfig* out);
bool DecodeAnalogOutput(BlockValues* v, config::AnalogOutputConfig* out);
bool DecodeDigitalOutput(BlockValues* v, config::DigitalOutputConfig* out);
// The tail follows `controller_type`: the timeout of a wireless meter (1),
// else the five M-Bus values. VIFE bytes beyond the record's room are cut.
bool DecodeMeter(BlockValues* v, command::ControllerModel controller_type, config::MeterConfig* out);
bool DecodeModbusPoint(BlockValues* v, config::ModbusPointConfig* out);

}  // namespace tw::transfer
