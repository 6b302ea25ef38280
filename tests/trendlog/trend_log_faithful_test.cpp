// What Get Config writes of a controller's trend logs must set the very
// values the controller holds, or say which it cannot: the readout against a
// controller played in the test process, and a round trip over random
// trend logs (device values -> section -> section reader -> written values).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bacnet/encoding.h"
#include "command/command_state.h"
#include "command/loss_report.h"
#include "command/scratch_file.h"
#include "support/config_fixture.h"
#include "support/random_contents.h"
#include "trendlog/fake_trend_log_device.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_print.h"
#include "trendlog/trend_log_readout.h"
#include "trendlog/trend_log_section.h"
#include "trendlog/trend_log_store.h"
#include "trendlog/trend_log_tables.h"

namespace tw::trendlog {
namespace {

using test::Answer;
using test::Bytes;

std::vector<std::string> warnings;
void Collect(const char* text) { warnings.emplace_back(text); }

// A warning counts for a key only when it contains "section, key:", for example "Trend Log: 1,
// Single Limit:". The colon requires the key to end exactly there.
bool Warned(const std::string& section, const std::string& key) {
    for (const std::string& w : warnings) {
        if (w.find(section + ", " + key + ":") != std::string::npos) return true;
    }
    return false;
}

// Flushes pending writes and reads the whole file from its start. It then seeks back to the end,
// so later output from the code under test is appended after what was read.
std::string FileText(FILE* f) {
    fflush(f);
    rewind(f);
    std::string all;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) all.append(chunk, n);
    fseek(f, 0, SEEK_END);
    return all;
}

// snprintf cuts text to N-1 characters and always terminates it, so over-long text fills the field
// instead of running past it.
template <size_t N>
void SetText(char (&field)[N], const std::string& text) {
    snprintf(field, N, "%s", text.c_str());
}

// This is the base log most cases start from. Flow alert is on, and the data type is real with the
// hysteresis bit set, so every alert property through Hysteresis is present. The single limit is
// the 99.25 that the Null-limit test looks for. The logged property is property 85 of object 0:3
// with no array index.
TrendLogConfig FloatAlertLog() {
    TrendLogConfig t{};
    SetText(t.Name, "Inlet");
    bacnet::SetUnspecifiedDateTime(&t.StartDate, &t.StartTime);
    bacnet::SetUnspecifiedDateTime(&t.StopDate, &t.StopTime);
    t.LoggedProperty = LoggedPropertyRef{0, 3, 85, bacnet::kNoArrayIndex};
    t.LogInterval = 900;
    t.FlowAlert = 1;
    SetText(t.MailServer, "smtp");
    SetText(t.UserName, "u");
    SetText(t.Password, "p");
    SetText(t.From, "f");
    SetText(t.To, "t");
    SetText(t.Subject, "s");
    SetText(t.MessageText, "m");
    t.DataType = kHysteresisPresent | 4;
    t.SingleLimit.real = 99.25f;
    t.MultipleLimit.real = 20.0f;
    t.WindowSize = 2;
    return t;
}

// Encodes octets as an application-tagged character string in the given character set, so a test
// can plant raw or invalid text in a property. The memcpy is skipped for empty input.
Bytes Text(uint8_t charset, const Bytes& octets) {
    bacnet::CharString s;
    s.encoding = charset;
    s.length = static_cast<uint32_t>(octets.size());
    if (!octets.empty()) memcpy(s.value, octets.data(), octets.size());
    uint8_t b[bacnet::kMaxApdu];
    size_t n = bacnet::EncodeApplicationCharacterString(b, sizeof b, s);
    return Bytes(b, b + n);
}

// Plays a controller inside the test process. SetUp adds the device object (type 8) to its object
// list, and AddLog adds each trend log (type 20) with property values built from a TrendLogConfig.
// ReadTrendLogs then writes its sections to a scratch file, which Section slices up.
class FaithfulReadout : public test::FakeDeviceFixture {
protected:
    void SetUp() override {
        FakeDeviceFixture::SetUp();
        file_ = command::OpenScratchFile();
        ctx.ConfigTextFile = file_;
        ctx.CommandMode = command::Mode::kRead;
        // Each case starts with no collected warnings. Every loss text goes through Collect, and
        // TearDown detaches the hook again before the file is closed.
        warnings.clear();
        command::ResetLossReport(ctx);
        command::SetLossHook(ctx, Collect);
        SetTrendLogProgress(ctx.trend_log_progress, [](void*, uint32_t, uint32_t, uint32_t) {});
        device_.object_list.push_back({8, device_.instance});
    }
    void TearDown() override {
        command::SetLossHook(ctx, nullptr);
        SetTrendLogProgress(ctx.trend_log_progress, nullptr);
        ctx.ConfigTextFile = nullptr;
        fclose(file_);
        FakeDeviceFixture::TearDown();
    }
    void AddLog(uint32_t instance, const TrendLogConfig& t) {
        device_.object_list.push_back({20, instance});
        // A test can later replace one encoded value through device_.logs[instance][property],
        // which is how Null limits and odd names are planted.
        device_.logs[instance] = test::PropertiesOf(t, instance);
    }
    // Counts the requests the fake device received with a given service code, to pin how many
    // round trips a readout took.
    size_t RequestsOf(uint8_t service) const {
        size_t n = 0;
        for (const test::DeviceRequest& r : device_.requests) n += r.service == service ? 1 : 0;
        return n;
    }
    // The section of trend log `instance` in the file.
    std::string Section(uint32_t instance) {
        const std::string text = FileText(file_);
        // The header includes CR LF so that instance 1 does not match "Trend Log: 10".
        const std::string head = "Trend Log: " + std::to_string(instance) + "\r\n";
        size_t at = text.find(head);
        if (at == std::string::npos) return "(none)";
        // The slice runs to the next header or to the end of the file. "(none)" makes a missing
        // section visible in failure messages.
        size_t end = text.find("Trend Log: ", at + head.size());
        return text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    }
    FILE* file_ = nullptr;
};

TEST_F(FaithfulReadout, NullLimitsAreNotTakenFromTheTrendLogBefore) {
    AddLog(0, FloatAlertLog());
    TrendLogConfig second = FloatAlertLog();
    AddLog(1, second);
    // Log 1 answers Null for both limits while log 0 holds 99.25. The checks below require log 1
    // to print 0 with a warning instead of keeping log 0's value.
    device_.logs[1][10011] = Bytes{0x00};  // Null
    device_.logs[1][10012] = Bytes{0x00};
    ASSERT_TRUE(ReadTrendLogs(ctx)) << test::Status(ctx);
    EXPECT_NE(Section(0).find("  Single Limit    : 99.25\r\n"), std::string::npos) << Section(0);
    const std::string s1 = Section(1);
    EXPECT_EQ(s1.find("99.25"), std::string::npos) << s1;
    EXPECT_NE(s1.find("  Single Limit    : 0\r\n  Multiple Limit  : 0\r\n"), std::string::npos) << s1;
    EXPECT_TRUE(Warned("Trend Log: 1", "Single Limit"));
    EXPECT_TRUE(Warned("Trend Log: 1", "Multiple Limit"));
    // Log 0's real limit must print without any warning, so the warnings above belong to log 1
    // alone.
    EXPECT_FALSE(Warned("Trend Log: 0", "Single Limit"));
}

TEST_F(FaithfulReadout, ConstructedValuesKeepOneRequestPerTrendLog) {
    // Each of the eight logs carries a nested constructed value. The counts below require one
    // ReadPropertyMultiple per log plus a single ReadProperty for the object list, so nesting must
    // not cost extra requests.
    for (uint32_t i = 0; i < 8; ++i) {
        AddLog(i, FloatAlertLog());
        // event-time-stamps: three BACnetTimeStamps, one a date-time, nested.
        device_.logs[i][130] = Bytes{0x0E, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x0F, 0x19, 0x05,
                                     0x2E, 0xA4, 0x73, 0x01, 0x02, 0x03, 0xB4, 0x01, 0x02, 0x03, 0x04, 0x2F};
    }
    ASSERT_TRUE(ReadTrendLogs(ctx)) << test::Status(ctx);
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadPropertyMultiple), 8u);
    EXPECT_EQ(RequestsOf(bacnet::kServiceReadProperty), 1u);  // the object list
}

