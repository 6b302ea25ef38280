// The general section: controller keys, upload groups, time keys and the
// data-server keys, read through ReadGeneralSection from whole files.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "command/command_state.h"
#include "config/reader.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "config/trend_log_sizes.h"
#include "support/config_fixture.h"

namespace tw::config {
namespace {

using command::kQtr5100;
using command::kQtr5100MB;
using command::kQtr5100MM;
using command::kQtr5100SPMM;
using command::kQtr5100WM;

// One line of a general section; the tag tells lines with the same key
// apart ("1.Server", "2.Server", "Server 1", "UDP Interval").
struct Line {
    // Built by Add as prefix plus key; Find, Set, InsertAfter and Drop match on this, never on
    // key, so two lines that write the same key can still be picked apart.
    std::string tag;
    // The text written before the colon; for lines added by InsertAfter the tag is the same
    // string, with no prefix.
    std::string key;
    std::string value;
};

// A valid general section of one controller type, followed by the first
// analog input header so that a test can see where the section stopped.
// Line numbers of the QTR-5100 text: controller keys 1-3, first group 4-20
// (Time1/Time2 form), second group 21-34 (Interval/Offset form, Remote
// Config disabled), time keys 35-44. QTR-5100WM adds one controller line,
// QTR-5100MB two, QTR-5100MM and QTR-5100SPMM six; the SPMM server keys
// follow the time keys (51-62).
struct GeneralText {
    // Kept in file order: Text writes entry i as reader line i + 1, so inserting or dropping a
    // line shifts the line number of everything after it.
    std::vector<Line> lines;

    // Builds a section the reader accepts for this type; tests then change, drop or insert single
    // lines to reach one branch of the reader.
    explicit GeneralText(command::ControllerModel type) {
        // The chained conditional picks the keyword; kQtr5100 and any other model fall through to
        // the plain "QTR-5100".
        const char* keyword = type == kQtr5100WM     ? "QTR-5100WM"
                              : type == kQtr5100MM   ? "QTR-5100MM"
                              : type == kQtr5100MB   ? "QTR-5100MB"
                              : type == kQtr5100SPMM ? "QTR-5100SPMM"
                                                     : "QTR-5100";
        Add("Controller Type", keyword);
        Add("Trend Log Groups", "1");
        Add("Trend Logs", "15");
        if (type == kQtr5100WM) Add("Wireless Mode", "T2 Other");
        if (type == kQtr5100MB) {
            Add("Serial Port", "RS485");
            Add("Baud Rate", "19200");
        }
        if (type == kQtr5100MM || type == kQtr5100SPMM) {
            Add("Serial Port", "RS232");
            Add("Baud Rate", "38400");
            Add("Parity", "EVEN");
            Add("Data Bits", "7");
            Add("Stop Bits", "2");
            Add("Flow Control", "ON");
        }
        // First group: tagged "1." and written in the Time1/Time2 form, with Change Dir, File
        // Action and Check In that the second group lacks.
        Add("FTP", "ENABLED", "1.");
        Add("File Format", "D-OZAVO MULTI", "1.");
        Add("Date Format", "ISO 8601", "1.");
        Add("Server", "ftp.example.com", "1.");
        Add("User Name", "logger", "1.");
        Add("PASSWORD", "secret", "1.");
        Add("DIRECTORY", "/data/logs", "1.");
        Add("Site Code", "SITE-7", "1.");
        Add("File Serial", "SEQUENTIAL 00", "1.");
        Add("FTP Port", "21", "1.");
        Add("Time1", "06:30", "1.");
        Add("Time2", "18:45", "1.");
        Add("Overlap", "10", "1.");
        Add("Remote Config", "ENABLED", "1.");
        Add("Change Dir", "YES", "1.");
        Add("File Action", "DELETE", "1.");
        Add("Check In", "NO", "1.");
        // The second group's opening key is "FTP2", so its tag is "2.FTP2"; dropping the prefix
        // "2." removes the whole group, this line included.
        Add("FTP2", "ENABLED", "2.");
        Add("File Format", "D-OZAVO", "2.");
        Add("Date Format", "EU", "2.");
        Add("Server", "backup.example.com", "2.");
        Add("User Name", "second", "2.");
        Add("PASSWORD", "other", "2.");
        // Empty values show that DIRECTORY and Site Code accept blank text.
        Add("DIRECTORY", "", "2.");
        Add("Site Code", "", "2.");
        Add("File Serial", "DATE", "2.");
        Add("FTP Port", "2121", "2.");
        // Interval/Offset form: the test cases expect time1 to come out as 1440 + Interval (15
        // gives 1455) and time2 as the Offset.
        Add("Interval", "15", "2.");
        Add("Offset", "5", "2.");
        Add("Overlap", "0", "2.");
        Add("Remote Config", "DISABLED", "2.");
        // Time keys have no prefix, except the synch Interval and Offset below, which are tagged
        // "Synch " so that they stay apart from "2.Interval" and "2.Offset".
        Add("UTC Offset", "60");
        Add("Time Synch", "Enabled");
        Add("Server 1", "ntp1.example.com");
        Add("Server 2", "ntp2.example.com");
        Add("Server 3", "ntp3.example.com");
        Add("Interval", "3600", "Synch ");
        Add("Offset", "30", "Synch ");
        Add("DST", "EU");
        Add("Log Time", "LOCAL");
        Add("Schedule Time", "UTC");
        // Four lines per protocol in the order Server, File, Port, Interval, tagged e.g. "TCP
        // Server" and "TCP Interval" while the written key of the last line is the bare
        // "Interval". For TCP: host.TCP, file.TCP, 6000, 120.
        if (type == kQtr5100SPMM) {
            for (const char* s : {"UDP", "TCP", "XML"}) {
                std::string p = s;
                // UDP gets an empty server and file name, so the default text also covers blank
                // optional text.
                Add(p + " Server", p == "UDP" ? "" : "host." + p);
                Add(p + " File", p == "UDP" ? "" : "file." + p);
                Add(p + " Port", p == "UDP" ? "5000" : p == "TCP" ? "6000" : "8080");
                Add("Interval", p == "UDP" ? "60" : p == "TCP" ? "120" : "900", p + " ");
            }
        }
    }

    // The key is written unchanged; only the tag carries the prefix.
    void Add(const std::string& key, const std::string& value, const std::string& prefix = "") {
        lines.push_back({prefix + key, key, value});
    }

    // Returns the first line with this tag. A miss adds a non-fatal gtest failure and returns
    // lines.size(), which Set and InsertAfter take as "do nothing", so a mistyped tag fails the
    // test instead of going unnoticed.
    size_t Find(const std::string& tag) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].tag == tag) return i;
        }
        ADD_FAILURE() << "no line tagged " << tag;
        return lines.size();
    }

    // Returns *this so several edits can be chained on one temporary in a single expression.
    GeneralText& Set(const std::string& tag, const std::string& value) {
        size_t i = Find(tag);
        if (i < lines.size()) lines[i].value = value;
        return *this;
    }

    // Drops every line whose tag starts with one of `prefixes`.
    GeneralText& Drop(std::initializer_list<std::string> prefixes) {
        // A tag matches when it starts with p (rfind at position 0). Example: "Server " removes
        // "Server 1" to "Server 3" but not "1.Server" or "2.Server"; "Synch " removes both synch
        // lines.
        for (const std::string& p : prefixes) {
            std::erase_if(lines, [&](const Line& l) { return l.tag.rfind(p, 0) == 0; });
        }
        return *this;
    }

    // The new line's tag is its key, so it can later be found or dropped by that key. Everything
    // after the insertion point moves down one line.
    GeneralText& InsertAfter(const std::string& tag, const std::string& key, const std::string& value) {
        size_t i = Find(tag);
        if (i < lines.size()) lines.insert(lines.begin() + static_cast<long>(i) + 1, Line{key, key, value});
        return *this;
    }

    // Each line becomes "key : value" with CRLF. The closing "Analog Input : 0" sits at line
    // lines.size() + 1 and shows where the reader stopped.
    std::string Text() const {
        std::string out;
        for (const Line& l : lines) out += l.key + " : " + l.value + "\r\n";
        return out + "Analog Input : 0\r\n";
    }
};

