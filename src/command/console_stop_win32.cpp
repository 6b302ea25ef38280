#ifdef _WIN32

#include <windows.h>

#include "command/console_stop.h"

namespace tw::command {

namespace {

volatile sig_atomic_t* stop_flag = nullptr;

// Runs on a thread of its own that Windows starts for the event; it only
// raises the flag.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            *stop_flag = 1;
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // Windows ends the process when the handler returns: give the
            // program a moment to remove its temporary files and close its
            // socket.
            *stop_flag = 1;
            Sleep(1000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void InstallConsoleStopHandler(volatile sig_atomic_t* flag) {
    stop_flag = flag;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

}  // namespace tw::command

#endif  // _WIN32