TEST_F(FaithfulReadout, FailureTextNamesTheRequestThatFailed) {
    AddLog(0, FloatAlertLog());
    device_.whole_list = Answer::kReject;   // "Error: Received REJECT response 5:62" once
    device_.elements = Answer::kEmptyAck;   // then an answer that decodes to nothing
    // After the reject, the status must name the object list request that finally failed, not keep
    // the reject text.
    EXPECT_FALSE(ReadTrendLogs(ctx));
    EXPECT_EQ(test::Status(ctx), "Error: Unexpected response to Read Property Object List request");
}

TEST_F(FaithfulReadout, CharacterSetsBecomeUtf8AndTheRestIsEscapedAndNamed) {
    struct Case {
        uint8_t charset;
        Bytes octets;
        const char* shown;
        bool warned;
    };
    // Each case gives a character set, its octets, the text expected after the Name key and
    // whether Name is warned. Convertible sets become UTF-8 silently. DBCS octets, invalid UTF-8
    // and control characters are written as backslash escapes and warned.
    const Case cases[] = {
        {4, {0x00, 'P', 0x00, 'u', 0x00, 'm', 0x00, 'p', 0x00, 0xE9}, "Pump\xC3\xA9", false},  // UCS-2
        {5, {'C', 'a', 'f', 0xE9}, "Caf\xC3\xA9", false},                                     // ISO 8859-1
        {3, {0, 0, 0, 'A', 0, 1, 0xF6, 0x00}, "A\xF0\x9F\x98\x80", false},                    // UCS-4
        {0, {'a', 0xC3, 0xA9}, "a\xC3\xA9", false},                                           // UTF-8
        {1, {0x81, 0x40}, "\\x81\\x40", true},                                                 // DBCS
        {0, {'a', 0xE9, 'b'}, "a\\xe9b", true},                                               // invalid UTF-8
        {0, {'a', '\n', 'b', 0x1B, '[', '2', 'J'}, "a\\nb\\x1b[2J", true},                    // controls
    };
    uint32_t instance = 0;
    // Adds one log per case, as instances 0 to 6. The next loop then replaces property 77 of the
    // log with the same index.
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) AddLog(instance++, FloatAlertLog());
    instance = 0;
    for (const Case& c : cases) device_.logs[instance++][77] = Text(c.charset, c.octets);
    ASSERT_TRUE(ReadTrendLogs(ctx)) << test::Status(ctx);
    instance = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string s = Section(instance);
        EXPECT_NE(s.find(std::string("  Name            : ") + c.shown + "\r\n"), std::string::npos) << s;
        EXPECT_EQ(Warned("Trend Log: " + std::to_string(instance), "Name"), c.warned);
        ++instance;
    }
}

