// Wireshark's BACnet dissector as an independent decoder of every request
// that Make HEX writes and of the block read requests.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/command_driver.h"
#include "command/command_state.h"
#include "support/config_fixture.h"
#include "support/tshark_check.h"

namespace tw {
namespace {

// The five example sites whose Make HEX images are decoded; each one is copied in as site.txt in a
// fresh directory.
const char* const kExamples[] = {"qtr5100", "qtr5100wm", "qtr5100mm", "qtr5100mb", "qtr5100spmm"};

void ExpectAllDecode(const std::vector<std::vector<uint8_t>>& apdus, const std::string& what) {
    auto verdicts = test::DecodeApdusWithTshark(apdus);
    // One verdict per APDU is required first, so that a frame tshark dropped cannot shrink the
    // loop below.
    ASSERT_EQ(verdicts.size(), apdus.size()) << what;
    for (const auto& v : verdicts) {
        // Each frame must be recognised as a BACnet application-layer packet.
        EXPECT_TRUE(v.bacapp) << what << " frame " << v.frame << ": " << v.info;
        // It must also decode without being flagged malformed.
        EXPECT_FALSE(v.malformed) << what << " frame " << v.frame << ": " << v.info;
    }
}

TEST(TsharkImage, EveryImageLineOfEveryExampleDecodes) {
    app::Command ctx;
    if (!test::TsharkAvailable()) GTEST_SKIP() << "tshark or text2pcap not installed";
    for (const char* name : kExamples) {
        test::TempDir dir;
        test::WriteFile(dir.File("site.txt"), test::ReadFile(test::SourcePath(std::string("examples/") + name + ".txt")));
        ctx.CommandMode = command::Mode::kOffline;
        ctx.ImageKind = command::Image::kHex;
        // Run with the base path "site"; the image is then read back from site.hex beside the
        // input.
        ASSERT_TRUE(app::RunFileCommand(ctx, dir.File("site").c_str())) << name << ": " << ctx.StatusMessage;
        std::istringstream lines(test::ReadFile(dir.File("site.hex")));
        std::vector<std::vector<uint8_t>> apdus;
        std::string line;
        while (std::getline(lines, line)) apdus.push_back(test::ImageLineBytes(line));
        // A near-empty image would let the decode check pass with almost nothing checked.
        ASSERT_GT(apdus.size(), 33u) << name;
        ExpectAllDecode(apdus, name);
    }
}

TEST(TsharkImage, BlockReadRequestDecodes) {
    if (!test::TsharkAvailable()) GTEST_SKIP() << "tshark or text2pcap not installed";
    // Reading analog input block 3 with invoke ID 7.
    ExpectAllDecode({{0x00, 0x05, 0x07, 0x12, 0x0A, 0x03, 0xA7, 0x19, 0x00, 0x2E, 0x21, 0x01, 0x21, 0x03, 0x2F}},
                    "block read");
}

}  // namespace
}  // namespace tw
