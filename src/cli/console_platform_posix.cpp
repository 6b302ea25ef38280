// POSIX signals, setenv and isatty behind console_platform.h.
#ifndef _WIN32

#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include "cli/console_platform.h"
#include "command/command_state.h"

namespace tw::cli {

namespace {
void OnStopSignal(int) { command::stop_requested = true; }
}  // namespace

void InstallStopHandlers() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;  // no SA_RESTART: a signal also ends the wait it lands in
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

bool SetEnvironmentValue(const char* name, const char* value) { return setenv(name, value, 1) == 0; }

bool StderrIsTerminal() { return isatty(STDERR_FILENO) == 1; }

}  // namespace tw::cli

#endif  // _WIN32