// Reads the section; it must succeed and leave the analog input header as
// the next line. The record stays in the context's sections.general.
testing::AssertionResult ReadsWhole(app::Command& ctx, const GeneralText& t) {
    // file stays alive for the whole function, so the ExpectKey call below still reads the same
    // text.
    test::ConfigText file(ctx, t.Text());
    // Success is only a return of the context's own general record; null, or any other pointer,
    // counts as failure and the current status is reported.
    if (ReadGeneralSection(ctx) != &ctx.sections.general) return testing::AssertionFailure() << test::Status(ctx);
    // A returned record is not enough: a CommandError left behind by the read also fails.
    if (test::Failed(ctx)) return testing::AssertionFailure() << "CommandError set: " << test::Status(ctx);
    // The header is matched only if it is the reader's next line, so a key the section left
    // unread, or a line it read past, fails here.
    if (ExpectKey(ctx, "Analog Input", kNumeric, 0) != kKeyMatched) {
        return testing::AssertionFailure() << "section did not end before the header: " << test::Status(ctx);
    }
    return testing::AssertionSuccess();
}

// Reads the section and returns its failure text.
std::string FailureOf(app::Command& ctx, const GeneralText& t) {
    // Three distinct outcomes, so an EXPECT_EQ against a status text also prints which way the
    // read went wrong.
    test::ConfigText file(ctx, t.Text());
    // Any non-null return means the text was accepted, whether or not a status was set.
    if (ReadGeneralSection(ctx) != nullptr) return "(accepted)";
    if (!test::Failed(ctx)) return "(failed without CommandError)";
    return test::Status(ctx);
}

// Checks only the first byte of each string and the numeric fields listed; used for groups that
// were never read, were disabled or failed part way.
bool IsZero(const UploadGroup& u) {
    return u.server[0] == '\0' && u.user_name[0] == '\0' && u.password[0] == '\0' && u.directory[0] == '\0' &&
           u.site_code[0] == '\0' && u.ftp_port == 0 && u.upload_flags == 0 && u.time1 == 0 && u.time2 == 0 &&
           u.overlap == 0;
}

// One overridden line and the full status it must produce.
struct BadValue {
    // The controller model the GeneralText is built for; it decides the line numbers that appear
    // in status.
    command::ControllerModel type;
    // Tag of the line to override, as given to GeneralText::Set.
    const char* tag;
    std::string value;
    // The complete expected status, line number and "Error - " prefix included.
    const char* status;
};

// One overridden line and the field value it must produce.
struct GoodValue {
    command::ControllerModel type;
    const char* tag;
    std::string value;
    // A plain function pointer, so cases can be written as aggregates; widening to int64_t lets
    // signed and unsigned fields be compared the same way, e.g. a baud rate of -1 is expected as
    // 0xFFFFFFFF.
    int64_t (*field)(const GeneralConfig&);
    // Compared after the field reader has widened the stored value to int64_t.
    int64_t expected;
};

// Each case builds a fresh text of its own type and overrides one line. The same context is reused
// for every case, so each read has to start from this context as the previous read left it.
void RunBad(app::Command& ctx, const std::vector<BadValue>& cases) {
    for (const BadValue& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " : " + c.value);
        // Set on the temporary returns a reference that lives until the end of the full
        // expression, which covers the FailureOf call.
        EXPECT_EQ(FailureOf(ctx, GeneralText(c.type).Set(c.tag, c.value)), c.status);
    }
}

// Same as RunBad, but the section must be read whole and one field is then checked.
void RunGood(app::Command& ctx, const std::vector<GoodValue>& cases) {
    for (const GoodValue& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " : " + c.value);
        // ASSERT_TRUE returns from RunGood, so the first case that fails to read ends the
        // remaining cases.
        ASSERT_TRUE(ReadsWhole(ctx, GeneralText(c.type).Set(c.tag, c.value)));
        EXPECT_EQ(c.field(ctx.sections.general), c.expected);
    }
}

// One character over the 32-character limits.
const std::string k33(33, 'u');
// Exactly at the 64-character limits, so it must be accepted.
const std::string k64(64, 's');
// One character over the 64-character limits.
const std::string k65(65, 's');

// --- Controller keys --------------------------------------------------------

TEST(GeneralSectionController, BadValuesReportTheirMessage) {
    app::Command ctx;
    RunBad(ctx,
           {
               {kQtr5100, "Controller Type", "QTR-5200",
                "Line 1: Error - Controller Type must be one of: QTR-5100, QTR-5100WM, QTR-5100MM or QTR-5100MB"},
               {kQtr5100, "Controller Type", "QTR-5100 MB",
                "Line 1: Error - Controller Type must be one of: QTR-5100, QTR-5100WM, QTR-5100MM or QTR-5100MB"},
               {kQtr5100, "Controller Type", "", "Line 1: Error - String parameter missing"},
               {kQtr5100, "Trend Log Groups", "3", "Line 2: Error - Trend Log Groups must be one of: 0, 1, 2 or 4"},
               {kQtr5100, "Trend Log Groups", "5", "Line 2: Error - Trend Log Groups must be one of: 0, 1, 2 or 4"},
               {kQtr5100, "Trend Log Groups", "-1", "Line 2: Error - Trend Log Groups must be one of: 0, 1, 2 or 4"},
               // 2^32 + 1 must not wrap to 1.
               {kQtr5100, "Trend Log Groups", "4294967297",
                "Line 2: Error - Trend Log Groups must be one of: 0, 1, 2 or 4"},
               {kQtr5100, "Trend Log Groups", "one", "Line 2: Error - Invalid number encountered"},
               {kQtr5100WM, "Wireless Mode", "T1 Other", "Line 4: Error - Wireless Mode must be T2 Other"},
               {kQtr5100MB, "Serial Port", "RS422", "Line 4: Error - Serial Port must be RS485 or RS232"},
               {kQtr5100MM, "Serial Port", "RS-485", "Line 4: Error - Serial Port must be RS485 or RS232"},
               {kQtr5100MB, "Baud Rate", "", "Line 5: Error - Numeric parameter missing"},
               {kQtr5100MM, "Parity", "HIGH", "Line 6: Error - Parity must be one of: NONE, ODD, EVEN, MARK or SPACE"},
               {kQtr5100SPMM, "Data Bits", "6", "Line 7: Error - Data bits must be either 7 or 8"},
               {kQtr5100SPMM, "Data Bits", "9", "Line 7: Error - Data bits must be either 7 or 8"},
               {kQtr5100MM, "Stop Bits", "0", "Line 8: Error - Stop Bits must be either 1 or 2"},
               {kQtr5100MM, "Stop Bits", "-2", "Line 8: Error - Stop Bits must be either 1 or 2"},
               {kQtr5100MM, "Flow Control", "XON", "Line 9: Error - Flow Control must be either ON or OFF"},
           });
}

