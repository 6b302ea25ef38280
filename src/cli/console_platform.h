// What the command-line tool needs from the operating system beyond the
// socket layer: the stop request (Ctrl-C), its own environment, and whether
// standard error is a terminal.
#pragma once

namespace tw::cli {

// Ctrl-C (and SIGTERM, or a console close on Windows) sets
// command::stop_requested; every wait checks it, and the command then ends
// by itself.
void InstallStopHandlers();

// Sets a variable of the tool's own environment, for the code that reads it.
bool SetEnvironmentValue(const char* name, const char* value);

// True when standard error is a terminal that understands the progress
// line's cursor controls.
bool StderrIsTerminal();

}  // namespace tw::cli
