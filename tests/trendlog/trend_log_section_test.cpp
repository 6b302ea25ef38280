/*
 * Tests the reader of one trend-log section of a configuration file, value by value and error by
 * error. A section is an ordered list of key and value pairs, edited with Set and rendered by
 * Render as indented "key : value" lines ending in CR LF. It is fed to ReadTrendLogSection through
 * a ConfigText, and results are checked in ctx.TrendLogSettings. Error texts come from
 * test::Status, whose line numbers LineOf derives from the same pairs. Several tests read sections
 * in turn from one file, each call going on where the one before stopped.
 */
#include "trendlog/trend_log_section.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "support/config_fixture.h"
#include "trendlog/trend_log_config.h"

namespace tw::trendlog {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// A complete section with the flow alert on; tests change single values.
Lines AlertSection(uint32_t index = 0) {
    // Returns the 28 lines in the order the reader demands. The header value is `index`, which
    // must match the index passed to the reader.
    return {
        {"Trend Log", std::to_string(index)},
        {"Name", "Inlet flow"},
        {"Description", "Main inlet, north"},
        {"Enable", "Yes"},
        {"Start Time", ""},
        {"Stop Time", ""},
        {"Logging Type", "Polled"},
        {"Logged Property", "analog input:3:present-value"},
        {"Log Interval", "900"},
        {"Align Intervals", "Yes"},
        {"Interval Offset", "30"},
        {"Stop When Full", "No"},
        {"Reading Type", "Delta"},
        {"Flow Alert", "On"},
        {"Mail Server", "smtp.example.com"},
        {"Server Type", "GMail"},
        {"User Name", "alerts"},
        {"Password", "s3cret"},
        {"From", "plant@example.com"},
        {"To", "ops@example.com"},
        {"Subject", "Flow alert"},
        {"Message Text", "Inlet flow out of range"},
        {"Data Type", "Floating Point"},
        {"Limit Type", "high"},
        {"Hysteresis", "0.5"},
        {"Single Limit", "2.5"},
        {"Multiple Limit", "10"},
        {"Window Size", "4"},
    };
}

// The section up to and including "Flow Alert : Off".
Lines QuietSection(uint32_t index = 0) {
    // Keeps the first 14 lines, header through Flow Alert, and turns the alert off; no alert lines
    // follow Off.
    Lines lines = AlertSection(index);
    lines.resize(14);
    lines.back().second = "Off";
    return lines;
}

// Changes the first line with `key`. An unknown key fails the test instead of silently adding a
// line.
void Set(Lines& lines, const std::string& key, const std::string& value) {
    for (auto& [k, v] : lines) {
        if (k == key) {
            v = value;
            return;
        }
    }
    ADD_FAILURE() << "no key " << key;
}

// Returns the 1-based line number, as the reader reports it, or 0 when the key is absent.
int LineOf(const Lines& lines, const std::string& key) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].first == key) return static_cast<int>(i) + 1;
    }
    return 0;
}

std::string Render(const Lines& lines) {
    std::string text;
    // Labels are not padded to one width as the printer's are, so the reader accepts any spacing
    // before the colon.
    for (const auto& [k, v] : lines) text += "  " + k + " : " + v + "\r\n";
    return text;
}

// Reads `lines` as trend log `index`; true when it read without error.
bool ReadAs(app::Command& ctx, const Lines& lines, uint32_t index = 0) {
    test::ConfigText file(ctx, Render(lines));
    ReadTrendLogSection(ctx, index);
    // A read counts as good when the fixture records no failure.
    return !test::Failed(ctx);
}

const TrendLogConfig& T(app::Command& ctx) { return ctx.TrendLogSettings; }

