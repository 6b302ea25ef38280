// The Windows console behind console_platform.h.
#ifdef _WIN32

#include <windows.h>

#include <cstdlib>

#include "cli/console_platform.h"
#include "command/command_state.h"

namespace tw::cli {

namespace {

// Runs on a thread of its own that Windows starts for the event; it only
// raises the flag that the command's wait loops look at.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            command::stop_requested = 1;
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // Windows ends the process when the handler returns: give the
            // command a moment to drop its temporary files and close the socket.
            command::stop_requested = 1;
            Sleep(1000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void InstallStopHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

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
