/*
 * Tests the readers that turn an analog-output or digital-output section of configuration text
 * into a record. They check each field, the keywords accepted for modes and object types, the
 * exact error text and line for each bad value, and that one section's record leaves nothing
 * behind in the next. Each test loads text into a Command through ConfigText, calls
 * ReadAnalogOutput or ReadDigitalOutput with the expected sequence number, then inspects the
 * returned record, the reader's line counter and the status text. The sections below are valid
 * baselines, and SectionText rebuilds one with a single key's value replaced, so each bad case
 * changes exactly one line.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/reader.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/section_text.h"
#include "support/config_fixture.h"

namespace tw::config {
namespace {

using test::ConfigText;
using test::ErrorAt;
using test::LineOf;
using test::SectionLines;
using test::SectionText;
using test::Status;

// Analog-mode baseline: in this mode the reader takes Units after Output Mode and no limits or
// polarity, eight lines in all.
const SectionLines kAnalogModeOutput = {
    {"Analog Output", "0"}, {"Output Mode", "ANALOG"}, {"Units", "percent"}, {"Object Type", "AO"},
    {"Object ID", "11"},    {"Name", "Valve"},         {"Description", "Heating valve"}, {"Device Type", "0-10V"},
};

// Digital-mode baseline: Lower Limit, Upper Limit and Polarity take the place of Units, ten lines
// in all; the empty Description and Device Type show both are accepted blank.
const SectionLines kDigitalModeOutput = {
    {"Analog Output", "0"}, {"Output Mode", "DIGITAL"}, {"Lower Limit", "10"}, {"Upper Limit", "20"},
    {"Polarity", "REVERSE"}, {"Object Type", "DO"},     {"Object ID", "12"},   {"Name", "Pump"},
    {"Description", ""},    {"Device Type", ""},
};

// NORMAL digital-output baseline, which ends after Device Type with no mode-specific keys.
const SectionLines kNormalOutput = {
    {"Digital Output", "0"}, {"Output Mode", "NORMAL"}, {"Polarity", "NORMAL"}, {"Object Type", "DO"},
    {"Object ID", "21"},     {"Name", "Relay"},         {"Description", ""},     {"Device Type", ""},
};

// RESET PULSE baseline with Interval and Duration at the two ends of the 0..65535 range, which the
// bad cases then step just past.
const SectionLines kResetPulseOutput = {
    {"Digital Output", "0"}, {"Output Mode", "RESET PULSE"}, {"Polarity", "REVERSE"}, {"Object Type", "BV"},
    {"Object ID", "22"},     {"Name", "Reset"},              {"Description", ""},      {"Device Type", ""},
    {"Interval", "65535"},   {"Duration", "0"},
};

// PASS THROUGH baseline with an eight-digit Input Mask and a Minimum Width in place of the pulse
// keys.
const SectionLines kPassThroughOutput = {
    {"Digital Output", "0"}, {"Output Mode", "PASS THROUGH"}, {"Polarity", "NORMAL"}, {"Object Type", "DV"},
    {"Object ID", "23"},     {"Name", "Follow"},              {"Description", ""},     {"Device Type", ""},
    {"Input Mask", "11000000"}, {"Minimum Width", "100"},
};

// One rejected input: the baseline to start from, the key whose value is replaced, that value, and
// the exact message the reader must leave; the expected line is wherever that key sits in the
// baseline.
struct BadCase {
    const SectionLines* base;
    const char* key;
    const char* value;
    const char* message;
};

// ---------------------------------------------------------------- analog outputs

TEST(AnalogOutput, AnalogModeReadsUnitsOnly) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kAnalogModeOutput));
    // The sequence number 0 must match the value on the "Analog Output" line, or the reader fails
    // with "Wrong sequence number".
    const AnalogOutputConfig* ao = ReadAnalogOutput(ctx, 0);
    ASSERT_NE(ao, nullptr) << Status(ctx);
    // Analog mode reads as output_mode 0; fields this mode never reads must stay zero.
    EXPECT_EQ(ao->output_mode, 0);
    EXPECT_EQ(ao->units, 98u);  // percent
    EXPECT_EQ(ao->object_type, 0u);
    EXPECT_EQ(ao->object_id, 11u);
    EXPECT_EQ(ao->lower_limit, 0u);
    EXPECT_EQ(ao->upper_limit, 0u);
    EXPECT_EQ(ao->polarity, 0u);
    EXPECT_STREQ(ao->name, "Valve");
    EXPECT_STREQ(ao->description, "Heating valve");
    EXPECT_STREQ(ao->device_type, "0-10V");
    // The reader consumes exactly the eight lines of the section.
    EXPECT_EQ(ctx.reader.line, 8);
    EXPECT_FALSE(test::Failed(ctx));
}

TEST(AnalogOutput, DigitalModeReadsLimitsAndPolarity) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kDigitalModeOutput));
    const AnalogOutputConfig* ao = ReadAnalogOutput(ctx, 0);
    ASSERT_NE(ao, nullptr) << Status(ctx);
    EXPECT_EQ(ao->output_mode, 1);
    EXPECT_EQ(ao->lower_limit, 10u);
    EXPECT_EQ(ao->upper_limit, 20u);
    // REVERSE reads as 1; units stays 0 because digital mode never reads a Units line.
    EXPECT_EQ(ao->polarity, 1u);
    EXPECT_EQ(ao->units, 0u);
    // "DO" gives object type 3.
    EXPECT_EQ(ao->object_type, 3u);
    // Ten lines consumed, two more than in analog mode because of the limits and polarity.
    EXPECT_EQ(ctx.reader.line, 10);
}

// Keywords match without regard to case, and short and long forms give the same code: NORMAL is
// taken as analog mode 0 and BINARY as digital mode 1; output types give 0 or 3 and value types 2
// or 5.
TEST(AnalogOutput, ModeAndObjectTypeKeywords) {
    app::Command ctx;
    struct {
        const SectionLines* base;
        const char* key;
        const char* value;
        uint8_t mode;
        uint32_t object_type;
    } const cases[] = {
        {&kAnalogModeOutput, "Output Mode", "normal", 0, 0},
        {&kAnalogModeOutput, "Object Type", "Analog Output", 0, 0},
        {&kAnalogModeOutput, "Object Type", "av", 0, 2},
        {&kAnalogModeOutput, "Object Type", "ANALOG VALUE", 0, 2},
        {&kDigitalModeOutput, "Output Mode", "Binary", 1, 3},
        {&kDigitalModeOutput, "Object Type", "binary output", 1, 3},
        {&kDigitalModeOutput, "Object Type", "BO", 1, 3},
        {&kDigitalModeOutput, "Object Type", "DV", 1, 5},
        {&kDigitalModeOutput, "Object Type", "Binary Value", 1, 5},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, SectionText(*c.base, c.key, c.value));
        const AnalogOutputConfig* ao = ReadAnalogOutput(ctx, 0);
        ASSERT_NE(ao, nullptr) << c.value << ": " << Status(ctx);
        EXPECT_EQ(ao->output_mode, c.mode) << c.value;
        EXPECT_EQ(ao->object_type, c.object_type) << c.value;
    }
}

// Object types of the other mode, or input types such as AI, are rejected with a message that
// depends on the mode; "2O" ends in a letter O, not a zero.
TEST(AnalogOutput, ReportsEveryBadValue) {
    app::Command ctx;
    const BadCase cases[] = {
        {&kAnalogModeOutput, "Analog Output", "1", "Wrong sequence number"},
        {&kAnalogModeOutput, "Output Mode", "PWM", "Input Mode must be one of: NORMAL, ANALOG, BINARY or DIGITAL"},
        {&kAnalogModeOutput, "Units", "per cent", "Unrecognised engineering units"},
        {&kAnalogModeOutput, "Object Type", "DO", "Analog mode, Object Type must be one of: AO, AV, ANALOG OUTPUT or ANALOG VALUE"},
        {&kAnalogModeOutput, "Object Type", "AI", "Analog mode, Object Type must be one of: AO, AV, ANALOG OUTPUT or ANALOG VALUE"},
        {&kDigitalModeOutput, "Upper Limit", "2O", "Invalid number encountered"},
        {&kDigitalModeOutput, "Polarity", "", "String parameter missing"},
        {&kDigitalModeOutput, "Polarity", "NORMALLY OPEN", "Polarity must be either NORMAL or REVERSE"},
        {&kDigitalModeOutput, "Object Type", "AO", "Digital mode, Object Type must be one of: DO, BO, DV, BV, DIGITAL OUTPUT, BINARY OUTPUT, DIGITAL VALUE or BINARY VALUE"},
    };
    for (const BadCase& c : cases) {
        ConfigText file(ctx, SectionText(*c.base, c.key, c.value));
        EXPECT_EQ(ReadAnalogOutput(ctx, 0), nullptr) << c.key << " : " << c.value;
        EXPECT_TRUE(test::Failed(ctx));
        EXPECT_EQ(Status(ctx), ErrorAt(LineOf(*c.base, c.key), c.message)) << c.key << " : " << c.value;
    }
}

TEST(AnalogOutput, ModeDecidesTheNextKey) {
    app::Command ctx;
    ConfigText analog(ctx, "Analog Output : 0\nOutput Mode : analog\nLower Limit : 10\n");
    EXPECT_EQ(ReadAnalogOutput(ctx, 0), nullptr);
    EXPECT_EQ(Status(ctx), ErrorAt(3, "Expecting Units"));

    ConfigText digital(ctx, "Analog Output : 0\nOutput Mode : digital\nUnits : percent\n");
    EXPECT_EQ(ReadAnalogOutput(ctx, 0), nullptr);
    EXPECT_EQ(Status(ctx), ErrorAt(3, "Expecting Lower Limit"));
}

// Reads a digital-mode section and then an analog-mode section numbered 1 from one text; the
// second record must show zero limits and polarity, not the 10, 20 and 1 left by the first
// section.
TEST(AnalogOutput, RecordIsClearedForEachSection) {
    app::Command ctx;
    SectionLines second = kAnalogModeOutput;
    second[0].value = "1";
    // second[0] is the "Analog Output" sequence line, so the second section carries number 1.
    ConfigText file(ctx, SectionText(kDigitalModeOutput) + SectionText(second));
    ASSERT_NE(ReadAnalogOutput(ctx, 0), nullptr) << Status(ctx);
    const AnalogOutputConfig* ao = ReadAnalogOutput(ctx, 1);
    ASSERT_NE(ao, nullptr) << Status(ctx);
    EXPECT_EQ(ao->lower_limit, 0u);
    EXPECT_EQ(ao->upper_limit, 0u);
    EXPECT_EQ(ao->polarity, 0u);
}

// ---------------------------------------------------------------- digital outputs

TEST(DigitalOutput, NormalModeEndsAfterDeviceType) {
    app::Command ctx;
    // The extra Interval line after a NORMAL section must not be taken as part of it.
    ConfigText file(ctx, SectionText(kNormalOutput) + "Interval : 5\n");
    const DigitalOutputConfig* dout = ReadDigitalOutput(ctx, 0);
    ASSERT_NE(dout, nullptr) << Status(ctx);
    EXPECT_EQ(dout->output_mode, 0);
    EXPECT_EQ(dout->polarity, 0u);
    EXPECT_EQ(dout->object_type, 3u);
    EXPECT_EQ(dout->object_id, 21u);
    // Mode words and reserved fields stay zero in NORMAL mode.
    EXPECT_EQ(dout->mode_word1, 0);
    EXPECT_EQ(dout->mode_word2, 0);
    EXPECT_EQ(dout->reserved_real, 0.0f);
    EXPECT_EQ(dout->reserved, 0u);
    EXPECT_EQ(ctx.reader.line, 8);  // the Interval line is left unread
    EXPECT_FALSE(test::Failed(ctx));
}

TEST(DigitalOutput, PulseModesReadIntervalAndDuration) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kResetPulseOutput));
    const DigitalOutputConfig* dout = ReadDigitalOutput(ctx, 0);
    ASSERT_NE(dout, nullptr) << Status(ctx);
    // RESET PULSE is output_mode 2; Interval goes to mode_word1 and Duration to mode_word2, here
    // 65535 and 0.
    EXPECT_EQ(dout->output_mode, 2);
    EXPECT_EQ(dout->polarity, 1u);
    // "BV" gives object type 5.
    EXPECT_EQ(dout->object_type, 5u);
    EXPECT_EQ(dout->mode_word1, 65535);
    EXPECT_EQ(dout->mode_word2, 0);

    // Accepted though its error message does not name it.
    ConfigText synch(ctx, SectionText(kResetPulseOutput, "Output Mode", "synch reset pulse"));
    dout = ReadDigitalOutput(ctx, 0);
    ASSERT_NE(dout, nullptr) << Status(ctx);
    // "synch reset pulse" reads as mode 3.
    EXPECT_EQ(dout->output_mode, 3);
}

// The mask is read as binary, first digit most significant of eight bits: "10100101" is 128+32+4+1
// = 0xA5. PASS THROUGH reads as output_mode 1, and Minimum Width goes to mode_word2.
TEST(DigitalOutput, InputMaskFirstDigitIsBitSeven) {
    app::Command ctx;
    struct {
        const char* mask;
        uint16_t bits;
    } const cases[] = {{"11000000", 0xC0}, {"00000001", 0x01}, {"10000000", 0x80}, {"10100101", 0xA5}};
    for (const auto& c : cases) {
        ConfigText file(ctx, SectionText(kPassThroughOutput, "Input Mask", c.mask));
        const DigitalOutputConfig* dout = ReadDigitalOutput(ctx, 0);
        ASSERT_NE(dout, nullptr) << c.mask << ": " << Status(ctx);
        EXPECT_EQ(dout->output_mode, 1);
        EXPECT_EQ(dout->mode_word1, c.bits) << c.mask;
        EXPECT_EQ(dout->mode_word2, 100);
    }
}

// Value types (DV, BV and their long forms) give 5 and are accepted in every mode shown; output
// types give 3 and are tried only with the NORMAL baseline.
TEST(DigitalOutput, ObjectTypeKeywords) {
    app::Command ctx;
    struct {
        const SectionLines* base;
        const char* value;
        uint32_t object_type;
    } const cases[] = {
        {&kNormalOutput, "digital output", 3}, {&kNormalOutput, "BO", 3},          {&kNormalOutput, "Binary Output", 3},
        {&kNormalOutput, "dv", 5},             {&kNormalOutput, "BINARY VALUE", 5}, {&kResetPulseOutput, "Digital Value", 5},
        {&kPassThroughOutput, "bv", 5},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, SectionText(*c.base, "Object Type", c.value));
        const DigitalOutputConfig* dout = ReadDigitalOutput(ctx, 0);
        ASSERT_NE(dout, nullptr) << c.value << ": " << Status(ctx);
        EXPECT_EQ(dout->object_type, c.object_type) << c.value;
    }
}

// Several cases share the long messages, so they are held once; the mask message carries a line
// break inside its text.
TEST(DigitalOutput, ReportsEveryBadValue) {
    app::Command ctx;
    const char* const kMaskMessage =
        "Input Mask must be an 8 digit number with 1s and 0s only.\n e.g. 11000000 means pass through digital inputs 1 "
        "and 2";
    const char* const kValueOnly =
        "In PASS THROUGH or RESET PULSE modes, Object Type must be one of: DV, BV, DIGITAL VALUE or BINARY VALUE";
    // Pulse and pass-through modes reject output object types with their own message. Interval,
    // Duration and Minimum Width are range-checked at both ends. The mask must be exactly eight
    // characters of 0 or 1, so seven or nine digits, a letter or an inner blank fail alike, while
    // an empty mask fails earlier as a missing string.
    const BadCase cases[] = {
        {&kNormalOutput, "Digital Output", "3", "Wrong sequence number"},
        {&kNormalOutput, "Output Mode", "PULSE", "Input Mode must be one of: NORMAL, DIGITAL, RESET PULSE or PASS THROUGH "},
        {&kNormalOutput, "Polarity", "OPEN", "Polarity must be either NORMAL or REVERSE"},
        {&kNormalOutput, "Object Type", "AO", "Object Type must be one of: DO, BO, DV, BV, DIGITAL OUTPUT, BINARY OUTPUT, DIGITAL VALUE or BINARY VALUE"},
        {&kResetPulseOutput, "Object Type", "DO", kValueOnly},
        {&kPassThroughOutput, "Object Type", "BINARY OUTPUT", kValueOnly},
        {&kResetPulseOutput, "Interval", "65536", "Interval must be between 0 and 65535"},
        {&kResetPulseOutput, "Interval", "-1", "Interval must be between 0 and 65535"},
        {&kResetPulseOutput, "Duration", "65536", "Duration must be between 0 and 65535"},
        {&kResetPulseOutput, "Duration", "-1", "Duration must be between 0 and 65535"},
        {&kPassThroughOutput, "Input Mask", "1100000", kMaskMessage},
        {&kPassThroughOutput, "Input Mask", "1100000x", kMaskMessage},
        {&kPassThroughOutput, "Input Mask", "110000001", kMaskMessage},
        {&kPassThroughOutput, "Input Mask", "1100 000", kMaskMessage},
        {&kPassThroughOutput, "Input Mask", "", "String parameter missing"},
        {&kPassThroughOutput, "Minimum Width", "65536", "Minimum Width must be between 0 and 65535"},
        {&kPassThroughOutput, "Minimum Width", "-1", "Minimum Width must be between 0 and 65535"},
    };
    for (const BadCase& c : cases) {
        ConfigText file(ctx, SectionText(*c.base, c.key, c.value));
        EXPECT_EQ(ReadDigitalOutput(ctx, 0), nullptr) << c.key << " : " << c.value;
        EXPECT_TRUE(test::Failed(ctx));
        EXPECT_EQ(Status(ctx), ErrorAt(LineOf(*c.base, c.key), c.message)) << c.key << " : " << c.value;
    }
}

// Reads a PASS THROUGH section and then a NORMAL one numbered 1; both mode words must be zero
// again, not the 0xC0 and 100 left by the first section.
TEST(DigitalOutput, RecordIsClearedForEachSection) {
    app::Command ctx;
    SectionLines second = kNormalOutput;
    second[0].value = "1";
    ConfigText file(ctx, SectionText(kPassThroughOutput) + SectionText(second));
    ASSERT_NE(ReadDigitalOutput(ctx, 0), nullptr) << Status(ctx);
    const DigitalOutputConfig* dout = ReadDigitalOutput(ctx, 1);
    ASSERT_NE(dout, nullptr) << Status(ctx);
    EXPECT_EQ(dout->mode_word1, 0);
    EXPECT_EQ(dout->mode_word2, 0);
}

}  // namespace
}  // namespace tw::config
