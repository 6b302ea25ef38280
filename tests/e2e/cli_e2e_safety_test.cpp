// What the tool must never do to files and controllers, whatever the device
// or the operator does: destroy a previous file, report a failed write as
// success, write into another controller than the one named, leave a
// controller half written from a faulty file, or go on after a stop. The
// `tarnwick` tool against `tarnwick-sim`, separate processes on real sockets.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

constexpr test::NetworkLane kLane = {"127.0.32.1", {"127.0.32.2", "127.0.32.3"}, "127.0.32.9", 47843};

const test::Env kShortTimeout = {{"BACNET_APDU_TIMEOUT", "1000"}, {"BACNET_APDU_RETRIES", "1"}};
const std::string kPrevious = "the previous backup\r\n";

class CliSafetyTest : public test::CliE2eTest {
protected:
    CliSafetyTest() : CliE2eTest(kLane) {}

    // Names in the test's folder that start with `prefix` (temporary files
    // left behind show up here).
    std::vector<std::string> Entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
            std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        }
        return out;
    }

    // Runs `args` until the simulator logs `mark`, then sends `signal_number`;
    // the tool must end within a second with the stop text.
    test::CliResult StopWhenLogged(const std::vector<std::string>& args, const std::string& mark, int signal_number) {
        test::CliProcess tool;
        EXPECT_TRUE(tool.Start(MakeRun(args, {{"BACNET_APDU_TIMEOUT", "10000"}, {"BACNET_APDU_RETRIES", "3"}})));
        EXPECT_TRUE(sim_.WaitFor(mark, 15000)) << sim_.Output();
        tool.Signal(signal_number);
        test::CliResult r = tool.Wait(3000);
        EXPECT_FALSE(r.timed_out) << "still running after the stop";
        EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.LastLine(), "Error: Command stopped by the operator") << TW_CLI_DUMP(r) << sim_.Output();
        return r;
    }
};

// ---- Outputs are replaced, never damaged ----

TEST_F(CliSafetyTest, FailedOrStoppedGetConfigLeavesThePreviousFile) {
    // A controller silent after 20 requests, then Ctrl-C and SIGTERM in the
    // middle of the block reads.
    StartSim({"--device", SimDevice(1201), "--silent-after", "20"}, {1201});
    test::WriteFile(File("backup.txt"), kPrevious);
    test::CliResult r = Cli({"get", "1201", "backup.txt"}, kShortTimeout);
    EXPECT_EQ(r.LastLine(), "Error: TSM Timeout!") << TW_CLI_DUMP(r);
    EXPECT_EQ(Read("backup.txt"), kPrevious);
    EXPECT_EQ(Entries("backup"), std::vector<std::string>{"backup.txt"});
    for (int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal_number);
        StopSim();
        StartSim({"--device", SimDevice(1201), "--silent-after", "20"}, {1201});
        StopWhenLogged({"get", "1201", "backup.txt"}, "(ignored)\n", signal_number);
        EXPECT_EQ(Read("backup.txt"), kPrevious);
        EXPECT_EQ(Entries("backup"), std::vector<std::string>{"backup.txt"});
    }
}

TEST_F(CliSafetyTest, UnwritableFolderIsReportedBeforeAnythingIsSent) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    test::CliResult r = Cli({"get", "1201", "no/such/folder/site.txt"});
    EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), "Unable to open file no/such/folder/site.txt for output.") << TW_CLI_DUMP(r);
    EXPECT_EQ(test::CountOf(sim_.Output(), "1201: "), 0u) << sim_.Output();
}

TEST_F(CliSafetyTest, FullDiskIsAFailureAndKeepsThePreviousFile) {
    // A folder with 8 KB free: the text of a QTR-5100MM is many times that.
    // The mount lives in this test process's own mount namespace (as root).
    const std::string small = File("small");
    std::filesystem::create_directory(small);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=8k") != 0) {
        GTEST_SKIP() << "no private mount namespace here";
    }
    const std::string example = CopyExample("qtr5100mm");
    StartSim({"--device", SimDevice(1201), "--model", "QTR-5100MM", "--config", File(example)}, {1201});
    test::WriteFile(small + "/site.txt", kPrevious);
    test::CliResult r = Cli({"get", "1201", "small/site.txt"});
    EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), "Unable to write file small/site.txt.") << TW_CLI_DUMP(r);
    EXPECT_EQ(test::ReadFile(small + "/site.txt"), kPrevious);
    umount(small.c_str());
}