// ---- The printer on its own: each case either reads back or is named ----

class FaithfulPrint : public ::testing::Test {
protected:
    app::Command ctx;
    void SetUp() override {
        warnings.clear();
        command::ResetLossReport(ctx);
        command::SetLossHook(ctx, Collect);
        SetTrendLogProgress(ctx.trend_log_progress, [](void*, uint32_t, uint32_t, uint32_t) {});
    }
    void TearDown() override {
        command::SetLossHook(ctx, nullptr);
        SetTrendLogProgress(ctx.trend_log_progress, nullptr);
    }
    // Each call prints into a fresh scratch file, so the returned text holds only this trend log's
    // section. The file is detached from ctx before it is closed.
    std::string Print(const TrendLogConfig& t, uint32_t instance) {
        FILE* f = command::OpenScratchFile();
        ctx.ConfigTextFile = f;
        ctx.TrendLogSettings = t;
        PrintTrendLog(ctx, instance);
        std::string text = FileText(f);
        ctx.ConfigTextFile = nullptr;
        fclose(f);
        return text;
    }
};

TEST_F(FaithfulPrint, EveryValueReadsBackOrIsNamed) {
    struct Case {
        const char* what;
        void (*change)(TrendLogConfig&);
        const char* line;  // expected in the section; empty for none
        const char* warned_key;  // nullptr: reads back exactly
    };
    // Each case changes the base log, gives a line the section must contain, and names the key
    // that must be warned. A null key means the printed section has to read back exactly, with no
    // warning at all.
    const Case cases[] = {
        {"proprietary object type", [](TrendLogConfig& t) { t.LoggedProperty.object_type = 130; },
         "  Logged Property : 130:3:present-value\r\n", nullptr},
        {"remote device", [](TrendLogConfig& t) { t.LoggedProperty.device_instance = 1201; },
         "  Logged Property : analog input:3:present-value\r\n  Logged Device   : 1201\r\n", nullptr},
        {"server type without a name", [](TrendLogConfig& t) { t.ServerType = 7; }, "  Server Type     : 7\r\n",
         nullptr},
        {"name of 40 characters", [](TrendLogConfig& t) { SetText(t.Name, std::string(40, 'n')); }, "", "Name"},
        {"log interval 50", [](TrendLogConfig& t) { t.LogInterval = 50; }, "  Log Interval    : 50\r\n",
         "Log Interval"},
        {"line feed in the name", [](TrendLogConfig& t) { SetText(t.Name, "a\\nb"); t.AlteredTexts = kGotName; },
         "  Name            : a\\nb\r\n", "Name"},
        {"boolean hysteresis true",
         [](TrendLogConfig& t) {
             t.DataType = kHysteresisPresent;
             t.Hysteresis.boolean = 1;
         },
         "  Hysteresis      : True\r\n", "Hysteresis"},
        {"data type without bit 7", [](TrendLogConfig& t) { t.DataType = 4; }, "", "Data Type/Limit Type"},
        {"start time", [](TrendLogConfig& t) { t.StartDate = {2015, 3, 5, 4}; t.StartTime = {14, 0, 0, 0}; },
         "  Start Time      : 05/03/2015 14:00:00\r\n", "Start Time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        TrendLogConfig t = FloatAlertLog();
        c.change(t);
        const std::string text = Print(t, 4);
        // An empty expected line skips the text check for cases whose printed form is not pinned.
        if (c.line[0] != '\0') {
            EXPECT_NE(text.find(c.line), std::string::npos) << text;
        }
        // The section always reads back: the file checks ok.
        {
            test::ConfigText file(ctx, text);
            ReadTrendLogSection(ctx, 4);
            EXPECT_FALSE(test::Failed(ctx)) << test::Status(ctx) << "\n" << text;
        }
        if (c.warned_key == nullptr) {
            // gtest builds the streamed message only when the check fails, so front() is reached
            // only when warnings is non-empty.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        } else {
            EXPECT_TRUE(Warned("Trend Log: 4", c.warned_key)) << (warnings.empty() ? "" : warnings.front());
        }
    }
}

// ---- Round trip over random trend logs ----

const char* KeyOf(uint32_t property) {
    // Maps each compared property to its section key. at() throws for any other number, so a
    // property added to the compared range fails the test until it gets a key here.
    static const std::map<uint32_t, const char*> keys = {
        {77, "Name"}, {28, "Description"}, {133, "Enable"}, {197, "Logging Type"}, {132, "Logged Property"},
        {134, "Log Interval"}, {193, "Align Intervals"}, {195, "Interval Offset"}, {144, "Stop When Full"},
        {10001, "User Name"}, {10002, "Password"}, {10003, "From"}, {10004, "To"}, {10005, "Mail Server"},
        {10006, "Server Type"}, {10007, "Subject"}, {10008, "Message Text"}, {10009, "Reading Type"},
        {10010, "Data Type/Limit Type"}, {10011, "Single Limit"}, {10012, "Multiple Limit"},
        {10013, "Window Size"}, {10014, "Flow Alert"}, {10015, "Hysteresis"}};
    return keys.at(property);
}

// Seeds that once found a fault.
const uint32_t kRegressionSeeds[] = {1u, 7u, 42u};

// A positive atol value from TW_ROUND_TRIP_SEEDS replaces the default of 1500. Zero, negative or
// non-numeric values keep 1500.
uint32_t SeedCount() {
    const char* env = getenv("TW_ROUND_TRIP_SEEDS");
    if (env != nullptr && atol(env) > 0) return static_cast<uint32_t>(atol(env));
    return 1500;
}

TEST_F(FaithfulPrint, RandomTrendLogsReadBackOrNameEachDifference) {
    // The regression seeds run first, then seeds from 1000 upward, which is 1000 to 2499 by
    // default.
    std::vector<uint32_t> seeds(std::begin(kRegressionSeeds), std::end(kRegressionSeeds));
    for (uint32_t s = 0; s < SeedCount(); ++s) seeds.push_back(1000 + s);
    for (uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        test::RandomContents r(seed);
        // Settings and the received-property mask are reset for each seed, so nothing stored for
        // an earlier seed leaks into this print.
        ctx.TrendLogSettings = TrendLogConfig{};
        ctx.ReceivedProperties = 0;
        const std::map<uint32_t, Bytes> device = r.TrendLog(true);
        // Each random value is decoded and stored as a readout would store it, so held is what the
        // controller's values become in memory.
        for (const auto& [p, values] : device) {
            bacnet::PropertyReference ref;
            ref.property = p;
            ASSERT_GE(bacnet::DecodePropertyValues(values.data(), values.size(), p, -1, &ref.value), 0);
            StoreTrendLogProperty(ctx, &ref);
        }
        const TrendLogConfig held = ctx.TrendLogSettings;
        warnings.clear();
        const std::string text = Print(held, 3);

        test::ConfigText file(ctx, text);
        ReadTrendLogSection(ctx, 3);
        ASSERT_FALSE(test::Failed(ctx)) << test::Status(ctx) << "\n" << text;
        const TrendLogConfig back = ctx.TrendLogSettings;
        // Compares written properties from kFirstWritePropertyIndex up to the table's last entry,
        // which is excluded. The start and stop time properties (142, 143) and 10000 are skipped
        // and have no key in KeyOf.
        for (size_t i = kFirstWritePropertyIndex; i + 1 < kTrendLogPropertyCount; ++i) {
            const uint32_t p = TrendLogPropertyTable[i];
            if (p == 142 || p == 143 || p == 10000) continue;
            // A property counts as present only when its index lies within what DataType allows. A
            // read-back that changes the hysteresis bit therefore shows up as a difference in
            // presence.
            const bool in_held = i <= LastTrendLogPropertyIndex(held.DataType);
            const bool in_back = i <= LastTrendLogPropertyIndex(back.DataType);
            const Bytes a = in_held ? test::PropertiesOf(held, 3)[p] : Bytes{};
            const Bytes b = in_back ? test::PropertiesOf(back, 3)[p] : Bytes{};
            // Equal encodings with equal presence need no warning. Any other difference must be
            // warned under the property's key.
            if (a == b && in_held == in_back) continue;
            EXPECT_TRUE(Warned("Trend Log: 3", KeyOf(p))) << "property " << p << " differs unnamed\n" << text;
        }
    }
}

}  // namespace
}  // namespace tw::trendlog
