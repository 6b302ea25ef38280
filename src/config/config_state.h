// The command context as the configuration layer sees it: the command's
// state, the reader of the open configuration file and the records its
// section readers fill.
#pragma once

#include "command/command_state.h"
#include "config/reader.h"
#include "config/records.h"

namespace tw::config {

struct ConfigState : command::CommandState {
    ConfigReader reader;
    SectionRecords sections = {};
};

}  // namespace tw::config
