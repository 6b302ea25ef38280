// The frame of the end-to-end tests of the `tarnwick` tool: the tool and
// `tarnwick-sim` in separate processes over real sockets on loopback.
//
// Each test process first moves into a private network namespace of its own
// (as root), which its children share, so that nothing else on the host
// hears it. Without one, each test file stays on loopback aliases and a port
// of its own, and the tests of one file take turns through a lock file (CTest
// may run them side by side, and a Who-Is reaches every node on the port).
// Where no UDP socket can be had at all, the tests skip with the reason.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/cli_runner.h"
#include "support/config_fixture.h"
#include "support/sim_process.h"

namespace tw::test {

// The addresses and the port of one test file.
struct NetworkLane {
    const char* tool;     // the tool's own address (BACNET_IFACE)
    const char* sims[2];  // addresses for simulated controllers
    const char* peer;     // the test process's own node, where a test needs one
    uint16_t port;
};

using Env = std::vector<std::pair<std::string, std::string>>;

class CliE2eTest : public ::testing::Test {
protected:
    explicit CliE2eTest(const NetworkLane& lane) : lane_(lane) {}
    void SetUp() override;
    void TearDown() override;

    // Starts tarnwick-sim on the lane's port and waits for the ready line of
    // every instance.
    void StartSim(std::vector<std::string> args, const std::vector<uint32_t>& instances);
    // Stops it: its exit status (0 for a clean stop after SIGTERM).
    int StopSim();
    // "INSTANCE@ADDRESS" for --device, on the lane's sim address `which`.
    std::string SimDevice(uint32_t instance, int which = 0) const;
    // "ADDRESS:PORT" of a sim address, as `find` prints it and --address takes it.
    std::string SimAddress(int which = 0) const;

    // Runs the tool in the test's folder with BACNET_IFACE and BACNET_IP_PORT
    // of the lane, plus `env`.
    CliResult Cli(std::vector<std::string> args, const Env& env = {}, int time_limit_ms = 20000);
    CliRun MakeRun(std::vector<std::string> args, const Env& env = {}, int time_limit_ms = 20000) const;

    // Copies examples/NAME.txt into the test's folder; its name there.
    std::string CopyExample(const std::string& name) const;
    std::string File(const std::string& name) const { return dir_.File(name); }
    std::string Read(const std::string& name) const { return ReadFile(dir_.File(name)); }

    const NetworkLane lane_;
    TempDir dir_;  // the tool's working directory
    SimProcess sim_;

private:
    bool sim_started_ = false;
    int lock_fd_ = -1;
};

// Count of `what` in `text`.
size_t CountOf(const std::string& text, const std::string& what);

}  // namespace tw::test

// A result's output for a failure message.
#define TW_CLI_DUMP(r) "status " << (r).status << ((r).timed_out ? " (killed at its time limit)" : "") \
                                 << "\n--- stdout ---\n" << (r).out << "--- stderr ---\n" << (r).err