// Field readers for RunGood; each returns one controller field of the record as int64_t.
int64_t ControllerTypeField(const GeneralConfig& g) { return g.controller_type; }
int64_t SerialPortField(const GeneralConfig& g) { return g.serial_port; }
int64_t BaudRateField(const GeneralConfig& g) { return g.baud_rate; }
int64_t SerialFlagsField(const GeneralConfig& g) { return g.serial_flags; }
int64_t WirelessModeField(const GeneralConfig& g) { return g.wireless_mode; }

// Keywords match without regard to case: "qtr-5100mb" gives controller code 3 and "rs232" gives
// serial port 1.
TEST(GeneralSectionController, GoodValuesFillTheRecord) {
    // The expected flags are derived from the 0x35 base. Parity stores NONE 0, ODD 2, EVEN 4, MARK
    // 6 and SPACE 8 beside bit 0, so NONE gives 0x31 and SPACE gives 0x39. Data Bits 8 clears bit
    // 0 (0x34), Stop Bits 1 clears 0x10 (0x25), and Flow Control off clears 0x20 (0x15). Baud
    // rates below 50 are stored as 9600, and -1 is stored as 0xFFFFFFFF.
    app::Command ctx;
    // MM base: EVEN (4), 7 data bits (1), 2 stop bits (0x10), flow control (0x20).
    RunGood(ctx, {
                     {kQtr5100MB, "Controller Type", "qtr-5100mb", ControllerTypeField, 3},
                     {kQtr5100WM, "Wireless Mode", "t2 other", WirelessModeField, 0},
                     {kQtr5100MB, "Serial Port", "RS485", SerialPortField, 0},
                     {kQtr5100MB, "Serial Port", "rs232", SerialPortField, 1},
                     {kQtr5100MB, "Baud Rate", "0", BaudRateField, 9600},
                     {kQtr5100MB, "Baud Rate", "49", BaudRateField, 9600},
                     {kQtr5100MB, "Baud Rate", "50", BaudRateField, 50},
                     {kQtr5100MM, "Baud Rate", "115200", BaudRateField, 115200},
                     {kQtr5100MB, "Baud Rate", "-1", BaudRateField, 0xFFFFFFFF},
                     {kQtr5100MM, "Parity", "NONE", SerialFlagsField, 0x31},
                     {kQtr5100MM, "Parity", "odd", SerialFlagsField, 0x33},
                     {kQtr5100MM, "Parity", "EVEN", SerialFlagsField, 0x35},
                     {kQtr5100MM, "Parity", "Mark", SerialFlagsField, 0x37},
                     {kQtr5100MM, "Parity", "SPACE", SerialFlagsField, 0x39},
                     {kQtr5100MM, "Data Bits", "8", SerialFlagsField, 0x34},
                     {kQtr5100MM, "Stop Bits", "1", SerialFlagsField, 0x25},
                     {kQtr5100SPMM, "Flow Control", "off", SerialFlagsField, 0x15},
                 });
}

// The accepted Trend Logs values, written out apart from the reader's table.
struct LayoutRow {
    // Trend Log Groups value this row belongs to.
    int groups;
    // A count's index here is the position stored in the low half of the layout word.
    int sizes[7];  // 0 = empty position
    const char* message;
};
// In the groups-2 row, position 4 is 0 while the message lists 25, so the test expects 25 to be
// refused with that message.
const LayoutRow kLayouts[] = {
    {0, {8, 10, 16, 20, 25, 32, 40},
     "If Trend Log Groups is 0, Trend Logs must be one of: 8, 10, 16, 20, 25, 32 or 40"},
    {1, {15, 19, 31, 39, 49, 63, 0}, "If Trend Log Groups is 1, Trend Logs must be one of: 15, 19, 31, 39, 49 or 63"},
    {2, {14, 18, 30, 38, 0, 62, 0}, "If Trend Log Groups is 2, Trend Logs must be one of: 14, 18, 30, 38, 25 or 62"},
    {4, {12, 0, 28, 36, 0, 60, 0}, "If Trend Log Groups is 4, Trend Logs must be one of: 12, 28, 36 or 60"},
};

// Every count of each row, plus its neighbours, is checked against both the reader and
// TrendLogCountOfLayout.
TEST(GeneralSectionController, TrendLogsAcceptsExactlyTheLayoutTable) {
    app::Command ctx;
    std::vector<int64_t> counts = {-8, 4294967304LL};  // -8 and 2^32 + 8 are not 8
    // 0 to 70 covers every size in the table (at most 63) and the values around each of them.
    for (int64_t n = 0; n <= 70; ++n) counts.push_back(n);
    for (const LayoutRow& row : kLayouts) {
        for (int64_t count : counts) {
            SCOPED_TRACE("groups " + std::to_string(row.groups) + ", logs " + std::to_string(count));
            // pos is the row index that holds count, or -1. Count 0 is excluded because 0 marks an
            // empty position and would otherwise match one. Example: groups 4, count 28 gives pos
            // 2.
            int pos = -1;
            for (int p = 0; p < 7; ++p) {
                if (count != 0 && row.sizes[p] == count) pos = p;
            }
            // A fresh text for each count, so no edit carries over to the next case.
            GeneralText t(kQtr5100);
            // Multi-log files would be refused with 0 groups; not the point here.
            t.Set("Trend Log Groups", std::to_string(row.groups))
                .Set("Trend Logs", std::to_string(count))
                .Set("1.File Format", "D-OZAVO");
            if (pos < 0) {
                EXPECT_EQ(FailureOf(ctx, t), std::string("Line 3: Error - ") + row.message);
                continue;
            }
            ASSERT_TRUE(ReadsWhole(ctx, t));
            // The layout word is groups << 16 | position; e.g. 1 group with 31 logs gives
            // 0x00010002.
            EXPECT_EQ(ctx.sections.general.trend_log_layout, static_cast<uint32_t>(row.groups) << 16 | pos);
            // The context carries the accepted count as well as the record.
            EXPECT_EQ(ctx.TrendLogCount, count);
            // TrendLogCountOfLayout must map the word back to the same count.
            EXPECT_EQ(TrendLogCountOfLayout(ctx.sections.general.trend_log_layout), count);
        }
    }
}

// 62 is position 5 of the groups-2 row, hence 0x00020005.
TEST(GeneralSectionController, LayoutWordOfTwoGroupsAndSixtyTwoLogs) {
    app::Command ctx;
    ASSERT_TRUE(ReadsWhole(ctx, GeneralText(kQtr5100).Set("Trend Log Groups", "2").Set("Trend Logs", "62")));
    EXPECT_EQ(ctx.sections.general.trend_log_layout, 0x00020005u);
    EXPECT_EQ(ctx.TrendLogCount, 62);
    // 25 is named in the groups-2 message but never accepted.
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100).Set("Trend Log Groups", "2").Set("Trend Logs", "25")),
              "Line 3: Error - If Trend Log Groups is 2, Trend Logs must be one of: 14, 18, 30, 38, 25 or 62");
}

