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

const uint16_t kModels[] = {command::kQtr5100, command::kQtr5100WM, command::kQtr5100MM, command::kQtr5100MB,
                            command::kQtr5100SPMM};

// Random field values: mostly ones a configuration file gives, often any
// value of the field's width.
struct Random {
    std::mt19937 rng;
    uint32_t Pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }
    bool Wild() { return Pick(4) == 0; }
    uint32_t Word() { return static_cast<uint32_t>(rng()); }
    uint32_t Of(std::initializer_list<uint32_t> usual) {
        if (Wild()) return Word();
        return *(usual.begin() + Pick(static_cast<uint32_t>(usual.size())));
    }
    float Real() {
        if (Wild()) {
            uint32_t w = Word();
            float f;
            memcpy(&f, &w, sizeof f);
            return f;
        }
        return static_cast<float>(static_cast<int32_t>(Pick(20001)) - 10000) / static_cast<float>(1 + Pick(100));
    }
    template <size_t N>
    void Text(char (&field)[N]) {
        memset(field, 0, N);
        const size_t len = Pick(N);
        for (size_t i = 0; i < len; ++i) {
            uint32_t c = Wild() && Pick(4) == 0 ? 1 + Pick(255) : ' ' + Pick(95);
            field[i] = static_cast<char>(c);
        }
    }
};

template <class Head>
void RandomHead(Random& r, Head* h, std::initializer_list<uint32_t> object_types) {
    h->object_type = r.Of(object_types);
    h->object_id = r.Wild() ? r.Word() : r.Pick(4194303);
    r.Text(h->name);
    r.Text(h->description);
    r.Text(h->device_type);
    if constexpr (requires { h->units; }) h->units = r.Of({62, 95, 98, 5, 0});
}

template <class Scaled>
void RandomScale(Random& r, Scaled* s) {
    s->scale_type = static_cast<uint8_t>(r.Pick(2));
    s->integer_scale = static_cast<int32_t>(r.Of({1, 10, 100}));
    s->float_scale = r.Real();
    s->prescale_multiplier = r.Of({1, 0, 60});
    s->prescale_modulo_divider = r.Of({1, 0, 1000});
    s->max_present_value = r.Of({0, 99999});
}

void RandomUpload(Random& r, config::UploadGroup* g) {
    r.Text(g->server);
    r.Text(g->user_name);
    r.Text(g->password);
    r.Text(g->directory);
    r.Text(g->site_code);
    g->ftp_port = static_cast<uint16_t>(r.Of({0, 21, 2121}));
    g->upload_flags = static_cast<uint16_t>(r.Wild() ? r.Word() : r.Pick(5) | (r.Pick(2) << 4) | (r.Pick(5) << 8) |
                                                                        (r.Pick(8) << 13));
    g->time1 = static_cast<uint16_t>(r.Of({0, 600, 1439, 1440, 1500}));
    g->time2 = static_cast<uint16_t>(r.Of({0, 65535, 30, 1439}));
    g->overlap = static_cast<uint16_t>(r.Of({0, 15, 4000}));
}

