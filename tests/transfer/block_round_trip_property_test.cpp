// Every block a controller can hold, printed by Get Config, must read back
// with Check Config, and Set Config of the file must send the very same
// values, or Get Config must name each value that differs. Random blocks of
// every type for every model: record -> block -> section -> section reader
// -> block again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "command/command_state.h"
#include "command/loss_report.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "support/config_fixture.h"
#include "support/random_contents.h"
#include "support/tag_walker.h"
#include "transfer/block_decoder.h"
#include "transfer/block_field_names.h"
#include "transfer/printer_fixture.h"

namespace tw::transfer {
namespace {

std::vector<std::string> warnings;
void Collect(const char* text) { warnings.emplace_back(text); }

// Seeds that once found a fault; each runs for every model.
const uint32_t kRegressionSeeds[] = {3u, 11u, 58u};

uint32_t SeedCount() {
    const char* env = getenv("TW_ROUND_TRIP_SEEDS");
    if (env != nullptr && atol(env) > 0) return static_cast<uint32_t>(atol(env));
    return 400;  // times five models, seven block types each
}

const command::ControllerModel kModels[] = {command::kQtr5100, command::kQtr5100WM, command::kQtr5100MM,
                                            command::kQtr5100MB, command::kQtr5100SPMM};

// The section that `block` prints, with the warnings it gives.
std::string PrintOne(TransferState& ctx, const std::vector<uint8_t>& block) {
    test::PrinterOutput out(ctx);
    warnings.clear();
    test::PrintEncoded(ctx, block);
    return out.Text();
}

bool Named(const std::string& key) {
    for (const std::string& w : warnings) {
        if (w.find(", " + key + ": ") != std::string::npos) return true;
    }
    return false;
}

void CheckRoundTrip(TransferState& ctx, uint32_t seed, command::ControllerModel model, config::BlockType type) {
    const uint16_t code = static_cast<uint16_t>(command::CodeOf(model));
    test::RandomContents r(seed * 131u + static_cast<uint32_t>(config::BlockCode(type)) * 7u + code);
    const uint8_t index = static_cast<uint8_t>(type == config::kBlockGeneral ? 0 : r.Pick(8));
    const std::vector<uint8_t> block = r.Block(ctx, type, index, code);
    if (block.empty()) return;  // a record the encoder refuses never reaches a device
    const std::string text = PrintOne(ctx, block);
    ASSERT_FALSE(text.empty());

    test::ConfigText file(ctx, text + "Trend Log : 0\n");
    ctx.ControllerType = model;
    const void* record = config::ReadSection(ctx, type, index);
    ASSERT_NE(record, nullptr) << "the file does not check: " << test::Status(ctx) << "\n" << text;
    const std::vector<std::string> before = test::WalkTags(block);
    const std::vector<std::string> after = test::WalkTags(test::EncodeRecord(ctx, type, index, record));

    BlockFieldNames names;
    size_t tail = 0;
    if (type == config::kBlockDigitalInput) tail = before.size() - 3 - 15;
    NamesOfBlock(type, model, tail, &names);
    for (size_t i = 3; i < before.size() || i < after.size(); ++i) {
        const std::string a = i < before.size() ? before[i] : "(none)";
        const std::string b = i < after.size() ? after[i] : "(none)";
        if (a == b) continue;
        const size_t field = i - 3;
        const std::string key = field < names.count ? names.name[field] : "value " + std::to_string(field + 1);
        EXPECT_TRUE(Named(key)) << key << ": " << a << " came back as " << b << "\n" << text;
    }
}

class BlockRoundTrip : public ::testing::Test {
protected:
    app::Command ctx;
    void SetUp() override { command::SetLossHook(ctx, Collect); }
    void TearDown() override { command::SetLossHook(ctx, nullptr); }
};

// Blocks as controllers were found to hold them: each prints a section that
// reads back, with the values it cannot keep named.
TEST_F(BlockRoundTrip, BlocksSeenOnSitesReadBack) {
    struct Case {
        const char* what;
        config::BlockType type;
        std::vector<uint8_t> block;
        const char* line;       // in the printed section
        const char* named_key;  // nullptr: kept exactly
    };
    config::GeneralConfig synch{};
    synch.controller_type = command::CodeOf(command::kQtr5100);
    synch.time_synch_interval = 60;  // servers left empty
    config::AnalogInputConfig units{};
    units.object_type = 0;
    units.units = 300;  // no name
    units.sensor_type = -1;  // NONE: keeps its coefficients
    snprintf(units.name, sizeof units.name, "%s", "x");
    config::ModbusPointConfig mode{};
    mode.register_type = 3;
    mode.mode = 7;
    mode.object_type = 2;
    mode.write_priority = 16;
    mode.point_flags = 1u << 10;
    const Case cases[] = {
        {"time synchronisation without servers", config::kBlockGeneral,
         test::EncodeRecord(ctx, config::kBlockGeneral, 0, &synch),
         "Time Synch  : Enabled\r\nServer 1    : \r\nServer 2    : \r\nServer 3    : \r\n", nullptr},
        {"units without a name", config::kBlockAnalogInput,
         test::EncodeRecord(ctx, config::kBlockAnalogInput, 2, &units), "  Units       : 300\r\n", nullptr},
        {"an unknown Modbus mode", config::kBlockModbusPoint,
         test::EncodeRecord(ctx, config::kBlockModbusPoint, 4, &mode), "  Mode         : Command\r\n", "Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.ControllerType = command::kQtr5100;
        ctx.printer.general.controller_type = command::CodeOf(command::kQtr5100);
        const std::string text = PrintOne(ctx, c.block);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
        test::ConfigText file(ctx, text + "Trend Log : 0\n");
        const uint8_t index = static_cast<uint8_t>(test::WalkTags(c.block).at(1).substr(1).front() - '0');
        EXPECT_NE(config::ReadSection(ctx, c.type, index), nullptr) << test::Status(ctx) << "\n" << text;
        if (c.named_key == nullptr) {
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            EXPECT_TRUE(Named(c.named_key)) << text;
        }
    }
}

TEST_F(BlockRoundTrip, RandomBlocksOfEveryTypeAndModelReadBackOrNameEachDifference) {
    std::vector<uint32_t> seeds(std::begin(kRegressionSeeds), std::end(kRegressionSeeds));
    for (uint32_t s = 0; s < SeedCount(); ++s) seeds.push_back(1000 + s);
    for (command::ControllerModel model : kModels) {
        for (uint32_t seed : seeds) {
            ctx.ControllerType = model;
            ctx.printer.general.controller_type = static_cast<uint16_t>(command::CodeOf(model));
            for (int type = config::BlockCode(config::kBlockGeneral);
                 type <= config::BlockCode(config::kBlockModbusPoint); ++type) {
                SCOPED_TRACE("model " + std::to_string(command::CodeOf(model)) + " seed " + std::to_string(seed) +
                             " type " + std::to_string(type));
                CheckRoundTrip(ctx, seed, model, config::BlockTypeOf(type));
                if ((HasFatalFailure() || HasFailure()) && getenv("TW_ROUND_TRIP_ALL") == nullptr) return;
                // The general block just printed sets the meters' model again.
                ctx.printer.general.controller_type = static_cast<uint16_t>(command::CodeOf(model));
            }
        }
    }
}

}  // namespace
}  // namespace tw::transfer
