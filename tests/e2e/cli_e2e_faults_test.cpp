// Controllers that misbehave during Get Config and Set Config, and the
// operator's Ctrl-C: the `tarnwick` tool against `tarnwick-sim` with its
// fault switches, separate processes on real sockets.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

constexpr test::NetworkLane kLane = {"127.0.30.101", {"127.0.30.102", "127.0.30.103"}, "127.0.30.109", 47842};

// Short transactions for the cases that wait for a silent device.
const test::Env kShortTimeout = {{"BACNET_APDU_TIMEOUT", "1000"}, {"BACNET_APDU_RETRIES", "1"}};

class CliFaultTest : public test::CliE2eTest {
protected:
    CliFaultTest() : CliE2eTest(kLane) {}

    // Runs a command that must fail with `status` as its last line.
    test::CliResult ExpectFailure(const std::vector<std::string>& args, const std::string& status,
                                  const test::Env& env = {}) {
        test::CliResult r = Cli(args, env);
        EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.LastLine(), status) << TW_CLI_DUMP(r) << sim_.Output();
        return r;
    }
};

// 1-based number of the first line of `text` that starts with `start`; 0 if none.
int LineStarting(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.rfind(start, 0) == 0) return n;
    }
    return 0;
}

// ---- Silent controllers ----

TEST_F(CliFaultTest, SilentControllerEndsGetConfigAfterTheRetries) {
    StartSim({"--device", SimDevice(1201), "--silent"}, {1201});
    test::CliResult r =
        ExpectFailure({"get", "1201", "x.txt", "--address", SimAddress()}, "Error: TSM Timeout!", kShortTimeout);
    EXPECT_EQ(r.Lines().size(), 1u) << TW_CLI_DUMP(r);
    // The identity was asked for twice (one retry), then nothing more.
    const std::string asked = "1201: ReadProperty device 1201 object-identifier (ignored)\n";
    ASSERT_TRUE(sim_.WaitFor(asked)) << sim_.Output();
    EXPECT_EQ(test::CountOf(sim_.Output(), asked), 2u) << sim_.Output();
    EXPECT_EQ(test::CountOf(sim_.Output(), "ConfirmedPrivateTransfer"), 0u) << sim_.Output();
    EXPECT_FALSE(std::filesystem::exists(File("x.txt")));
}

TEST_F(CliFaultTest, ControllerFallingSilentEndsSetConfigSayingHowFarItGot) {
    const std::string example = CopyExample("qtr5100");
    // The identity read, five blocks, then silence.
    StartSim({"--device", SimDevice(1201), "--silent-after", "6"}, {1201});
    test::CliResult r = ExpectFailure({"set", "1201", example}, "Error: TSM Timeout!", kShortTimeout);
    EXPECT_EQ(test::CountOf(sim_.Output(), " result 0\n"), 5u) << sim_.Output();
    // 33 blocks and the file's 216 trend-log writes were planned.
    const std::string said = "the controller now holds part of this configuration: run Set Config again\n";
    EXPECT_EQ(r.err.rfind("5 of ") == std::string::npos ? std::string() : r.err.substr(r.err.rfind("5 of ")),
              "5 of 249 requests written; " + said)
        << TW_CLI_DUMP(r);
}

// ---- Refusals that end the command with their own text ----

TEST_F(CliFaultTest, RefusedBlockWriteShowsTheLineOfItsSection) {
    const std::string example = CopyExample("qtr5100");
    StartSim({"--device", SimDevice(1201), "--write-result", "7"}, {1201});
    // The general block goes first; its section ends with its Schedule Time
    // line, where the reader stands when the refusal arrives.
    const int line = LineStarting(Read(example), "Schedule Time");
    ASSERT_GT(line, 0);
    const std::string refused = "Device returned \"Incorrect Model Type\" error response!";
    ExpectFailure({"set", "1201", example}, "Line " + std::to_string(line) + ": Error - " + refused);
    EXPECT_EQ(test::CountOf(sim_.Output(), "ConfirmedPrivateTransfer write block"), 1u) << sim_.Output();
}