// Words that point to no table entry give 0 rather than a count.
TEST(GeneralSectionController, LayoutWordsThatNameNoCount) {
    EXPECT_EQ(TrendLogCountOfLayout(0x00030000), 0u);  // 3 groups
    EXPECT_EQ(TrendLogCountOfLayout(0x00020004), 0u);  // empty position
    EXPECT_EQ(TrendLogCountOfLayout(0x00000007), 0u);  // past the row
    EXPECT_EQ(TrendLogCountOfLayout(0x00050000), 0u);  // past the table
    // Groups 0, position 6: the last entry of the first row, 40.
    EXPECT_EQ(TrendLogCountOfLayout(0x00000006), 40u);
}

// ControllerType and TrendLogCount are written to the context as soon as each key is accepted, so
// they keep their values when a later line fails.
TEST(GeneralSectionController, PublishesTypeAndCountAsSoonAsAccepted) {
    app::Command ctx;
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100MB).Set("Trend Log Groups", "3")),
              "Line 2: Error - Trend Log Groups must be one of: 0, 1, 2 or 4");
    EXPECT_EQ(ctx.ControllerType, kQtr5100MB);

    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100WM).Set("Trend Logs", "63").Set("Wireless Mode", "T1")),
              "Line 4: Error - Wireless Mode must be T2 Other");
    EXPECT_EQ(ctx.ControllerType, kQtr5100WM);
    EXPECT_EQ(ctx.TrendLogCount, 63);
}

// What each controller type reads and stores.
struct TypeCase {
    // Model the text is built for; the remaining fields are the values the record must hold
    // afterwards.
    command::ControllerModel type;
    int serial_port;
    uint32_t baud_rate;
    uint16_t serial_flags;
};

// Types without serial lines leave port, baud rate and flags at 0. MB stores its baud rate but no
// flags, since it has no Parity to Flow Control lines. The UDP, TCP and XML fields are filled only
// for SPMM.
TEST(GeneralSectionController, EachTypeReadsItsOwnKeys) {
    app::Command ctx;
    const TypeCase cases[] = {
        {kQtr5100, 0, 0, 0},        {kQtr5100WM, 0, 0, 0},       {kQtr5100MB, 0, 19200, 0},
        {kQtr5100MM, 1, 38400, 0x35}, {kQtr5100SPMM, 1, 38400, 0x35},
    };
    for (const TypeCase& c : cases) {
        // CodeOf gives the value that is both printed in the trace and compared with
        // controller_type.
        SCOPED_TRACE(command::CodeOf(c.type));
        ASSERT_TRUE(ReadsWhole(ctx, GeneralText(c.type)));
        const GeneralConfig& g = ctx.sections.general;
        EXPECT_EQ(g.controller_type, command::CodeOf(c.type));
        EXPECT_EQ(ctx.ControllerType, c.type);
        EXPECT_EQ(g.wireless_mode, 0);
        EXPECT_EQ(g.serial_port, c.serial_port);
        EXPECT_EQ(g.baud_rate, c.baud_rate);
        EXPECT_EQ(g.serial_flags, c.serial_flags);
        EXPECT_EQ(g.udp_port, c.type == kQtr5100SPMM ? 5000 : 0);
        EXPECT_EQ(g.xml_interval, c.type == kQtr5100SPMM ? 900u : 0u);
    }
}

// A key edit and the "Expecting" error it must give.
struct KeyOrderCase {
    // The text is built from this model before edit runs.
    command::ControllerModel type;
    // Changes one default text in place to bring a key out of order or remove it.
    void (*edit)(GeneralText&);
    // The complete expected status, naming the key the reader wanted next.
    const char* status;
};

// A key another type reads is not recognised; the reader names the key it expected at that line,
// e.g. a Serial Port line in a plain QTR-5100 text gives "Expecting FTP".
TEST(GeneralSectionController, KeysOfAnotherTypeOrMissingKeysAreExpectingErrors) {
    app::Command ctx;
    const KeyOrderCase cases[] = {
        {kQtr5100, [](GeneralText& t) { t.InsertAfter("Trend Logs", "Serial Port", "RS485"); },
         "Line 4: Error - Expecting FTP"},
        {kQtr5100WM, [](GeneralText& t) { t.Drop({"Wireless Mode"}); }, "Line 4: Error - Expecting Wireless Mode"},
        {kQtr5100WM, [](GeneralText& t) { t.InsertAfter("Wireless Mode", "Serial Port", "RS485"); },
         "Line 5: Error - Expecting FTP"},
        {kQtr5100MB, [](GeneralText& t) { t.InsertAfter("Baud Rate", "Parity", "NONE"); },
         "Line 6: Error - Expecting FTP"},
        {kQtr5100MB, [](GeneralText& t) { t.Drop({"Baud Rate"}); }, "Line 5: Error - Expecting Baud Rate"},
        {kQtr5100MM, [](GeneralText& t) { t.InsertAfter("Trend Logs", "Wireless Mode", "T2 Other"); },
         "Line 4: Error - Expecting Serial Port"},
        {kQtr5100MM, [](GeneralText& t) { t.Drop({"Flow Control"}); }, "Line 9: Error - Expecting Flow Control"},
        {kQtr5100SPMM, [](GeneralText& t) { t.Drop({"UDP Server"}); }, "Line 51: Error - Expecting UDP Server"},
        {kQtr5100SPMM, [](GeneralText& t) { t.Drop({"TCP Interval"}); }, "Line 58: Error - Expecting Interval"},
        // Without Time1 the group must go on with Interval.
        {kQtr5100, [](GeneralText& t) { t.Drop({"1.Time1"}); }, "Line 14: Error - Expecting Interval"},
        {kQtr5100, [](GeneralText& t) { t.Drop({"1.DIRECTORY"}); }, "Line 10: Error - Expecting DIRECTORY"},
        {kQtr5100, [](GeneralText& t) { t.Drop({"1.PASSWORD"}); }, "Line 9: Error - Expecting PASSWORD"},
        {kQtr5100, [](GeneralText& t) { t.Drop({"Time Synch"}); }, "Line 36: Error - Expecting Time Synch"},
    };
    // A fresh text per case, edited in place before it is read.
    for (const KeyOrderCase& c : cases) {
        SCOPED_TRACE(c.status);
        GeneralText t(c.type);
        c.edit(t);
        EXPECT_EQ(FailureOf(ctx, t), c.status);
    }
}

TEST(GeneralSectionController, ServerKeysBelongToTheNextReaderForOtherTypes) {
    app::Command ctx;
    // A QTR-5100MM section ends after Schedule Time: the server lines are
    // left for whatever is read next.
    GeneralText t(kQtr5100MM);
    t.InsertAfter("Schedule Time", "UDP Server", "");
    test::ConfigText file(ctx, t.Text());
    // Only a non-null return is checked, since the read is followed by a key that is not the
    // header.
    ASSERT_NE(ReadGeneralSection(ctx), nullptr);
    EXPECT_EQ(ExpectKey(ctx, "UDP Server", kOptionalText, 0), kKeyMatched);
    EXPECT_EQ(ctx.reader.line, 51);
}

// --- Upload groups -------------------------------------------------------------

