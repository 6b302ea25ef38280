#include "app/file_command_handlers.h"

#include <cstdio>
#include <string>

#include "app/command_driver.h"
#include "app/device_identity.h"
#include "bacnet/address_cache.h"
#include "command/command_state.h"
#include "command/loss_report.h"

namespace tw::app {

namespace {

const FileCommandInfo kInfos[] = {
    {"Check File", false, command::Mode::kOffline, command::Image::kNone, "File check ok"},
    {"Make Hex File", false, command::Mode::kOffline, command::Image::kHex, "HEX file created ok"},
    {"Set Config File", true, command::Mode::kWrite, command::Image::kNone, "Config sent ok"},
    {"Get Config File", true, command::Mode::kRead, command::Image::kNone, "Config retrieved ok"},
};

// Looks the device up and copies it into TargetDevice.
bool BindTarget(uint32_t device_instance) {
    uint32_t max_apdu = 0;
    bacnet::BacAddress address;
    if (!bacnet::BindRequest(device_instance, &max_apdu, &address)) return false;
    command::g.TargetDevice.instance = device_instance;
    command::g.TargetDevice.max_apdu = max_apdu;
    command::g.TargetDevice.address = address;
    return true;
}

}  // namespace

const FileCommandInfo& InfoOf(FileCommand command) { return kInfos[static_cast<int>(command)]; }

bool PrepareFileCommandHandler(FileCommand command, const std::string& chosen_path, DialogView& view) {
    const FileCommandInfo& info = InfoOf(command);
    char base[command::kPathSize];
    BasePathOf(chosen_path.c_str(), base, sizeof base);
    view.ShowStatus(base);
    command::g.CommandMode = info.mode;
    command::g.ImageKind = info.image_kind;
    if (PrepareFileCommand(base)) return true;
    view.ShowStatus(command::g.StatusMessage);
    return false;
}

bool RunPreparedFileCommandHandler(FileCommand command, uint32_t device_instance, DialogView& view) {
    const FileCommandInfo& info = InfoOf(command);
    if (info.needs_device) {
        if (!BindTarget(device_instance)) {
            AbandonFileCommand();
            view.ShowStatus("Error: Device " + std::to_string(device_instance) + " not found");
            return false;
        }
        const command::TargetDeviceInfo& t = command::g.TargetDevice;
        if (!ConfirmDeviceIdentity(t.instance, t.address, t.max_apdu)) {
            AbandonFileCommand();
            view.ShowStatus(command::g.StatusMessage);
            return false;
        }
    }

    view.SetBusy(true);
    command::ResetLossReport();
    command::g.CommandMode = info.mode;
    command::g.ImageKind = info.image_kind;
    RunPreparedFileCommand();
    view.SetBusy(false);

    const bool ok = command::g.CommandError == 0;
    if (!ok && info.mode == command::Mode::kWrite && command::g.RequestsWritten > 0) {
        char note[160];
        snprintf(note, sizeof note,
                 "%u of %u requests written; the controller now holds part of this configuration: run Set Config "
                 "again",
                 command::g.RequestsWritten, command::g.RequestsPlanned);
        view.ShowPartialWrite(note);
    }
    if (ok && command::loss_report.count > 0) {
        // What the file could not carry stays in sight after the command.
        view.ShowStatus(std::string(info.success_text) + ", " + std::to_string(command::loss_report.count) +
                        " warning(s): " + command::loss_report.first);
        return ok;
    }
    view.ShowStatus(ok ? info.success_text : command::g.StatusMessage);
    return ok;
}

bool RunFileCommandHandler(FileCommand command, const std::string& chosen_path, uint32_t device_instance,
                           DialogView& view) {
    if (!PrepareFileCommandHandler(command, chosen_path, view)) return false;
    return RunPreparedFileCommandHandler(command, device_instance, view);
}

}  // namespace tw::app