TEST(TrendLogSection, ReadsAFullAlertSection) {
    app::Command ctx;
    // Filling the settings with 0xAB bytes exposes any field the reader leaves unwritten.
    memset(static_cast<void*>(&ctx.TrendLogSettings), 0xAB, sizeof ctx.TrendLogSettings);
    Lines lines = AlertSection(5);
    // A real start time in the file must still be stored as unspecified.
    Set(lines, "Start Time", "05/03/2015 14:00:00");
    ASSERT_TRUE(ReadAs(ctx, lines, 5)) << test::Status(ctx);
    EXPECT_EQ(T(ctx).Instance, 5u);
    EXPECT_STREQ(T(ctx).Name, "Inlet flow");
    EXPECT_STREQ(T(ctx).Description, "Main inlet, north");
    EXPECT_EQ(T(ctx).Enable, 1);
    // Start and stop times in the file are ignored: both fully unspecified.
    for (const bacnet::BacDate* d : {&T(ctx).StartDate, &T(ctx).StopDate}) {
        // Year 2155 with 255 in every other field is the fully unspecified value, which the
        // printer shows as empty.
        EXPECT_EQ(d->year, 2155);
        EXPECT_EQ(d->month, 255);
        EXPECT_EQ(d->day, 255);
        EXPECT_EQ(d->weekday, 255);
    }
    for (const bacnet::BacTime* t : {&T(ctx).StartTime, &T(ctx).StopTime}) {
        EXPECT_EQ(t->hour, 255);
        EXPECT_EQ(t->minute, 255);
        EXPECT_EQ(t->second, 255);
        EXPECT_EQ(t->hundredths, 255);
    }
    // Polled reads as 0; Delta further down reads as 0 too.
    EXPECT_EQ(T(ctx).LoggingType, 0u);
    EXPECT_EQ(T(ctx).LoggedProperty.object_type, 0);
    EXPECT_EQ(T(ctx).LoggedProperty.object_instance, 3u);
    EXPECT_EQ(T(ctx).LoggedProperty.property, 85u);
    EXPECT_EQ(T(ctx).LoggedProperty.array_index, 0xFFFFFFFFu);
    EXPECT_EQ(T(ctx).LogInterval, 900u);
    EXPECT_EQ(T(ctx).AlignIntervals, 1);
    EXPECT_EQ(T(ctx).IntervalOffset, 30u);
    EXPECT_EQ(T(ctx).StopWhenFull, 0);
    EXPECT_EQ(T(ctx).ReadingType, 0u);
    EXPECT_EQ(T(ctx).FlowAlert, 1);
    EXPECT_STREQ(T(ctx).MailServer, "smtp.example.com");
    EXPECT_EQ(T(ctx).ServerType, 1u);
    EXPECT_STREQ(T(ctx).UserName, "alerts");
    EXPECT_STREQ(T(ctx).Password, "s3cret");
    EXPECT_STREQ(T(ctx).From, "plant@example.com");
    EXPECT_STREQ(T(ctx).To, "ops@example.com");
    EXPECT_STREQ(T(ctx).Subject, "Flow alert");
    EXPECT_STREQ(T(ctx).MessageText, "Inlet flow out of range");
    // Floating Point gives 4, with 128 for the hysteresis bit; bit 6 stays clear because the limit
    // is high.
    EXPECT_EQ(T(ctx).DataType, 4u + 128u);
    EXPECT_FLOAT_EQ(T(ctx).Hysteresis.real, 0.5f);
    EXPECT_FLOAT_EQ(T(ctx).SingleLimit.real, 2.5f);
    EXPECT_FLOAT_EQ(T(ctx).MultipleLimit.real, 10.0f);
    EXPECT_EQ(T(ctx).WindowSize, 4u);
}

