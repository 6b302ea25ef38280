// The supervisor of a Windows run. Windows has no fork, and the stack keeps
// one device per process, so one tarnwick-sim plays one device: start one per
// device. Ctrl-C, Ctrl-Break and closing the console stop it.
#ifdef _WIN32

#include <cstdio>

#include "command/console_stop.h"
#include "sim_run.h"
#include "sim_swarm.h"

namespace tw::sim {

void InstallSignalHandlers() {
    command::InstallConsoleStopHandler([] { g_run_flags.stop = 1; });
}

int RunDevices(const RunPlan& plan) {
    const SimOptions& o = *plan.options;
    if (o.device_count != 1) {
        fprintf(stderr, "tarnwick-sim: on Windows one tarnwick-sim plays one device; start one per --device\n");
        return kExitUsage;
    }
    return RunDevice(plan, o.devices[0]);
}

// The swarm listens on the broadcast address, which Windows does not let a
// socket bind to, and waits on more sockets than a Windows select takes.
int RunSwarm(const SwarmOptions&, uint16_t) {
    fprintf(stderr, "tarnwick-sim: --swarm is not available on Windows\n");
    return kExitUsage;
}

}  // namespace tw::sim

#endif  // _WIN32
