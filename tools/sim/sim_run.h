// Running the simulated controllers: one process per device, each with the
// stack to itself, and the parent that starts and stops them.
#pragma once

#include <csignal>
#include <cstdint>

#include "sim_options.h"

namespace tw::sim {

// Set by the signal handlers; the loops look at them every 100 ms at most.
struct RunFlags {
    volatile sig_atomic_t stop = 0;  // SIGINT, SIGTERM
    volatile sig_atomic_t dump = 0;  // SIGUSR1
};

extern RunFlags g_run_flags;

// What every device of the run shares, settled before the devices start.
struct RunPlan {
    const SimOptions* options = nullptr;
    command::ControllerModel model = command::kQtr5100;
    uint32_t trend_logs = 0;
    uint16_t port = 0;
};

// SIGINT, SIGTERM and SIGUSR1 set the flags; SIGPIPE is ignored, so that a
// closed log pipe does not end a device in the middle of a dump. On Windows
// Ctrl-C, Ctrl-Break and closing the console set the stop flag.
void InstallSignalHandlers();

// The dump file of one device: the --dump name itself for a single device,
// else with "-INSTANCE" before its extension. Empty without --dump.
void DumpPathFor(const SimOptions& o, uint32_t instance, char* out, size_t cap);

// The life of one device in its own process: binds its address, prints its
// ready line, answers until told to stop, writes its dump. The exit status.
int RunDevice(const RunPlan& plan, const DeviceSpec& device);

// Forks one process per device and waits for them all, passing SIGINT and
// SIGTERM (as SIGTERM) and SIGUSR1 on. When a device fails, the others are
// stopped. The exit status of the whole run. Windows has no fork: there one
// run plays exactly one device.
int RunDevices(const RunPlan& plan);

}  // namespace tw::sim
