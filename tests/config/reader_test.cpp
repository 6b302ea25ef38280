/*
 * Tests the line reader and value checks under the section readers. ExpectKey reads the next
 * non-comment line, matches its key, checks the value against a ValueKind, and leaves the value
 * and line number in ctx.reader. CheckNumber and ParseNumber check and convert numbers, and the
 * Report functions write a single "Line N: Error - ..." or "Line N: Warning - ..." status, where N
 * is the reader's current line. An optional key that does not match holds its line back for the
 * next ExpectKey call, so keys must be asked for in file order. Each ConfigText restarts the
 * reader on new text.
 */
#include "config/reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "command/command_state.h"
#include "support/config_fixture.h"

namespace tw::config {
namespace {

using test::ConfigText;
using test::Failed;
using test::Status;

TEST(ReadLine, CommentLinesCountButAreSkipped) {
    app::Command ctx;
    ConfigText file(ctx, "# site: north\n#Controller Type : QTR-5100\nController Type : bogus\n");
    ASSERT_EQ(ExpectKey(ctx, "Controller Type", kText, 0), kKeyMatched);
    EXPECT_EQ(ctx.reader.line, 3);
    EXPECT_STREQ(ctx.reader.value, "bogus");
    ReportError(ctx, "Controller Type must be one of: QTR-5100");
    EXPECT_EQ(Status(ctx), "Line 3: Error - Controller Type must be one of: QTR-5100");
}

// '#' marks a comment only in the first column; once indented it is part of the key text and fails
// to match.
TEST(ReadLine, HashAfterLeadingBlanksIsNoComment) {
    app::Command ctx;
    ConfigText file(ctx, "  # Name : x\n");
    EXPECT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyError);
    EXPECT_EQ(Status(ctx), "Line 1: Error - Expecting Name");
}

TEST(ReadLine, OverlongCommentIsDroppedWholeAndCountsOnce) {
    app::Command ctx;
    ConfigText file(ctx, "#" + std::string(400, 'c') + "\nName : x\n");
    ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched) << Status(ctx);
    EXPECT_STREQ(ctx.reader.value, "x");
    EXPECT_EQ(ctx.reader.line, 2);
}

TEST(ReadLine, OverlongLineIsReadAsItsFirst255Characters) {
    app::Command ctx;
    // "Name : " is 7 characters, so 248 of the value's 293 survive.
    std::string value(293, 'v');
    value[247] = 'L';
    ConfigText file(ctx, "Name : " + value + "\nDescription : next\n");
    ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
    EXPECT_EQ(strlen(ctx.reader.value), 248u);
    EXPECT_EQ(ctx.reader.value[247], 'L');
    ASSERT_EQ(ExpectKey(ctx, "Description", kOptionalText, 0), kKeyMatched) << Status(ctx);
    EXPECT_STREQ(ctx.reader.value, "next");
    EXPECT_EQ(ctx.reader.line, 2);
}

TEST(ReadLine, LinesOfExactlyTheBufferLengthKeepTheNextLine) {
    app::Command ctx;
    // 255 characters, then the line end: nothing of the next line is lost.
    for (const char* end : {"\n", "\r\n"}) {
        std::string line = "Name : " + std::string(248, 'v');
        ASSERT_EQ(line.size(), 255u);
        ConfigText file(ctx, line + end + "Description : next" + end);
        ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
        EXPECT_EQ(strlen(ctx.reader.value), 248u);
        ASSERT_EQ(ExpectKey(ctx, "Description", kOptionalText, 0), kKeyMatched) << Status(ctx);
        EXPECT_STREQ(ctx.reader.value, "next");
        EXPECT_EQ(ctx.reader.line, 2);
    }
}

// Blanks around the value and a trailing '\r' are trimmed, no blanks are needed around the colon,
// and an empty optional value gives an empty string.
TEST(ReadLine, LfAndCrLfReadAlike) {
    app::Command ctx;
    for (const char* end : {"\n", "\r\n"}) {
        std::string text = std::string("Name : pump  ") + end + "Object ID:7" + end + "Description :" + end;
        ConfigText file(ctx, text);
        ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
        EXPECT_STREQ(ctx.reader.value, "pump");
        ASSERT_EQ(ExpectKey(ctx, "Object ID", kNumeric, 0), kKeyMatched) << Status(ctx);
        EXPECT_STREQ(ctx.reader.value, "7");
        ASSERT_EQ(ExpectKey(ctx, "Description", kOptionalText, 0), kKeyMatched);
        EXPECT_STREQ(ctx.reader.value, "");
        EXPECT_EQ(ctx.reader.line, 3);
    }
}