TEST(GeneralSectionUpload, BadValuesReportTheirMessage) {
    app::Command ctx;
    RunBad(
        ctx,
        {
            {kQtr5100, "1.FTP", "ON", "Line 4: Error - FTP must be either ENABLED or DISABLED"},
            {kQtr5100, "1.FTP", "", "Line 4: Error - String parameter missing"},
            {kQtr5100, "2.FTP2", "YES", "Line 21: Error - FTP2 must be either ENABLED or DISABLED"},
            {kQtr5100, "2.FTP2", "", "Line 21: Error - String parameter missing"},
            {kQtr5100, "1.File Format", "CSV", "Line 5: Error - File Format must be either D-OZAVO or D-OZAVO MULTI"},
            {kQtr5100, "1.Date Format", "JP", "Line 6: Error - Date Format must be either EU, US or ISO 8601"},
            {kQtr5100, "2.Date Format", "ISO8601", "Line 23: Error - Date Format must be either EU, US or ISO 8601"},
            {kQtr5100, "1.Server", k65, "Line 7: Error - Server name length must be 64 characters or less"},
            {kQtr5100, "1.User Name", k33, "Line 8: Error - User Name length must be 32 characters or less"},
            {kQtr5100, "1.PASSWORD", k33, "Line 9: Error - Password length must be 32 characters or less"},
            {kQtr5100, "1.DIRECTORY", k65, "Line 10: Error - Directory name length must be 64 characters or less"},
            {kQtr5100, "1.Site Code", k33, "Line 11: Error - Site Code length must be 32 characters or less"},
            {kQtr5100, "1.File Serial", "SEQUENTIAL 00000",
             "Line 12: Error - File Serial must be either DATE or SEQUENTIAL 0/00/000/0000"},
            {kQtr5100, "1.FTP Port", "0", "Line 13: Error - FTP Port must be between 1 and 65535 (usually 21)"},
            {kQtr5100, "1.FTP Port", "65536", "Line 13: Error - FTP Port must be between 1 and 65535 (usually 21)"},
            {kQtr5100, "2.FTP Port", "-1", "Line 30: Error - FTP Port must be between 1 and 65535 (usually 21)"},
            {kQtr5100, "1.FTP Port", "21a", "Line 13: Error - Invalid number encountered"},
            {kQtr5100, "1.Time1", "6:30", "Line 14: Error - Time1 must be hh:mm"},
            {kQtr5100, "1.Time1", "06.30", "Line 14: Error - Time1 must be hh:mm"},
            {kQtr5100, "1.Time1", "0630", "Line 14: Error - Time1 must be hh:mm"},
            {kQtr5100, "1.Time1", "06:3", "Line 14: Error - Time1 must be hh:mm"},
            {kQtr5100, "1.Time1", "", "Line 14: Error - String parameter missing"},
            {kQtr5100, "1.Time1", "24:00", "Line 14: Error - Time1 must be between 00:00 and 23:59"},
            {kQtr5100, "1.Time1", "23:60", "Line 14: Error - Time1 must be between 00:00 and 23:59"},
            {kQtr5100, "1.Time1", "06:305", "Line 14: Error - Time1 must be between 00:00 and 23:59"},
            {kQtr5100, "1.Time2", "7:00", "Line 15: Error - Time2 must be hh:mm or blank"},
            {kQtr5100, "1.Time2", "-", "Line 15: Error - Time2 must be hh:mm or blank"},
            {kQtr5100, "1.Time2", "25:00", "Line 15: Error - Time2 must be between 00:00 and 23:59"},
            {kQtr5100, "2.Interval", "64001", "Line 31: Error - Interval must be between 0 and 64000"},
            {kQtr5100, "2.Interval", "-1", "Line 31: Error - Interval must be between 0 and 64000"},
            {kQtr5100, "2.Offset", "64001", "Line 32: Error - Offset must be between 0 and 64000"},
            {kQtr5100, "2.Offset", "-5", "Line 32: Error - Offset must be between 0 and 64000"},
            {kQtr5100, "1.Overlap", "4001", "Line 16: Error - Overlap must be between 0 and 4000"},
            {kQtr5100, "1.Overlap", "-1", "Line 16: Error - Overlap must be between 0 and 4000"},
            {kQtr5100, "1.Remote Config", "YES", "Line 17: Error - Remote Config must be either ENABLED or DISABLED"},
            {kQtr5100, "1.Change Dir", "MAYBE", "Line 18: Error - Change Dir must be either YES or NO"},
            {kQtr5100, "1.File Action", "MOVE", "Line 19: Error - File Action must be either RENAME or DELETE"},
            {kQtr5100, "1.Check In", "1", "Line 20: Error - Check In must be either YES or NO"},
            {kQtr5100MM, "2.Remote Config", "", "Line 40: Error - String parameter missing"},
        });
}

// Field readers for the upload groups; the string ones return strlen, so length limits can be
// checked through the same int64_t path.
int64_t Group1Flags(const GeneralConfig& g) { return g.ftp1.upload_flags; }
int64_t Group1Time1(const GeneralConfig& g) { return g.ftp1.time1; }
int64_t Group1Time2(const GeneralConfig& g) { return g.ftp1.time2; }
int64_t Group1Overlap(const GeneralConfig& g) { return g.ftp1.overlap; }
int64_t Group1Port(const GeneralConfig& g) { return g.ftp1.ftp_port; }
int64_t Group1ServerLength(const GeneralConfig& g) { return static_cast<int64_t>(strlen(g.ftp1.server)); }
int64_t Group1PasswordLength(const GeneralConfig& g) { return static_cast<int64_t>(strlen(g.ftp1.password)); }
int64_t Group1DirectoryLength(const GeneralConfig& g) { return static_cast<int64_t>(strlen(g.ftp1.directory)); }
int64_t Group2Time1(const GeneralConfig& g) { return g.ftp2.time1; }
int64_t Group2Time2(const GeneralConfig& g) { return g.ftp2.time2; }

// Times are minutes since midnight: 06:30 gives 390 and 23:59 gives 1439, a blank Time2 is stored
// as 65535, and "06:30 am" is still read as 390. In the Interval form, time1 is 1440 + Interval (0
// gives 1440, 64000 gives 65440) and time2 is the Offset.
TEST(GeneralSectionUpload, GoodValuesFillTheGroup) {
    // Date Format takes the low bits (EU 0, US 1, EU MINUTES 2, US MINUTES 3, ISO 8601 4). D-OZAVO
    // clears 0x10 (0x7204). File Serial takes 0x100 per digit (DATE 0, four digits 0x400). Change
    // Dir NO clears 0x4000 (0x3214), rename clears 0x1000 (0x6214), and Check In yes adds 0x8000
    // (0xF214).
    app::Command ctx;
    // First group base flags: D-OZAVO MULTI 0x10, ISO 8601 4, SEQUENTIAL 00
    // 0x200, Remote Config 0x2000, Change Dir YES 0x4000, DELETE 0x1000.
    RunGood(ctx, {
                     {kQtr5100, "1.Date Format", "EU", Group1Flags, 0x7210},
                     {kQtr5100, "1.Date Format", "us", Group1Flags, 0x7211},
                     {kQtr5100, "1.Date Format", "eu minutes", Group1Flags, 0x7212},
                     {kQtr5100, "1.Date Format", "US MINUTES", Group1Flags, 0x7213},
                     {kQtr5100, "1.Date Format", "iso 8601", Group1Flags, 0x7214},
                     {kQtr5100, "1.File Format", "d-ozavo", Group1Flags, 0x7204},
                     {kQtr5100, "1.File Serial", "date", Group1Flags, 0x7014},
                     {kQtr5100, "1.File Serial", "SEQUENTIAL 0", Group1Flags, 0x7114},
                     {kQtr5100, "1.File Serial", "SEQUENTIAL 000", Group1Flags, 0x7314},
                     {kQtr5100, "1.File Serial", "sequential 0000", Group1Flags, 0x7414},
                     {kQtr5100, "1.Change Dir", "NO", Group1Flags, 0x3214},
                     {kQtr5100, "1.File Action", "rename", Group1Flags, 0x6214},
                     {kQtr5100, "1.Check In", "yes", Group1Flags, 0xF214},
                     {kQtr5100, "1.FTP", "enabled", Group1Port, 21},
                     {kQtr5100, "1.FTP Port", "1", Group1Port, 1},
                     {kQtr5100, "1.FTP Port", "65535", Group1Port, 65535},
                     {kQtr5100, "1.Time1", "06:30", Group1Time1, 390},
                     {kQtr5100, "1.Time1", "00:00", Group1Time1, 0},
                     {kQtr5100, "1.Time1", "23:59", Group1Time1, 1439},
                     {kQtr5100, "1.Time1", "06:30 am", Group1Time1, 390},
                     {kQtr5100, "1.Time2", "18:45", Group1Time2, 1125},
                     {kQtr5100, "1.Time2", "", Group1Time2, 65535},
                     {kQtr5100, "1.Overlap", "4000", Group1Overlap, 4000},
                     {kQtr5100, "1.Overlap", "0", Group1Overlap, 0},
                     {kQtr5100, "1.Server", k64, Group1ServerLength, 64},
                     {kQtr5100, "1.PASSWORD", std::string(32, 'p'), Group1PasswordLength, 32},
                     {kQtr5100, "1.DIRECTORY", "", Group1DirectoryLength, 0},
                     {kQtr5100, "1.DIRECTORY", k64, Group1DirectoryLength, 64},
                     {kQtr5100, "2.Interval", "15", Group2Time1, 1455},
                     {kQtr5100, "2.Offset", "5", Group2Time2, 5},
                     {kQtr5100, "2.Interval", "0", Group2Time1, 1440},
                     {kQtr5100, "2.Interval", "64000", Group2Time1, 65440},
                     {kQtr5100, "2.Offset", "64000", Group2Time2, 64000},
                 });
}