TEST_F(CliFaultTest, RefusedTrendLogWriteNamesTheTrendLog) {
    // The file has 8 trend logs, the controller only 2.
    const std::string example = CopyExample("qtr5100");
    StartSim({"--device", SimDevice(1201), "--model", "QTR-5100", "--trend-logs", "2"}, {1201});
    ExpectFailure({"set", "1201", example}, "Error writing Trend Log 2");
    const std::string log = sim_.Output();
    EXPECT_NE(log.find("1201: WriteProperty trend-log 2 object-name refused, error 1:31\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("WriteProperty trend-log 2 description"), std::string::npos) << "no write after the refusal";
}

TEST_F(CliFaultTest, ErrorOnTheObjectListEndsGetConfigWithItsReport) {
    // The whole list and its entries alike are refused: the element-by-element
    // fallback fails too, and its report is the status.
    const std::string example = CopyExample("qtr5100");
    StartSim({"--device", SimDevice(1201), "--config", File(example), "--error-property", "object-list"}, {1201});
    test::WriteFile(File("x.txt"), "the previous backup\r\n");
    ExpectFailure({"get", "1201", "x.txt"}, "Error: Received ERROR response 2:32");
    EXPECT_NE(sim_.Output().find("ReadProperty device 1201 object-list[0]\n"), std::string::npos) << sim_.Output();
    // The blocks were read, but a failed command leaves the previous file.
    EXPECT_NE(sim_.Output().find("read block 4:7\n"), std::string::npos) << sim_.Output();
    EXPECT_EQ(Read("x.txt"), "the previous backup\r\n");
}

struct BlockFaultCase {
    const char* kind;
    const char* status;
};

TEST_F(CliFaultTest, ErrorRejectOrAbortOfABlockRequestEndsTheCommandWithItsReport) {
    const std::string example = CopyExample("qtr5100");
    const BlockFaultCase cases[] = {
        {"error", "Error: Received ERROR response 5:29"},   // services, service-request-denied
        {"reject", "Error: Received REJECT response 5:67"},  // unrecognized-service
        {"abort", "Error: Received ABORT response 5:54"},    // segmentation-not-supported
    };
    for (const BlockFaultCase& c : cases) {
        SCOPED_TRACE(c.kind);
        StartSim({"--device", SimDevice(1201), "--block-fault", c.kind}, {1201});
        ExpectFailure({"get", "1201", "x.txt"}, c.status);
        ExpectFailure({"set", "1201", example}, c.status);
        // One request each: a refusal is not retried, and no TSM Timeout follows.
        EXPECT_EQ(test::CountOf(sim_.Output(), "ConfirmedPrivateTransfer"), 2u) << sim_.Output();
        ASSERT_EQ(StopSim(), 0) << sim_.Output();
    }
}

// ---- Refusals that select a fallback ----

struct FallbackCase {
    const char* sim_switch;
    const char* logged;  // the simulator's line that shows the fallback was taken
};

TEST_F(CliFaultTest, TrendLogFallbacksRetrieveTheSameFile) {
    const std::string example = CopyExample("qtr5100mm");
    const std::vector<std::string> sim = {"--device", SimDevice(1201), "--config", File(example)};
    StartSim(sim, {1201});
    test::CliResult r = Cli({"get", "1201", "plain.txt"});
    ASSERT_EQ(r.LastLine(), "Config retrieved ok") << TW_CLI_DUMP(r);
    ASSERT_EQ(StopSim(), 0) << sim_.Output();
    const std::string plain = Read("plain.txt");
    ASSERT_NE(plain.find("Trend Log: 11\r\n"), std::string::npos) << plain;

    const FallbackCase cases[] = {
        {"--reject-rpm", "1201: ReadPropertyMultiple rejected\n"},
        {"--reject-object-list", "1201: ReadProperty device 1201 object-list[13]\n"},
    };
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.sim_switch);
        std::vector<std::string> args = sim;
        args.push_back(c.sim_switch);
        StartSim(args, {1201});
        r = Cli({"get", "1201", "fallback.txt"});
        EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.Lines(), std::vector<std::string>{"Config retrieved ok"}) << TW_CLI_DUMP(r);
        EXPECT_NE(sim_.Output().find(c.logged), std::string::npos) << sim_.Output();
        EXPECT_TRUE(Read("fallback.txt") == plain) << "the file differs from the one read without the fault";
        r = Cli({"check", "fallback.txt"});
        EXPECT_EQ(r.LastLine(), "File check ok") << TW_CLI_DUMP(r);
        ASSERT_EQ(StopSim(), 0) << sim_.Output();
    }
}

TEST_F(CliFaultTest, ReadoutKeepsTheFirstHundredTrendLogs) {
    StartSim({"--device", SimDevice(1201), "--model", "QTR-5100", "--trend-logs", "120"}, {1201});
    test::CliResult r = Cli({"get", "1201", "x.txt"});
    EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.Lines(), std::vector<std::string>{"Config retrieved ok"}) << TW_CLI_DUMP(r);
    const std::string text = Read("x.txt");
    EXPECT_EQ(test::CountOf(text, "Trend Log: "), 100u);
    EXPECT_NE(text.find("Trend Log: 99\r\n"), std::string::npos);
    EXPECT_EQ(test::CountOf(sim_.Output(), "ReadPropertyMultiple trend-log 100 "), 0u) << sim_.Output();
}

// ---- Ctrl-C ----

TEST_F(CliFaultTest, CtrlCStopsGetConfigAndKeepsThePreviousFile) {
    // The identity and three blocks answered, then a request that would wait
    // 40 s for its retries.
    StartSim({"--device", SimDevice(1201), "--silent-after", "4"}, {1201});
    test::WriteFile(File("x.txt"), "the previous backup\r\n");
    test::CliProcess tool;
    ASSERT_TRUE(tool.Start(MakeRun({"get", "1201", "x.txt", "--address", SimAddress()},
                                   {{"BACNET_APDU_TIMEOUT", "10000"}, {"BACNET_APDU_RETRIES", "3"}})));
    ASSERT_TRUE(sim_.WaitFor("1201: ConfirmedPrivateTransfer read block 1:2 (ignored)\n")) << sim_.Output();
    tool.Signal(SIGINT);
    // Ends at its next turn; the bound leaves room for a slow sanitizer exit.
    test::CliResult r = tool.Wait(3000);
    EXPECT_FALSE(r.timed_out) << "still running after Ctrl-C";
    EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.Lines(), std::vector<std::string>{"Error: Command stopped by the operator"}) << TW_CLI_DUMP(r);
    // The previous file as it was, and no piece of the new one beside it.
    EXPECT_EQ(Read("x.txt"), "the previous backup\r\n");
    for (const auto& e : std::filesystem::directory_iterator(File(""))) {
        EXPECT_EQ(e.path().filename().string().rfind("x.txt.", 0), std::string::npos) << e.path();
    }
}

}  // namespace
}  // namespace tw