// Keyword values match whatever their case and map to their codes.
TEST(TrendLogSection, KeywordsIgnoreCaseAndPickTheirCodes) {
    app::Command ctx;
    Lines lines = AlertSection();
    Set(lines, "Enable", "no");
    Set(lines, "Logging Type", "TRIGGERED");
    Set(lines, "Align Intervals", "NO");
    Set(lines, "Stop When Full", "yes");
    Set(lines, "Reading Type", "direct");
    Set(lines, "Server Type", "custom");
    Set(lines, "Data Type", "eNuM");
    Set(lines, "Limit Type", "LO");
    ASSERT_TRUE(ReadAs(ctx, lines)) << test::Status(ctx);
    EXPECT_EQ(T(ctx).Enable, 0);
    EXPECT_EQ(T(ctx).LoggingType, 2u);
    EXPECT_EQ(T(ctx).AlignIntervals, 0);
    EXPECT_EQ(T(ctx).StopWhenFull, 1);
    EXPECT_EQ(T(ctx).ReadingType, 1u);
    EXPECT_EQ(T(ctx).ServerType, 3u);
    EXPECT_EQ(T(ctx).DataType, 0xC3u);  // enumerated, low, hysteresis present

    // The remaining server types, in mixed case, on the same lines.
    const std::pair<const char*, uint32_t> server_types[] = {{"Plain", 0}, {"GMAIL", 1}, {"msn", 2}};
    for (const auto& [text, code] : server_types) {
        Set(lines, "Server Type", text);
        ASSERT_TRUE(ReadAs(ctx, lines)) << text << ": " << test::Status(ctx);
        EXPECT_EQ(T(ctx).ServerType, code) << text;
    }
}

// A header value that is no number reads as 0, so it is accepted as section 0 and rejected as
// section 1.
TEST(TrendLogSection, HeaderValueThatIsNoNumberCountsAsZero) {
    app::Command ctx;
    Lines lines = QuietSection();
    Set(lines, "Trend Log", "first");
    EXPECT_TRUE(ReadAs(ctx, lines, 0)) << test::Status(ctx);
    EXPECT_FALSE(ReadAs(ctx, lines, 1));
    EXPECT_EQ(test::Status(ctx), "Line 1: Error - Wrong sequence number");
}

// Each text is cut to its field's capacity (32, 50, 64 or 16 characters) with no error raised.
TEST(TrendLogSection, LongTextsAreCutWithoutMessage) {
    app::Command ctx;
    Lines lines = AlertSection();
    const std::string long_text(100, 'x');
    for (const char* key : {"Name", "Description", "Mail Server", "User Name", "Password", "From", "To", "Subject",
                            "Message Text"}) {
        Set(lines, key, long_text);
    }
    ASSERT_TRUE(ReadAs(ctx, lines)) << test::Status(ctx);
    EXPECT_EQ(strlen(T(ctx).Name), 32u);
    EXPECT_EQ(strlen(T(ctx).Description), 32u);
    EXPECT_EQ(strlen(T(ctx).MailServer), 50u);
    EXPECT_EQ(strlen(T(ctx).UserName), 64u);
    EXPECT_EQ(strlen(T(ctx).Password), 16u);
    EXPECT_EQ(strlen(T(ctx).From), 64u);
    EXPECT_EQ(strlen(T(ctx).To), 64u);
    EXPECT_EQ(strlen(T(ctx).Subject), 64u);
    EXPECT_EQ(strlen(T(ctx).MessageText), 64u);
}

struct LoggedPropertyCase {
    const char* text;
    uint16_t object_type;
    uint32_t instance;
    uint32_t property;
    uint32_t array_index;
};