TEST(GeneralSectionUpload, WholeGroupsAsWritten) {
    app::Command ctx;
    // The default text with no edits.
    ASSERT_TRUE(ReadsWhole(ctx, GeneralText(kQtr5100)));
    const UploadGroup& a = ctx.sections.general.ftp1;
    EXPECT_STREQ(a.server, "ftp.example.com");
    EXPECT_STREQ(a.user_name, "logger");
    EXPECT_STREQ(a.password, "secret");
    EXPECT_STREQ(a.directory, "/data/logs");
    EXPECT_STREQ(a.site_code, "SITE-7");
    EXPECT_EQ(a.ftp_port, 21);
    EXPECT_EQ(a.upload_flags, 0x7214);
    EXPECT_EQ(a.time1, 390);
    EXPECT_EQ(a.time2, 1125);
    EXPECT_EQ(a.overlap, 10);
    const UploadGroup& b = ctx.sections.general.ftp2;
    EXPECT_STREQ(b.server, "backup.example.com");
    EXPECT_STREQ(b.directory, "");
    EXPECT_EQ(b.ftp_port, 2121);
    EXPECT_EQ(b.upload_flags, 0);  // EU, D-OZAVO, DATE, no remote config
    // Interval 15 in the Interval/Offset form: 1440 + 15.
    EXPECT_EQ(b.time1, 1455);
    EXPECT_EQ(b.time2, 5);
}

TEST(GeneralSectionUpload, MultiFileFormatNeedsGroupedLogs) {
    app::Command ctx;
    // Same text for both groups; only the line number differs.
    const char* refused = "File Format D-OZAVO MULTI only supported for grouped logs";
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100).Set("Trend Log Groups", "0").Set("Trend Logs", "8")),
              std::string("Line 5: Error - ") + refused);
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100)
                                 .Set("Trend Log Groups", "0")
                                 .Set("Trend Logs", "8")
                                 .Set("1.File Format", "D-OZAVO")
                                 .Set("2.File Format", "d-ozavo multi")),
              std::string("Line 22: Error - ") + refused);
    // Each pair is a group count with the smallest count its row accepts, so only the group count
    // varies.
    const std::pair<const char*, const char*> grouped[] = {{"1", "15"}, {"2", "14"}, {"4", "12"}};
    for (const auto& [groups, logs] : grouped) {
        SCOPED_TRACE(groups);
        ASSERT_TRUE(ReadsWhole(ctx, GeneralText(kQtr5100).Set("Trend Log Groups", groups).Set("Trend Logs", logs)));
        // The default first group is D-OZAVO MULTI, so the flag must be present once the group
        // count is above 0.
        EXPECT_EQ(ctx.sections.general.ftp1.upload_flags & kUploadMultiFormat, kUploadMultiFormat);
    }
}

TEST(GeneralSectionUpload, NoSecondGroupLeavesItsLineForTheTimeKeys) {
    app::Command ctx;
    // The "2." prefix removes all 14 second-group lines, FTP2 included.
    ASSERT_TRUE(ReadsWhole(ctx, GeneralText(kQtr5100).Drop({"2."})));
    EXPECT_TRUE(IsZero(ctx.sections.general.ftp2));
    EXPECT_EQ(ctx.sections.general.ftp1.ftp_port, 21);
    EXPECT_EQ(ctx.sections.general.utc_offset, 60);
}

TEST(GeneralSectionUpload, DisabledGroupsReadNoFurtherGroupKeys) {
    app::Command ctx;
    GeneralText second_off(kQtr5100);
    // A bare "FTP2 : disabled" takes the whole second group's place; lower case is accepted.
    second_off.Drop({"2."}).InsertAfter("1.Check In", "FTP2", "disabled");
    ASSERT_TRUE(ReadsWhole(ctx, second_off));
    EXPECT_TRUE(IsZero(ctx.sections.general.ftp2));
    // The time keys are still read after a disabled second group.
    EXPECT_EQ(ctx.sections.general.time_synch_interval, 3600);

    // FTP DISABLED goes straight on with FTP2.
    GeneralText first_off(kQtr5100);
    first_off.Drop({"1."}).InsertAfter("Trend Logs", "FTP", "DISABLED");
    ASSERT_TRUE(ReadsWhole(ctx, first_off));
    EXPECT_TRUE(IsZero(ctx.sections.general.ftp1));
    EXPECT_STREQ(ctx.sections.general.ftp2.server, "backup.example.com");

    // A disabled group followed by its keys: FTP2 and UTC Offset are both
    // optional, so the section ends and the next reader meets File Format.
    GeneralText stray(kQtr5100WM);
    stray.Set("1.FTP", "DISABLED");
    test::ConfigText file(ctx, stray.Text());
    ASSERT_NE(ReadGeneralSection(ctx), nullptr);
    EXPECT_TRUE(IsZero(ctx.sections.general.ftp1));
    EXPECT_EQ(ExpectKey(ctx, "Analog Input", kNumeric, 0), kKeyError);
    EXPECT_EQ(test::Status(ctx), "Line 6: Error - Expecting Analog Input");
}

// A group is stored only when all of its lines are read; a failure on the last line still leaves
// the whole group zero.
TEST(GeneralSectionUpload, FailedGroupStaysZero) {
    app::Command ctx;
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100).Set("1.Check In", "MAYBE")),
              "Line 20: Error - Check In must be either YES or NO");
    EXPECT_TRUE(IsZero(ctx.sections.general.ftp1));
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100).Set("2.Overlap", "4001")),
              "Line 33: Error - Overlap must be between 0 and 4000");
    EXPECT_TRUE(IsZero(ctx.sections.general.ftp2));
    // The first group, completed before group 2 failed, keeps its values.
    EXPECT_EQ(ctx.sections.general.ftp1.ftp_port, 21);
}

