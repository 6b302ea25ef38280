// The simulated controller `tarnwick-sim` as a child process of a test: its
// standard output and error go to a log file that the test reads. Every wait
// is bounded, and the process is always stopped when the record goes away.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tw::test {

// The built binary (in the build folder); empty when it is not there.
std::string SimBinary();

class SimProcess {
public:
    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Starts the binary with `args`, output to `log_path`. False when the
    // binary is missing or cannot be started.
    bool Start(const std::vector<std::string>& args, const std::string& log_path);
    // True once `text` appears in the output; false after `timeout_ms`, or as
    // soon as the process has ended without writing it.
    bool WaitFor(const std::string& text, int timeout_ms = 5000);
    std::string Output() const;
    // Sends `signal_number` to the process (the supervisor of the devices).
    void Signal(int signal_number);
    // Waits up to `timeout_ms` for the process to end by itself: its exit
    // status, or -1 when it was still running (it is then killed) or ended
    // by a signal.
    int Wait(int timeout_ms);
    // SIGTERM, then Wait. When it has already ended: its exit status.
    int Stop(int timeout_ms = 5000);

private:
    // True when the process has ended; reaps it and keeps its status.
    bool Ended();

    pid_t pid_ = -1;
    int exit_status_ = -1;
    std::string log_path_;
};

}  // namespace tw::test
