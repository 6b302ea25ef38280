// Runs the four file commands (Check Config, Make HEX, Set Config, Get Config)
// over the block sequence of the controller model, then the trend logs.
#pragma once

#include <cstdint>

namespace tw::app {

// `base_path` is the file path without extension; the command opens
// base_path + ".txt" and, for Make HEX, base_path + ".hex". The caller sets
// CommandMode, ImageKind and, for the network commands, TargetDevice.
// Returns 1 when the command failed (CommandError set), else 0.
int RunFileCommand(const char* base_path);

// Base path of a chosen file: the text before its last "." (the whole path
// when it has none).
void BasePathOf(const char* path, char* base, unsigned long base_size);

}  // namespace tw::app
