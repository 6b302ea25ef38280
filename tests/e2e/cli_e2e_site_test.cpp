// The `tarnwick` tool on a busy site network: hundreds of controllers
// answering a search at once or spread over time, other broadcasts all the
// time, two copies of the tool side by side, forged replies from another
// host and a BBMD that refuses or stays silent. The tool, `tarnwick-sim`
// (its swarm) and this test's own sockets in separate processes on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

constexpr test::NetworkLane kLane = {"127.0.32.1", {"127.0.32.2", "127.0.32.3"}, "127.0.32.9", 47843};
constexpr const char* kSwarmFirst = "127.0.33.1";
constexpr uint32_t kSwarmFirstInstance = 10001;

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

int MillisecondsSince(Clock::time_point start) {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A plain UDP socket of this test on a loopback address: a forger, a BBMD.
class RawNode {
public:
    RawNode(const char* address, uint16_t port) {
        fd_ = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd_ < 0) return;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~RawNode() {
        if (fd_ >= 0) close(fd_);
    }
    bool ok() const { return fd_ >= 0; }

    void SendTo(const Bytes& data, const char* address, uint16_t port) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        inet_pton(AF_INET, address, &a.sin_addr);
        sendto(fd_, data.data(), data.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    // One datagram within timeout_ms: false when none came.
    bool Receive(int timeout_ms, Bytes* data, sockaddr_in* from) const {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        uint8_t buf[1600];
        socklen_t len = sizeof *from;
        ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(from), &len);
        if (n < 0) return false;
        data->assign(buf, buf + n);
        return true;
    }

private:
    int fd_ = -1;
};

// An Original-Unicast-NPDU holding `apdu`.
Bytes Unicast(const Bytes& apdu) {
    Bytes m = {0x81, 0x0A, 0x00, 0x00, 0x01, 0x00};
    m.insert(m.end(), apdu.begin(), apdu.end());
    m[2] = static_cast<uint8_t>(m.size() >> 8);
    m[3] = static_cast<uint8_t>(m.size());
    return m;
}

class CliSiteTest : public test::CliE2eTest {
protected:
    CliSiteTest() : CliE2eTest(kLane) {}

    void TearDown() override {
        if (swarm_started_) {
            EXPECT_EQ(swarm_.Stop(), 0) << swarm_.Output();
        }
        CliE2eTest::TearDown();
    }

    // Starts a swarm of `count` controllers from kSwarmFirst on the lane's port.
    void StartSwarm(uint32_t count, std::vector<std::string> args = {}) {
        args.insert(args.begin(), {"--swarm", std::to_string(count), "--first",
                                   std::to_string(kSwarmFirstInstance) + "@" + kSwarmFirst, "--port",
                                   std::to_string(lane_.port)});
        ASSERT_TRUE(swarm_.Start(args, File("swarm.log"))) << "cannot start " << test::SimBinary();
        swarm_started_ = true;
        ASSERT_TRUE(swarm_.WaitFor(" ready\n", 10000)) << swarm_.Output();
    }

    void StopSwarm() {
        swarm_started_ = false;
        EXPECT_EQ(swarm_.Stop(), 0) << swarm_.Output();
    }

    // Every line of a device list: "INSTANCE\tADDRESS:PORT", sorted as text,
    // each instance once.
    static std::map<std::string, std::string> Listed(const test::CliResult& r) {
        std::map<std::string, std::string> listed;
        std::vector<std::string> lines = r.Lines();
        std::string previous;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            const size_t tab = lines[i].find('\t');
            EXPECT_NE(tab, std::string::npos) << lines[i];
            if (tab == std::string::npos) continue;
            const std::string instance = lines[i].substr(0, tab);
            EXPECT_LT(previous, instance) << "not sorted as text, or listed twice";
            previous = instance;
            listed[instance] = lines[i].substr(tab + 1);
        }
        return listed;
    }

    test::SimProcess swarm_;
    bool swarm_started_ = false;
};

// ---- Find Devices on a site with many controllers ----

