/*
 * Runs the shared fixture of the end-to-end tests. SetUp skips when either binary is missing,
 * enters the private network or else takes a per-port lock file, and then checks that the lane's
 * tool address and port can be bound. StartSim launches the simulator on the lane's port and polls
 * its log until each listed instance reports ready, and Cli and MakeRun run the tool in the test's
 * folder with the lane's BACNET_ variables. TearDown stops a started simulator, expects a clean
 * exit, and closes the lock file, which releases the lock.
 */
#include "support/cli_e2e_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "support/private_network.h"

namespace tw::test {

namespace {

constexpr auto kPoll = std::chrono::milliseconds(10);
constexpr auto kLockWait = std::chrono::seconds(120);
// Each WaitFor gets this as its own limit, and StartSim also uses it as one deadline shared by all
// instances.
constexpr int kSimReadyMs = 10000;

// Empty when a UDP socket can be bound to address:port, else why not.
std::string SocketProblem(const char* address, uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return std::string("socket: ") + strerror(errno);
    int on = 1;
    // The result is not checked, so a failure here shows up only as a bind error below.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::string why;
    if (inet_pton(AF_INET, address, &a.sin_addr) != 1) {
        why = std::string("not an address: ") + address;
    } else if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        why = std::string("bind ") + address + ":" + std::to_string(port) + ": " + strerror(errno);
    }
    close(fd);
    return why;
}

// True once the output holds the line "sim: device N (MODEL) on A:P ready".
bool SimReady(const std::string& output, uint32_t instance) {
    // The prefix ends in " (" so that instance 7 does not match a line for instance 70.
    const std::string prefix = "sim: device " + std::to_string(instance) + " (";
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        // The size check keeps compare from being given a start past the end; a line such as "sim:
        // device 7 (M) on A:P ready" matches at both ends.
        if (line.rfind(prefix, 0) == 0 && line.size() >= 6 && line.compare(line.size() - 6, 6, " ready") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

size_t CountOf(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Matches do not overlap, because the search resumes past each one: "aaaa" holds "aa" twice.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + what.size())) ++n;
    return n;
}

void CliE2eTest::SetUp() {
    if (CliBinary().empty()) GTEST_SKIP() << "tarnwick is not built in " << TW_BINARY_DIR;
    if (SimBinary().empty()) GTEST_SKIP() << "tarnwick-sim is not built in " << TW_BINARY_DIR;
    ASSERT_FALSE(dir_.path().empty()) << "no temporary folder";
    // The first call enters the private network, if it can, before any socket is opened; later
    // calls return the same cached text.
    if (!PrivateNetworkProblem().empty()) {
        // Shared loopback: the tests on this lane take turns.
        const std::string lock_path = "/tmp/tarnwick-e2e-" + std::to_string(lane_.port) + ".lock";
        // There is one lock file per port, so lanes on different ports never wait for each other.
        lock_fd_ = open(lock_path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(lock_fd_, 0) << lock_path << ": " << strerror(errno);
        const auto deadline = std::chrono::steady_clock::now() + kLockWait;
        // A non-blocking try is polled every kPoll, so a held lock ends in a failed assertion at
        // kLockWait instead of a hang. A lock taken here is released in TearDown.
        while (flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "another test holds " << lock_path;
            std::this_thread::sleep_for(kPoll);
        }
    }
    const std::string problem = SocketProblem(lane_.tool, lane_.port);
    if (!problem.empty()) {
        GTEST_SKIP() << "real sockets cannot be used here (" << problem
                     << "); private network: " << (PrivateNetworkProblem().empty() ? "yes" : PrivateNetworkProblem());
    }
}

void CliE2eTest::TearDown() {
    // A simulator that ended in any other way than by SIGTERM failed (a
    // sanitizer report included).
    if (sim_started_) {
        // StopSim clears sim_started_, so a simulator the test already stopped is not checked a
        // second time.
        EXPECT_EQ(StopSim(), 0) << sim_.Output();
    }
    if (lock_fd_ >= 0) close(lock_fd_);  // releases the lock
    lock_fd_ = -1;
}

void CliE2eTest::StartSim(std::vector<std::string> args, const std::vector<uint32_t>& instances) {
    args.push_back("--port");
    args.push_back(std::to_string(lane_.port));
    ASSERT_TRUE(sim_.Start(args, dir_.File("sim.log"))) << "cannot start " << SimBinary();
    // The flag is set before waiting, so TearDown still stops the simulator when an assertion
    // below ends the test early.
    sim_started_ = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSimReadyMs);
    for (uint32_t instance : instances) {
        // The ready line is the first that starts so; WaitFor gives up at
        // once when the simulator has ended.
        ASSERT_TRUE(sim_.WaitFor("sim: device " + std::to_string(instance) + " (", kSimReadyMs)) << sim_.Output();
        // WaitFor finds only the start of the line; this loop then requires that instance's line
        // to end in " ready", under the deadline shared with the other instances.
        while (!SimReady(sim_.Output(), instance)) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "device " << instance << " not ready:\n"
                                                                  << sim_.Output();
            std::this_thread::sleep_for(kPoll);
        }
    }
}

int CliE2eTest::StopSim() {
    sim_started_ = false;
    return sim_.Stop();
}

std::string CliE2eTest::SimDevice(uint32_t instance, int which) const {
    // `which` indexes the two sims addresses, so only 0 and 1 are valid; SimDevice(5, 1) gives
    // "5@" followed by the second address.
    return std::to_string(instance) + "@" + lane_.sims[which];
}

std::string CliE2eTest::SimAddress(int which) const {
    return std::string(lane_.sims[which]) + ":" + std::to_string(lane_.port);
}

CliRun CliE2eTest::MakeRun(std::vector<std::string> args, const Env& env, int time_limit_ms) const {
    CliRun run;
    run.args = std::move(args);
    // The lane's two variables come first and the caller's pairs follow. CliProcess passes them to
    // the child in this order, after dropping every inherited BACNET_ variable.
    run.env = {{"BACNET_IFACE", lane_.tool}, {"BACNET_IP_PORT", std::to_string(lane_.port)}};
    run.env.insert(run.env.end(), env.begin(), env.end());
    run.cwd = dir_.path();
    run.time_limit_ms = time_limit_ms;
    return run;
}

CliResult CliE2eTest::Cli(std::vector<std::string> args, const Env& env, int time_limit_ms) {
    return RunCli(MakeRun(std::move(args), env, time_limit_ms));
}

std::string CliE2eTest::CopyExample(const std::string& name) const {
    const std::string text = ReadFile(SourcePath("examples/" + name + ".txt"));
    // This is only an expectation: an empty file is still written and its name returned.
    EXPECT_FALSE(text.empty()) << "examples/" << name << ".txt";
    WriteFile(dir_.File(name + ".txt"), text);
    // The name is relative because the tool runs with the test's folder as its working directory.
    return name + ".txt";
}

}  // namespace tw::test
