// Runs the four file commands (Check Config, Make HEX, Set Config, Get Config)
// over the block sequence of the controller model, then the trend logs.
#pragma once

#include <cstdint>

#include "app/dialog_view.h"
#include "command/command_state.h"

namespace tw::app {
struct Command;
}

namespace tw::command {
struct CommandState;
}

namespace tw::app {

// `base_path` is the file path without extension; the command opens
// base_path + ".txt" and, for Make HEX, base_path + ".hex". The caller sets
// CommandMode, ImageKind and, for the network commands, TargetDevice.
// Returns true on success; false when the command failed (CommandError set).
bool RunFileCommand(Command& ctx, const char* base_path);

// RunFileCommand in two steps, so that nothing goes on the network before the
// files are known to be good. PrepareFileCommand opens the files (Get Config:
// the temporary output beside BASE.txt) and, for Set Config, reads the whole
// file through Check Config; false with the status set (files closed).
bool PrepareFileCommand(Command& ctx, const char* base_path);
// Runs the prepared command and closes its files: the output replaces its
// target only on success. Returns as RunFileCommand.
bool RunPreparedFileCommand(Command& ctx);
// Closes the prepared command's files without running it (output removed).
void AbandonFileCommand(command::CommandState& ctx);

// Where the network commands report "block k of n" (nullptr: nowhere).
void SetProgressSink(Command& ctx, ProgressSink* sink);

// Number of configuration blocks of a controller model (33, 41 or 96).
int BlockCount(command::ControllerModel controller_type);

// Base path of a chosen file: the text before the last "." of its file name
// (the whole path when the file name has none).
void BasePathOf(const char* path, char* base, unsigned long base_size);

}  // namespace tw::app
