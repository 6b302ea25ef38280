/*
 * These tests check offline writing of one trend log into a hex image. WriteTrendLog emits one CR
 * LF line per property, each a length-prefixed WriteProperty request in hex. The fixture points
 * ctx at a scratch image and fills the settings as the reader leaves them for Flow Alert Off.
 * Lines splits the image into lines, WrittenTo checks each line's framing and reduces it to a
 * property and its value tokens, and ValuesOf picks out one property. Cases that write more than
 * once truncate and rewind the same file in between.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/command.h"
#include "command/command_state.h"
#include "command/scratch_file.h"
#include "support/tag_walker.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_image.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_value.h"
#include "trendlog/trend_log_write.h"

namespace tw::trendlog {
namespace {

using Tokens = std::vector<std::string>;
using Written = std::vector<std::pair<uint32_t, Tokens>>;  // property, its values

// snprintf cuts text to the field's size and always terminates it, which is how the 1000-character
// names below are cut to fit.
template <size_t N>
void SetText(char (&field)[N], const char* text) {
    snprintf(field, N, "%s", text);
}

// A section as the reader leaves it for "Flow Alert : Off".
void FillFlowAlertOff(app::Command& ctx) {
    ctx.TrendLogSettings = TrendLogConfig{};
    TrendLogConfig& t = ctx.TrendLogSettings;
    SetText(t.Name, "TL1");
    t.Enable = 0;
    // Every date and time is fully unspecified. Year 2155 appears as 255 in the written tokens.
    for (auto* d : {&t.StartDate, &t.StopDate}) *d = bacnet::BacDate{2155, 255, 255, 255};
    for (auto* h : {&t.StartTime, &t.StopTime}) *h = bacnet::BacTime{255, 255, 255, 255};
    t.LoggingType = 0;
    t.LoggedProperty = LoggedPropertyRef{0, 3, 85, 0xFFFFFFFFu};
    t.LogInterval = 900;
    t.AlignIntervals = 1;
    t.IntervalOffset = 15;
    t.StopWhenFull = 1;
    // DataType holds only the hysteresis bit, so Hysteresis is written and the data type is
    // written as 128.
    t.DataType = kHysteresisPresent;
}

class TrendLogImageTest : public ::testing::Test {
protected:
    app::Command ctx;
    void SetUp() override {
        ctx.CommandMode = command::Mode::kOffline;
        ctx.ImageKind = command::Image::kHex;
        image_ = command::OpenScratchFile();
        ASSERT_NE(image_, nullptr);
        ctx.ImageFile = image_;
        // The image name is what the status message reports when writing the image fails.
        snprintf(ctx.ImageFileName, sizeof ctx.ImageFileName, "%s", "tl.hex");
        FillFlowAlertOff(ctx);
    }
    void TearDown() override {
        if (image_ != nullptr) fclose(image_);
        ctx.ImageFile = nullptr;
    }

    // The image's lines without their CR LF.
    std::vector<std::string> Lines() {
        std::string all;
        fflush(image_);
        rewind(image_);
        char chunk[4096];
        size_t n;
        while ((n = fread(chunk, 1, sizeof chunk, image_)) > 0) all.append(chunk, n);
        std::vector<std::string> lines;
        size_t start = 0;
        for (size_t end; (end = all.find("\r\n", start)) != std::string::npos; start = end + 2) {
            lines.push_back(all.substr(start, end - start));
        }
        // Any text after the last CR LF, such as a line missing its line end, fails here.
        EXPECT_EQ(start, all.size()) << "text after the last line end";
        return lines;
    }

    // Each line checked as a WriteProperty request to Trend Log `instance`
    // with invoke ID 0, then taken apart into its property and values.
    Written WrittenTo(uint32_t instance) {
        Written out;
        for (const std::string& line : Lines()) {
            SCOPED_TRACE(line);
            std::vector<uint8_t> octets = test::Octets(line);
            if (octets.size() < 6) {
                ADD_FAILURE() << "short line";
                continue;
            }
            // The first two octets are a big-endian count of the octets that follow them.
            EXPECT_EQ(size_t{octets[0]} << 8 | octets[1], octets.size() - 2);
            std::vector<uint8_t> apdu(octets.begin() + 2, octets.end());
            EXPECT_EQ(test::Hex(apdu.data(), 4), "0005000F");
            Tokens t = test::WalkTags(apdu.data() + 4, apdu.size() - 4);
            // The tokens must be the object identifier, a "[1]" property, an opening "{3", the
            // values and a closing "}3". Anything shorter or framed otherwise fails and is
            // skipped.
            if (t.size() < 4 || t[2] != "{3" || t.back() != "}3" || t[1].rfind("[1]", 0) != 0) {
                ADD_FAILURE() << "not a WriteProperty request";
                continue;
            }
            char oid[16];
            // Type 20 sits above the instance's low 22 bits, so instance 3 gives "[0]05000003".
            snprintf(oid, sizeof oid, "[0]%08X", (20u << 22) | instance);
            EXPECT_EQ(t[0], oid);
            // The property number is read as hex after "[1]", so "[1]4D" gives 77.
            uint32_t property = static_cast<uint32_t>(strtoul(t[1].c_str() + 3, nullptr, 16));
            out.emplace_back(property, Tokens(t.begin() + 3, t.end() - 1));
        }
        return out;
    }

    Tokens ValuesOf(const Written& w, uint32_t property) {
        for (const auto& [p, values] : w) {
            if (p == property) return values;
        }
        // This token list cannot equal any real written values, so a property that was never
        // written fails the comparison visibly.
        return {"(not written)"};
    }

    FILE* image_ = nullptr;
};

TEST_F(TrendLogImageTest, ObjectNameLineByteForByte) {
    ASSERT_TRUE(WriteTrendLog(ctx, 0));
    std::vector<std::string> lines = Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "00120005000F0C05000000194D3E7400544C313F");
}

TEST_F(TrendLogImageTest, FlowAlertOffWritesEveryPropertyInOrder) {
    ASSERT_TRUE(WriteTrendLog(ctx, 0));
    // Empty texts are written as an empty character string rather than left out.
    const Tokens empty = {"C''"};
    const Written expected = {
        {77, {"C'TL1'"}},
        {28, empty},
        {133, {"B0"}},
        {142, {"D255.255.255.255", "T255.255.255.255"}},
        {143, {"D255.255.255.255", "T255.255.255.255"}},
        {197, {"E0"}},
        {132, {"[0]00000003", "[1]55"}},
        {134, {"U900"}},
        {193, {"B1"}},
        {195, {"U15"}},
        {144, {"B1"}},
        {10000, {"B1"}},  // a Boolean equal to stop-when-full
        {10001, empty},
        {10002, empty},
        {10003, empty},
        {10004, empty},
        {10005, empty},
        {10006, {"U0"}},
        {10007, empty},
        {10008, empty},
        {10009, {"U0"}},
        {10010, {"U128"}},
        {10011, {"B0"}},
        {10012, {"B0"}},
        {10013, {"U0"}},
        {10014, {"B0"}},
        {10015, {"B0"}},
    };
    EXPECT_EQ(WrittenTo(0), expected);
}

TEST_F(TrendLogImageTest, FlowAlertOnPutsEachSettingInItsProperty) {
    TrendLogConfig& t = ctx.TrendLogSettings;
    SetText(t.Description, "flow");
    t.Enable = 1;
    t.LoggingType = 2;
    t.AlignIntervals = 0;
    t.StopWhenFull = 0;
    t.FlowAlert = 1;
    SetText(t.UserName, "user");
    SetText(t.Password, "secret");
    SetText(t.From, "from@x");
    SetText(t.To, "to@x");
    SetText(t.MailServer, "mail.x");
    t.ServerType = 3;
    SetText(t.Subject, "subj");
    SetText(t.MessageText, "text");
    t.ReadingType = 1;
    // With the hysteresis bit (128) and 2, the data type is written as 194, which puts kLimitLow
    // at 64.
    t.DataType = kHysteresisPresent | kLimitLow | 2;
    t.SingleLimit.unsigned_value = 500;
    t.MultipleLimit.unsigned_value = 800;
    t.Hysteresis.unsigned_value = 25;
    t.WindowSize = 8;
    ASSERT_TRUE(WriteTrendLog(ctx, 3));
    const Written w = WrittenTo(3);
    // All 27 properties are still written. The list below checks only those that differ from the
    // Flow Alert Off base.
    ASSERT_EQ(w.size(), 27u);
    const Written expected = {
        {28, {"C'flow'"}},    {133, {"B1"}},         {197, {"E2"}},         {193, {"B0"}},
        {144, {"B0"}},        {10000, {"B0"}},       {10001, {"C'user'"}},  {10002, {"C'secret'"}},
        {10003, {"C'from@x'"}}, {10004, {"C'to@x'"}}, {10005, {"C'mail.x'"}}, {10006, {"U3"}},
        {10007, {"C'subj'"}}, {10008, {"C'text'"}},  {10009, {"U1"}},       {10010, {"U194"}},
        {10011, {"U500"}},    {10012, {"U800"}},     {10013, {"U8"}},       {10014, {"B1"}},
        {10015, {"U25"}},
    };
    for (const auto& [property, values] : expected) EXPECT_EQ(ValuesOf(w, property), values) << property;
}

TEST_F(TrendLogImageTest, SequenceEndsByHysteresisBit) {
    struct Case {
        uint32_t data_type;
        size_t lines;
        uint32_t last;
    };
    // Only the hysteresis bit decides whether 10015 ends the sequence. kLimitLow without it still
    // stops at 10014, with one line fewer.
    for (const Case c : {Case{kHysteresisPresent | 4, 27, 10015}, Case{4, 26, 10014}, Case{kLimitLow, 26, 10014}}) {
        SCOPED_TRACE(c.data_type);
        // Emptying the shared image between cases lets WrittenTo see only this case's lines.
        ASSERT_EQ(ftruncate(fileno(image_), 0), 0);
        rewind(image_);
        ctx.TrendLogSettings.DataType = c.data_type;
        ASSERT_TRUE(WriteTrendLog(ctx, 7));
        Written w = WrittenTo(7);
        ASSERT_EQ(w.size(), c.lines);
        // The written properties follow the property table in order, starting from its third
        // entry.
        for (size_t i = 0; i < w.size(); ++i) EXPECT_EQ(w[i].first, TrendLogPropertyTable[i + 2]);
        EXPECT_EQ(w.back().first, c.last);
    }
}

TEST_F(TrendLogImageTest, LoggedPropertyWithAndWithoutArrayIndex) {
    TrendLogValueList list;
    // Without an array index the value chain has two entries, and the second one's next pointer
    // ends it. With index 2 there are three.
    EXPECT_EQ(BuildTrendLogValue(ctx.TrendLogSettings, 132, &list), 2u);
    EXPECT_EQ(list.value[1].next, nullptr);

    // Type 2 above instance 4194302 gives 0x00800000 + 0x3FFFFE, so "[0]00BFFFFE".
    ctx.TrendLogSettings.LoggedProperty = LoggedPropertyRef{2, 4194302, 85, 2};
    EXPECT_EQ(BuildTrendLogValue(ctx.TrendLogSettings, 132, &list), 3u);
    ASSERT_TRUE(WriteTrendLog(ctx, 0));
    EXPECT_EQ(ValuesOf(WrittenTo(0), 132), (Tokens{"[0]00BFFFFE", "[1]55", "[2]02"}));
}

TEST_F(TrendLogImageTest, TypedValuesFollowDataType) {
    struct Case {
        uint32_t data_type;
        uint32_t raw;  // the four bytes as one word
        std::string token;
    };
    float real = 2.5f;
    uint32_t real_bits;
    // The bits of 2.5f are copied into the raw word, so the real case stores them through the
    // unsigned member.
    memcpy(&real_bits, &real, sizeof real_bits);
    const Case cases[] = {
        {0, 1, "B1"},
        {0, 0x100, "B0"},  // only the first byte counts
        {1, static_cast<uint32_t>(-5), "S-5"},
        {2, 70000, "U70000"},
        {3, 7, "E7"},
        {4, real_bits, "R2.5"},
        {5, 123, "N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        ASSERT_EQ(ftruncate(fileno(image_), 0), 0);
        rewind(image_);
        // The hysteresis bit keeps all three typed properties written. Every case gives them the
        // same raw word, so each of the three must show the same token.
        ctx.TrendLogSettings.DataType = kHysteresisPresent | c.data_type;
        for (TypedValue* v : {&ctx.TrendLogSettings.SingleLimit, &ctx.TrendLogSettings.MultipleLimit,
                              &ctx.TrendLogSettings.Hysteresis}) {
            v->unsigned_value = c.raw;
        }
        ASSERT_TRUE(WriteTrendLog(ctx, 0));
        Written w = WrittenTo(0);
        for (uint32_t property : {10011u, 10012u, 10015u}) EXPECT_EQ(ValuesOf(w, property), Tokens{c.token});
    }
}

TEST_F(TrendLogImageTest, OversizedRequestIsLeftOut) {
    TrendLogValueList list;
    std::string long_text(1000, 'x');
    SetText(ctx.TrendLogSettings.Name, long_text.c_str());
    SetText(ctx.TrendLogSettings.Description, long_text.c_str());
    BuildTrendLogValue(ctx.TrendLogSettings, 77, &list);
    TrendLogValueList second;
    BuildTrendLogValue(ctx.TrendLogSettings, 28, &second);
    // The two long names are joined into one value chain. WriteTrendLogImageLine still returns
    // true but writes no line for it.
    list.value[0].next = &second.value[0];  // 2,000 octets of values
    EXPECT_TRUE(WriteTrendLogImageLine(ctx, 0, 77, &list.value[0]));
    EXPECT_TRUE(Lines().empty());

    // Values that fit, in a request that would not fit one APDU.
    SetText(ctx.TrendLogSettings.Name, std::string(1460, 'y').c_str());
    BuildTrendLogValue(ctx.TrendLogSettings, 77, &list);
    EXPECT_TRUE(WriteTrendLogImageLine(ctx, 0, 77, &list.value[0]));
    EXPECT_TRUE(Lines().empty());

    SetText(ctx.TrendLogSettings.Name, std::string(1400, 'z').c_str());
    BuildTrendLogValue(ctx.TrendLogSettings, 77, &list);
    EXPECT_TRUE(WriteTrendLogImageLine(ctx, 0, 77, &list.value[0]));
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The line has four hex digits of length prefix plus two digits per request octet, 1400 of
    // those octets being the name.
    EXPECT_EQ(lines[0].size(), 4 + 2 * (4 + 5 + 2 + 1 + 4 + 1 + 1400 + 1));
    EXPECT_FALSE(ctx.CommandError);
}

TEST_F(TrendLogImageTest, ImageWriteErrorEndsTheTrendLog) {
    // A read-only stream makes every write fail, so WriteTrendLog returns false, sets CommandError
    // and names ImageFileName in the status. The fixture's file is restored afterwards so TearDown
    // closes it.
    FILE* read_only = fopen("/dev/null", "r");
    ASSERT_NE(read_only, nullptr);
    ctx.ImageFile = read_only;
    EXPECT_FALSE(WriteTrendLog(ctx, 0));
    EXPECT_TRUE(ctx.CommandError);
    EXPECT_STREQ(ctx.StatusMessage, "Unable to write file tl.hex.");
    fclose(read_only);
    ctx.ImageFile = image_;
}

TEST_F(TrendLogImageTest, TrendLogTableHoldsOnlyThisTrendLog) {
    // A stale count of 50 and a stale first entry must give way to a table holding one entry: type
    // 20 with the instance just written.
    ctx.TrendLogTable.count = 50;
    ctx.TrendLogTable.entry[0] = TrendLogEntry{20, 99};
    ASSERT_TRUE(WriteTrendLog(ctx, 4));
    EXPECT_EQ(ctx.TrendLogTable.count, 1u);
    EXPECT_EQ(ctx.TrendLogTable.entry[0].object_type, 20u);
    EXPECT_EQ(ctx.TrendLogTable.entry[0].instance, 4u);
}

}  // namespace
}  // namespace tw::trendlog
