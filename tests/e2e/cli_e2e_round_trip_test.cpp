// A controller holding random contents (blocks of its model's sequence and
// trend logs, loaded into `tarnwick-sim` from a HEX image) is read with
// `tarnwick get`; `tarnwick hex` of that file must give the very image the
// controller was loaded from, or `get` must have named the section of each
// line that differs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "bacnet/write_property.h"
#include "command/command_state.h"
#include "config/block_sequence.h"
#include "config/records.h"
#include "support/cli_e2e_fixture.h"
#include "support/random_contents.h"
#include "support/tag_walker.h"
#include "trendlog/trend_log_tables.h"

namespace tw {
namespace {

// The loopback addresses and UDP port that the simulator and the tool use in this test.
constexpr test::NetworkLane kLane = {"127.0.33.1", {"127.0.33.2", "127.0.33.3"}, "127.0.33.9", 47844};
// Used both for the number of trend-log line groups written into the image and for the simulator's
// --trend-logs switch, so the controller holds exactly the logs the image describes.
constexpr uint32_t kTrendLogs = 8;  // the layout word 0
// The vendor ID on every ConfirmedPrivateTransfer line of the image.
constexpr uint16_t kVendor = 935;

struct Model {
    command::ControllerModel code;
    const char* name;
};
const Model kModels[] = {{command::kQtr5100, "QTR-5100"},
                         {command::kQtr5100WM, "QTR-5100WM"},
                         {command::kQtr5100MM, "QTR-5100MM"},
                         {command::kQtr5100MB, "QTR-5100MB"},
                         {command::kQtr5100SPMM, "QTR-5100SPMM"}};

// Seeds that once found a fault; the first runs for every model.
const uint32_t kRegressionSeeds[] = {1u};

// Puts the APDU length in front of its hex as four uppercase hex digits. For example, n = 300
// gives "012C" followed by the octets, and SectionOf skips these four characters with substr(4).
std::string HexLine(const uint8_t* apdu, size_t n) {
    char head[8];
    snprintf(head, sizeof head, "%04X", static_cast<unsigned>(n));
    return head + test::Hex(apdu, n);
}

// The image a controller of `model` holding random contents is loaded from.
std::string RandomImage(uint32_t seed, command::ControllerModel model) {
    // The model's code is mixed into the random seed, so one seed gives each model different
    // contents. For example, seed 1 with code c starts the generator at 977 + c.
    const uint16_t code = static_cast<uint16_t>(command::CodeOf(model));
    test::RandomContents r(seed * 977u + code);
    r.FixLayout(0);
    std::string image;
    uint8_t apdu[bacnet::kMaxApdu];
    command::CommandState encoder;  // a fresh command: no controller type
    for (config::BlockType type = config::kBlockGeneral; type != config::kBlockEnd;
         type = config::NextBlockType(model, type)) {
        for (int32_t index = 0; index <= config::LastBlockIndex(model, type); ++index) {
            test::ValueOctets block;
            // Draws a block up to eight times and keeps the first non-empty one.
            for (int tries = 0; tries < 8 && block.empty(); ++tries) {
                block = r.Block(encoder, type, static_cast<uint8_t>(index), code);
            }
            bacnet::PrivateTransferData data;
            data.vendor_id = kVendor;
            data.service_number = 1;
            data.parameters = block.data();
            data.parameters_len = block.size();
            const size_t n = bacnet::EncodePrivateTransfer(apdu, sizeof apdu, 0, data);
            // A line whose encoding gives n == 0 is left out of the image. Each kept line ends in
            // CRLF, which LinesOf removes again.
            if (n > 0) image += HexLine(apdu, n) + "\r\n";
        }
    }
    for (uint32_t log = 0; log < kTrendLogs; ++log) {
        // Property 10010 holds the log's data type as an application-tagged unsigned. Skipping its
        // one tag octet gives the value, and that value sets the last property index written for
        // this log.
        std::map<uint32_t, test::ValueOctets> values = r.TrendLog(true);
        uint32_t data_type = 0;
        const test::ValueOctets& dt = values[10010];
        bacnet::DecodeUnsigned(dt.data() + 1, dt.size() - 1, static_cast<uint32_t>(dt.size() - 1), &data_type);
        for (size_t i = trendlog::kFirstWritePropertyIndex; i <= trendlog::LastTrendLogPropertyIndex(data_type); ++i) {
            const uint32_t p = trendlog::TrendLogPropertyTable[i];
            const test::ValueOctets& v = values[p];
            // WriteProperty to object type 20 (trend log) with `log` as the instance, one request
            // per property value.
            const size_t n = bacnet::EncodeWritePropertyRequest(apdu, sizeof apdu, 0, 20, log, p, v.data(), v.size());
            if (n > 0) image += HexLine(apdu, n) + "\r\n";
        }
    }
    return image;
}

// The section a line of the image belongs to, as Get Config names it.
std::string SectionOf(const std::string& line, command::ControllerModel model) {
    // Drops the four-digit length prefix. The first four APDU octets are the confirmed-request
    // header, so octet 3 is the service choice and the tags begin at octet 4.
    const std::vector<uint8_t> apdu = test::Octets(line.substr(4));
    const std::vector<std::string> tags = test::WalkTags(apdu.data() + 4, apdu.size() - 4);
    if (apdu[3] == bacnet::kServiceConfirmedPrivateTransfer) {
        // [0] vendor, [1] service, {2, U type, U index
        const int type = atoi(tags.at(3).c_str() + 1);
        const std::string index = tags.at(4).substr(1);
        static const char* const kNames[] = {"General", "Analog Input", "Digital Input", "Analog Output",
                                             "Digital Output", "Meter", "Modbus Point"};
        if (type == 0) return "General";
        // Block type 5 is named after the model: the WM model calls it Wireless, every other model
        // M-Bus.
        if (type == 5) return std::string(model == command::kQtr5100WM ? "Wireless" : "M-Bus") + " Meter: " + index;
        return std::string(kNames[type]) + ": " + index;
    }
    // WriteProperty: [0] object identifier, [1] property.
    const uint8_t* oid = apdu.data() + 5;
    // The instance is the low 22 bits of the object identifier. oid[0] is the context tag octet.
    // For trend log 3 (type 20), the octets 05 00 00 03 give (0x00 & 0x3F) << 16 | 0x00 << 8 |
    // 0x03 = 3.
    const uint32_t instance = (static_cast<uint32_t>(oid[1] & 0x3F) << 16) | (oid[2] << 8) | oid[3];
    return "Trend Log: " + std::to_string(instance);
}

// Splits on '\n', strips a trailing '\r' and drops empty lines. This lets lines from the image and
// from got.hex compare equal whatever their endings.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

class CliRoundTrip : public test::CliE2eTest {
protected:
    CliRoundTrip() : CliE2eTest(kLane) {}

