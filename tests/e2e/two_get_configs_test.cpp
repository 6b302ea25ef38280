// Two Get Configs in one process, one after the other, each on a context of
// its own and nothing reset between them: each file equals what `tarnwick get`
// alone makes of the same controller. The controllers are of two models with
// different trend-log counts, so that anything the first command left behind
// would show in the second file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/command.h"
#include "app/device_binding.h"
#include "app/file_command_handlers.h"
#include "app/startup.h"
#include "bacnet/datalink.h"
#include "cli/headless_view.h"
#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

constexpr test::NetworkLane kLane = {"127.0.34.1", {"127.0.34.2", "127.0.34.3"}, "127.0.34.9", 47845};

class TwoGetConfigs : public test::CliE2eTest {
protected:
    TwoGetConfigs() : CliE2eTest(kLane) {}
    void TearDown() override {
        if (stack_started_) bacnet::DatalinkCleanup();
        if (second_sim_started_) {
            EXPECT_EQ(second_sim_.Stop(), 0) << second_sim_.Output();
        }
        CliE2eTest::TearDown();
    }

    test::SimProcess second_sim_;
    bool second_sim_started_ = false;
    bool stack_started_ = false;
};

TEST_F(TwoGetConfigs, BackToBackInOneProcessEachAsAloneWithNoReset) {
    // 1201: a QTR-5100MM holding the example's blocks; 35: a QTR-5100WM with
    // the factory configuration and 14 trend logs.
    const std::string example = CopyExample("qtr5100mm");
    StartSim({"--device", SimDevice(1201, 0), "--config", File(example)}, {1201});
    ASSERT_TRUE(second_sim_.Start({"--device", SimDevice(35, 1), "--model", "QTR-5100WM", "--trend-logs", "14",
                                   "--port", std::to_string(kLane.port)},
                                  File("second-sim.log")));
    second_sim_started_ = true;
    ASSERT_TRUE(second_sim_.WaitFor(" ready", 10000)) << second_sim_.Output();

    const struct {
        uint32_t device;
        int sim;
    } devices[] = {{1201, 0}, {35, 1}};
    // Each alone, by the tool in a process of its own.
    for (const auto& d : devices) {
        const std::string alone = "alone-" + std::to_string(d.device) + ".txt";
        test::CliResult r = Cli({"get", std::to_string(d.device), alone, "--address", SimAddress(d.sim)});
        ASSERT_EQ(r.status, 0) << TW_CLI_DUMP(r);
        ASSERT_FALSE(Read(alone).empty());
    }

    // Both in this process, on the lane's own node of the test.
    setenv("BACNET_IFACE", kLane.peer, 1);
    setenv("BACNET_IP_PORT", std::to_string(kLane.port).c_str(), 1);
    cli::HeadlessView view;
    ASSERT_TRUE(app::StartStack(view)) << view.status();
    stack_started_ = true;
    for (const auto& d : devices) {
        SCOPED_TRACE(d.device);
        const std::string both = "both-" + std::to_string(d.device) + ".txt";
        auto cmd = std::make_unique<app::Command>();
        ASSERT_TRUE(app::PrepareFileCommandHandler(*cmd, app::FileCommand::kGetConfig, File(both), view))
            << view.status();
        ASSERT_TRUE(app::BindDeviceForCommand(*cmd, d.device, SimAddress(d.sim).c_str(), app::kBindWaitMs));
        EXPECT_TRUE(app::RunPreparedFileCommandHandler(*cmd, app::FileCommand::kGetConfig, d.device, view))
            << view.status();
        EXPECT_TRUE(Read(both) == Read("alone-" + std::to_string(d.device) + ".txt"))
            << both << " differs from the file of the command run alone";
    }
}

}  // namespace
}  // namespace tw
