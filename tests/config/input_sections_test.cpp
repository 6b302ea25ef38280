/*
 * Tests for the readers that turn "key : value" sections of a configuration text into analog and
 * digital input records. Each test builds section text from a fixed table of lines, loads it
 * through ConfigText into a shared app::Command, and calls ReadAnalogInput or ReadDigitalInput
 * with the expected section index. A returned record holds the numeric codes chosen for mode,
 * units, object type and scaling. A null return goes with an error that Status reports at a
 * specific line. Tests reuse one context, and each new ConfigText supplies fresh input to it, so
 * results from one case must not leak into the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/reader.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/sensor_table.h"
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
using test::WarningAt;

const SectionLines kSensorInput = {
    {"Analog Input", "0"},      {"Input Mode", "SENSOR"}, {"Sensor Type", "10K3A1"},
    {"Coefficient", "1, 2, 3"}, {"Units", "Degrees Celsius"}, {"Filter Time", "10"},
    {"Object Type", "AI"},      {"Object ID", "101"},     {"Name", "Room temperature"},
    {"Description", "North"},   {"Device Type", "Thermistor"},
};

// Digital-mode analog section with ten lines. Lower Limit, Upper Limit and Polarity stand in the
// slots the sensor section uses for Sensor Type, Coefficient, Units and Filter Time.
const SectionLines kDigitalModeInput = {
    {"Analog Input", "0"}, {"Input Mode", "DIGITAL"}, {"Lower Limit", "100"},  {"Upper Limit", "200"},
    {"Polarity", "REVERSE"}, {"Object Type", "BI"},   {"Object ID", "7"},      {"Name", "Door"},
    {"Description", ""},   {"Device Type", ""},
};

const SectionLines kPulseInput = {
    {"Digital Input", "0"},
    {"Input Mode", "PULSE"},
    {"Trigger Type", "FALLING EDGE"},
    {"Units", "kilowatt hours"},
    {"Object Type", "ACC"},
    {"Scale Type", "FLOAT"},
    {"Scale", "2.5"},
    {"Prescale Multiplier", "3"},
    {"Prescale Modulo Divider", "4"},
    {"Max Present Value", "-1"},
    {"Object ID", "5"},
    {"Name", "Energy"},
    {"Description", "Main meter"},
    {"Device Type", "S0"},
    {"Scaling", "DIVIDE"},
    {"Factor", "10"},
    {"Filter", "50"},
    {"Digital Input", "1"},  // the next section
};

const SectionLines kNormalInput = {
    {"Digital Input", "0"}, {"Input Mode", "NORMAL"}, {"Polarity", "REVERSE"}, {"Object Type", "BV"},
    {"Object ID", "9"},     {"Name", "Alarm"},        {"Description", ""},      {"Device Type", ""},
};

// WIND mode takes Units directly after Input Mode and ends with Period, which no other mode reads.
const SectionLines kWindInput = {
    {"Digital Input", "0"}, {"Input Mode", "WIND"}, {"Units", "meters per second"}, {"Object Type", "AV"},
    {"Object ID", "3"},     {"Name", "Wind"},       {"Description", ""},            {"Device Type", ""},
    {"Period", "60"},
};

// One rejected value. Base is the section to copy, key is the line whose value is replaced, value
// is the bad text, and message is the expected error, reported at the key's line in the base.
struct BadCase {
    const SectionLines* base;
    const char* key;
    const char* value;
    const char* message;
};

// ---------------------------------------------------------------- analog inputs

TEST(AnalogInput, ReadsSensorSection) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kSensorInput));
    const AnalogInputConfig* ai = ReadAnalogInput(ctx, 0);
    ASSERT_NE(ai, nullptr) << Status(ctx);
    // Mode and object type come back as codes, not text: SENSOR gives 4 and AI gives 0. Upper
    // Limit is absent in sensor mode and stays 0.
    EXPECT_EQ(ai->input_mode, 4u);
    EXPECT_EQ(ai->sensor_type, 0);
    EXPECT_EQ(ai->units, 62u);  // Degrees Celsius
    EXPECT_EQ(ai->filter_time, 10u);
    EXPECT_EQ(ai->upper_limit, 0u);
    EXPECT_EQ(ai->object_type, 0u);
    EXPECT_EQ(ai->object_id, 101u);
    EXPECT_STREQ(ai->name, "Room temperature");
    EXPECT_STREQ(ai->description, "North");
    EXPECT_STREQ(ai->device_type, "Thermistor");
    EXPECT_FALSE(test::Failed(ctx));
}

TEST(AnalogInput, DigitalModeSkipsSensorKeys) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kDigitalModeInput));
    const AnalogInputConfig* ai = ReadAnalogInput(ctx, 0);
    ASSERT_NE(ai, nullptr) << Status(ctx);
    // DIGITAL mode is code 6. With no Units key, units takes 95. Lower Limit is stored in
    // filter_time, so the 100 read shows up there.
    EXPECT_EQ(ai->input_mode, 6u);
    EXPECT_EQ(ai->sensor_type, 0);
    EXPECT_EQ(ai->units, 95u);         // no-units
    EXPECT_EQ(ai->filter_time, 100u);  // the lower limit
    EXPECT_EQ(ai->upper_limit, 200u);
    EXPECT_EQ(ai->polarity, 1u);
    EXPECT_EQ(ai->object_type, 3u);
    // All ten lines are consumed, so the reader is left on the Device Type line.
    EXPECT_EQ(ctx.reader.line, 10);

    // The line after Input Mode must be Lower Limit.
    ConfigText wrong(ctx, "Analog Input : 0\nInput Mode : digital\nSensor Type : NONE\n");
    EXPECT_EQ(ReadAnalogInput(ctx, 0), nullptr);
    EXPECT_EQ(Status(ctx), ErrorAt(3, "Expecting Lower Limit"));
}

TEST(AnalogInput, ObjectTypesAndModesIgnoreCase) {
    app::Command ctx;
    struct {
        const SectionLines* base;
        const char* key;
        const char* value;
        uint32_t mode;
        uint32_t object_type;
    } const cases[] = {
        {&kSensorInput, "Object Type", "analog value", 4, 2},
        {&kSensorInput, "Object Type", "Av", 4, 2},
        {&kSensorInput, "Input Mode", "0-20mA", 2, 0},
        {&kSensorInput, "Input Mode", "resistance", 5, 0},
        {&kDigitalModeInput, "Object Type", "Digital Value", 6, 5},
        {&kDigitalModeInput, "Object Type", "binary input", 6, 3},
    };
    for (const auto& c : cases) {
        // The context is reused, so each ConfigText replaces the previous input and the record is
        // expected to reflect only this case's section.
        ConfigText file(ctx, SectionText(*c.base, c.key, c.value));
        const AnalogInputConfig* ai = ReadAnalogInput(ctx, 0);
        ASSERT_NE(ai, nullptr) << c.value << ": " << Status(ctx);
        EXPECT_EQ(ai->input_mode, c.mode) << c.value;
        EXPECT_EQ(ai->object_type, c.object_type) << c.value;
    }
}

TEST(AnalogInput, ReportsEveryBadValue) {
    app::Command ctx;
    // Each row changes a single key, so the expected error line is that key's position in the base
    // table. The Coefficient messages end in a newline, unlike the others.
    const BadCase cases[] = {
        {&kSensorInput, "Analog Input", "1", "Wrong sequence number"},
        {&kSensorInput, "Input Mode", "4-20", "Input Mode must be one of: CURRENT, 0-20MA, 4-20MA, VOLTAGE, RAW, SENSOR, RESISTANCE or DIGITAL"},
        {&kSensorInput, "Coefficient", "1,2", "Bad Coefficients, expecting 3 comma seperated numbers\n"},
        {&kSensorInput, "Coefficient", "1; 2; 3", "Bad Coefficients, expecting 3 comma seperated numbers\n"},
        {&kSensorInput, "Coefficient", "", "Parameter list missing"},
        {&kSensorInput, "Units", "Degrees C", "Unrecognised engineering units"},
        {&kSensorInput, "Filter Time", "ten", "Invalid number encountered"},
        {&kSensorInput, "Object Type", "AO", "For analog mode, Object Type must be one of: AI, ANALOG INPUT, AV or ANALOG VALUE"},
        {&kSensorInput, "Object Type", "BI", "For analog mode, Object Type must be one of: AI, ANALOG INPUT, AV or ANALOG VALUE"},
        {&kDigitalModeInput, "Lower Limit", "-", "Numeric parameter cannot be blank"},
        {&kDigitalModeInput, "Polarity", "INVERTED", "Polarity must be either NORMAL or REVERSE"},
        {&kDigitalModeInput, "Object Type", "AI", "For digital mode, Object Type must be one of: DI, BI, DV, BV, DIGITAL INPUT, BINARY INPUT, DIGITAL VALUE or BINARY VALUE"},
    };
    for (const BadCase& c : cases) {
        ConfigText file(ctx, SectionText(*c.base, c.key, c.value));
        EXPECT_EQ(ReadAnalogInput(ctx, 0), nullptr) << c.key << " : " << c.value;
        EXPECT_TRUE(test::Failed(ctx));
        // Only the last status text is compared, so the error must be the first problem raised on
        // the section and nothing may follow it.
        EXPECT_EQ(Status(ctx), ErrorAt(LineOf(*c.base, c.key), c.message)) << c.key << " : " << c.value;
    }
}

TEST(AnalogInput, HeaderMustMatchIndex) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kSensorInput, "Analog Input", "4"));
    EXPECT_EQ(ReadAnalogInput(ctx, 3), nullptr);
    EXPECT_EQ(Status(ctx), ErrorAt(1, "Wrong sequence number"));

    ConfigText good(ctx, SectionText(kSensorInput, "Analog Input", "3"));
    EXPECT_NE(ReadAnalogInput(ctx, 3), nullptr) << Status(ctx);
}

TEST(AnalogInput, UnknownSensorListsKeywordsOnStandardOutput) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kSensorInput, "Sensor Type", "10K3"));
    // Stdout is captured around the read alone, so the comparison covers only what the reader
    // prints for the unknown sensor.
    testing::internal::CaptureStdout();
    const AnalogInputConfig* ai = ReadAnalogInput(ctx, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ai, nullptr);
    EXPECT_EQ(Status(ctx), ErrorAt(3, "Unrecognised Sensor Type. Must be one of:\n"));
    EXPECT_EQ(out,
              "10K3A1, 20K6A1, 30K6A1, 50K6A1, 100K6A1, 1K7A1, 22K3A1,\n"
              "3K3A1, 10K4A1, UUT43J1, UUT45J1, 5K3A1, PT1000, QAA, NTCALUG02A103F,\n"
              "E-MU-68-C Radiance, E-MU-68-C Temperature, H970 5V, H970 10V,\n"
              "H970 MA, H971, NONE or CUSTOM\n");
}

// Coefficients and forced input modes by sensor type.
TEST(AnalogInput, SensorCoefficients) {
    app::Command ctx;
    // These texts are reported as warnings on the Coefficient line (4) rather than as errors. The
    // record is still returned with the mode replaced.
    const char* const kVoltage = "Input mode incorrect, changing to Voltage";
    const char* const k4To20 = "Input mode incorrect, changing to 4-20mA";
    struct {
        const char* mode;
        const char* sensor;
        const char* coefficients;
        uint32_t want_mode;
        int32_t want_sensor;
        float c1, c2, c3;
        const char* warning;  // nullptr: none
    } const cases[] = {
        // Table rows replace the numbers read (row 5 has no keyword).
        {"SENSOR", "10K3A1", "1, 2, 3", 4, 0, 0.00113010232f, 0.00023395411f, 8.84366571e-08f, nullptr},
        {"SENSOR", "1k7a1", "1, 2, 3", 4, 6, 0.00144635234f, 0.000268299831f, 1.64755221e-07f, nullptr},
        {"RESISTANCE", "PT1000", "0,0,0", 5, 13, 0.0694007874f, -0.012552226f, 6.361743e-05f, nullptr},
        {"SENSOR", "QAA", "0,0,0", 4, 14, 0.0760526806f, -0.0141838789f, 7.76399029e-05f, nullptr},
        {"SENSOR", "NTCALUG02A103F", "4,5,6", 4, 15, 0.0f, 0.0f, 0.0f, nullptr},
        // As read, blanks free around the numbers, text after the third ignored.
        {"RAW", "NONE", " 1.5 ,-2,  3e2 volts", 0, -1, 1.5f, -2.0f, 300.0f, nullptr},
        {"CURRENT", "custom", "0.1, 0.2, 0.3", 2, -2, 0.1f, 0.2f, 0.3f, nullptr},
        // Range sensors: c3 becomes 0, the mode may be forced.
        {"CURRENT", "H970 10V", "0, 0, 0", 1, -5, 20.0f, 0.0f, 0.0f, kVoltage},
        {"VOLTAGE", "H970 10V", "3, 9, 9", 1, -5, static_cast<float>(3.0 / 10.0), 0.0f, 0.0f, nullptr},
        {"VOLTAGE", "H970 5V", "0, 1, 1", 1, -6, 40.0f, 0.0f, 0.0f, nullptr},
        {"SENSOR", "H970 5V", "7, 1, 1", 1, -6, static_cast<float>(7.0 / 5.0), 0.0f, 0.0f, kVoltage},
        {"VOLTAGE", "H970 MA", "100, 1, 1", 3, -4, 6.25f, -25.0f, 0.0f, nullptr},
        {"RAW", "H970 MA", "0, 1, 1", 3, -4, 12.5f, -50.0f, 0.0f, nullptr},
        {"4-20MA", "H971", "0, 1, 1", 3, -3, 25.0f, -300.0f, 0.0f, nullptr},
        {"VOLTAGE", "H971", "8, 1, 1", 3, -3, 1.0f, -12.0f, 0.0f, k4To20},
        {"CURRENT", "H971", "8, 1, 1", 3, -3, 1.0f, -12.0f, 0.0f, k4To20},
        {"RAW", "E-MU-68-C Radiance", "1, 1, 1", 1, -8, 250.0f, 0.0f, 0.0f, kVoltage},
        {"VOLTAGE", "e-mu-68-c temperature", "1, 1, 1", 1, -7, 30.0f, -20.0f, 0.0f, nullptr},
        {"CURRENT", "E-VANE", "5, 6, 7", 1, -9, 5.0f, 6.0f, 0.0f, kVoltage},
    };
    // Each row sets Input Mode, Sensor Type and Coefficient in a copy of the sensor section. For
    // named table sensors, the coefficients read are replaced by table values. NONE and CUSTOM
    // keep the parsed numbers. For the negative-coded range sensors, the third coefficient is 0
    // and the first two depend on the first number read; for example, H970 10V gives 20 for "0, 0,
    // 0" but 3/10 for "3, 9, 9".
    for (const auto& c : cases) {
        // Indexes 1, 2 and 3 are Input Mode, Sensor Type and Coefficient in kSensorInput. The
        // whole table depends on that ordering.
        SectionLines lines = kSensorInput;
        lines[1].value = c.mode;
        lines[2].value = c.sensor;
        lines[3].value = c.coefficients;
        ConfigText file(ctx, SectionText(lines));
        const AnalogInputConfig* ai = ReadAnalogInput(ctx, 0);
        ASSERT_NE(ai, nullptr) << c.sensor << ": " << Status(ctx);
        SCOPED_TRACE(std::string(c.mode) + " / " + c.sensor + " / " + c.coefficients);
        EXPECT_EQ(ai->input_mode, c.want_mode);
        EXPECT_EQ(ai->sensor_type, c.want_sensor);
        EXPECT_EQ(ai->coefficient[0], c.c1);
        EXPECT_EQ(ai->coefficient[1], c.c2);
        EXPECT_EQ(ai->coefficient[2], c.c3);
        // A warning stays as the last text and does not fail the run.
        EXPECT_FALSE(test::Failed(ctx));
        // With no warning, the status after a successful read is expected to be the empty string.
        EXPECT_EQ(Status(ctx), c.warning != nullptr ? WarningAt(4, c.warning) : "");
    }
}

TEST(AnalogInput, ErrorAfterWarningReplacesIt) {
    app::Command ctx;
    SectionLines lines = kSensorInput;
    lines[1].value = "CURRENT";
    lines[2].value = "H970 10V";
    ConfigText file(ctx, SectionText(lines, "Units", "Degrees C"));
    EXPECT_EQ(ReadAnalogInput(ctx, 0), nullptr);
    // The later error overwrites the warning, and the read fails even though the warning alone
    // would not have failed it.
    EXPECT_EQ(Status(ctx), ErrorAt(5, "Unrecognised engineering units"));
}

TEST(AnalogInput, RecordIsClearedForEachSection) {
    app::Command ctx;
    SectionLines second = kSensorInput;
    second[0].value = "1";
    // Section 0 in digital mode sets polarity and upper_limit. Section 1 in sensor mode follows
    // directly, with its header changed to 1 to match the index.
    ConfigText file(ctx, SectionText(kDigitalModeInput) + SectionText(second));
    ASSERT_NE(ReadAnalogInput(ctx, 0), nullptr) << Status(ctx);
    const AnalogInputConfig* ai = ReadAnalogInput(ctx, 1);
    ASSERT_NE(ai, nullptr) << Status(ctx);
    // Both fields are 0 here even though section 0 set them, showing that the record is reset
    // before each section is read.
    EXPECT_EQ(ai->polarity, 0u);
    EXPECT_EQ(ai->upper_limit, 0u);
    EXPECT_STREQ(ai->description, "North");
}

TEST(AnalogInput, NumbersKeepTheirLow32Bits) {
    app::Command ctx;
    struct {
        const char* value;
        uint32_t stored;
    } const cases[] = {{"4294967295", 0xFFFFFFFFu}, {"-1", 0xFFFFFFFFu}, {"4294967297", 1u}, {"12.7", 12u}};
    for (const auto& c : cases) {
        ConfigText file(ctx, SectionText(kSensorInput, "Filter Time", c.value));
        const AnalogInputConfig* ai = ReadAnalogInput(ctx, 0);
        ASSERT_NE(ai, nullptr) << Status(ctx);
        EXPECT_EQ(ai->filter_time, c.stored) << c.value;
    }
}

TEST(SensorTable, NamesMatchCodes) {
    // Named sensors have codes 0 to 15, while E-VANE and H970 MA use the named negative constants.
    EXPECT_STREQ(SensorTypeName(0), "10K3A1");
    EXPECT_STREQ(SensorTypeName(6), "1K7A1");
    EXPECT_STREQ(SensorTypeName(15), "NTCALUG02A103F");
    EXPECT_STREQ(SensorTypeName(kSensorEVane), "E-VANE");
    EXPECT_STREQ(SensorTypeName(kSensorH970mA), "H970 MA");
    // Code 5 has no keyword and 16 is past the end, so both give nullptr. Row 5 of the coefficient
    // table is still populated, as the next line checks.
    EXPECT_EQ(SensorTypeName(5), nullptr);
    EXPECT_EQ(SensorTypeName(16), nullptr);
    EXPECT_EQ(SensorCoefficientTable[5][1], -0.00391075574f);
}

// ---------------------------------------------------------------- digital inputs

TEST(DigitalInput, ReadsPulseAccumulator) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kPulseInput));
    const DigitalInputConfig* di = ReadDigitalInput(ctx, 0);
    ASSERT_NE(di, nullptr) << Status(ctx);
    // PULSE is mode 1 and FALLING EDGE is trigger 1. ACC maps to object type 23. FLOAT scale type
    // is 0, which leaves integer_scale at 0 and stores 2.5 in float_scale.
    EXPECT_EQ(di->input_mode, 1);
    EXPECT_EQ(di->trigger_type, 1);
    EXPECT_EQ(di->units, 19u);  // kilowatt-hours
    EXPECT_EQ(di->object_type, 23u);
    EXPECT_EQ(di->scale_type, 0);
    EXPECT_EQ(di->integer_scale, 0);
    EXPECT_EQ(di->float_scale, 2.5f);
    EXPECT_EQ(di->prescale_multiplier, 3u);
    EXPECT_EQ(di->prescale_modulo_divider, 4u);
    // Max Present Value of -1 is stored as all ones in the unsigned field.
    EXPECT_EQ(di->max_present_value, 0xFFFFFFFFu);
    EXPECT_EQ(di->object_id, 5u);
    EXPECT_STREQ(di->name, "Energy");
    EXPECT_STREQ(di->description, "Main meter");
    EXPECT_STREQ(di->device_type, "S0");
    EXPECT_EQ(di->scaling, 2);
    EXPECT_EQ(di->factor, 10u);
    EXPECT_EQ(di->filter, 50);
    EXPECT_EQ(ctx.reader.line, 17);
    EXPECT_FALSE(test::Failed(ctx));
}

TEST(DigitalInput, IntegerAccumulatorScale) {
    app::Command ctx;
    SectionLines lines = kPulseInput;
    // Indexes 5 and 6 are Scale Type and Scale. "int" selects integer scale type 1, so the scale
    // goes to integer_scale and float_scale stays 0.
    lines[5].value = "int";
    lines[6].value = "7";
    ConfigText file(ctx, SectionText(lines));
    const DigitalInputConfig* di = ReadDigitalInput(ctx, 0);
    ASSERT_NE(di, nullptr) << Status(ctx);
    EXPECT_EQ(di->scale_type, 1);
    EXPECT_EQ(di->integer_scale, 7);
    EXPECT_EQ(di->float_scale, 0.0f);
}

// Objects other than the accumulator get the fixed one-to-one scale.
void ExpectFixedScale(const DigitalInputConfig* di) {
    EXPECT_EQ(di->scale_type, 1);
    EXPECT_EQ(di->float_scale, 0.0f);
    EXPECT_EQ(di->prescale_multiplier, 1u);
    EXPECT_EQ(di->prescale_modulo_divider, 1u);
    EXPECT_EQ(di->max_present_value, 0xFFFFFFFFu);
}

TEST(DigitalInput, PulseAnalogObjectHasFixedScale) {
    app::Command ctx;
    SectionLines lines = kPulseInput;
    // Removes indexes 5 to 9, from Scale Type through Max Present Value. With an Analog Value
    // object these keys are not expected, and their lines would otherwise be misread.
    lines.erase(lines.begin() + 5, lines.begin() + 10);  // no accumulator keys
    lines[2].value = "both edges";
    lines[4].value = "Analog Value";
    ConfigText file(ctx, SectionText(lines));
    const DigitalInputConfig* di = ReadDigitalInput(ctx, 0);
    ASSERT_NE(di, nullptr) << Status(ctx);
    EXPECT_EQ(di->trigger_type, 2);
    EXPECT_EQ(di->object_type, 2u);
    EXPECT_EQ(di->integer_scale, 1);
    ExpectFixedScale(di);
}

// Device Type is the last key NORMAL mode reads, so the trailing Scaling line must be left alone.
TEST(DigitalInput, NormalModeEndsAfterDeviceType) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kNormalInput) + "Scaling : NONE\n");
    const DigitalInputConfig* di = ReadDigitalInput(ctx, 0);
    ASSERT_NE(di, nullptr) << Status(ctx);
    EXPECT_EQ(di->input_mode, 0);
    EXPECT_EQ(di->polarity, 1u);
    EXPECT_EQ(di->object_type, 5u);
    EXPECT_EQ(di->integer_scale, 1);
    ExpectFixedScale(di);
    EXPECT_EQ(di->scaling, kNoScaling);
    EXPECT_EQ(di->filter, kNoFilter);
    EXPECT_EQ(ctx.reader.line, 8);  // the Scaling line is left unread
}

TEST(DigitalInput, WindPeriodIsStoredInMilliseconds) {
    app::Command ctx;
    ConfigText file(ctx, SectionText(kWindInput, "Input Mode", "vortex"));
    const DigitalInputConfig* di = ReadDigitalInput(ctx, 0);
    ASSERT_NE(di, nullptr) << Status(ctx);
    EXPECT_EQ(di->input_mode, 2);
    EXPECT_EQ(di->trigger_type, 0);
    EXPECT_EQ(di->units, 74u);  // meters-per-second
    EXPECT_EQ(di->object_type, 2u);
    // The wind Period is multiplied by 1000. Period 60 gives 60000, and the upper bound of 64000
    // gives 64000000.
    EXPECT_EQ(di->integer_scale, 60000);
    ExpectFixedScale(di);
    EXPECT_EQ(di->scaling, kNoScaling);
    EXPECT_EQ(di->filter, kNoFilter);

    ConfigText longest(ctx, SectionText(kWindInput, "Period", "64000"));
    di = ReadDigitalInput(ctx, 0);
    ASSERT_NE(di, nullptr) << Status(ctx);
    EXPECT_EQ(di->integer_scale, 64000000);
}

// Scaling and Filter may each be left out; the line then belongs to the next key.
TEST(DigitalInput, OptionalScalingAndFilter) {
    app::Command ctx;
    const SectionLines head = {kPulseInput.begin(), kPulseInput.begin() + 14};
    struct {
        const char* tail;
        uint8_t scaling;
        uint32_t factor;
        uint16_t filter;
        int next_header_line;
    } const cases[] = {
        {"Scaling : Multiplier\nFactor : 64000\nFilter : 0\n", 1, 64000, 0, 18},
        {"Scaling : divisor\nFactor : 1\n", 2, 1, kNoFilter, 17},
        {"Scaling : NONE\nFactor : 1\nFilter : 64000\n", 0, 1, 64000, 18},
        {"Filter : 0\n", kNoScaling, 0, 0, 16},
        {"Filter : 12\n", kNoScaling, 0, 12, 16},
        {"", kNoScaling, 0, kNoFilter, 15},
    };
    for (const auto& c : cases) {
        // A "Digital Input : 1" header is appended after each tail. It is the line that stops the
        // optional keys; a wrong next_header_line means a line was over- or under-consumed.
        ConfigText file(ctx, SectionText(head) + c.tail + "Digital Input : 1\n");
        const DigitalInputConfig* di = ReadDigitalInput(ctx, 0);
        ASSERT_NE(di, nullptr) << c.tail << Status(ctx);
        EXPECT_EQ(di->scaling, c.scaling) << c.tail;
        EXPECT_EQ(di->factor, c.factor) << c.tail;
        EXPECT_EQ(di->filter, c.filter) << c.tail;
        // The held-back header is read next, with its own line number.
        EXPECT_EQ(ExpectHeader(ctx, "Digital Input", 1), 1) << Status(ctx);
        EXPECT_EQ(ctx.reader.line, c.next_header_line) << c.tail;
    }
}

TEST(DigitalInput, ErrorOnLineAfterAbsentOptionalKey) {
    app::Command ctx;
    const SectionLines head = {kPulseInput.begin(), kPulseInput.begin() + 14};
    ConfigText file(ctx, SectionText(head) + "Filter : 70000\n");
    EXPECT_EQ(ReadDigitalInput(ctx, 0), nullptr);
    // The error carries the Filter line's own number, 15, not the number the line would have with
    // Scaling and Factor present.
    EXPECT_EQ(Status(ctx), ErrorAt(15, "Filter must be between 0 and 64000"));
}

TEST(DigitalInput, ReportsEveryBadValue) {
    app::Command ctx;
    // Pulse mode reports this message both for an object type of the wrong family and for a
    // near-miss spelling such as ACCU.
    const char* const kPulseObject =
        "Object Type must be one of: AI, AV, ACC, ACCUMULATOR, ANALOG INPUT or ANALOG VALUE";
    const BadCase cases[] = {
        {&kNormalInput, "Digital Input", "2", "Wrong sequence number"},
        {&kNormalInput, "Input Mode", "ANALOG", "Input Mode must be one of: NORMAL, DIGITAL, PULSE, COUNTER, VORTEX or WIND"},
        {&kNormalInput, "Polarity", "RISING EDGE", "Polarity must be either NORMAL or REVERSE"},
        {&kNormalInput, "Object Type", "AI", "Object Type must be one of: DI, BI, DV, BV, DIGITAL INPUT, BINARY INPUT, DIGITAL VALUE or BINARY VALUE"},
        {&kNormalInput, "Object ID", "", "Numeric parameter missing"},
        {&kPulseInput, "Trigger Type", "RISING", "Trigger Mode must be one of: RISING EDGE, FALLING EDGE or BOTH EDGES"},
        {&kPulseInput, "Units", "kWh", "Unrecognised engineering units"},
        {&kPulseInput, "Object Type", "BI", kPulseObject},
        {&kPulseInput, "Object Type", "ACCU", kPulseObject},
        {&kPulseInput, "Scale Type", "DOUBLE", "Scale Type must be one of: INT, INTEGER, FLOAT or FLOATING POINT"},
        {&kPulseInput, "Scale", "x", "Invalid number encountered"},
        {&kPulseInput, "Scaling", "ADD", "Scaling must be one of: NONE, MULTIPLY or DIVIDE"},
        {&kPulseInput, "Scaling", "", "String parameter missing"},
        {&kPulseInput, "Factor", "0", "Factor must be between 1 and 64000"},
        {&kPulseInput, "Factor", "64001", "Factor must be between 1 and 64000"},
        {&kPulseInput, "Factor", "-5", "Factor must be between 1 and 64000"},
        {&kPulseInput, "Filter", "64001", "Filter must be between 0 and 64000"},
        {&kPulseInput, "Filter", "-1", "Filter must be between 0 and 64000"},
        {&kWindInput, "Units", "Degrees C", "Unrecognised engineering units"},
        {&kWindInput, "Object Type", "ACC", "Object Type for wind speed sensor must be one of: AI, AV, ANALOG INPUT or ANALOG VALUE"},
        {&kWindInput, "Period", "0", "Period must be between 1 and 64000"},
        {&kWindInput, "Period", "64001", "Period must be between 1 and 64000"},
        {&kWindInput, "Period", "-60", "Period must be between 1 and 64000"},
    };
    // Each bad case uses a fresh copy of its base section, so only the replaced key can fail.
    // Range errors for Factor, Filter and Period are raised for values just outside the bounds as
    // well as for negative ones.
    for (const BadCase& c : cases) {
        ConfigText file(ctx, SectionText(*c.base, c.key, c.value));
        EXPECT_EQ(ReadDigitalInput(ctx, 0), nullptr) << c.key << " : " << c.value;
        EXPECT_TRUE(test::Failed(ctx));
        EXPECT_EQ(Status(ctx), ErrorAt(LineOf(*c.base, c.key), c.message)) << c.key << " : " << c.value;
    }
}

TEST(DigitalInput, ModeDecidesTheNextKey) {
    app::Command ctx;
    struct {
        const char* text;
        const char* message;
    } const cases[] = {
        {"Digital Input : 0\nInput Mode : counter\nUnits : no units\n", "Expecting Trigger Type"},
        {"Digital Input : 0\nInput Mode : wind\nPolarity : NORMAL\n", "Expecting Units"},
        {"Digital Input : 0\nInput Mode : digital\nUnits : no units\n", "Expecting Polarity"},
    };
    for (const auto& c : cases) {
        ConfigText file(ctx, c.text);
        EXPECT_EQ(ReadDigitalInput(ctx, 0), nullptr);
        EXPECT_EQ(Status(ctx), ErrorAt(3, c.message));
    }
}

TEST(DigitalInput, NoneGivenValuesComeBackForEachSection) {
    app::Command ctx;
    // kPulseInput ends with the header of section 1, which here has no tail.
    SectionLines second = {kPulseInput.begin() + 1, kPulseInput.begin() + 14};
    // The Analog Output header ends section 1 before any Scaling, Factor or Filter line.
    ConfigText file(ctx, SectionText(kPulseInput) + SectionText(second) + "Analog Output : 0\n");
    ASSERT_NE(ReadDigitalInput(ctx, 0), nullptr) << Status(ctx);
    const DigitalInputConfig* di = ReadDigitalInput(ctx, 1);
    ASSERT_NE(di, nullptr) << Status(ctx);
    // Section 0 set DIVIDE, 10 and 50, but section 1 gives none of them, so the "none given"
    // values and a zero factor must appear instead of the earlier ones.
    EXPECT_EQ(di->scaling, kNoScaling);
    EXPECT_EQ(di->factor, 0u);
    EXPECT_EQ(di->filter, kNoFilter);
}

}  // namespace
}  // namespace tw::config
