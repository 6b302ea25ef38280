/*
 * Runs the four file-command buttons in two steps that share the Command context.
 * PrepareFileCommandHandler turns the chosen path into a base path, sets mode and image kind from
 * the command's kInfos row, and opens the files. RunPreparedFileCommandHandler binds and confirms
 * the device when the row needs one, runs the driver under the busy cursor, then picks the status
 * text. The base path shown first on the status line is overwritten by the failure or success
 * text.
 */
#include "app/file_command_handlers.h"

#include <cstdio>
#include <string>

#include "app/command_driver.h"
#include "app/device_identity.h"
#include "bacnet/address_cache.h"
#include "command/command_state.h"
#include "command/loss_report.h"
#include "app/command.h"

namespace tw::app {

namespace {

// Indexed by the FileCommand value, so the row order must follow the enum order (kCheckConfig,
// kMakeHex, kSetConfig, kGetConfig); only the Set and Get rows need a device.
const FileCommandInfo kInfos[] = {
    {"Check File", false, command::Mode::kOffline, command::Image::kNone, "File check ok"},
    {"Make Hex File", false, command::Mode::kOffline, command::Image::kHex, "HEX file created ok"},
    {"Set Config File", true, command::Mode::kWrite, command::Image::kNone, "Config sent ok"},
    {"Get Config File", true, command::Mode::kRead, command::Image::kNone, "Config retrieved ok"},
};

// Looks the device up and copies it into TargetDevice.
bool BindTarget(command::CommandState& ctx, uint32_t device_instance) {
    uint32_t max_apdu = 0;
    bacnet::BacAddress address;
    if (!bacnet::BindRequest(device_instance, &max_apdu, &address)) return false;
    // TargetDevice is written only after a successful bind, so a miss leaves the earlier target in
    // place.
    ctx.TargetDevice.instance = device_instance;
    ctx.TargetDevice.max_apdu = max_apdu;
    ctx.TargetDevice.address = address;
    return true;
}

}  // namespace

// No range check: kSetConfig, value 2, gives the third row, "Set Config File".
const FileCommandInfo& InfoOf(FileCommand command) { return kInfos[static_cast<int>(command)]; }

bool PrepareFileCommandHandler(Command& ctx, FileCommand command, const std::string& chosen_path, DialogView& view) {
    const FileCommandInfo& info = InfoOf(command);
    char base[command::kPathSize];
    BasePathOf(chosen_path.c_str(), base, sizeof base);
    view.ShowStatus(base);
    ctx.CommandMode = info.mode;
    ctx.ImageKind = info.image_kind;
    if (PrepareFileCommand(ctx, base)) return true;
    // A failed prepare replaces the base path with the driver's StatusMessage.
    view.ShowStatus(ctx.StatusMessage);
    return false;
}

bool RunPreparedFileCommandHandler(Command& ctx, FileCommand command, uint32_t device_instance, DialogView& view) {
    const FileCommandInfo& info = InfoOf(command);
    if (info.needs_device) {
        if (!BindTarget(ctx, device_instance)) {
            // Each early return after a successful prepare calls AbandonFileCommand, so the driver
            // never runs.
            AbandonFileCommand(ctx);
            view.ShowStatus("Error: Device " + std::to_string(device_instance) + " not found");
            return false;
        }
        const command::TargetDeviceInfo& t = ctx.TargetDevice;
        if (!ConfirmDeviceIdentity(ctx, t.instance, t.address, t.max_apdu)) {
            AbandonFileCommand(ctx);
            view.ShowStatus(ctx.StatusMessage);
            return false;
        }
    }

    view.SetBusy(true);
    command::ResetLossReport(ctx);
    ctx.CommandMode = info.mode;
    ctx.ImageKind = info.image_kind;
    RunPreparedFileCommand(ctx);
    view.SetBusy(false);

    const bool ok = ctx.CommandError == 0;
    // The note appears only for a failed Set Config that wrote something: 3 of 10 requests written
    // shows "3 of 10 requests written; …", while 0 written shows only the failure text.
    if (!ok && info.mode == command::Mode::kWrite && ctx.RequestsWritten > 0) {
        char note[160];
        snprintf(note, sizeof note,
                 "%u of %u requests written; the controller now holds part of this configuration: run Set Config "
                 "again",
                 ctx.RequestsWritten, ctx.RequestsPlanned);
        view.ShowPartialWrite(note);
    }
    // A success with 2 losses shows, for example, "Config sent ok, 2 warning(s): " followed by the
    // first loss. The early return keeps the plain success text from overwriting it.
    if (ok && ctx.loss_report.count > 0) {
        // What the file could not carry stays in sight after the command.
        view.ShowStatus(std::string(info.success_text) + ", " + std::to_string(ctx.loss_report.count) +
                        " warning(s): " + ctx.loss_report.first);
        return ok;
    }
    view.ShowStatus(ok ? info.success_text : ctx.StatusMessage);
    return ok;
}

bool RunFileCommandHandler(Command& ctx, FileCommand command, const std::string& chosen_path, uint32_t device_instance,
                           DialogView& view) {
    if (!PrepareFileCommandHandler(ctx, command, chosen_path, view)) return false;
    return RunPreparedFileCommandHandler(ctx, command, device_instance, view);
}

}  // namespace tw::app
