// The body of each block type, after the three header values: the record's
// fields in block order. Used by EncodeBlock only.
#pragma once

#include "command/command_state.h"
#include "config/block_writer.h"
#include "config/records.h"

namespace tw::config {

// The first five values of every point block (types 1 to 6).
template <class PointRecord>
void PutPointHead(BlockWriter* w, const PointRecord& r) {
    PutUnsigned(w, r.object_type);
    PutUnsigned(w, r.object_id);
    PutText(w, r.name);
    PutText(w, r.description);
    PutText(w, r.device_type);
}

// The scaling run of digital inputs, meters and Modbus points: scale type
// (true = integer), integer scale, float scale, prescale multiplier, prescale
// modulo divider, max present value.
template <class ScaledRecord>
void PutScaleFields(BlockWriter* w, const ScaledRecord& r) {
    PutBoolean(w, r.scale_type != 0);
    PutSigned(w, r.integer_scale);
    PutReal(w, r.float_scale);
    PutUnsigned(w, r.prescale_multiplier);
    PutUnsigned(w, r.prescale_modulo_divider);
    PutUnsigned(w, r.max_present_value);
}

void PutGeneralBody(BlockWriter* w, const GeneralConfig& r);
void PutAnalogInputBody(BlockWriter* w, const AnalogInputConfig& r);
void PutDigitalInputBody(BlockWriter* w, const DigitalInputConfig& r);
void PutAnalogOutputBody(BlockWriter* w, const AnalogOutputConfig& r);
void PutDigitalOutputBody(BlockWriter* w, const DigitalOutputConfig& r);
// The tail follows the controller type of the configuration being encoded.
void PutMeterBody(BlockWriter* w, const MeterConfig& r, command::ControllerModel controller_type);
void PutModbusPointBody(BlockWriter* w, const ModbusPointConfig& r);

}  // namespace tw::config