TEST_F(CliSafetyTest, BasePathNeverLeavesTheFilesFolder) {
    StartSim({"--device", SimDevice(1201)}, {1201});
    std::filesystem::create_directory(File("my.dir"));
    test::WriteFile(File("my.txt"), "someone's notes\n");
    test::CliResult r = Cli({"get", "1201", "my.dir/site"});
    EXPECT_EQ(r.LastLine(), "Config retrieved ok") << TW_CLI_DUMP(r);
    EXPECT_EQ(Read("my.txt"), "someone's notes\n");
    EXPECT_EQ(Read("my.dir/site.txt").rfind("Controller Type", 0), 0u);
}

// ---- Nothing written into the wrong controller ----

TEST_F(CliSafetyTest, SetConfigAndSetTimeRefuseAnotherControllerAtTheAddress) {
    const std::string example = CopyExample("qtr5100");
    StartSim({"--device", SimDevice(1201, 0), "--device", SimDevice(1202, 1)}, {1201, 1202});
    const std::string at = SimAddress(0);
    const std::string refused = "Error: The device at " + at + " is 1201, not 1202";
    // An address on the command line, and a stale address cache line.
    test::WriteFile(File("address_cache"), "1202 " + at + " 0 0 1476\n");
    const std::vector<std::vector<std::string>> runs = {
        {"set", "1202", example, "--address", at},
        {"set", "1202", example},
        {"get", "1202", "copy.txt", "--address", at},
        {"time", "1202", "--address", at},
    };
    for (const auto& args : runs) {
        SCOPED_TRACE(args[0] + " " + std::to_string(args.size()));
        test::CliResult r = Cli(args);
        EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.LastLine(), refused) << TW_CLI_DUMP(r);
    }
    const std::string log = sim_.Output();
    EXPECT_EQ(test::CountOf(log, "ConfirmedPrivateTransfer"), 0u) << log;
    EXPECT_EQ(test::CountOf(log, "WriteProperty"), 0u) << log;
    EXPECT_EQ(test::CountOf(log, "TimeSynchronization"), 0u) << log;
    EXPECT_FALSE(std::filesystem::exists(File("copy.txt")));
    // The wildcard instance is every device: refused as a usage error.
    test::CliResult r = Cli({"set", "4194303", example, "--address", at});
    EXPECT_EQ(r.status, 2) << TW_CLI_DUMP(r);
}

TEST_F(CliSafetyTest, SetConfigOfAFaultyFileSendsNothing) {
    // A bad Polarity near the end of a QTR-5100MM file: Set Config reports it
    // as Check Config does, before its first request.
    std::string text = Read(CopyExample("qtr5100mm"));
    const std::string good = "  Polarity                 : NORMAL";
    size_t at = 0;
    for (int line = 1; line < 1099; ++line) at = text.find('\n', at) + 1;
    ASSERT_EQ(text.compare(at, good.size(), good), 0) << text.substr(at, 60);
    text.replace(at, good.size(), "  Polarity                 : SIDEWAYS");
    test::WriteFile(File("bad.txt"), text);
    test::CliResult check = Cli({"check", "bad.txt"});
    ASSERT_EQ(check.LastLine().rfind("Line 1099: Error - ", 0), 0u) << TW_CLI_DUMP(check);

    StartSim({"--device", SimDevice(1201), "--model", "QTR-5100MM"}, {1201});
    test::CliResult r = Cli({"set", "1201", "bad.txt", "--address", SimAddress()});
    EXPECT_EQ(r.status, 1) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.LastLine(), check.LastLine()) << TW_CLI_DUMP(r);
    EXPECT_EQ(test::CountOf(sim_.Output(), "1201: "), 0u) << sim_.Output();
}

