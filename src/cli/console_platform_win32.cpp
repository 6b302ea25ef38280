// The Windows console behind console_platform.h.
#ifdef _WIN32

#include <windows.h>

#include <cstdlib>

#include "cli/console_platform.h"
#include "command/command_state.h"
#include "command/console_stop.h"

namespace tw::cli {

void InstallStopHandlers() {
    command::InstallConsoleStopHandler([] { command::stop_requested = true; });
}

bool SetEnvironmentValue(const char* name, const char* value) { return _putenv_s(name, value) == 0; }

bool StderrIsTerminal() {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err == INVALID_HANDLE_VALUE || err == nullptr || !GetConsoleMode(err, &mode)) return false;
    // The progress line rewrites itself with VT cursor controls; a console
    // that cannot take them gets no progress line rather than stray codes.
    if ((mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0) return true;
    return SetConsoleMode(err, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

}  // namespace tw::cli

#endif  // _WIN32