TEST_F(CliSiteTest, SearchListsEveryControllerThatAnswersInItsTwoSeconds) {
    const struct Case {
        const char* name;
        uint32_t count;
        std::vector<std::string> swarm_args;
    } cases[] = {
        {"all answering at once", 250, {}},
        // More than the address cache holds: each still listed with its address.
        {"300 answering at once", 300, {}},
        {"answers spread over 1.5 s", 250, {"--answer-spread", "1500"}},
        {"answers spread while 200 other broadcasts a second arrive", 50,
         {"--answer-spread", "1500", "--background", "200"}},
        {"one controller in a flood of 2000 broadcasts a second", 1, {"--background", "2000"}},
        {"answering only the second Who-Is", 3, {"--ignore-who-is", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartSwarm(c.count, c.swarm_args);
        if (HasFatalFailure()) return;
        test::CliResult r = Cli({"find"});
        EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.LastLine(), "Found " + std::to_string(c.count) + " device(s)") << TW_CLI_DUMP(r);
        const std::map<std::string, std::string> listed = Listed(r);
        EXPECT_EQ(listed.size(), c.count);
        for (const auto& [instance, address] : listed) {
            EXPECT_NE(address.find(':'), std::string::npos) << instance << " listed without its address";
        }
        // Each with the address it answered from, first controller first.
        const auto first = listed.find(std::to_string(kSwarmFirstInstance));
        ASSERT_NE(first, listed.end()) << TW_CLI_DUMP(r);
        EXPECT_EQ(first->second, std::string(kSwarmFirst) + ":" + std::to_string(lane_.port));
        StopSwarm();
    }
}

// ---- Get Config while other nodes broadcast ----

TEST_F(CliSiteTest, GetConfigUnderSteadyBroadcastsTakesAboutItsQuietTime) {
    StartSim({"--device", SimDevice(1201), "--trend-logs", "4"}, {1201});
    Clock::time_point start = Clock::now();
    test::CliResult quiet = Cli({"get", "1201", "quiet.txt", "--address", SimAddress()});
    const int quiet_ms = MillisecondsSince(start);
    ASSERT_EQ(quiet.LastLine(), "Config retrieved ok") << TW_CLI_DUMP(quiet);

    // Another node broadcasts 20 times a second for as long as the test runs.
    StartSwarm(1, {"--background", "20"});
    start = Clock::now();
    test::CliResult busy = Cli({"get", "1201", "busy.txt", "--address", SimAddress()}, {}, 15000);
    const int busy_ms = MillisecondsSince(start);
    EXPECT_EQ(busy.status, 0) << TW_CLI_DUMP(busy);
    EXPECT_EQ(busy.LastLine(), "Config retrieved ok") << TW_CLI_DUMP(busy);
    EXPECT_EQ(Read("busy.txt"), Read("quiet.txt"));
    // Generous for a loaded machine; a wait that lasted as long as the
    // traffic would not end at all here.
    EXPECT_LT(busy_ms, 2 * quiet_ms + 1000) << "quiet " << quiet_ms << " ms";
}

// ---- Two copies of the tool at once ----

TEST_F(CliSiteTest, TwoCopiesAtOnceEachReceiveOnlyTheirOwnReplies) {
    // Enough trend logs that the Get Config still runs when the other copy starts.
    StartSim({"--device", SimDevice(1201), "--trend-logs", "60"}, {1201});
    const std::string in_use = "UDP port " + std::to_string(lane_.port) + " on " + lane_.tool + " is in use; using port ";
    const struct Case {
        const char* name;
        bool get_first;
    } cases[] = {{"a search starts just after a Get Config", true}, {"a Get Config starts during a search", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t log_start = sim_.Output().size();
        test::CliProcess get;
        test::CliProcess find;
        test::CliProcess& older = c.get_first ? get : find;
        test::CliProcess& newer = c.get_first ? find : get;
        ASSERT_TRUE(older.Start(c.get_first ? MakeRun({"get", "1201", "x.txt", "--address", SimAddress()})
                                            : MakeRun({"find"})));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        ASSERT_TRUE(newer.Start(c.get_first ? MakeRun({"find"})
                                            : MakeRun({"get", "1201", "x.txt", "--address", SimAddress()})));
        test::CliResult newer_result = newer.Wait();
        test::CliResult older_result = older.Wait();
        const test::CliResult& got = c.get_first ? older_result : newer_result;
        const test::CliResult& found = c.get_first ? newer_result : older_result;

        EXPECT_EQ(got.LastLine(), "Config retrieved ok") << TW_CLI_DUMP(got);
        EXPECT_EQ(found.LastLine(), "Found 1 device(s)") << TW_CLI_DUMP(found);
        // The copy that came second says once that it moved to a free port.
        EXPECT_EQ(test::CountOf(newer_result.err, in_use), 1u) << TW_CLI_DUMP(newer_result);
        EXPECT_EQ(test::CountOf(older_result.err, in_use), 0u) << TW_CLI_DUMP(older_result);
        // No reply went astray: no request of the Get Config was sent twice.
        const std::string log = sim_.Output().substr(log_start);
        std::map<std::string, int> asked;
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("1201: ", 0) == 0 && line.find("Who-Is") == std::string::npos) ++asked[line];
        }
        EXPECT_GT(asked.size(), 60u) << log;
        for (const auto& [line, times] : asked) EXPECT_EQ(times, 1) << line;
    }
}

TEST_F(CliSiteTest, SimulatedControllerWhoseAddressIsTakenRefusesToStart) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    test::SimProcess second;
    ASSERT_TRUE(second.Start({"--device", SimDevice(1202), "--port", std::to_string(lane_.port)}, File("second.log")));
    EXPECT_EQ(second.Wait(10000), 1) << second.Output();
    EXPECT_NE(second.Output().find("cannot listen on " + SimAddress()), std::string::npos) << second.Output();
}

