#include "app/dialog_commands.h"

#include <cstdlib>
#include <string>

#include "app/device_discovery.h"
#include "app/device_info.h"
#include "app/set_time.h"
#include "bacnet/wait_hook.h"
#include "command/command_state.h"

namespace tw::app {

namespace {

// Each press is a new command: a stop asked for during the previous one
// must not end this one.
void BeginCommand() { command::stop_requested = false; }

// A stopped command says so, whatever its own handler left on the line.
void ShowIfStopped(DialogView& view) {
    if (command::stop_requested) view.ShowStatus(command::kStoppedText);
}

// The stack's wait hook while a command with a pump runs; `context` is
// that command.
bool PumpEvents(void* context) {
    static_cast<Command*>(context)->event_pump();
    return command::stop_requested;
}

}  // namespace

void InstallEventPump(Command& ctx, EventPump pump) {
    ctx.event_pump = pump;
    if (pump == nullptr) {
        bacnet::SetWaitHook(nullptr);
    } else {
        bacnet::SetWaitHook(PumpEvents, &ctx);
    }
}

uint32_t SelectedDeviceInstance(const DialogView& view) {
    const std::string text = view.SelectedDevice();
    return static_cast<uint32_t>(strtoul(text.c_str(), nullptr, 10));
}

void RequestStop() { command::stop_requested = true; }

bool StopWasRequested() { return command::stop_requested; }

std::unique_ptr<Command> NextCommand(const Command* previous) {
    auto next = std::make_unique<Command>();
    if (previous != nullptr) next->discovery = previous->discovery;
    return next;
}

void PressFindDevices(Command& ctx, DialogView& view) {
    BeginCommand();
    FindDevices(ctx, view);
    ShowIfStopped(view);
}

void PressGetInfo(Command& ctx, DialogView& view) {
    BeginCommand();
    GetDeviceInfo(ctx, view, SelectedDeviceInstance(view));
    ShowIfStopped(view);
}

void PressSetTime(Command& ctx, DialogView& view) {
    BeginCommand();
    ctx.CommandError = false;
    // Nothing to show when it went out, or when the device is not bound; a
    // device that is not the one named, or a stop, says why.
    if (!SetDeviceTime(ctx, SelectedDeviceInstance(view)) && ctx.CommandError) {
        view.ShowStatus(ctx.StatusMessage);
    }
    ShowIfStopped(view);
}

void PressFileCommand(Command& ctx, FileCommand command, DialogView& view) {
    std::string path;
    if (!view.ChooseFile(InfoOf(command).chooser_title, &path)) return;
    BeginCommand();
    RunFileCommandHandler(ctx, command, path, SelectedDeviceInstance(view), view);
}

}  // namespace tw::app
