// Files a command writes (Get Config's text, Make HEX's image) are built in a
// temporary file beside the target and renamed over it only when the command
// succeeds: a failure, Ctrl-C or SIGTERM leaves the previous file as it was.
#pragma once

#include <cstdio>

#include "command/command_state.h"

namespace tw::command {

// Creates the temporary file in the target's folder. False (nothing created)
// when the folder cannot be written to.
bool OpenOutput(const char* target, OutputFile* out);

// Checks every write so far, flushes and syncs the file to disk, closes it and
// renames it over the target. False on any failure; the temporary file is
// then removed and the target left as it was.
bool CommitOutput(OutputFile* out);

// Closes and removes the temporary file; the target stays untouched.
void AbandonOutput(OutputFile* out);

}  // namespace tw::command