std::vector<uint8_t> RandomBlock(Random& r, int type, uint8_t index, uint16_t model) {
    switch (type) {
        case config::kBlockGeneral: {
            config::GeneralConfig g{};
            g.controller_type = model;
            g.trend_log_layout = r.Wild() ? r.Word() : (r.Pick(5) << 16) | r.Pick(7);
            g.wireless_mode = static_cast<uint16_t>(r.Of({0}));
            g.serial_port = static_cast<uint16_t>(r.Of({0, 1}));
            g.baud_rate = r.Of({0, 9600, 19200});
            g.serial_flags = static_cast<uint16_t>(r.Wild() ? r.Word() : r.Pick(64));
            RandomUpload(r, &g.ftp1);
            RandomUpload(r, &g.ftp2);
            g.utc_offset = static_cast<int16_t>(r.Of({0, 60, static_cast<uint32_t>(-60), 780}));
            for (auto& s : g.time_server) r.Text(s);
            g.time_synch_interval = static_cast<uint16_t>(r.Of({0, 60, 64000}));
            g.time_synch_offset = static_cast<uint16_t>(r.Of({0, 30}));
            g.time_flags = static_cast<uint16_t>(r.Wild() ? r.Word() : r.Pick(2) | (r.Pick(4) << 14));
            r.Text(g.udp_server);
            r.Text(g.udp_file);
            r.Text(g.tcp_server);
            r.Text(g.tcp_file);
            r.Text(g.xml_server);
            r.Text(g.xml_file);
            g.udp_port = static_cast<uint16_t>(r.Word());
            g.tcp_port = static_cast<uint16_t>(r.Word());
            g.xml_port = static_cast<uint16_t>(r.Word());
            g.udp_interval = r.Of({0, 60});
            g.tcp_interval = r.Of({0, 60});
            g.xml_interval = r.Of({0, 60});
            return test::EncodeRecord(type, index, &g);
        }
        case config::kBlockAnalogInput: {
            config::AnalogInputConfig a{};
            RandomHead(r, &a, {0, 2});
            a.reserved1 = static_cast<uint8_t>(r.Of({0}));
            a.polarity = r.Of({0, 1});
            a.input_mode = r.Of({0, 1, 2, 3, 4, 5, 6});
            a.reserved2 = static_cast<uint8_t>(r.Of({0}));
            a.sensor_type = static_cast<int32_t>(r.Of({0, 3, 15, static_cast<uint32_t>(-1), static_cast<uint32_t>(-2),
                                                     static_cast<uint32_t>(-3), static_cast<uint32_t>(-6)}));
            for (float& c : a.coefficient) c = r.Real();
            a.filter_time = r.Of({0, 10});
            a.upper_limit = r.Of({0, 100});
            return test::EncodeRecord(type, index, &a);
        }
        case config::kBlockDigitalInput: {
            config::DigitalInputConfig d{};
            RandomHead(r, &d, {3, 5, 23, 0, 2});
            d.input_mode = static_cast<uint8_t>(r.Of({0, 1, 2}));
            d.trigger_type = static_cast<uint8_t>(r.Of({0, 1, 2}));
            d.polarity = r.Of({0, 1});
            RandomScale(r, &d);
            d.scaling = static_cast<uint8_t>(r.Of({255, 0, 1, 2}));
            d.factor = r.Of({1, 10});
            d.filter = static_cast<uint16_t>(r.Of({65535, 0, 50}));
            return test::EncodeRecord(type, index, &d);
        }
        case config::kBlockAnalogOutput: {
            config::AnalogOutputConfig a{};
            RandomHead(r, &a, {1, 2});
            a.output_mode = static_cast<uint8_t>(r.Of({0, 1}));
            a.polarity = r.Of({0, 1});
            a.lower_limit = r.Of({0, 10});
            a.upper_limit = r.Of({0, 100});
            return test::EncodeRecord(type, index, &a);
        }
        case config::kBlockDigitalOutput: {
            config::DigitalOutputConfig d{};
            RandomHead(r, &d, {4, 5});
            d.reserved = r.Of({0});
            d.output_mode = static_cast<uint8_t>(r.Of({0, 1, 2, 3}));
            d.polarity = r.Of({0, 1});
            d.reserved_real = r.Wild() ? r.Real() : 0.0f;
            d.mode_word1 = static_cast<uint16_t>(r.Of({0, 165, 10}));
            d.mode_word2 = static_cast<uint16_t>(r.Of({0, 5}));
            return test::EncodeRecord(type, index, &d);
        }
        case config::kBlockMeter: {
            config::MeterConfig m{};
            RandomHead(r, &m, {0, 2, 23, 65535});
            RandomScale(r, &m);
            m.address_match = static_cast<uint8_t>(r.Of({0, 1, 2, 4, 5, 0x80}));
            m.serial_number = r.Of({0x12345678, 0});
            m.manufacturer = static_cast<uint16_t>(r.Of({0x0442, 0x2C2D}));
            m.version = static_cast<uint8_t>(r.Word());
            m.type = static_cast<uint8_t>(r.Word());
            m.function_field = static_cast<uint8_t>(r.Of({0, 16, 32, 48}));
            m.tariff = r.Of({0, 1});
            m.unit_number = static_cast<uint16_t>(r.Of({0, 1}));
            m.vif = static_cast<uint8_t>(r.Word());
            m.vife_count = static_cast<uint8_t>(r.Pick(config::kMaxVife + 1));
            for (uint8_t& v : m.vife) v = static_cast<uint8_t>(r.Word());
            m.timeout = r.Of({0, 3600});
            m.scan_time = r.Of({0, 900});
            m.scan_offset = static_cast<int32_t>(r.Of({0, 30}));
            m.align_time = static_cast<uint8_t>(r.Pick(2));
            m.reset_type = static_cast<uint8_t>(r.Of({0, 1, 2}));
            m.primary_address = static_cast<uint8_t>(r.Of({0, 1, 250, 252}));
            return test::EncodeRecord(type, index, &m);
        }
        default: {
            config::ModbusPointConfig p{};
            RandomHead(r, &p, {0, 2, 3, 5, 23, 65535});
            p.mode = static_cast<uint8_t>(r.Of({0, 1, 2}));
            p.polarity = r.Of({0, 1});
            p.write_priority = static_cast<uint8_t>(r.Of({16, 8}));
            RandomScale(r, &p);
            p.slave_address = static_cast<uint8_t>(r.Of({1, 247}));
            p.register_type = static_cast<uint8_t>(r.Of({0, 1, 2, 3, 4}));
            p.register_number = static_cast<uint16_t>(r.Word());
            p.point_flags = static_cast<uint16_t>(r.Wild() ? r.Word()
                                                           : r.Pick(4) | (r.Pick(2) << 2) | (r.Pick(3) << 3) |
                                                                 (r.Of({0, 1, 2, 4, 14, 15}) << 6) |
                                                                 ((1 + r.Pick(4)) << 10) | (r.Pick(4) << 13));
            p.scan_time = r.Of({0, 10});
            return test::EncodeRecord(type, index, &p);
        }
    }
}