    void RoundTrip(uint32_t seed, const Model& model) {
        SCOPED_TRACE(std::string(model.name) + " seed " + std::to_string(seed));
        const std::string image = RandomImage(seed, model.code);
        test::WriteFile(File("held.hex"), image);
        StartSim({"--device", SimDevice(1201), "--model", model.name, "--trend-logs", std::to_string(kTrendLogs),
                  "--image", File("held.hex")},
                 {1201});
        test::CliResult get = Cli({"get", "1201", File("got.txt")});
        // The simulator is stopped once `get` has finished, because `hex` only converts the text
        // file and needs no controller.
        StopSim();
        ASSERT_EQ(get.status, 0) << TW_CLI_DUMP(get);
        test::CliResult hex = Cli({"hex", File("got.txt")});
        ASSERT_EQ(hex.status, 0) << TW_CLI_DUMP(hex) << Read("got.txt");

        const std::vector<std::string> held = LinesOf(image);
        // `hex` writes got.hex next to got.txt, and that file is what gets compared here.
        const std::vector<std::string> made = LinesOf(Read("got.hex"));
        std::map<std::string, std::vector<std::string>> by_section_held;
        std::map<std::string, std::vector<std::string>> by_section_made;
        for (const std::string& l : held) by_section_held[SectionOf(l, model.code)].push_back(l);
        for (const std::string& l : made) by_section_made[SectionOf(l, model.code)].push_back(l);
        // The held image and the converted file must cover the same number of sections.
        EXPECT_EQ(by_section_made.size(), by_section_held.size());
        size_t differing = 0;
        for (const auto& [section, lines] : by_section_held) {
            // Indexing with [] gives an empty list for a section that the converted file lacks, so
            // that section counts as differing.
            if (by_section_made[section] == lines) continue;
            ++differing;
            // Each differing section must be named on `get`'s standard error in a "Warning:
            // <section>, " line.
            EXPECT_NE(get.err.find("Warning: " + section + ", "), std::string::npos)
                << section << " differs without a warning\n"
                << get.err;
        }
        if (getenv("TW_ROUND_TRIP_VERBOSE") != nullptr) {
            fprintf(stderr, "%s: %zu lines held, %zu made, %zu sections differ\n%s", model.name, held.size(),
                    made.size(), differing, get.err.c_str());
        }
        // The status line says so too.
        if (differing > 0) {
            // When any section differs, the status line must carry text after "Config retrieved
            // ok".
            EXPECT_NE(get.out.find("Config retrieved ok, "), std::string::npos) << get.out;
        }
    }
};

TEST_F(CliRoundTrip, ControllersOfEveryModelHoldingRandomContents) {
    for (const Model& model : kModels) {
        for (uint32_t seed : kRegressionSeeds) RoundTrip(seed, model);
        // Besides the regression seeds, each model also runs with its own seed, 100 plus its code.
        // The loop stops after the first model with a failure.
        RoundTrip(100 + static_cast<uint32_t>(command::CodeOf(model.code)), model);
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tw
