// `tarnwick`: the configuration utility's command-line front end.
#include <cstdio>
#include <cstring>
#include <memory>

#include "app/command.h"
#include "app/file_command_handlers.h"
#include "cli/cli_options.h"
#include "cli/console_platform.h"
#include "cli/headless_view.h"
#include "cli/network_commands.h"

namespace {

using tw::cli::CliCommand;

int Finish(const tw::cli::HeadlessView& view, bool ok) {
    printf("%s\n", tw::cli::StatusLine(view.status()).c_str());
    return ok ? 0 : 1;
}

int RunFileCommand(tw::app::FileCommand command, const tw::cli::CliOptions& o) {
    // A stop while Make HEX writes leaves the previous image, not a piece.
    tw::cli::InstallStopHandlers();
    tw::cli::HeadlessView view;
    auto cmd = std::make_unique<tw::app::Command>();
    bool ok = tw::app::RunFileCommandHandler(*cmd, command, o.file, o.device, view);
    // The dialog shows only its success text; a warning that the run left is
    // worth a line on standard error.
    if (ok && strstr(cmd->StatusMessage, ": Warning - ") != nullptr) {
        fprintf(stderr, "%s\n", cmd->StatusMessage);
    }
    return Finish(view, ok);
}

}  // namespace

int main(int argc, char** argv) {
    tw::cli::CliOptions o = tw::cli::ParseCommandLine(argc, argv);
    switch (o.command) {
        case CliCommand::kHelp:
            fputs(tw::cli::kUsage, stdout);
            return 0;
        case CliCommand::kVersion:
            printf("Tarnwick, Version 1.30 (0.6.0)\n");
            return 0;
        case CliCommand::kNone:
            fprintf(stderr, "tarnwick: %s\n\n%s", o.error.c_str(), tw::cli::kUsage);
            return 2;
        case CliCommand::kCheck:
            return RunFileCommand(tw::app::FileCommand::kCheckConfig, o);
        case CliCommand::kHex:
            return RunFileCommand(tw::app::FileCommand::kMakeHex, o);
        default:
            return tw::cli::RunNetworkCommand(o);
    }
}
