// Device text on the terminal and a full address cache: the tool against
// `tarnwick-sim` in separate processes over real sockets.
#include <gtest/gtest.h>

#include <string>

#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

// Loopback addresses and a port of its own, apart from the other e2e suites' lanes.
constexpr test::NetworkLane kLane = {"127.0.32.1", {"127.0.32.2", "127.0.32.3"}, "127.0.32.9", 47843};

class CliFaithfulTest : public test::CliE2eTest {
protected:
    CliFaithfulTest() : CliE2eTest(kLane) {}
};

TEST_F(CliFaithfulTest, ControlCharactersFromTheDeviceAreShownEscaped) {
    // A device name carrying CR, LF and an ESC sequence.
    StartSim({"--device", SimDevice(1201), "--name", "Pump\r\nInjected: 1\x1b[2J"}, {1201});
    test::CliResult r = Cli({"info", "1201"});
    ASSERT_EQ(r.status, 0) << TW_CLI_DUMP(r);
    // The name must come out escaped, as text on one line.
    EXPECT_NE(r.out.find("Name: Pump\\r\\nInjected: 1\\x1b[2J\n"), std::string::npos) << TW_CLI_DUMP(r);
    // No raw line break may start a fake "Injected" line, and no ESC byte may reach the terminal.
    EXPECT_EQ(r.out.find("\nInjected"), std::string::npos) << TW_CLI_DUMP(r);
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << TW_CLI_DUMP(r);
}

TEST_F(CliFaithfulTest, AFullAddressCacheStillReachesTheDevice) {
    std::string cache;
    // 255 entries for other devices at an address nothing answers on, filling the cache before the
    // device is looked up.
    for (int d = 1; d <= 255; ++d) cache += std::to_string(5000 + d) + " 127.0.32.200 0 0 1476\n";
    test::WriteFile(File("address_cache"), cache);
    StartSim({"--device", SimDevice(1201), "--model", "QTR-5100MM", "--trend-logs", "8"}, {1201});
    test::CliResult info = Cli({"info", "1201", "--address", SimAddress()});
    EXPECT_EQ(info.status, 0) << TW_CLI_DUMP(info);
    EXPECT_NE(info.out.find("Device read ok"), std::string::npos) << TW_CLI_DUMP(info);
    test::CliResult get = Cli({"get", "1201", File("site.txt"), "--address", SimAddress()});
    EXPECT_EQ(get.status, 0) << TW_CLI_DUMP(get);
    EXPECT_NE(get.out.find("Config retrieved ok"), std::string::npos) << TW_CLI_DUMP(get);
    // Found by its I-Am, with no room in the table either.
    test::CliResult time = Cli({"time", "1201"});
    EXPECT_EQ(time.status, 0) << TW_CLI_DUMP(time);
    // A longer limit, because a device that is not found is searched for before the error.
    test::CliResult missing = Cli({"info", "4242"}, {}, 20000);
    EXPECT_EQ(missing.status, 1) << TW_CLI_DUMP(missing);
    EXPECT_NE(missing.out.find("Error: Device 4242 not found"), std::string::npos) << TW_CLI_DUMP(missing);
}

}  // namespace
}  // namespace tw
