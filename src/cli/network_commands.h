// The device commands of the command-line tool: find, info, time, get, set.
#pragma once

#include "cli/cli_options.h"

namespace tw::cli {

// Brings the stack up (exit status 1 when the datalink cannot start), runs
// the command and prints its lines and status text. Returns the exit status.
// A BACNET_ variable out of range: exit status 2, with a message naming it.
int RunNetworkCommand(const CliOptions& options);

}  // namespace tw::cli
