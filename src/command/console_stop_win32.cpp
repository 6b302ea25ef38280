#ifdef _WIN32

#include <windows.h>

#include "command/console_stop.h"

namespace tw::command {

namespace {

void (*raise_stop)() = nullptr;

// Runs on a thread of its own that Windows starts for the event; it only
// raises the flag.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            raise_stop();
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // Windows ends the process when the handler returns: give the
            // program a moment to remove its temporary files and close its
            // socket.
            raise_stop();
            Sleep(1000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void InstallConsoleStopHandler(void (*raise)()) {
    raise_stop = raise;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tw::command

#endif  // _WIN32