// The final line is read even when the text ends without a line break.
TEST(ReadLine, LastLineWithoutLineEndIsRead) {
    app::Command ctx;
    ConfigText file(ctx, "Name : last");
    ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "last");
}

TEST(ExpectKey, EndOfFileCountsTheFailedRead) {
    app::Command ctx;
    {
        ConfigText file(ctx, "Name : a\n# trailing comment\n# another\n");
        ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
        EXPECT_EQ(ExpectKey(ctx, "Description", kOptionalText, 0), kKeyError);
        EXPECT_EQ(Status(ctx), "Line 4: Error - Unexpected end of file");
    }
    {
        ConfigText file(ctx, "");
        EXPECT_EQ(ExpectKey(ctx, "Controller Type", kText, 1), kKeyError);  // optional or not
        EXPECT_EQ(Status(ctx), "Line 1: Error - Unexpected end of file");
        EXPECT_TRUE(Failed(ctx));
    }
}

// A line of only blanks is not skipped like a comment; having no colon, it fails even for an
// optional key.
TEST(ExpectKey, BlankLineIsMissingColon) {
    app::Command ctx;
    ConfigText file(ctx, "Name : a\n\t  \nDescription : b\n");
    ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
    EXPECT_EQ(ExpectKey(ctx, "Description", kOptionalText, 1), kKeyError);  // optional does not help
    EXPECT_EQ(Status(ctx), "Line 2: Error - Missing ':'");
}

// The key is the text before the first colon, trimmed and compared without regard to case against
// the whole expected key; everything after that colon is the value.
TEST(ExpectKey, KeysMatchWholeIgnoringCaseAndBlanksAroundTheColon) {
    app::Command ctx;
    ConfigText file(ctx,
                    "ANALOG INPUT  : 0\n"
                    "\tinput mode:CURRENT\n"
                    "Time1 : 06:30\n"
                    "Name : a : b\n"
                    "Nam : a\n");
    ASSERT_EQ(ExpectKey(ctx, "Analog Input", kNumeric, 0), kKeyMatched) << Status(ctx);
    EXPECT_STREQ(ctx.reader.value, "0");
    ASSERT_EQ(ExpectKey(ctx, "Input Mode", kText, 0), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "CURRENT");
    ASSERT_EQ(ExpectKey(ctx, "Time1", kText, 0), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "06:30");  // later colons belong to the value
    ASSERT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "a : b");
    EXPECT_EQ(ExpectKey(ctx, "Name", kText, 0), kKeyError);  // a prefix is no match
    EXPECT_EQ(Status(ctx), "Line 5: Error - Expecting Name");
}

// An optional key that does not match returns kKeyAbsent with no error and without moving to the
// next line.
TEST(ExpectKey, AbsentOptionalKeyHoldsTheLineBack) {
    app::Command ctx;
    ConfigText file(ctx, "FTP : DISABLED\nSerial Port : RS485\n");
    ASSERT_EQ(ExpectKey(ctx, "FTP", kText, 0), kKeyMatched);
    EXPECT_EQ(ExpectKey(ctx, "FTP2", kText, 1), kKeyAbsent);
    EXPECT_FALSE(Failed(ctx));
    EXPECT_EQ(ctx.reader.line, 2);
    // A second optional key looks at the same line, without reading.
    EXPECT_EQ(ExpectKey(ctx, "UTC Offset", kNumeric, 1), kKeyAbsent);
    EXPECT_EQ(ctx.reader.line, 2);
    // The held line gives the next required key its error and line number.
    EXPECT_EQ(ExpectKey(ctx, "DST", kText, 0), kKeyError);
    EXPECT_EQ(Status(ctx), "Line 2: Error - Expecting DST");
}

// The miss on Trigger Type holds the Scaling line, which the next call then matches; Filter,
// optional but present, is read as usual.
TEST(ExpectKey, HeldLineIsReadByTheNextKey) {
    app::Command ctx;
    ConfigText file(ctx, "Scaling : NONE\nFilter : 10\n");
    EXPECT_EQ(ExpectKey(ctx, "Trigger Type", kText, 1), kKeyAbsent);
    ASSERT_EQ(ExpectKey(ctx, "Scaling", kText, 0), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "NONE");
    ASSERT_EQ(ExpectKey(ctx, "Filter", kNumeric, 1), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "10");
    EXPECT_EQ(ctx.reader.line, 2);
}