TEST_F(CliSafetyTest, FailedSetConfigOnATerminalSaysHowFarItGotOnALineOfItsOwn) {
    // Standard output and error on one terminal, as an operator runs it: the
    // progress line ends before the partial-write line and the status text.
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pseudo-terminal here";
    const std::string example = CopyExample("qtr5100");
    StartSim({"--device", SimDevice(1201), "--silent-after", "17"}, {1201});
    test::CliRun run = MakeRun({"set", "1201", example}, kShortTimeout);
    run.terminal = ttyname(slave);
    test::CliProcess tool;
    ASSERT_TRUE(tool.Start(run));
    std::string seen;
    fcntl(master, F_SETFL, O_NONBLOCK);
    auto drain = [&] {
        char buf[4096];
        ssize_t n;
        while ((n = read(master, buf, sizeof buf)) > 0) seen.append(buf, static_cast<size_t>(n));
    };
    for (int i = 0; i < 2000 && tool.Running(); ++i) {
        drain();
        usleep(5000);
    }
    test::CliResult r = tool.Wait(1000);
    drain();
    close(master);
    close(slave);
    EXPECT_EQ(r.status, 1) << seen;
    const std::string partial = "16 of 249 requests written; the controller now holds part of this configuration: "
                                "run Set Config again\r\nError: TSM Timeout!\r\n";
    const size_t at = seen.find(partial);
    ASSERT_NE(at, std::string::npos) << seen;
    EXPECT_TRUE(at >= 4 && seen.compare(at - 4, 4, "\r\033[K") == 0) << seen;
}

// ---- A stop stops ----

TEST_F(CliSafetyTest, StopInTheTrendLogPhaseEndsTheCommand) {
    // Ctrl-C while a trend log's ReadPropertyMultiple is outstanding, and
    // while the trend logs are read property by property (the device refuses
    // ReadPropertyMultiple): the readout ends there, with no other way of
    // reading tried after the stop.
    struct Case {
        const char* reject;  // extra switch, or nullptr
        const char* silent_after;
        const char* ignored;  // the request the stop lands on
    };
    const Case cases[] = {
        {nullptr, "35", "ReadPropertyMultiple trend-log 0 "},
        {"--reject-rpm", "42", "ReadProperty trend-log 0 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.silent_after);
        std::vector<std::string> sim = {"--device", SimDevice(1201), "--silent-after", c.silent_after};
        if (c.reject != nullptr) sim.push_back(c.reject);
        StartSim(sim, {1201});
        test::WriteFile(File("x.txt"), kPrevious);
        StopWhenLogged({"get", "1201", "x.txt"}, "(ignored)\n", SIGINT);
        const std::string log = sim_.Output();
        const size_t ignored = log.find("(ignored)\n");
        ASSERT_NE(ignored, std::string::npos) << log;
        EXPECT_NE(log.rfind(c.ignored, ignored), std::string::npos) << log;
        EXPECT_EQ(log.find("1201: ", ignored), std::string::npos) << "a request after the stop\n" << log;
        EXPECT_EQ(Read("x.txt"), kPrevious);
        StopSim();
    }

    const std::string example = CopyExample("qtr5100");
    StartSim({"--device", SimDevice(1201), "--silent-after", "40"}, {1201});
    test::CliResult r = StopWhenLogged({"set", "1201", example}, "(ignored)\n", SIGTERM);
    const std::string log = sim_.Output();
    EXPECT_NE(log.find("WriteProperty trend-log 0 "), std::string::npos) << log;
    // How far it got goes with the stop too.
    EXPECT_NE(r.err.find("39 of 249 requests written; the controller now holds part of this configuration"),
              std::string::npos)
        << TW_CLI_DUMP(r);
}

// ---- Bounded inputs ----

TEST_F(CliSafetyTest, OutOfRangeSettingsAreUsageErrorsNamingTheSetting) {
    struct Case {
        std::vector<std::string> args;
        test::Env env;
        const char* named;
    };
    const Case cases[] = {
        {{"info", "1201"}, {{"BACNET_APDU_TIMEOUT", "-5"}}, "BACNET_APDU_TIMEOUT"},
        {{"info", "1201"}, {{"BACNET_APDU_TIMEOUT", "60001"}}, "BACNET_APDU_TIMEOUT"},
        {{"info", "1201"}, {{"BACNET_APDU_RETRIES", "1000"}}, "BACNET_APDU_RETRIES"},
        {{"find", "--port", "abc"}, {}, "--port"},
        {{"find", "--port", "0"}, {}, "--port"},
        {{"find", "--port", "65536"}, {}, "--port"},
        {{"info", "1201", "--address", "127.0.0.300"}, {}, "--address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        test::CliResult r = Cli(c.args, c.env, 5000);
        EXPECT_EQ(r.status, 2) << TW_CLI_DUMP(r);
        EXPECT_NE(r.err.find(c.named), std::string::npos) << TW_CLI_DUMP(r);
    }
}

}  // namespace
}  // namespace tw
