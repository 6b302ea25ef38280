/*
 * Runs the tool's device commands against a headless view. RunNetworkCommand writes the interface
 * and port options into the environment, checks it, installs the stop handlers, and starts the
 * socket library and the stack. It then takes the find or get/set path, or binds the device and
 * runs info or time. Each path ends with one status line printed by Status, whose return value is
 * the exit status, and a stop is reported with kStoppedText ahead of any other failure text.
 */
#include "cli/network_commands.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/command.h"
#include "app/command_driver.h"
#include "app/device_binding.h"
#include "app/device_discovery.h"
#include "app/device_info.h"
#include "app/file_command_handlers.h"
#include "app/set_time.h"
#include "app/startup.h"
#include "bacnet/address_cache.h"
#include "bacnet/environment_check.h"
#include "bacnet/platform_socket.h"
#include "cli/console_platform.h"
#include "cli/headless_view.h"
#include "cli/terminal_progress.h"
#include "command/command_state.h"

namespace tw::cli {

namespace {

// The socket library for the life of one command (WSAStartup/WSACleanup on
// Windows, nothing on POSIX); the datalink takes its own reference as well.
class SocketLibrary {
public:
    // started_ records whether startup succeeded, so the destructor shuts down only what was
    // started; copying is deleted so that shutdown runs once.
    SocketLibrary() : started_(bacnet::Sockets().startup()) {}
    ~SocketLibrary() {
        if (started_) bacnet::Sockets().shutdown();
    }
    SocketLibrary(const SocketLibrary&) = delete;
    SocketLibrary& operator=(const SocketLibrary&) = delete;
    bool started() const { return started_; }

private:
    bool started_;
};

// The status is the last line the command prints on stdout, flattened to one line by StatusLine;
// the flush puts it out at once.
int Status(const std::string& text, bool ok) {
    printf("%s\n", StatusLine(text).c_str());
    fflush(stdout);
    return ok ? 0 : 1;
}

std::string AddressText(const bacnet::BacAddress& a) {
    char text[32];
    app::FormatIpAddress(a, text, sizeof text);
    return text;
}

// A stop during the search ends the command before anything is listed. Otherwise each entry is
// printed with its address, tab separated; strtoul reads the entry's leading decimal digits as the
// instance whose address is looked up.
int RunFind(app::Command& cmd, HeadlessView& view) {
    app::FindDevices(cmd, view);
    if (command::stop_requested) return Status(command::kStoppedText, false);
    for (const std::string& entry : view.devices()) {
        bacnet::BacAddress address;
        uint32_t instance = static_cast<uint32_t>(strtoul(entry.c_str(), nullptr, 10));
        app::FoundDeviceAddress(cmd, instance, &address);
        printf("%s\t%s\n", entry.c_str(), AddressText(address).c_str());
    }
    return Status("Found " + std::to_string(view.DeviceCount()) + " device(s)", true);
}

int RunInfo(app::Command& cmd, HeadlessView& view, uint32_t device) {
    app::GetDeviceInfo(cmd, view, device);
    std::string box = view.DeviceInfo();
    size_t start = 0;
    // Prints the info box one line per CRLF-separated piece, and an empty box prints nothing. For
    // example "A\r\nB" prints A then B, while "A\r\n" prints A and then an empty line, because
    // start reaches size and substr gives "".
    while (!box.empty() && start <= box.size()) {
        size_t end = box.find("\r\n", start);
        printf("%s\n", box.substr(start, end == std::string::npos ? std::string::npos : end - start).c_str());
        if (end == std::string::npos) break;
        start = end + 2;
    }
    // The lines are printed even after a stop, and the stop then takes precedence over the view's
    // status.
    if (command::stop_requested) return Status(command::kStoppedText, false);
    // Success is judged by the exact text "Device read ok"; any other status gives exit status 1.
    return Status(view.status(), view.status() == "Device read ok");
}

int RunFileTransfer(app::Command& cmd, HeadlessView& view, const CliOptions& o) {
    const app::FileCommand command =
        o.command == CliCommand::kGet ? app::FileCommand::kGetConfig : app::FileCommand::kSetConfig;
    // The files first: an output folder that cannot be written, or a file
    // with an error, ends the command before anything is sent.
    if (!app::PrepareFileCommandHandler(cmd, command, o.file, view)) return Status(view.status(), false);
    // Binding comes only after the files are prepared, and a failed bind hands the prepared
    // command to AbandonFileCommand before reporting.
    if (!app::BindDeviceForCommand(cmd, o.device, o.address.c_str(), app::kBindWaitMs)) {
        app::AbandonFileCommand(cmd);
        if (command::stop_requested) return Status(command::kStoppedText, false);
        return Status("Error: Device " + std::to_string(o.device) + " not found", false);
    }
    // The sink is attached only for the transfer and detached before progress goes out of scope,
    // so the command is never left pointing at a destroyed sink.
    TerminalProgress progress;
    app::SetProgressSink(cmd, &progress);
    bool ok = app::RunPreparedFileCommandHandler(cmd, command, o.device, view);
    app::SetProgressSink(cmd, nullptr);
    progress.End();  // the status must not run into the progress text
    // The partial-write note goes to stderr, so the status text stays the last line of stdout.
    if (!view.partial_write().empty()) fprintf(stderr, "%s\n", view.partial_write().c_str());
    return Status(view.status(), ok);
}

}  // namespace

int RunNetworkCommand(const CliOptions& o) {
    // The options are written into the environment before CheckEnvironment, so they are judged by
    // the same range rules; a value out of range gives exit status 2.
    if (!o.interface.empty()) SetEnvironmentValue("BACNET_IFACE", o.interface.c_str());
    if (!o.port.empty()) SetEnvironmentValue("BACNET_IP_PORT", o.port.c_str());
    char why[160];
    if (!bacnet::CheckEnvironment(why, sizeof why)) {
        fprintf(stderr, "tarnwick: %s\n", why);
        return 2;
    }
    InstallStopHandlers();

    SocketLibrary sockets;
    if (!sockets.started()) return Status("Windows sockets initialization failed.", false);

    HeadlessView view;
    // The one command of this run (about 55 KB: not on the stack).
    auto cmd = std::make_unique<app::Command>();
    if (!app::StartStack(view)) return Status("Error: Unable to start the BACnet/IP datalink", false);

    // find, get and set return along their own paths; only info and time share the bind below.
    if (o.command == CliCommand::kFind) return RunFind(*cmd, view);
    if (o.command == CliCommand::kGet || o.command == CliCommand::kSet) return RunFileTransfer(*cmd, view, o);

    if (!app::BindDeviceForCommand(*cmd, o.device, o.address.c_str(), app::kBindWaitMs)) {
        if (command::stop_requested) return Status(command::kStoppedText, false);
        return Status("Error: Device " + std::to_string(o.device) + " not found", false);
    }

    switch (o.command) {
        case CliCommand::kInfo:
            return RunInfo(*cmd, view, o.device);
        case CliCommand::kTime:
            if (!app::SetDeviceTime(*cmd, o.device)) {
                // A failure that set CommandError shows the command's own message, and any other
                // failure is reported as the device not being found.
                if (cmd->CommandError) return Status(cmd->StatusMessage, false);
                return Status("Error: Device " + std::to_string(o.device) + " not found", false);
            }
            return Status("Time sent to device " + std::to_string(o.device), true);
        default:
            return Status("Error: unknown command", false);
    }
}

}  // namespace tw::cli
