// The supervisor of a POSIX run: one forked process per device, and the
// signals that stop it or ask for a dump.
#ifndef _WIN32

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "sim_run.h"

namespace tw::sim {

namespace {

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

#endif  // _WIN32
