/*
 * Runs the simulator binary as a forked child whose standard output and error go to a log file
 * emptied at each start, and tracks the child by pid_. Start stops any earlier child first. Ended
 * polls waitpid without blocking, reaps the child, keeps its exit status and sets pid_ to -1, so
 * that later Signal, Wait and Stop calls leave a reaped pid alone. WaitFor and Wait poll every
 * kPoll until a text shows in the log, the child ends, or a deadline passes.
 */
#include "support/sim_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/config_fixture.h"

namespace tw::test {

namespace {

// Polling interval for WaitFor and Wait, so a deadline can be overshot by about one interval.
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

std::string SimBinary() {
    std::string path = std::string(TW_BINARY_DIR) + "/tarnwick-sim";
    // X_OK checks that the file exists and that this process may execute it.
    return access(path.c_str(), X_OK) == 0 ? path : std::string();
}

SimProcess::~SimProcess() { Stop(); }

bool SimProcess::Start(const std::vector<std::string>& args, const std::string& log_path) {
    // A running child is stopped before pid_ is overwritten, so no earlier child is left running
    // untracked.
    Stop();
    std::string binary = SimBinary();
    if (binary.empty()) return false;
    log_path_ = log_path;
    std::vector<char*> argv;
    argv.push_back(binary.data());
    // execv needs non-const char pointers, so argv points into a local copy of args that lives
    // until the child has exec'd.
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    // Emptied before the fork: a wait that starts at once must not find the
    // lines of an earlier run in a log of the same name.
    int log_fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log_fd < 0) return false;
    close(log_fd);
    pid_t pid = fork();
    if (pid < 0) return false;
    // In the child both standard streams go to the log; exit status 126 means the log could not be
    // opened and 127 that execv failed, which the parent sees only through Wait or Stop.
    if (pid == 0) {
        int fd = open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
        execv(argv[0], argv.data());
        _exit(127);
    }
    pid_ = pid;
    // Cleared so that a status kept from an earlier run is not reported for this one.
    exit_status_ = -1;
    return true;
}

bool SimProcess::Ended() {
    if (pid_ <= 0) return true;
    int status = 0;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return false;
    // A failed waitpid and a child ended by a signal both record -1; either way the child counts
    // as gone.
    exit_status_ = r == pid_ && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    pid_ = -1;
    return true;
}

bool SimProcess::WaitFor(const std::string& text, int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (Output().find(text) != std::string::npos) return true;
        // The log is read again after the end, since the child may have written the text between
        // the first read and its exit.
        if (Ended()) return Output().find(text) != std::string::npos;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kPoll);
    }
}

// Reads the whole log on every call; empty before the first Start.
std::string SimProcess::Output() const { return log_path_.empty() ? std::string() : ReadFile(log_path_); }

void SimProcess::Signal(int signal_number) {
    if (pid_ > 0) kill(pid_, signal_number);
}

int SimProcess::Wait(int timeout_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!Ended()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            // Killing the supervisor takes its devices with it.
            kill(pid_, SIGKILL);
            // A blocking waitpid reaps the killed child, and status -1 reports that it had to be
            // killed.
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            exit_status_ = -1;
            break;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return exit_status_;
}

// With no child running only Wait runs, which returns the status kept by the last reap, or -1.
int SimProcess::Stop(int timeout_ms) {
    if (pid_ > 0) kill(pid_, SIGTERM);
    return Wait(timeout_ms);
}

}  // namespace tw::test