// Object types match by name in any case, with blanks or hyphens between words. Properties match
// by name or number, and an optional fourth part gives the array index. A missing index is stored
// as 0xFFFFFFFF.
TEST(TrendLogSection, LoggedPropertyForms) {
    app::Command ctx;
    const LoggedPropertyCase cases[] = {
        {"analog input:3:present-value", 0, 3, 85, 0xFFFFFFFF},
        {"analog-input:3:85:2", 0, 3, 85, 2},
        {"ANALOG VALUE:12:Present-Value", 2, 12, 85, 0xFFFFFFFF},
        {"accumulator:0:pulse-rate:0", 23, 0, 186, 0},
        {"lighting output:1:present-value", 54, 1, 85, 0xFFFFFFFF},
        {"trend log:7:log-interval", 20, 7, 134, 0xFFFFFFFF},
        {"binary input:4:9999", 3, 4, 9999, 0xFFFFFFFF},  // unnamed property taken as a number
        {"multi state value:4194302:COV-increment", 19, 4194302, 22, 0xFFFFFFFF},
        {"analog input : 3 : present-value : 7", 0, 3, 85, 7},  // blanks around the colons
    };
    for (const auto& c : cases) {
        Lines lines = QuietSection();
        Set(lines, "Logged Property", c.text);
        ASSERT_TRUE(ReadAs(ctx, lines)) << c.text << ": " << test::Status(ctx);
        EXPECT_EQ(T(ctx).LoggedProperty.object_type, c.object_type) << c.text;
        EXPECT_EQ(T(ctx).LoggedProperty.object_instance, c.instance) << c.text;
        EXPECT_EQ(T(ctx).LoggedProperty.property, c.property) << c.text;
        EXPECT_EQ(T(ctx).LoggedProperty.array_index, c.array_index) << c.text;
    }
}

// Polled intervals below 100, including 0, negatives and the fractional 12.9, are raised to 100;
// larger ones, up to 4294967295, are kept. Triggered stores 0 whatever the text.
TEST(TrendLogSection, LogIntervalIsRaisedForPolledAndZeroForTriggered) {
    app::Command ctx;
    const struct {
        const char* logging;
        const char* interval;
        uint32_t stored;
    } cases[] = {
        {"Polled", "50", 100},      {"Polled", "0", 100},         {"Polled", "-5", 100},
        {"Polled", "99", 100},      {"Polled", "100", 100},       {"Polled", "101", 101},
        {"Polled", "86400", 86400}, {"Triggered", "3600", 0},     {"Triggered", "50", 0},
        {"polled", "12.9", 100},    {"Polled", "4294967295", 4294967295u},
    };
    for (const auto& c : cases) {
        Lines lines = QuietSection();
        Set(lines, "Logging Type", c.logging);
        Set(lines, "Log Interval", c.interval);
        ASSERT_TRUE(ReadAs(ctx, lines)) << c.interval << ": " << test::Status(ctx);
        EXPECT_EQ(T(ctx).LogInterval, c.stored) << c.logging << " " << c.interval;
    }
}

TEST(TrendLogSection, FlowAlertOffSetsTheAlertDefaultsAndEndsTheSection) {
    app::Command ctx;
    // Section 0 fills every alert field; section 1 must clear them all.
    Lines file = AlertSection(0);
    Set(file, "Data Type", "Signed");
    Set(file, "Limit Type", "low");
    Set(file, "Hysteresis", "7");
    Set(file, "Single Limit", "-20");
    Set(file, "Multiple Limit", "40");
    Lines quiet = QuietSection(1);
    // Direct (1) differs from section 0's Delta (0), so the check below proves section 1's own
    // line was read.
    Set(quiet, "Reading Type", "Direct");
    file.insert(file.end(), quiet.begin(), quiet.end());

    test::ConfigText text(ctx, Render(file));
    ReadTrendLogSection(ctx, 0);
    ASSERT_FALSE(test::Failed(ctx)) << test::Status(ctx);
    // Signed is type 1, low adds 64, and the hysteresis bit adds 128.
    EXPECT_EQ(T(ctx).DataType, 1u + 64u + 128u);
    EXPECT_EQ(T(ctx).SingleLimit.signed_value, -20);

    ReadTrendLogSection(ctx, 1);
    ASSERT_FALSE(test::Failed(ctx)) << test::Status(ctx);
    EXPECT_EQ(T(ctx).Instance, 1u);
    EXPECT_EQ(T(ctx).ReadingType, 1u);
    EXPECT_EQ(T(ctx).FlowAlert, 0);
    // Off leaves only the hysteresis bit, the same word QuietLog uses in the readout tests.
    EXPECT_EQ(T(ctx).DataType, 128u);
    EXPECT_EQ(T(ctx).ServerType, 0u);
    EXPECT_EQ(T(ctx).WindowSize, 0u);
    EXPECT_EQ(T(ctx).Hysteresis.unsigned_value, 0u);
    EXPECT_EQ(T(ctx).SingleLimit.unsigned_value, 0u);
    EXPECT_EQ(T(ctx).MultipleLimit.unsigned_value, 0u);
    for (const char* s : {T(ctx).MailServer, T(ctx).UserName, T(ctx).Password, T(ctx).From, T(ctx).To, T(ctx).Subject,
                          T(ctx).MessageText}) {
        EXPECT_STREQ(s, "");
    }

    // The file ends after the last section: a further one is missing.
    ReadTrendLogSection(ctx, 2);
    EXPECT_EQ(test::Status(ctx), "Line 43: Error - Unexpected end of file");
}

