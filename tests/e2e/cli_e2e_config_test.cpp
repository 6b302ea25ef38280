// Get Config and Set Config of every controller model: the `tarnwick` tool
// against `tarnwick-sim`, separate processes on real sockets.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/cli_e2e_fixture.h"

namespace tw {
namespace {

constexpr test::NetworkLane kLane = {"127.0.30.1", {"127.0.30.2", "127.0.30.3"}, "127.0.30.9", 47840};

struct ModelCase {
    const char* example;  // examples/NAME.txt
    const char* model;
    const char* trend_logs;  // the file's Trend Logs
    size_t blocks;           // configuration blocks of the model
};

void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.example; }

class CliConfigTest : public test::CliE2eTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    CliConfigTest() : CliE2eTest(kLane) {}

    // Runs a command that must succeed with `status` as its only line.
    void ExpectOk(const std::vector<std::string>& args, const std::string& status) {
        test::CliResult r = Cli(args);
        EXPECT_EQ(r.status, 0) << TW_CLI_DUMP(r);
        EXPECT_EQ(r.Lines(), std::vector<std::string>{status}) << TW_CLI_DUMP(r) << sim_.Output();
    }
};

std::vector<std::string> FirstLines(const std::string& text, size_t n) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < n && start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A controller that holds the example's blocks: the retrieved file checks ok,
// and its blocks make the very image lines of the example's blocks (its trend
// logs are the simulator's defaults, not the file's).
TEST_P(CliConfigTest, GetConfigOfAPreloadedControllerChecksOk) {
    const ModelCase& c = GetParam();
    const std::string example = CopyExample(c.example);
    StartSim({"--device", SimDevice(1201), "--config", File(example)}, {1201});

    ExpectOk({"get", "1201", "got.txt"}, "Config retrieved ok");
    ExpectOk({"check", "got.txt"}, "File check ok");

    ExpectOk({"hex", example}, "HEX file created ok");
    ExpectOk({"hex", "got.txt"}, "HEX file created ok");
    const std::string want = Read(std::string(c.example) + ".hex");
    const std::string got = Read("got.hex");
    ASSERT_GE(test::CountOf(want, "\n"), c.blocks);
    EXPECT_EQ(FirstLines(got, c.blocks), FirstLines(want, c.blocks));
}

// Set Config writes exactly the image of the file, and Get Config reads it
// back losslessly: the file retrieved makes the same image.
TEST_P(CliConfigTest, SetConfigThenGetConfigRoundTripsTheImage) {
    const ModelCase& c = GetParam();
    const std::string example = CopyExample(c.example);
    StartSim({"--device", SimDevice(1201), "--model", c.model, "--trend-logs", c.trend_logs, "--dump",
              File("dump.hex")},
             {1201});

    ExpectOk({"hex", example}, "HEX file created ok");
    ExpectOk({"set", "1201", example}, "Config sent ok");
    ExpectOk({"get", "1201", "back.txt"}, "Config retrieved ok");
    ExpectOk({"hex", "back.txt"}, "HEX file created ok");

    const std::string image = Read(std::string(c.example) + ".hex");
    ASSERT_FALSE(image.empty());
    EXPECT_TRUE(Read("back.hex") == image) << "the retrieved file's image differs from the example's";
    ASSERT_EQ(StopSim(), 0) << sim_.Output();
    EXPECT_TRUE(Read("dump.hex") == image) << "the controller holds something else than the example's image";
}

INSTANTIATE_TEST_SUITE_P(Models, CliConfigTest,
                         ::testing::Values(ModelCase{"qtr5100", "QTR-5100", "8", 33},
                                           ModelCase{"qtr5100wm", "QTR-5100WM", "14", 41},
                                           ModelCase{"qtr5100mm", "QTR-5100MM", "12", 96},
                                           ModelCase{"qtr5100mb", "QTR-5100MB", "10", 96},
                                           ModelCase{"qtr5100spmm", "QTR-5100SPMM", "63", 96}),
                         [](const ::testing::TestParamInfo<ModelCase>& case_info) {
                             return std::string(case_info.param.example);
                         });

}  // namespace
}  // namespace tw