// The section that `block` prints, with the warnings it gives.
std::string PrintOne(const std::vector<uint8_t>& block) {
    test::PrinterOutput out;
    warnings.clear();
    test::PrintEncoded(block);
    return out.Text();
}

bool Named(const std::string& key) {
    for (const std::string& w : warnings) {
        if (w.find(", " + key + ": ") != std::string::npos) return true;
    }
    return false;
}

void CheckRoundTrip(uint32_t seed, uint16_t model, int type) {
    Random r{std::mt19937(seed * 131u + static_cast<uint32_t>(type) * 7u + model)};
    const uint8_t index = static_cast<uint8_t>(type == config::kBlockGeneral ? 0 : r.Pick(8));
    const std::vector<uint8_t> block = RandomBlock(r, type, index, model);
    if (block.empty()) return;  // a record the encoder refuses never reaches a device
    const std::string text = PrintOne(block);
    ASSERT_FALSE(text.empty());

    test::ConfigText file(text + "Trend Log : 0\n");
    command::g.ControllerType = model;
    const void* record = config::ReadSection(type, index);
    ASSERT_NE(record, nullptr) << "the file does not check: " << test::Status() << "\n" << text;
    const std::vector<std::string> before = test::WalkTags(block);
    const std::vector<std::string> after = test::WalkTags(test::EncodeRecord(type, index, record));

    BlockFieldNames names;
    size_t tail = 0;
    if (type == config::kBlockDigitalInput) tail = before.size() - 3 - 15;
    NamesOfBlock(static_cast<uint8_t>(type), model, tail, &names);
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
    void SetUp() override {
        command::ResetCommandState();
        ResetPrinterState();
        command::SetLossHook(Collect);
    }
    void TearDown() override { command::SetLossHook(nullptr); }
};

TEST_F(BlockRoundTrip, RandomBlocksOfEveryTypeAndModelReadBackOrNameEachDifference) {
    std::vector<uint32_t> seeds(std::begin(kRegressionSeeds), std::end(kRegressionSeeds));
    for (uint32_t s = 0; s < SeedCount(); ++s) seeds.push_back(1000 + s);
    for (uint16_t model : kModels) {
        for (uint32_t seed : seeds) {
            command::ResetCommandState();
            command::g.ControllerType = model;
            printer.general.controller_type = model;
            for (int type = config::kBlockGeneral; type <= config::kBlockModbusPoint; ++type) {
                SCOPED_TRACE("model " + std::to_string(model) + " seed " + std::to_string(seed) + " type " +
                             std::to_string(type));
                CheckRoundTrip(seed, model, type);
                if ((HasFatalFailure() || HasFailure()) && getenv("TW_ROUND_TRIP_ALL") == nullptr) return;
                // The general block just printed sets the meters' model again.
                printer.general.controller_type = model;
            }
        }
    }
}

}  // namespace
}  // namespace tw::transfer