// ---- Replies from another host ----

TEST_F(CliSiteTest, RepliesForgedByAnotherHostAreIgnored) {
    StartSim({"--device", SimDevice(1201), "--trend-logs", "4"}, {1201});
    RawNode forger(lane_.peer, 0);
    ASSERT_TRUE(forger.ok());
    const struct Case {
        const char* name;
        Bytes apdu_after_id;  // octet 0, then the rest after the invoke ID
    } cases[] = {
        {"Abort", {0x71, 0x04}},
        {"Reject", {0x60, 0x09}},
        {"Error", {0x50, 0x12, 0x91, 0x05, 0x91, 0x1D}},
        {"ComplexACK cut short", {0x30, 0x0C, 0x0C}},
        {"ReadProperty-ACK to a block request", {0x30, 0x0C, 0x0C, 0x02, 0x00, 0x04, 0xB1, 0x19, 0x4D, 0x3E, 0x3F}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::CliProcess get;
        ASSERT_TRUE(get.Start(MakeRun({"get", "1201", "x.txt", "--address", SimAddress()})));
        // A reply for every invoke ID, again and again, until the tool ends.
        for (int round = 0; round < 2000 && get.Running(); ++round) {
            for (int id = 1; id <= 255; ++id) {
                Bytes apdu = {c.apdu_after_id[0], static_cast<uint8_t>(id)};
                apdu.insert(apdu.end(), c.apdu_after_id.begin() + 1, c.apdu_after_id.end());
                forger.SendTo(Unicast(apdu), lane_.tool, lane_.port);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        test::CliResult r = get.Wait();
        EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.LastLine(), "Config retrieved ok") << TW_CLI_DUMP(r);
        EXPECT_NE(Read("x.txt").find("Trend Log: 3"), std::string::npos);
    }
}

// ---- A BBMD that refuses or stays silent ----

TEST_F(CliSiteTest, BbmdTroubleIsSaidOnceAndTheSearchStillEnds) {
    const std::string bbmd = std::string(lane_.peer) + ":" + std::to_string(lane_.port);
    const struct Case {
        const char* name;
        bool answers;
        std::vector<std::string> said;
    } cases[] = {
        {"refusing", true,
         {"BBMD " + bbmd + " refused the registration (NAK 0x0030)\n",
          "BBMD " + bbmd + " refused Distribute-Broadcast-To-Network (NAK 0x0060)\n"}},
        {"silent", false, {"BBMD " + bbmd + " did not answer the registration within 500 ms\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawNode node(lane_.peer, lane_.port);
        ASSERT_TRUE(node.ok());
        test::CliProcess find;
        ASSERT_TRUE(find.Start(MakeRun({"find"}, {{"BACNET_BBMD_ADDRESS", lane_.peer},
                                                  {"BACNET_BBMD_PORT", std::to_string(lane_.port)},
                                                  {"BACNET_APDU_TIMEOUT", "500"}})));
        int registrations = 0;
        int distributions = 0;
        for (int turn = 0; turn < 1000 && find.Running(); ++turn) {
            Bytes data;
            sockaddr_in from{};
            if (!node.Receive(10, &data, &from) || data.size() < 4 || data[0] != 0x81) continue;
            registrations += data[1] == 0x05 ? 1 : 0;
            distributions += data[1] == 0x09 ? 1 : 0;
            if (!c.answers || (data[1] != 0x05 && data[1] != 0x09)) continue;
            const uint8_t code = data[1] == 0x05 ? 0x30 : 0x60;
            char address[16];
            inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
            node.SendTo({0x81, 0x00, 0x00, 0x06, 0x00, code}, address, ntohs(from.sin_port));
        }
        test::CliResult r = find.Wait();
        EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.LastLine(), "Found 0 device(s)") << TW_CLI_DUMP(r);
        EXPECT_EQ(registrations, 1);
        EXPECT_EQ(distributions, 2);  // both Who-Is of the search
        for (const std::string& line : c.said) EXPECT_EQ(test::CountOf(r.err, line), 1u) << TW_CLI_DUMP(r);
    }
}

TEST_F(CliSiteTest, TimeToLiveOutsideItsRangeIsRefusedAtStartup) {
    for (const char* ttl : {"-5", "0", "65536"}) {
        SCOPED_TRACE(ttl);
        test::CliResult r = Cli({"find"}, {{"BACNET_BBMD_ADDRESS", lane_.peer}, {"BACNET_BBMD_TIMETOLIVE", ttl}});
        EXPECT_EQ(r.status, 2) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.err, std::string("tarnwick: BACNET_BBMD_TIMETOLIVE must be a whole number from 1 to 65535, not \"") +
                             ttl + "\"\n");
        EXPECT_EQ(test::CountOf(r.err, "Registering"), 0u) << TW_CLI_DUMP(r);
    }
}

}  // namespace
}  // namespace tw
