// The supervisor of a Windows run. Windows has no fork, and the stack keeps
// one device per process, so one tarnwick-sim plays one device: start one per
// device. Ctrl-C, Ctrl-Break and closing the console stop it.
#ifdef _WIN32

#include <windows.h>

#include <cstdio>

#include "sim_run.h"

namespace tw::sim {

namespace {

// Runs on a thread that Windows starts for the event; the device loop looks
// at the flag every 100 ms.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            g_run_flags.stop = 1;
            return TRUE;
        case CTRL_CLOSE_EVENT:
            // Windows ends the process when this returns: time for the dump.
            g_run_flags.stop = 1;
            Sleep(1000);
            return TRUE;
        default:
            return FALSE;
    }
}

}  // namespace

void InstallSignalHandlers() { SetConsoleCtrlHandler(OnConsoleEvent, TRUE); }

int RunDevices(const RunPlan& plan) {
    const SimOptions& o = *plan.options;
    if (o.device_count != 1) {
        fprintf(stderr, "tarnwick-sim: on Windows one tarnwick-sim plays one device; start one per --device\n");
        return kExitUsage;
    }
    return RunDevice(plan, o.devices[0]);
}

}  // namespace tw::sim

#endif  // _WIN32