TEST(TrendLogSection, AlertKeysAfterFlowAlertOffAreNotTheNextHeader) {
    app::Command ctx;
    Lines file = QuietSection(0);
    Lines alert = AlertSection(1);
    file.insert(file.end(), alert.begin() + 14, alert.end());  // Mail Server and on
    test::ConfigText text(ctx, Render(file));
    ReadTrendLogSection(ctx, 0);
    ASSERT_FALSE(test::Failed(ctx)) << test::Status(ctx);
    ReadTrendLogSection(ctx, 1);
    // The reader does not take alert lines after Off as part of section 0. It reports them where
    // the next header is expected.
    EXPECT_EQ(test::Status(ctx), "Line 15: Error - Expecting Trend Log");
}

struct TypedCase {
    const char* data_type;
    const char* limit_type;
    const char* hysteresis;
    const char* single;
    const char* multiple;
    // The expected data-type word, then the raw 32-bit patterns of the three values.
    uint32_t data_type_word;
    uint32_t hysteresis_bits;
    uint32_t single_bits;
    uint32_t multiple_bits;
};

// Returns the bit pattern of a float, for comparison with the raw words the reader stores.
uint32_t Bits(float f) {
    uint32_t u = 0;
    memcpy(&u, &f, sizeof u);
    return u;
}

// Boolean keeps no hysteresis, whatever text it has. A fractional Signed limit keeps its integer
// part (12.7 becomes 12). A text that is no number reads as 0 for Signed hysteresis and for a
// float limit, and leading blanks before a float are skipped.
TEST(TrendLogSection, AlertValuesFollowTheDataType) {
    app::Command ctx;
    const TypedCase cases[] = {
        // Boolean: the hysteresis is read but not kept.
        {"Boolean", "hi", "whatever", "TRUE", "0", 128, 0, 1, 0},
        {"boolean", "Low", "1", "false", "1", 128 + 64, 0, 0, 1},
        {"Signed Integer", "high", "-3", "-10", "12.7", 129, 0xFFFFFFFD, 0xFFFFFFF6, 12},
        {"Signed", "lo", "abc", "0", "2147483647", 129 + 64, 0, 0, 2147483647},
        {"Unsigned Integer", "HIGH", "5", "4294967295", "7", 130, 5, 0xFFFFFFFF, 7},
        {"Unsigned", "low", "1", "3", "1000000", 130 + 64, 1, 3, 1000000},
        {"Enumerated", "hi", "0", "2", "3", 131, 0, 2, 3},
        {"Enum", "lo", "1", "4", "5", 0xC3, 1, 4, 5},
        {"Floating Point", "hi", "0.25", "2.5", "-1e3", 132, Bits(0.25f), Bits(2.5f), Bits(-1000.0f)},
        {"Float", "low", "  1.25e1", "abc", "3.14159", 132 + 64, Bits(12.5f), 0, Bits(3.14159f)},
        {"Real", "high", "0", "2.5", "1", 132, 0, Bits(2.5f), Bits(1.0f)},
    };
    for (const auto& c : cases) {
        Lines lines = AlertSection();
        Set(lines, "Data Type", c.data_type);
        Set(lines, "Limit Type", c.limit_type);
        Set(lines, "Hysteresis", c.hysteresis);
        Set(lines, "Single Limit", c.single);
        Set(lines, "Multiple Limit", c.multiple);
        // The 0xAB bytes ensure a Boolean section clears Hysteresis instead of leaving old bits.
        memset(&ctx.TrendLogSettings.Hysteresis, 0xAB, sizeof(TypedValue));
        ASSERT_TRUE(ReadAs(ctx, lines)) << c.data_type << ": " << test::Status(ctx);
        EXPECT_EQ(T(ctx).DataType, c.data_type_word) << c.data_type;
        EXPECT_EQ(T(ctx).Hysteresis.unsigned_value, c.hysteresis_bits) << c.data_type;
        EXPECT_EQ(T(ctx).SingleLimit.unsigned_value, c.single_bits) << c.data_type;
        EXPECT_EQ(T(ctx).MultipleLimit.unsigned_value, c.multiple_bits) << c.data_type;
    }
}

