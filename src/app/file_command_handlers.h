// The handlers of the four file-command buttons, after the file chooser:
// base path, command state, the driver, and the status text.
#pragma once

#include <cstdint>
#include <string>

#include "app/dialog_view.h"
#include "command/command_state.h"

namespace tw::app {

struct Command;

enum class FileCommand { kCheckConfig, kMakeHex, kSetConfig, kGetConfig };

struct FileCommandInfo {
    const char* chooser_title;
    bool needs_device;
    command::Mode mode;
    command::Image image_kind;
    const char* success_text;
};

const FileCommandInfo& InfoOf(FileCommand command);

// Runs `command` on the chosen file path: PrepareFileCommandHandler, then
// RunPreparedFileCommandHandler. Returns true on success.
bool RunFileCommandHandler(Command& ctx, FileCommand command, const std::string& chosen_path, uint32_t device_instance,
                           DialogView& view);

// Opens the files of `command` (and reads a Set Config file through its
// checks) before anything goes on the network. False with the failure on the
// status line.
bool PrepareFileCommandHandler(Command& ctx, FileCommand command, const std::string& chosen_path, DialogView& view);

// For Set Config and Get Config the device is looked up with BindRequest and
// must confirm its identity; an unbound device leaves the base path on the
// status line and runs nothing. A Set Config that fails after the device took
// part of the file says so with ShowPartialWrite. Returns true on success.
bool RunPreparedFileCommandHandler(Command& ctx, FileCommand command, uint32_t device_instance, DialogView& view);

}  // namespace tw::app
