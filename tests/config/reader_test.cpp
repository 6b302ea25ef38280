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
    ConfigText file("# site: north\n#Controller Type : QTR-5100\nController Type : bogus\n");
    ASSERT_EQ(ExpectKey("Controller Type", kText, 0), kKeyMatched);
    EXPECT_EQ(reader.line, 3);
    EXPECT_STREQ(reader.value, "bogus");
    ReportError("Controller Type must be one of: QTR-5100");
    EXPECT_EQ(Status(), "Line 3: Error - Controller Type must be one of: QTR-5100");
}

TEST(ReadLine, HashAfterLeadingBlanksIsNoComment) {
    ConfigText file("  # Name : x\n");
    EXPECT_EQ(ExpectKey("Name", kText, 0), kKeyError);
    EXPECT_EQ(Status(), "Line 1: Error - Expecting Name");
}

TEST(ReadLine, OverlongCommentIsDroppedWholeAndCountsOnce) {
    ConfigText file("#" + std::string(400, 'c') + "\nName : x\n");
    ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched) << Status();
    EXPECT_STREQ(reader.value, "x");
    EXPECT_EQ(reader.line, 2);
}

TEST(ReadLine, OverlongLineIsReadAsItsFirst255Characters) {
    // "Name : " is 7 characters, so 248 of the value's 293 survive.
    std::string value(293, 'v');
    value[247] = 'L';
    ConfigText file("Name : " + value + "\nDescription : next\n");
    ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
    EXPECT_EQ(strlen(reader.value), 248u);
    EXPECT_EQ(reader.value[247], 'L');
    ASSERT_EQ(ExpectKey("Description", kOptionalText, 0), kKeyMatched) << Status();
    EXPECT_STREQ(reader.value, "next");
    EXPECT_EQ(reader.line, 2);
}

TEST(ReadLine, LinesOfExactlyTheBufferLengthKeepTheNextLine) {
    // 255 characters, then the line end: nothing of the next line is lost.
    for (const char* end : {"\n", "\r\n"}) {
        std::string line = "Name : " + std::string(248, 'v');
        ASSERT_EQ(line.size(), 255u);
        ConfigText file(line + end + "Description : next" + end);
        ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
        EXPECT_EQ(strlen(reader.value), 248u);
        ASSERT_EQ(ExpectKey("Description", kOptionalText, 0), kKeyMatched) << Status();
        EXPECT_STREQ(reader.value, "next");
        EXPECT_EQ(reader.line, 2);
    }
}

TEST(ReadLine, LfAndCrLfReadAlike) {
    for (const char* end : {"\n", "\r\n"}) {
        std::string text = std::string("Name : pump  ") + end + "Object ID:7" + end + "Description :" + end;
        ConfigText file(text);
        ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
        EXPECT_STREQ(reader.value, "pump");
        ASSERT_EQ(ExpectKey("Object ID", kNumeric, 0), kKeyMatched) << Status();
        EXPECT_STREQ(reader.value, "7");
        ASSERT_EQ(ExpectKey("Description", kOptionalText, 0), kKeyMatched);
        EXPECT_STREQ(reader.value, "");
        EXPECT_EQ(reader.line, 3);
    }
}

TEST(ReadLine, LastLineWithoutLineEndIsRead) {
    ConfigText file("Name : last");
    ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "last");
}

TEST(ExpectKey, EndOfFileCountsTheFailedRead) {
    {
        ConfigText file("Name : a\n# trailing comment\n# another\n");
        ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
        EXPECT_EQ(ExpectKey("Description", kOptionalText, 0), kKeyError);
        EXPECT_EQ(Status(), "Line 4: Error - Unexpected end of file");
    }
    {
        ConfigText file("");
        EXPECT_EQ(ExpectKey("Controller Type", kText, 1), kKeyError);  // optional or not
        EXPECT_EQ(Status(), "Line 1: Error - Unexpected end of file");
        EXPECT_TRUE(Failed());
    }
}

TEST(ExpectKey, BlankLineIsMissingColon) {
    ConfigText file("Name : a\n\t  \nDescription : b\n");
    ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
    EXPECT_EQ(ExpectKey("Description", kOptionalText, 1), kKeyError);  // optional does not help
    EXPECT_EQ(Status(), "Line 2: Error - Missing ':'");
}