// The reader clears the whole record when the section starts, so fields whose keys are absent come
// out zero.
TEST(GeneralSectionUpload, RecordIsClearedWhenTheSectionStarts) {
    app::Command ctx;
    // Fills every byte with 0xAB, so a field the reader neither clears nor writes would show up as
    // nonzero.
    memset(&ctx.sections.general, 0xAB, sizeof ctx.sections.general);
    GeneralText t(kQtr5100);
    // Only the three controller lines and a disabled first group are left.
    t.Drop({"1.", "2.", "UTC Offset", "Time Synch", "Server ", "Synch ", "DST", "Log Time", "Schedule Time"})
        .InsertAfter("Trend Logs", "FTP", "DISABLED");
    ASSERT_TRUE(ReadsWhole(ctx, t));
    const GeneralConfig& g = ctx.sections.general;
    // The expected code for the plain QTR-5100 is 0.
    EXPECT_EQ(g.controller_type, 0);
    // 1 group, 15 logs: groups 1 at position 0.
    EXPECT_EQ(g.trend_log_layout, 0x00010000u);
    EXPECT_EQ(g.wireless_mode, 0);
    EXPECT_EQ(g.serial_port, 0);
    EXPECT_EQ(g.baud_rate, 0u);
    EXPECT_EQ(g.serial_flags, 0);
    EXPECT_TRUE(IsZero(g.ftp1));
    EXPECT_TRUE(IsZero(g.ftp2));
    EXPECT_EQ(g.utc_offset, 0);
    EXPECT_STREQ(g.time_server[2], "");
    EXPECT_EQ(g.time_flags, 0);
    EXPECT_STREQ(g.udp_server, "");
    EXPECT_STREQ(g.xml_file, "");
    EXPECT_EQ(g.tcp_port, 0);
    EXPECT_EQ(g.xml_interval, 0u);
}

// --- Time keys ------------------------------------------------------------------

TEST(GeneralSectionTime, BadValuesReportTheirMessage) {
    app::Command ctx;
    RunBad(ctx,
           {
               {kQtr5100, "UTC Offset", "781", "Line 35: Error - UTC Offset must be between -780 and 780 inclusive"},
               {kQtr5100, "UTC Offset", "-781", "Line 35: Error - UTC Offset must be between -780 and 780 inclusive"},
               {kQtr5100, "UTC Offset", "", "Line 35: Error - Numeric parameter missing"},
               {kQtr5100, "Time Synch", "On", "Line 36: Error - Time Synch must be either Enabled or Disabled"},
               {kQtr5100, "Server 1", k65, "Line 37: Error - Server 1 name length must be 64 characters or less"},
               {kQtr5100, "Server 2", k65, "Line 38: Error - Server 2 name length must be 64 characters or less"},
               {kQtr5100, "Server 3", k65, "Line 39: Error - Server 3 name length must be 64 characters or less"},
               {kQtr5100, "Synch Interval", "64001", "Line 40: Error - Interval must be between 0 and 64000"},
               {kQtr5100, "Synch Offset", "-1", "Line 41: Error - Offset must be between 0 and 64000"},
               {kQtr5100, "DST", "US", "Line 42: Error - DST must be either NONE or EU"},
               {kQtr5100, "Log Time", "GMT", "Line 43: Error - Log Time must be either LOCAL or UTC"},
               {kQtr5100MB, "Schedule Time", "gmt", "Line 46: Error - Schedule Time must be either LOCAL or UTC"},
           });
}

// Field readers for the time keys.
int64_t UtcOffsetField(const GeneralConfig& g) { return g.utc_offset; }
int64_t SynchIntervalField(const GeneralConfig& g) { return g.time_synch_interval; }
int64_t SynchOffsetField(const GeneralConfig& g) { return g.time_synch_offset; }
int64_t TimeFlagsField(const GeneralConfig& g) { return g.time_flags; }
int64_t Server3Length(const GeneralConfig& g) { return static_cast<int64_t>(strlen(g.time_server[2])); }

// 0x8000 stands for log times LOCAL and 0x4000 for schedule times LOCAL, so Log Time utc leaves
// only the DST bit (0x0001) and Schedule Time Local gives 0xC001. "ENABLED" in upper case still
// keeps the UTC offset of 60.
TEST(GeneralSectionTime, GoodValuesFillTheRecord) {
    app::Command ctx;
    // Base flags: DST EU 1, log times local 0x8000, schedule times UTC.
    RunGood(ctx, {
                     {kQtr5100, "UTC Offset", "-780", UtcOffsetField, -780},
                     {kQtr5100, "UTC Offset", "780", UtcOffsetField, 780},
                     {kQtr5100, "Time Synch", "ENABLED", UtcOffsetField, 60},
                     {kQtr5100, "Synch Interval", "0", SynchIntervalField, 0},
                     {kQtr5100, "Synch Interval", "64000", SynchIntervalField, 64000},
                     {kQtr5100, "Synch Offset", "64000", SynchOffsetField, 64000},
                     {kQtr5100, "Server 3", k64, Server3Length, 64},
                     {kQtr5100, "DST", "EU", TimeFlagsField, 0x8001},
                     {kQtr5100, "DST", "none", TimeFlagsField, 0x8000},
                     {kQtr5100, "Log Time", "utc", TimeFlagsField, 0x0001},
                     {kQtr5100, "Schedule Time", "Local", TimeFlagsField, 0xC001},
                 });
}

TEST(GeneralSectionTime, EnabledSynchKeepsServersAndTimes) {
    app::Command ctx;
    ASSERT_TRUE(ReadsWhole(ctx, GeneralText(kQtr5100)));
    const GeneralConfig& g = ctx.sections.general;
    EXPECT_EQ(g.utc_offset, 60);
    EXPECT_STREQ(g.time_server[0], "ntp1.example.com");
    EXPECT_STREQ(g.time_server[1], "ntp2.example.com");
    EXPECT_STREQ(g.time_server[2], "ntp3.example.com");
    EXPECT_EQ(g.time_synch_interval, 3600);
    EXPECT_EQ(g.time_synch_offset, 30);
    // DST EU (1) plus local log times (0x8000); schedule times UTC add nothing.
    EXPECT_EQ(g.time_flags, 0x8001);
}

// With synch disabled, the 120 written on the UTC Offset line is not stored.
TEST(GeneralSectionTime, DisabledSynchStoresNoOffset) {
    app::Command ctx;
    GeneralText t(kQtr5100);
    // The server lines and the synch Interval and Offset must go as well.
    t.Set("UTC Offset", "120").Set("Time Synch", "disabled").Drop({"Server ", "Synch "});
    ASSERT_TRUE(ReadsWhole(ctx, t));
    const GeneralConfig& g = ctx.sections.general;
    EXPECT_EQ(g.utc_offset, 0);
    EXPECT_STREQ(g.time_server[0], "");
    EXPECT_EQ(g.time_synch_interval, 0);
    EXPECT_EQ(g.time_synch_offset, 0);
    // The test expects DST, Log Time and Schedule Time to be read and stored even with synch
    // disabled.
    EXPECT_EQ(g.time_flags, 0x8001);  // DST and the time bases are still read

    // Disabled synchronisation takes no server lines.
    EXPECT_EQ(FailureOf(ctx, GeneralText(kQtr5100).Set("Time Synch", "Disabled")), "Line 37: Error - Expecting DST");
}