TEST(ExpectKey, ResetClearsTheHeldLineAndTheCounter) {
    app::Command ctx;
    {
        ConfigText file(ctx, "Name : a\n");
        EXPECT_EQ(ExpectKey(ctx, "Other", kText, 1), kKeyAbsent);
    }
    ConfigText file(ctx, "Description : b\n");
    ASSERT_EQ(ExpectKey(ctx, "Description", kText, 0), kKeyMatched);
    EXPECT_STREQ(ctx.reader.value, "b");
    EXPECT_EQ(ctx.reader.line, 1);
}

// A null message means the value is accepted.
struct ValueCase {
    ValueKind kind;
    const char* value;
    const char* message;  // nullptr: accepted
};

// The numeric check is loose: digits, '-', '.' and blanks may appear anywhere, so "1-2" and "1
// 000" pass; a value made only of the non-digits counts as blank; any other character, including
// 'x', '+' and ',', is invalid. Text and list values must not be empty, and optional text takes
// anything.
TEST(ExpectKey, ValueKindsCheckTheirValues) {
    app::Command ctx;
    const ValueCase cases[] = {
        {kNumeric, "42", nullptr},
        {kNumeric, "-7", nullptr},
        {kNumeric, "12.7", nullptr},
        {kNumeric, "1-2", nullptr},
        {kNumeric, "1 000", nullptr},
        {kNumeric, "", "Numeric parameter missing"},
        {kNumeric, "-", "Numeric parameter cannot be blank"},
        {kNumeric, ". .", "Numeric parameter cannot be blank"},
        {kNumeric, "12a", "Invalid number encountered"},
        {kNumeric, "0x10", "Invalid number encountered"},
        {kNumeric, "+5", "Invalid number encountered"},
        {kNumeric, "1,2", "Invalid number encountered"},
        {kText, "x", nullptr},
        {kText, "", "String parameter missing"},
        {kList, "1, 2, 3", nullptr},
        {kList, "", "Parameter list missing"},
        {kOptionalText, "", nullptr},
        {kOptionalText, "anything", nullptr},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, std::string("# head\nKey :   ") + c.value + "   \r\n");
        int r = ExpectKey(ctx, "Key", c.kind, 0);
        if (c.message == nullptr) {
            EXPECT_EQ(r, kKeyMatched) << "'" << c.value << "': " << Status(ctx);
            EXPECT_FALSE(Failed(ctx));
        } else {
            EXPECT_EQ(r, kKeyError) << c.value;
            EXPECT_EQ(Status(ctx), std::string("Line 2: Error - ") + c.message) << "'" << c.value << "'";
            EXPECT_TRUE(Failed(ctx));
        }
    }
}

// With stop_at_comma set the number ends at the first comma and the rest is ignored; with it clear
// a comma is invalid; a semicolon is invalid either way.
TEST(CheckNumber, StopAtCommaEndsTheNumber) {
    app::Command ctx;
    const struct {
        const char* text;
        int stop_at_comma;
        const char* message;
    } cases[] = {
        {"12, 13", 1, nullptr},
        {" 7 ,x", 1, nullptr},
        {"12;13", 1, "Invalid number encountered"},
        {",5", 1, "Numeric parameter cannot be blank"},
        {" - ,5", 1, "Numeric parameter cannot be blank"},
        {"12,13", 0, "Invalid number encountered"},
        {"", 1, "Numeric parameter missing"},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, "");
        int r = CheckNumber(ctx, c.text, c.stop_at_comma);
        EXPECT_EQ(r, c.message == nullptr ? 1 : 0) << c.text;
        EXPECT_EQ(Status(ctx), c.message == nullptr ? "" : std::string("Line 0: Error - ") + c.message) << c.text;
    }
}

// A "0x" or "0X" prefix is read as hex up to the first non-hex character, so "0x1G" is 1 and "0x12
// junk" is 0x12; other text is decimal, stopping at '.' or ',', so "12.9" is 12; "-1" gives
// 0xFFFFFFFF.
TEST(ParseNumber, DecimalAndHexadecimalForms) {
    app::Command ctx;
    const struct {
        const char* text;
        uint32_t value;
    } cases[] = {
        {"0x1F", 0x1F},         {"0X1f", 0x1F},   {"0x1", 0x1},     {"0x1G", 0x1},   {"0xAB", 0xAB},
        {"0x123", 0x123},       {"0xFD, 0x3A", 0xFD}, {"0x1F, 0x20", 0x1F}, {"0xFFFFFFFF", 0xFFFFFFFF},
        {"0x12 junk", 0x12},    {"42", 42},       {" 42", 42},      {"12.9", 12},    {"253, 1", 253},
        {"-1", 0xFFFFFFFF},     {"0", 0},         {"4294967295", 4294967295u},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, "");
        // Preset to 7 so that success is seen to overwrite it; the next test shows failure leaves
        // it as is.
        uint32_t value = 7;
        ASSERT_EQ(ParseNumber(ctx, c.text, &value), 1) << c.text << ": " << Status(ctx);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_FALSE(Failed(ctx));
    }
}

