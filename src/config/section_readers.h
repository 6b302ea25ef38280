// The section readers, one per block type. Each clears its record, reads its
// section from the open configuration file and returns the record, or nullptr
// after it has set CommandError with its message.
#pragma once

#include <cstdint>

#include "config/records.h"

namespace tw::config {

struct ConfigState;

const GeneralConfig* ReadGeneralSection(ConfigState& ctx);
const AnalogInputConfig* ReadAnalogInput(ConfigState& ctx, uint8_t index);
const DigitalInputConfig* ReadDigitalInput(ConfigState& ctx, uint8_t index);
const AnalogOutputConfig* ReadAnalogOutput(ConfigState& ctx, uint8_t index);
const DigitalOutputConfig* ReadDigitalOutput(ConfigState& ctx, uint8_t index);
const MeterConfig* ReadMeter(ConfigState& ctx, uint8_t index);
const ModbusPointConfig* ReadModbusPoint(ConfigState& ctx, uint8_t index);

// The reader of a block type, through one entry point: the record as an
// untyped pointer, or nullptr on failure (also for a type above 6).
const void* ReadSection(ConfigState& ctx, BlockType block_type, uint8_t index);

}  // namespace tw::config
