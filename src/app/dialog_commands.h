// What the dialog's buttons do, for any face that shows the dialog: the
// selected list entry turned into a device instance, the file chooser, the
// stop flag, and what the status line shows afterwards.
#pragma once

#include <cstdint>
#include <memory>

#include "app/dialog_view.h"
#include "app/command.h"
#include "app/file_command_handlers.h"

namespace tw::app {

// The selected entry's text as a decimal device instance (its leading
// digits; 0 when there are none).
uint32_t SelectedDeviceInstance(const DialogView& view);

// Asks the running command to stop, as Ctrl-C does on the command line.
void RequestStop();
bool StopWasRequested();

// Runs `pump` (a face's event pump) at least every few tens of milliseconds
// from every network wait of the command `ctx`; a stop it lets in ends the
// wait. nullptr removes it (do so before `ctx` goes).
void InstallEventPump(Command& ctx, EventPump pump);

// A fresh context for the next press of a button. Announcements that the
// previous command heard while it waited go on to it: Find Devices lists them.
std::unique_ptr<Command> NextCommand(const Command* previous);

void PressFindDevices(Command& ctx, DialogView& view);
void PressGetInfo(Command& ctx, DialogView& view);
void PressSetTime(Command& ctx, DialogView& view);
// Check Config, Make HEX, Set Config or Get Config on a chosen file; a
// cancelled chooser changes nothing.
void PressFileCommand(Command& ctx, FileCommand command, DialogView& view);

}  // namespace tw::app