// UTC Offset is optional, and without it the rest of the time keys are not read.
TEST(GeneralSectionTime, WithoutUtcOffsetNoTimeKeyIsRead) {
    app::Command ctx;
    // The held-back line is the Time Synch line, left for the next reader.
    GeneralText t(kQtr5100);
    t.Drop({"UTC Offset"});
    test::ConfigText file(ctx, t.Text());
    ASSERT_NE(ReadGeneralSection(ctx), nullptr);
    const GeneralConfig& g = ctx.sections.general;
    EXPECT_EQ(g.utc_offset, 0);
    EXPECT_STREQ(g.time_server[0], "");
    EXPECT_EQ(g.time_synch_interval, 0);
    EXPECT_EQ(g.time_flags, 0);
    EXPECT_EQ(ExpectKey(ctx, "Analog Input", kNumeric, 0), kKeyError);
    EXPECT_EQ(test::Status(ctx), "Line 35: Error - Expecting Analog Input");
}

// A section may end right after the first group; the second group and the time keys are then left
// zero.
TEST(GeneralSectionTime, WithoutSecondGroupAndTimeKeysTheSectionEnds) {
    app::Command ctx;
    const char* no_time[] = {"2.", "UTC Offset", "Time Synch", "Server ", "Synch ", "DST", "Log Time",
                             "Schedule Time"};
    // Every type except SPMM ends here; SPMM is covered below.
    for (command::ControllerModel type : {kQtr5100, kQtr5100WM, kQtr5100MB, kQtr5100MM}) {
        SCOPED_TRACE(command::CodeOf(type));
        GeneralText t(type);
        // Drop is called once per prefix; the prefixes do not overlap, so the order makes no
        // difference.
        for (const char* p : no_time) t.Drop({p});
        ASSERT_TRUE(ReadsWhole(ctx, t));
        EXPECT_TRUE(IsZero(ctx.sections.general.ftp2));
        EXPECT_EQ(ctx.sections.general.time_flags, 0);
    }

    // QTR-5100SPMM goes on to the server keys.
    GeneralText spmm(kQtr5100SPMM);
    for (const char* p : no_time) spmm.Drop({p});
    // SPMM still reads its server keys straight after the first group.
    ASSERT_TRUE(ReadsWhole(ctx, spmm));
    EXPECT_EQ(ctx.sections.general.udp_port, 5000);

    // A stray line where FTP2 could stand is reported against its own line
    // number, by the first key that is not optional.
    GeneralText stray(kQtr5100SPMM);
    for (const char* p : no_time) stray.Drop({p});
    stray.InsertAfter("1.Check In", "Bogus", "1");
    // FTP2 and UTC Offset are optional and do not match, so the failure comes from UDP Server, the
    // first key that is not optional.
    EXPECT_EQ(FailureOf(ctx, stray), "Line 27: Error - Expecting UDP Server");
}

// --- Server keys (QTR-5100SPMM) ------------------------------------------------

TEST(GeneralSectionServers, BadValuesReportTheirMessage) {
    app::Command ctx;
    RunBad(
        ctx,
        {
            {kQtr5100SPMM, "UDP Server", k65, "Line 51: Error - UDP Server name length must be 64 characters or less"},
            {kQtr5100SPMM, "UDP File", k65, "Line 52: Error - UDP File name length must be 64 characters or less"},
            {kQtr5100SPMM, "UDP Port", "65536", "Line 53: Error - UDP Port must be between 0 and 65535"},
            {kQtr5100SPMM, "UDP Port", "-1", "Line 53: Error - UDP Port must be between 0 and 65535"},
            {kQtr5100SPMM, "UDP Interval", "soon", "Line 54: Error - Invalid number encountered"},
            {kQtr5100SPMM, "TCP Server", k65, "Line 55: Error - TCP Server name length must be 64 characters or less"},
            {kQtr5100SPMM, "TCP File", k65, "Line 56: Error - TCP File name length must be 64 characters or less"},
            {kQtr5100SPMM, "TCP Port", "70000", "Line 57: Error - TCP Port must be between 0 and 65535"},
            {kQtr5100SPMM, "TCP Interval", "", "Line 58: Error - Numeric parameter missing"},
            {kQtr5100SPMM, "XML Server", k65, "Line 59: Error - XML Server name length must be 64 characters or less"},
            {kQtr5100SPMM, "XML File", k65, "Line 60: Error - XML File name length must be 64 characters or less"},
            {kQtr5100SPMM, "XML Port", "-8080", "Line 61: Error - XML Port must be between 0 and 65535"},
        });
}

// Field readers for the server keys of the SPMM type.
int64_t UdpServerLength(const GeneralConfig& g) { return static_cast<int64_t>(strlen(g.udp_server)); }
int64_t UdpPortField(const GeneralConfig& g) { return g.udp_port; }
int64_t UdpIntervalField(const GeneralConfig& g) { return g.udp_interval; }
int64_t TcpIntervalField(const GeneralConfig& g) { return g.tcp_interval; }
int64_t XmlPortField(const GeneralConfig& g) { return g.xml_port; }
int64_t XmlFileLength(const GeneralConfig& g) { return static_cast<int64_t>(strlen(g.xml_file)); }

// Intervals take the full 32-bit range: "4294967295" and "-1" are both stored as 0xFFFFFFFF.
TEST(GeneralSectionServers, GoodValuesFillTheRecord) {
    app::Command ctx;
    RunGood(ctx, {
                     {kQtr5100SPMM, "UDP Server", "", UdpServerLength, 0},
                     {kQtr5100SPMM, "UDP Server", k64, UdpServerLength, 64},
                     {kQtr5100SPMM, "UDP Port", "0", UdpPortField, 0},
                     {kQtr5100SPMM, "XML Port", "65535", XmlPortField, 65535},
                     {kQtr5100SPMM, "XML File", k64, XmlFileLength, 64},
                     {kQtr5100SPMM, "UDP Interval", "4294967295", UdpIntervalField, 0xFFFFFFFF},
                     {kQtr5100SPMM, "UDP Interval", "-1", UdpIntervalField, 0xFFFFFFFF},
                     {kQtr5100SPMM, "TCP Interval", "86400", TcpIntervalField, 86400},
                 });
}

// The default SPMM text: UDP has blank server and file names; TCP and XML have the host and file
// values built in GeneralText.
TEST(GeneralSectionServers, AllThreeServersAsWritten) {
    app::Command ctx;
    ASSERT_TRUE(ReadsWhole(ctx, GeneralText(kQtr5100SPMM)));
    const GeneralConfig& g = ctx.sections.general;
    EXPECT_STREQ(g.udp_server, "");
    EXPECT_STREQ(g.udp_file, "");
    EXPECT_EQ(g.udp_port, 5000);
    EXPECT_EQ(g.udp_interval, 60u);
    EXPECT_STREQ(g.tcp_server, "host.TCP");
    EXPECT_STREQ(g.tcp_file, "file.TCP");
    EXPECT_EQ(g.tcp_port, 6000);
    EXPECT_EQ(g.tcp_interval, 120u);
    EXPECT_STREQ(g.xml_server, "host.XML");
    EXPECT_STREQ(g.xml_file, "file.XML");
    EXPECT_EQ(g.xml_port, 8080);
    EXPECT_EQ(g.xml_interval, 900u);
}

}  // namespace
}  // namespace tw::config