// Hex with no valid digit after the prefix returns 0 with no status and the flag clear, so the
// caller has to report it; without a prefix, as in "1F", the text is checked as decimal and gets
// that check's message.
TEST(ParseNumber, FailedHexLeavesNoMessageFailedDecimalDoes) {
    app::Command ctx;
    for (const char* text : {"0xG", "0x", "0x ", "0xZ1"}) {
        ConfigText file(ctx, "");
        uint32_t value = 7;
        EXPECT_EQ(ParseNumber(ctx, text, &value), 0) << text;
        EXPECT_EQ(value, 7u);
        EXPECT_EQ(Status(ctx), "") << text;
        EXPECT_FALSE(Failed(ctx));
    }
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"x1F", "Invalid number encountered"},
        {"1F", "Invalid number encountered"},
        {"", "Numeric parameter missing"},
        {"-", "Numeric parameter cannot be blank"},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, "");
        uint32_t value = 7;
        EXPECT_EQ(ParseNumber(ctx, c.text, &value), 0) << c.text;
        EXPECT_EQ(value, 7u);
        EXPECT_EQ(Status(ctx), std::string("Line 0: Error - ") + c.message);
    }
}

// Each Report function returns 0 and replaces the previous status; warnings leave the failure flag
// clear and errors set it. ReportLengthError builds its text from the name and limit, and
// ReportExpectingChar names the character found, or end of line for 0.
TEST(Diagnostics, FormatsAndTheFailureFlag) {
    app::Command ctx;
    ConfigText file(ctx, "a : 1\nb : 2\nc : 3\n");
    ASSERT_EQ(ExpectKey(ctx, "a", kNumeric, 0), kKeyMatched);

    EXPECT_EQ(ReportWarning(ctx, "Input mode incorrect, changing to Voltage"), 0);
    EXPECT_EQ(Status(ctx), "Line 1: Warning - Input mode incorrect, changing to Voltage");
    EXPECT_FALSE(Failed(ctx));

    // A later warning replaces the earlier one; the flag stays clear.
    ASSERT_EQ(ExpectKey(ctx, "b", kNumeric, 0), kKeyMatched);
    ReportWarning(ctx, "second");
    EXPECT_EQ(Status(ctx), "Line 2: Warning - second");
    EXPECT_FALSE(Failed(ctx));

    EXPECT_EQ(ReportLengthError(ctx, "Server name", 64), 0);
    EXPECT_EQ(Status(ctx), "Line 2: Error - Server name length must be 64 characters or less");
    EXPECT_TRUE(Failed(ctx));

    ASSERT_EQ(ExpectKey(ctx, "c", kNumeric, 0), kKeyMatched);
    EXPECT_EQ(ReportExpectingChar(ctx, '0'), 0);
    EXPECT_EQ(Status(ctx), "Line 3: Error - Expecting ',' but found '0'");
    EXPECT_EQ(ReportExpectingChar(ctx, 0), 0);
    EXPECT_EQ(Status(ctx), "Line 3: Error - Expecting ',' but found end of line");
    EXPECT_EQ(ReportError(ctx, "Wrong sequence number"), 0);
    EXPECT_EQ(Status(ctx), "Line 3: Error - Wrong sequence number");
}

TEST(Diagnostics, ErrorTextIsCopiedVerbatim) {
    app::Command ctx;
    // Texts with line breaks and per-cent signs are not formats.
    ConfigText file(ctx, "");
    ReportError(ctx, "Bad Coefficients, expecting 3 comma seperated numbers\n");
    EXPECT_EQ(Status(ctx), "Line 0: Error - Bad Coefficients, expecting 3 comma seperated numbers\n");
    ReportError(ctx, "100% %d %s");
    EXPECT_EQ(Status(ctx), "Line 0: Error - 100% %d %s");
}

}  // namespace
}  // namespace tw::config
