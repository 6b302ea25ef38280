// The controller models: code, name, the blocks a model's file holds in
// order, and how many meters it carries. The reader, the encoder, the
// printer, the command driver and the simulator all take them from here.
#pragma once

#include <cstddef>
#include <cstdint>

#include "command/command_state.h"
#include "config/records.h"

namespace tw::config {

struct ControllerModelInfo {
    command::ControllerModel code;
    const char* name;
    uint8_t block_count;
    BlockType blocks[6];
    // Highest meter index a meter block may carry (8 wireless or 63 wired
    // meters); models without meters accept the wired limit.
    int32_t meter_last_index;
};

inline constexpr ControllerModelInfo kControllerModels[] = {
    {command::kQtr5100, "QTR-5100", 5,
     {kBlockGeneral, kBlockAnalogInput, kBlockDigitalInput, kBlockAnalogOutput, kBlockDigitalOutput, kBlockEnd}, 62},
    {command::kQtr5100WM, "QTR-5100WM", 6,
     {kBlockGeneral, kBlockAnalogInput, kBlockDigitalInput, kBlockAnalogOutput, kBlockDigitalOutput, kBlockMeter}, 7},
    {command::kQtr5100MM, "QTR-5100MM", 6,
     {kBlockGeneral, kBlockAnalogInput, kBlockDigitalInput, kBlockAnalogOutput, kBlockDigitalOutput,
      kBlockModbusPoint},
     62},
    {command::kQtr5100MB, "QTR-5100MB", 6,
     {kBlockGeneral, kBlockAnalogInput, kBlockDigitalInput, kBlockAnalogOutput, kBlockDigitalOutput, kBlockMeter},
     62},
    {command::kQtr5100SPMM, "QTR-5100SPMM", 6,
     {kBlockGeneral, kBlockAnalogInput, kBlockDigitalInput, kBlockAnalogOutput, kBlockDigitalOutput,
      kBlockModbusPoint},
     62},
};
inline constexpr size_t kControllerModelCount = sizeof kControllerModels / sizeof kControllerModels[0];

// The model of a code, or nullptr for an unknown one.
const ControllerModelInfo* FindControllerModel(command::ControllerModel code);

// The model of a name (case-insensitive), or nullptr.
const ControllerModelInfo* FindControllerModelByName(const char* name);

// The model's name ("QTR-5100MM"), or nullptr for an unknown code.
const char* ControllerModelName(command::ControllerModel code);

// Highest index of a block type for a model, whatever the model's sequence:
// -1 for a type with no blocks. An unknown model takes the wired limits.
int32_t HighestBlockIndex(command::ControllerModel code, BlockType block_type);

}  // namespace tw::config