TEST(ExpectKey, KeysMatchWholeIgnoringCaseAndBlanksAroundTheColon) {
    ConfigText file(
        "ANALOG INPUT  : 0\n"
        "\tinput mode:CURRENT\n"
        "Time1 : 06:30\n"
        "Name : a : b\n"
        "Nam : a\n");
    ASSERT_EQ(ExpectKey("Analog Input", kNumeric, 0), kKeyMatched) << Status();
    EXPECT_STREQ(reader.value, "0");
    ASSERT_EQ(ExpectKey("Input Mode", kText, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "CURRENT");
    ASSERT_EQ(ExpectKey("Time1", kText, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "06:30");  // later colons belong to the value
    ASSERT_EQ(ExpectKey("Name", kText, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "a : b");
    EXPECT_EQ(ExpectKey("Name", kText, 0), kKeyError);  // a prefix is no match
    EXPECT_EQ(Status(), "Line 5: Error - Expecting Name");
}

TEST(ExpectKey, AbsentOptionalKeyHoldsTheLineBack) {
    ConfigText file("FTP : DISABLED\nSerial Port : RS485\n");
    ASSERT_EQ(ExpectKey("FTP", kText, 0), kKeyMatched);
    EXPECT_EQ(ExpectKey("FTP2", kText, 1), kKeyAbsent);
    EXPECT_FALSE(Failed());
    EXPECT_EQ(reader.line, 2);
    // A second optional key looks at the same line, without reading.
    EXPECT_EQ(ExpectKey("UTC Offset", kNumeric, 1), kKeyAbsent);
    EXPECT_EQ(reader.line, 2);
    // The held line gives the next required key its error and line number.
    EXPECT_EQ(ExpectKey("DST", kText, 0), kKeyError);
    EXPECT_EQ(Status(), "Line 2: Error - Expecting DST");
}

TEST(ExpectKey, HeldLineIsReadByTheNextKey) {
    ConfigText file("Scaling : NONE\nFilter : 10\n");
    EXPECT_EQ(ExpectKey("Trigger Type", kText, 1), kKeyAbsent);
    ASSERT_EQ(ExpectKey("Scaling", kText, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "NONE");
    ASSERT_EQ(ExpectKey("Filter", kNumeric, 1), kKeyMatched);
    EXPECT_STREQ(reader.value, "10");
    EXPECT_EQ(reader.line, 2);
}

TEST(ExpectKey, ResetClearsTheHeldLineAndTheCounter) {
    {
        ConfigText file("Name : a\n");
        EXPECT_EQ(ExpectKey("Other", kText, 1), kKeyAbsent);
    }
    ConfigText file("Description : b\n");
    ASSERT_EQ(ExpectKey("Description", kText, 0), kKeyMatched);
    EXPECT_STREQ(reader.value, "b");
    EXPECT_EQ(reader.line, 1);
}

struct ValueCase {
    ValueKind kind;
    const char* value;
    const char* message;  // nullptr: accepted
};

TEST(ExpectKey, ValueKindsCheckTheirValues) {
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
        ConfigText file(std::string("# head\nKey :   ") + c.value + "   \r\n");
        int r = ExpectKey("Key", c.kind, 0);
        if (c.message == nullptr) {
            EXPECT_EQ(r, kKeyMatched) << "'" << c.value << "': " << Status();
            EXPECT_FALSE(Failed());
        } else {
            EXPECT_EQ(r, kKeyError) << c.value;
            EXPECT_EQ(Status(), std::string("Line 2: Error - ") + c.message) << "'" << c.value << "'";
            EXPECT_TRUE(Failed());
        }
    }
}

TEST(CheckNumber, StopAtCommaEndsTheNumber) {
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
        ConfigText file("");
        int r = CheckNumber(c.text, c.stop_at_comma);
        EXPECT_EQ(r, c.message == nullptr ? 1 : 0) << c.text;
        EXPECT_EQ(Status(), c.message == nullptr ? "" : std::string("Line 0: Error - ") + c.message) << c.text;
    }
}

TEST(ParseNumber, DecimalAndHexadecimalForms) {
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
        ConfigText file("");
        uint32_t value = 7;
        ASSERT_EQ(ParseNumber(c.text, &value), 1) << c.text << ": " << Status();
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_FALSE(Failed());
    }
}

TEST(ParseNumber, FailedHexLeavesNoMessageFailedDecimalDoes) {
    for (const char* text : {"0xG", "0x", "0x ", "0xZ1"}) {
        ConfigText file("");
        uint32_t value = 7;
        EXPECT_EQ(ParseNumber(text, &value), 0) << text;
        EXPECT_EQ(value, 7u);
        EXPECT_EQ(Status(), "") << text;
        EXPECT_FALSE(Failed());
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
        ConfigText file("");
        uint32_t value = 7;
        EXPECT_EQ(ParseNumber(c.text, &value), 0) << c.text;
        EXPECT_EQ(value, 7u);
        EXPECT_EQ(Status(), std::string("Line 0: Error - ") + c.message);
    }
}

TEST(Diagnostics, FormatsAndTheFailureFlag) {
    ConfigText file("a : 1\nb : 2\nc : 3\n");
    ASSERT_EQ(ExpectKey("a", kNumeric, 0), kKeyMatched);

    EXPECT_EQ(ReportWarning("Input mode incorrect, changing to Voltage"), 0);
    EXPECT_EQ(Status(), "Line 1: Warning - Input mode incorrect, changing to Voltage");
    EXPECT_FALSE(Failed());

    // A later warning replaces the earlier one; the flag stays clear.
    ASSERT_EQ(ExpectKey("b", kNumeric, 0), kKeyMatched);
    ReportWarning("second");
    EXPECT_EQ(Status(), "Line 2: Warning - second");
    EXPECT_FALSE(Failed());

    EXPECT_EQ(ReportLengthError("Server name", 64), 0);
    EXPECT_EQ(Status(), "Line 2: Error - Server name length must be 64 characters or less");
    EXPECT_TRUE(Failed());

    ASSERT_EQ(ExpectKey("c", kNumeric, 0), kKeyMatched);
    EXPECT_EQ(ReportExpectingChar('0'), 0);
    EXPECT_EQ(Status(), "Line 3: Error - Expecting ',' but found '0'");
    EXPECT_EQ(ReportExpectingChar(0), 0);
    EXPECT_EQ(Status(), "Line 3: Error - Expecting ',' but found end of line");
    EXPECT_EQ(ReportError("Wrong sequence number"), 0);
    EXPECT_EQ(Status(), "Line 3: Error - Wrong sequence number");
}

TEST(Diagnostics, ErrorTextIsCopiedVerbatim) {
    // Texts with line breaks and per-cent signs are not formats.
    ConfigText file("");
    ReportError("Bad Coefficients, expecting 3 comma seperated numbers\n");
    EXPECT_EQ(Status(), "Line 0: Error - Bad Coefficients, expecting 3 comma seperated numbers\n");
    ReportError("100% %d %s");
    EXPECT_EQ(Status(), "Line 0: Error - 100% %d %s");
}

}  // namespace
}  // namespace tw::config