TEST(TrendLogSection, WindowSizeRange) {
    app::Command ctx;
    // Both bounds are accepted; 0, 9 and -1 are rejected among the error cases.
    for (const char* ok : {"1", "8"}) {
        Lines lines = AlertSection();
        Set(lines, "Window Size", ok);
        EXPECT_TRUE(ReadAs(ctx, lines)) << ok << ": " << test::Status(ctx);
    }
}

struct BadCase {
    // Values changed from the alert section, applied in order.
    Lines set;        // values changed from the alert section
    std::string key;  // the key whose line is reported
    const char* message;
};

// Each case changes values of the alert section and expects a failure reported as "Line N: Error -
// message", N being the line of the named key.
TEST(TrendLogSection, EveryErrorNamesItsLine) {
    app::Command ctx;
    const BadCase cases[] = {
        {{{"Trend Log", "1"}}, "Trend Log", "Wrong sequence number"},
        {{{"Trend Log", ""}}, "Trend Log", "String parameter missing"},
        {{{"Enable", "True"}}, "Enable", "Enable must be one of: Yes or No"},
        {{{"Logging Type", "Periodic"}}, "Logging Type", "Logging Type must be one of: Polled or Triggered"},
        {{{"Logged Property", "analog input:3"}},
         "Logged Property",
         "Object type, ID or Property missing - Expecting type:id:property<:array index>"},
        {{{"Logged Property", "analog input"}},
         "Logged Property",
         "Object type, ID or Property missing - Expecting type:id:property<:array index>"},
        {{{"Logged Property", "analog input::85"}},
         "Logged Property",
         "Object type, ID or Property missing - Expecting type:id:property<:array index>"},
        {{{"Logged Property", "bogus:3:85"}}, "Logged Property", "Unrecognised Object Type"},
        {{{"Logged Property", "analog_input:3:85"}}, "Logged Property", "Unrecognised Object Type"},
        {{{"Logged Property", ""}}, "Logged Property", "String parameter missing"},
        {{{"Log Interval", "15 min"}}, "Log Interval", "Invalid number encountered"},
        {{{"Log Interval", ""}}, "Log Interval", "Numeric parameter missing"},
        {{{"Log Interval", "-"}}, "Log Interval", "Numeric parameter cannot be blank"},
        {{{"Align Intervals", "1"}}, "Align Intervals", "Align Intervals must be one of: Yes or No"},
        {{{"Interval Offset", "x"}}, "Interval Offset", "Invalid number encountered"},
        {{{"Stop When Full", "Y"}}, "Stop When Full", "Stop When Full must be one of: Yes or No"},
        {{{"Reading Type", "Absolute"}}, "Reading Type", "Reading Type must be one of: Delta or Direct"},
        {{{"Flow Alert", "Yes"}}, "Flow Alert", "Flow Alert must be one of: On or Off"},
        {{{"Server Type", "SMTP"}}, "Server Type", "Server Type must be one of : Plain, GMAIL, MSN or Custom"},
        {{{"Data Type", "Double"}},
         "Data Type",
         "Data Type must be one of: Boolean, Signed Integer, Unsigned Integer, Enumerated or Floating Point"},
        {{{"Limit Type", "lower"}}, "Limit Type", "Limit Type must be one of: hi, high, lo, or low"},
        {{{"Data Type", "Boolean"}, {"Single Limit", "yes"}},
         "Single Limit",
         "Boolean Single Limit must be one of: true, false, 0 or 1"},
        {{{"Data Type", "Boolean"}, {"Single Limit", "1"}, {"Multiple Limit", "2"}},
         "Multiple Limit",
         "Boolean Multiple Limit must be one of: true, false, 0 or 1"},
        {{{"Data Type", "Boolean"}, {"Hysteresis", ""}}, "Hysteresis", "String parameter missing"},
        {{{"Data Type", "Signed"}, {"Single Limit", "high"}}, "Single Limit", "Invalid number encountered"},
        {{{"Data Type", "Unsigned"}, {"Multiple Limit", ""}}, "Multiple Limit", "Numeric parameter missing"},
        {{{"Window Size", "0"}}, "Window Size", "Window Size must be between 1 and 8 inclusive."},
        {{{"Window Size", "9"}}, "Window Size", "Window Size must be between 1 and 8 inclusive."},
        {{{"Window Size", "-1"}}, "Window Size", "Window Size must be between 1 and 8 inclusive."},
    };
    // Texts a controller may hold empty read as empty (retrieved files carry them).
    for (const char* key : {"Name", "Mail Server", "Password", "Message Text"}) {
        // An empty Name, Mail Server, Password or Message Text is accepted; the error cases show
        // an empty number or keyword is not.
        Lines lines = AlertSection();
        Set(lines, key, "");
        EXPECT_TRUE(ReadAs(ctx, lines)) << key << ": " << test::Status(ctx);
    }
    for (const auto& c : cases) {
        Lines lines = AlertSection();
        for (const auto& [k, v] : c.set) Set(lines, k, v);
        EXPECT_FALSE(ReadAs(ctx, lines)) << c.message;
        // LineOf counts in the same pairs that were rendered, so the expected number follows any
        // key order.
        std::string expected = "Line " + std::to_string(LineOf(lines, c.key)) + ": Error - " + c.message;
        EXPECT_EQ(test::Status(ctx), expected) << "value of " << c.key;
    }
}

TEST(TrendLogSection, KeysMustComeInOrder) {
    app::Command ctx;
    // Description may be empty, but its line may not be left out.
    Lines lines = AlertSection();
    lines.erase(lines.begin() + 2);
    EXPECT_FALSE(ReadAs(ctx, lines));
    EXPECT_EQ(test::Status(ctx), "Line 3: Error - Expecting Description");

    lines = AlertSection();
    lines.erase(lines.begin() + LineOf(lines, "Password") - 1);
    EXPECT_FALSE(ReadAs(ctx, lines));
    EXPECT_EQ(test::Status(ctx), "Line 18: Error - Expecting Password");

    // Any text for the start and stop times is accepted, none is needed.
    lines = QuietSection();
    // Neither time text is checked, so an unparsable start time passes.
    Set(lines, "Start Time", "whenever");
    Set(lines, "Stop Time", "31/12/2099 23:59:59");
    EXPECT_TRUE(ReadAs(ctx, lines)) << test::Status(ctx);
}

}  // namespace
}  // namespace tw::trendlog
