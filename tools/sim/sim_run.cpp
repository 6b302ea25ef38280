#include "sim_run.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "sim_device.h"
#include "sim_dump.h"
#include "sim_handlers.h"
#include "sim_image_load.h"
#include "sim_reply.h"
#include "sim_trend_logs.h"

namespace tw::sim {

RunFlags g_run_flags;

namespace {

constexpr uint32_t kReceiveWaitMs = 100;

struct Child {
    pid_t pid = -1;
    bool running = false;
};

void OnStop(int) { g_run_flags.stop = 1; }
void OnDump(int) { g_run_flags.dump = 1; }

void Install(int signal_number, void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void PauseBriefly() {
    timespec wait{0, 50 * 1000 * 1000};
    nanosleep(&wait, nullptr);  // a signal may end it early; the loop looks again
}

void SignalAll(Child* children, size_t count, int signal_number) {
    for (size_t i = 0; i < count; ++i) {
        if (children[i].running) kill(children[i].pid, signal_number);
    }
}

// Ends the child with the parent: a supervisor killed outright must not leave
// devices answering on the network.
void FollowParent(pid_t parent) {
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif
    if (getppid() != parent) g_run_flags.stop = 1;
}

}  // namespace

void InstallSignalHandlers() {
    Install(SIGINT, OnStop);
    Install(SIGTERM, OnStop);
    Install(SIGUSR1, OnDump);
    Install(SIGPIPE, SIG_IGN);
}

void DumpPathFor(const SimOptions& o, uint32_t instance, char* out, size_t cap) {
    if (cap == 0) return;
    out[0] = '\0';
    if (o.dump_path[0] == '\0') return;
    if (o.device_count <= 1) {
        snprintf(out, cap, "%s", o.dump_path);
        return;
    }
    const char* slash = strrchr(o.dump_path, '/');
    const char* dot = strrchr(o.dump_path, '.');
    if (dot == nullptr || (slash != nullptr && dot < slash)) dot = o.dump_path + strlen(o.dump_path);
    int base = static_cast<int>(dot - o.dump_path);
    snprintf(out, cap, "%.*s-%u%s", base, o.dump_path, instance, dot);
}

int RunDevice(const RunPlan& plan, const DeviceSpec& device) {
    const SimOptions& o = *plan.options;
    InitDevice(device.instance, o.name_set ? o.name : nullptr, plan.model, plan.trend_logs, o.faults);
    InitTrendLogs(plan.trend_logs);
    if (o.image_path[0] != '\0' && !ApplyImageFile(o.image_path)) return kExitFailed;
    g_replies = ReplyState{};
    RegisterSimHandlers();
    bacnet::datalink.port = bacnet::PortToNetwork(plan.port);
    // A controller is reached at its address and port, or not at all.
    bacnet::datalink.allow_other_port = false;
    if (!bacnet::DatalinkInit(device.address)) {
        fprintf(stderr, "sim: device %u: cannot listen on %s:%u\n", device.instance, device.address, plan.port);
        return kExitFailed;
    }
    char dump[kPathCap + 16];
    DumpPathFor(o, device.instance, dump, sizeof dump);
    printf("sim: device %u (%s) on %s:%u ready\n", device.instance, ModelName(plan.model), device.address, plan.port);
    fflush(stdout);

    static uint8_t buffer[bacnet::kMaxMpdu];
    while (g_run_flags.stop == 0) {
        if (g_run_flags.dump != 0) {
            g_run_flags.dump = 0;
            if (dump[0] != '\0') WriteDump(dump);
        }
        bacnet::BacAddress source;
        uint16_t n = bacnet::DatalinkReceive(&source, buffer, kReceiveWaitMs);
        if (n > 0) bacnet::ProcessReceivedPdu(source, buffer, n);
    }
    bool dumped = dump[0] == '\0' || WriteDump(dump);
    bacnet::DatalinkCleanup();
    printf("sim: device %u stopped\n", device.instance);
    fflush(stdout);
    return dumped ? kExitOk : kExitFailed;
}

int RunDevices(const RunPlan& plan) {
    const SimOptions& o = *plan.options;
    Child children[kMaxDevices];
    size_t started = 0;
    bool failed = false;
    pid_t parent = getpid();
    fflush(stdout);
    fflush(stderr);
    for (size_t i = 0; i < o.device_count && g_run_flags.stop == 0; ++i) {
        pid_t pid = fork();
        if (pid == 0) {
            FollowParent(parent);
            int status = RunDevice(plan, o.devices[i]);
            fflush(nullptr);
            _exit(status);
        }
        if (pid < 0) {
            fprintf(stderr, "tarnwick-sim: cannot start device %u: %s\n", o.devices[i].instance, strerror(errno));
            failed = true;
            g_run_flags.stop = 1;
            break;
        }
        children[started].pid = pid;
        children[started].running = true;
        ++started;
    }

    size_t running = started;
    bool stopping = false;
    while (running > 0) {
        if (g_run_flags.stop != 0 && !stopping) {
            stopping = true;
            SignalAll(children, started, SIGTERM);
        }
        if (g_run_flags.dump != 0) {
            g_run_flags.dump = 0;
            SignalAll(children, started, SIGUSR1);
        }
        int status = 0;
        pid_t pid = waitpid(-1, &status, WNOHANG);
        if (pid <= 0) {
            PauseBriefly();
            continue;
        }
        for (size_t i = 0; i < started; ++i) {
            if (children[i].pid != pid || !children[i].running) continue;
            children[i].running = false;
            --running;
            bool clean = WIFEXITED(status) && WEXITSTATUS(status) == kExitOk;
            if (!clean) {
                // One device down ends the run: a test waits for all of them.
                failed = true;
                g_run_flags.stop = 1;
            }
        }
    }
    return failed ? kExitFailed : kExitOk;
}

}  // namespace tw::sim
