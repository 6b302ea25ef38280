// The factory configuration of a simulated controller, as a configuration
// text: read with the section readers, it gives the blocks a controller
// answers before anything was written to it.
#pragma once

#include <cstdint>

#include "command/command_state.h"
#include <cstdio>

namespace tw::sim {

// Writes a valid configuration text for the model (general section, every
// input and output, meters or Modbus points disabled, no trend-log sections).
// `trend_logs` goes into the Trend Logs key when the layout allows it
// (8 otherwise). False on a write error.
bool WriteDefaultConfigText(FILE* f, command::ControllerModel model, uint32_t trend_logs);

}  // namespace tw::sim
