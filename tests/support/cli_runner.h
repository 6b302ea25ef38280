// The `tarnwick` tool as a child process of a test: its arguments, its
// BACNET_ environment and its working directory are the test's choice, its
// standard output and error are kept, and it is killed when it outlives its
// time limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/config_fixture.h"

namespace tw::test {

// The built binary (in the build folder); empty when it is not there.
std::string CliBinary();

struct CliRun {
    std::vector<std::string> args;
    // BACNET_ variables for the run. Every other BACNET_ variable of the
    // test's own environment is left out, so that only these count.
    std::vector<std::pair<std::string, std::string>> env;
    std::string cwd;  // working directory: relative FILEs and address_cache
    int time_limit_ms = 20000;
    // When set: a terminal (the far end of a pty) that receives standard
    // output and error both, as an operator sees them; they are then not kept.
    std::string terminal;
};

struct CliResult {
    int status = -1;         // exit status; -1 when killed or ended by a signal
    bool timed_out = false;  // killed at its time limit
    std::string out;
    std::string err;

    std::vector<std::string> Lines() const;  // standard output, line by line
    std::string LastLine() const;            // the status text
};

class CliProcess {
public:
    CliProcess() = default;
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // False when the binary is missing or cannot be started.
    bool Start(const CliRun& run);
    bool Running();
    void Signal(int signal_number);
    // Waits for the end, at most `timeout_ms` and never past the run's time
    // limit; a process still running at its time limit is killed. A process
    // still running after `timeout_ms` (within its limit) is killed as well.
    CliResult Wait(int timeout_ms);
    CliResult Wait() { return Wait(run_.time_limit_ms); }
    // Standard output so far.
    std::string Output() const;

private:
    bool Ended();
    CliResult Collect(bool timed_out);

    pid_t pid_ = -1;
    int status_ = -1;
    CliRun run_;
    std::chrono::steady_clock::time_point deadline_;
    TempDir streams_;  // the two output files
};

// Runs the tool to its end (or its time limit).
CliResult RunCli(const CliRun& run);

}  // namespace tw::test
