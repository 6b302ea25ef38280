/*
 * Tests the meter section reader. Each case builds a section as ordered key/value lines, renders
 * it with SectionText and opens it through the fixture. It then calls ReadMeter for a slot index,
 * with the controller type set in the shared command context. The controller type picks the
 * section's shape: a wireless form ending in Timeout, or a wired form ending in the scan keys,
 * with Failure Mode only for the QTR-5100MB code. A successful read is checked field by field in
 * the returned record, whose fields are also read back through ctx.sections.meter. A failure is
 * checked as a null return plus the exact status text and line number, and some tests read a
 * second slot from the same text to show where a section stops.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "command/command_state.h"
#include "config/reader.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "config/section_text.h"
#include "support/config_fixture.h"

namespace tw::config {
namespace {

using test::ErrorAt;
using test::LineOf;
using test::SectionLines;
using test::SectionText;

// Controller codes that select the wireless and the wired meter layouts; any other code gets the
// wired form without Failure Mode, as TailFollowsControllerType shows.
constexpr uint16_t kWM = command::CodeOf(command::kQtr5100WM);
constexpr uint16_t kMB = command::CodeOf(command::kQtr5100MB);

// A valid analog-input meter section for `controller`; the wired form ends
// with Failure Mode.
SectionLines MeterLines(uint16_t controller, int index = 0) {
    // Every controller other than kWM builds the wired layout, including codes other than kMB.
    const bool wireless = controller == kWM;
    SectionLines s = {
        {wireless ? "Wireless Meter" : "M-Bus Meter", std::to_string(index)},
        {"Units", "kilowatt hours"},
        {"Object Type", "AI"},
        {"Object ID", "4001"},
        {"Name", "Heat meter"},
        {"Description", "Boiler room"},
        {"Device Type", "Kamstrup"},
    };
    // The Address Match choices differ by kind: wireless takes a block choice, while wired takes
    // Primary and then needs Primary Address on the next line.
    if (wireless) {
        s.push_back({"Address Match", "Block 1"});
    } else {
        s.push_back({"Address Match", "Primary"});
        s.push_back({"Primary Address", "5"});
    }
    // Keys shared by both kinds, in the order the reader expects them; VIFE Count 2 matches the
    // two comma-separated VIFE entries.
    s.insert(s.end(), {
                          {"Match Version", "yes"},
                          {"Serial Number", "12345678"},
                          {"Manufacturer", "KAM"},
                          {"Version", "27"},
                          {"Type", "4"},
                          {"Function Field", "present value"},
                          {"Tariff", "1"},
                          {"Unit Number", "2"},
                          {"VIF", "0x06"},
                          {"VIFE Count", "2"},
                          {"VIFE", "0xFD, 0x3A"},
                      });
    // The tail differs by kind, so the section's last line depends on the controller: Timeout for
    // wireless, and for wired the four scan keys plus, for kMB only, Failure Mode.
    if (wireless) {
        s.push_back({"Timeout", "900"});
    } else {
        s.insert(s.end(), {
                              {"Scan Time", "60"},
                              {"Scan Offset", "-1"},
                              {"Align Time", "Yes"},
                              {"Reset Type", "SND_NKE"},
                          });
        if (controller == kMB) s.push_back({"Failure Mode", "Preserve"});
    }
    return s;
}

// The same section as an accumulator with its five scale keys.
SectionLines AccumulatorLines(uint16_t controller) {
    SectionLines s = MeterLines(controller);
    // Index 2 is the Object Type line (header, Units, Object Type).
    s[2].value = "ACC";
    // LineOf gives a one-based line number, so begin() plus it is the slot just after Device Type,
    // which is where the five scale keys go.
    s.insert(s.begin() + LineOf(s, "Device Type"), {
                                                       {"Scale Type", "Float"},
                                                       {"Scale", "0.25"},
                                                       {"Prescale Multiplier", "10"},
                                                       {"Prescale Modulo Divider", "100"},
                                                       {"Max Present Value", "4294967295"},
                                                   });
    return s;
}

SectionLines VifeCountZero() {
    SectionLines s = MeterLines(kMB);
    // LineOf is one-based while the vector is zero-based, hence the minus one; the VIFE line is
    // kept, because even a zero count needs that line.
    s[LineOf(s, "VIFE Count") - 1].value = "0";
    return s;
}

SectionLines Without(SectionLines s, const std::string& key) {
    // Removing the line moves the later lines up by one, so the reader meets the next key on the
    // line where the removed one was expected.
    s.erase(s.begin() + (LineOf(s, key) - 1));
    return s;
}

SectionLines InsertBefore(SectionLines s, const std::string& before, const test::KeyLine& line) {
    // Inserting at the named key's index puts the new line on that key's line number and pushes
    // the key down by one; error checks therefore use the key's original line number.
    s.insert(s.begin() + (LineOf(s, before) - 1), line);
    return s;
}

// Keeps one command context across reads and the open text in file_, so a test can call ReadMeter
// again to read the following slot from the same text.
class MeterSection : public ::testing::Test {
protected:
    app::Command ctx;

    // Reads `text` as the section of `index` under `controller`.
    const MeterConfig* Read(uint16_t controller, const std::string& text, uint8_t index = 0) {
        file_.reset();  // closes the previous text before the next one opens
        file_ = std::make_unique<test::ConfigText>(ctx, text);
        // Set before ReadMeter, which picks the header name and the tail keys from this controller
        // type.
        ctx.sections.general.controller_type = controller;
        return ReadMeter(ctx, index);
    }

    // Stays open after Read returns, so later ReadMeter calls in the same test continue in this
    // text.
    std::unique_ptr<test::ConfigText> file_;
};

TEST_F(MeterSection, ReadsWirelessMeter) {
    const MeterConfig* m = Read(kWM, SectionText(MeterLines(kWM)));
    ASSERT_NE(m, nullptr) << test::Status(ctx);
    EXPECT_FALSE(test::Failed(ctx));
    EXPECT_EQ(m->units, 19u);  // kilowatt-hours
    EXPECT_EQ(m->object_type, 0u);
    EXPECT_EQ(m->object_id, 4001u);
    EXPECT_STREQ(m->name, "Heat meter");
    EXPECT_STREQ(m->description, "Boiler room");
    EXPECT_STREQ(m->device_type, "Kamstrup");  // kept also for a non-accumulator
    // No Scale line: integer scale 1 and the fixed prescale values.
    EXPECT_EQ(m->scale_type, 1);
    EXPECT_EQ(m->integer_scale, 1);
    EXPECT_EQ(m->float_scale, 0.0f);
    EXPECT_EQ(m->prescale_multiplier, 1u);
    EXPECT_EQ(m->prescale_modulo_divider, 1u);
    EXPECT_EQ(m->max_present_value, 0xFFFFFFFFu);
    EXPECT_EQ(m->address_match, 2 | 1);  // BLOCK 1, match version
    // The eight serial digits are stored one per four-bit nibble, so the decimal text reads as the
    // same hexadecimal number.
    EXPECT_EQ(m->serial_number, 0x12345678u);
    // Each letter minus 64 fills five bits, first letter highest: K=11, A=1 and M=13 give 11<<10 |
    // 1<<5 | 13.
    EXPECT_EQ(m->manufacturer, (('K' - 64) << 10) | (('A' - 64) << 5) | ('M' - 64));
    EXPECT_EQ(m->version, 27);
    EXPECT_EQ(m->type, 4);
    EXPECT_EQ(m->function_field, 0);
    EXPECT_EQ(m->tariff, 1u);
    EXPECT_EQ(m->unit_number, 2);
    EXPECT_EQ(m->vif, 0x06);
    EXPECT_EQ(m->vife_count, 2);
    EXPECT_EQ(m->vife[0], 0xFD);
    EXPECT_EQ(m->vife[1], 0x3A);
    EXPECT_EQ(m->timeout, 900u);
    // Wired-only fields stay zero in a wireless record.
    EXPECT_EQ(m->scan_time, 0u);
    EXPECT_EQ(m->primary_address, 0);
}

TEST_F(MeterSection, ReadsWiredAccumulatorWithFailureMode) {
    const MeterConfig* m = Read(kMB, SectionText(AccumulatorLines(kMB)));
    ASSERT_NE(m, nullptr) << test::Status(ctx);
    EXPECT_EQ(m->object_type, 23u);
    // Float Scale Type puts Scale into float_scale and leaves integer_scale at zero, the reverse
    // of the integer case below.
    EXPECT_EQ(m->scale_type, 0);
    EXPECT_EQ(m->integer_scale, 0);
    EXPECT_EQ(m->float_scale, 0.25f);
    EXPECT_EQ(m->prescale_multiplier, 10u);
    EXPECT_EQ(m->prescale_modulo_divider, 100u);
    EXPECT_EQ(m->max_present_value, 4294967295u);
    EXPECT_STREQ(m->device_type, "Kamstrup");
    EXPECT_EQ(m->address_match, 4 | 1 | 128);  // PRIMARY, match version, Preserve
    EXPECT_EQ(m->primary_address, 5);
    EXPECT_EQ(m->timeout, 0u);
    EXPECT_EQ(m->scan_time, 60u);
    // Scan Offset is signed, so -1 is kept as -1.
    EXPECT_EQ(m->scan_offset, -1);
    EXPECT_EQ(m->align_time, 1);
    EXPECT_EQ(m->reset_type, 1);
}

TEST_F(MeterSection, IntegerAccumulatorScale) {
    // SectionText with a key and a value gives the section with that key's value replaced, here
    // Scale Type set to int in the accumulator form.
    const MeterConfig* m = Read(kMB, SectionText(AccumulatorLines(kMB), "Scale Type", "int"));
    ASSERT_NE(m, nullptr) << test::Status(ctx);
    EXPECT_EQ(m->scale_type, 1);
    EXPECT_EQ(m->integer_scale, 0);  // "0.25" taken as the integer 0
    EXPECT_EQ(m->float_scale, 0.0f);
}

TEST_F(MeterSection, OptionalScaleGivesFloatScale) {
    // A non-accumulator may carry one optional Scale line after Device Type; it is taken as a
    // float scale, while integer_scale keeps its default of 1.
    SectionLines s = InsertBefore(MeterLines(kWM), "Address Match", {"Scale", "0.5"});
    const MeterConfig* m = Read(kWM, SectionText(s));
    ASSERT_NE(m, nullptr) << test::Status(ctx);
    EXPECT_EQ(m->scale_type, 0);
    EXPECT_EQ(m->float_scale, 0.5f);
    EXPECT_EQ(m->integer_scale, 1);
}

// Only a QTR-5100MB meter reads Failure Mode; a wireless meter reads Timeout
// and none of the wired tail. In each case the next header follows at once.
TEST_F(MeterSection, TailFollowsControllerType) {
    struct Case {
        uint16_t controller;
        SectionLines lines;
        const char* next_header;
    } cases[] = {
        {kWM, MeterLines(kWM), "Wireless Meter : 1\n"},
        {kMB, MeterLines(kMB), "M-Bus Meter : 1\n"},
    };
    // Each text holds slot 0 and a disabled slot 1. ReadMeter(ctx, 1) succeeding shows that the
    // first read stopped right after the last tail key: Timeout for wireless, Failure Mode for
    // kMB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.controller);
        ASSERT_NE(Read(c.controller, SectionText(c.lines) + c.next_header + "Disabled : Yes\n"), nullptr)
            << test::Status(ctx);
        ASSERT_NE(ReadMeter(ctx, 1), nullptr) << test::Status(ctx);
        EXPECT_EQ(ctx.sections.meter.object_type, kDisabledObjectType);
    }
    // The wired tail without Failure Mode is complete for other controller types.
    SectionLines wired = Without(MeterLines(kMB), "Failure Mode");
    // The plain QTR-5100 code takes the wired form ending at Reset Type, so address_match lacks
    // the Preserve bit 128.
    EXPECT_NE(Read(command::CodeOf(command::kQtr5100), SectionText(wired)), nullptr) << test::Status(ctx);
    EXPECT_EQ(ctx.sections.meter.address_match, 4 | 1);
}

TEST_F(MeterSection, DisabledSlotIsCompleteAndCleared) {
    struct Case {
        uint16_t controller;
        uint8_t index;
        const char* text;
        const char* name;
    } cases[] = {
        {kMB, 1, "M-Bus Meter : 1\nDisabled : Yes\nM-Bus Meter : 2\n", "!!"},
        {kMB, 16, "M-Bus Meter : 16\ndisabled : x\nM-Bus Meter : 17\n", "00"},
        {kWM, 7, "Wireless Meter : 7\nDisabled : Yes\nWireless Meter : 8\n", "''"},
    };
    // Each case reads a full accumulator at slot 0 first, then the disabled slot with its own
    // header index; the Disabled key matches in any letter case and its value is not checked, as
    // the second case shows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A full meter first: nothing of it may survive into the disabled slot.
        std::string text = SectionText(AccumulatorLines(c.controller)) + c.text;
        ASSERT_NE(Read(c.controller, text), nullptr) << test::Status(ctx);
        const MeterConfig* m = ReadMeter(ctx, c.index);
        ASSERT_NE(m, nullptr) << test::Status(ctx);
        // Builds a zeroed record holding only the kind marker, the slot index as object ID, the
        // listed name and primary address 252; any field left over from slot 0 makes the memcmp
        // differ.
        MeterConfig expected{};
        expected.object_type = kDisabledObjectType;
        expected.object_id = c.index;
        strcpy(expected.name, c.name);
        expected.primary_address = 252;
        EXPECT_EQ(memcmp(m, &expected, sizeof expected), 0);
        // The slot ends with its Disabled line: the next line is the next header.
        EXPECT_EQ(ExpectKey(ctx, c.controller == kWM ? "Wireless Meter" : "M-Bus Meter", kNumeric, 0), kKeyMatched);
    }
}

TEST_F(MeterSection, PacksManufacturerAndSerial) {
    struct Case {
        const char* manufacturer;
        uint16_t code;
    } manufacturers[] = {{"AAA", 0x0421}, {"abc", 0x0443}, {"ZZZ", 0x6B5A}, {"@@@", 0}};
    for (const Case& c : manufacturers) {
        SCOPED_TRACE(c.manufacturer);
        ASSERT_NE(Read(kWM, SectionText(MeterLines(kWM), "Manufacturer", c.manufacturer)), nullptr)
            << test::Status(ctx);
        EXPECT_EQ(ctx.sections.meter.manufacturer, c.code);
    }
    // Leading zeros count toward the eight digits, so 00000090 packs to 0x90.
    ASSERT_NE(Read(kWM, SectionText(MeterLines(kWM), "Serial Number", "00000090")), nullptr);
    EXPECT_EQ(ctx.sections.meter.serial_number, 0x90u);
}

TEST_F(MeterSection, ReadsVifeList) {
    // Entries may be decimal or 0x-prefixed hexadecimal, with spaces around the commas; only VIFE
    // Count entries are taken, so any text after the last one is ignored.
    struct Case {
        const char* count;
        const char* vife;
        // Holds kMaxVife bytes with the unlisted entries zero, so the memcmp also checks that no
        // byte past the count is written.
        uint8_t bytes[kMaxVife];
    } cases[] = {
        {"2", "0xFD,0x3A", {0xFD, 0x3A}},
        {"3", " 253 ,  58,0x1 and more", {253, 58, 1}},
        {"1", "0x1FF", {0xFF}},      // low 8 bits
        {"1", "0x3A 0x7F", {0x3A}},  // text after the last entry is ignored
        {"0", "0", {}},              // the line must be there, its value is not read
        {"0", "junk", {}},
        {"12", "1,2,3,4,5,6,7,8,9,10,11,0x0C", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vife);
        test::SectionLines s = MeterLines(kMB);
        // Only these two values change, so the rest of the wired section stays valid.
        for (test::KeyLine& l : s) {
            if (l.key == "VIFE Count") l.value = c.count;
            if (l.key == "VIFE") l.value = c.vife;
        }
        const MeterConfig* m = Read(kMB, SectionText(s));
        ASSERT_NE(m, nullptr) << test::Status(ctx);
        EXPECT_EQ(m->vife_count, std::stoi(c.count));
        EXPECT_EQ(memcmp(m->vife, c.bytes, sizeof c.bytes), 0);
    }
}

TEST_F(MeterSection, StoresLowBitsOfNumbers) {
    // Numbers are parsed wide and cut to the field's width: 300 gives 300-256 = 44 in eight bits,
    // -1 gives 255, 65537 gives 1 in sixteen bits, -1 gives 0xFFFFFFFF in thirty-two, 2^32+1 gives
    // 1, and 259 gives 3.
    SectionLines s = MeterLines(kMB);
    for (test::KeyLine& l : s) {
        if (l.key == "Primary Address") l.value = "300";
        if (l.key == "Version") l.value = "-1";
        if (l.key == "Unit Number") l.value = "65537";
        if (l.key == "Tariff") l.value = "-1";
        if (l.key == "Scan Time") l.value = "4294967297";
        if (l.key == "VIF") l.value = "259";
    }
    const MeterConfig* m = Read(kMB, SectionText(s));
    ASSERT_NE(m, nullptr) << test::Status(ctx);
    EXPECT_EQ(m->primary_address, 44);
    EXPECT_EQ(m->version, 255);
    EXPECT_EQ(m->unit_number, 1);
    EXPECT_EQ(m->tariff, 0xFFFFFFFFu);
    EXPECT_EQ(m->scan_time, 1u);
    EXPECT_EQ(m->vif, 3);
}

// Every message of the meter section, with the line it names.
TEST_F(MeterSection, RefusesBadValues) {
    // Serial Number needs exactly eight characters before the digit check, hexadecimal VIF needs
    // the 0x prefix so 6a is refused, and a VIFE list shorter than its count fails on the missing
    // separator or at the end of the line.
    struct Case {
        uint16_t controller;
        bool accumulator;
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {kMB, false, "M-Bus Meter", "1", "Wrong sequence number"},
        {kWM, false, "Wireless Meter", "-", "Numeric parameter cannot be blank"},
        {kWM, false, "Units", "kWh", "Unrecognised engineering units"},
        {kMB, false, "Object Type", "BI",
         "Object Type must be one of: AI, AV, ACC, ACCUMULATOR, ANALOG INPUT or ANALOG VALUE"},
        {kMB, true, "Scale Type", "REAL", "Scale Type must be one of: INT, INTEGER, FLOAT or FLOATING POINT"},
        {kMB, true, "Scale", "", "Numeric parameter missing"},
        {kMB, true, "Max Present Value", "1e9", "Invalid number encountered"},
        {kWM, false, "Address Match", "PRIMARY", "Address Match must be either BLOCK 1 or HEADER"},
        {kMB, false, "Address Match", "BLOCK 1", "Address Match must be either PRIMARY or SECONDARY"},
        {kMB, false, "Primary Address", "x", "Invalid number encountered"},
        {kWM, false, "Match Version", "Y", "Match Version must be either YES or NO"},
        {kMB, false, "Serial Number", "1234567", "Serial number must be an 8 digit, 0 padded number"},
        {kMB, false, "Serial Number", "123456789", "Serial number must be an 8 digit, 0 padded number"},
        {kMB, false, "Serial Number", "1234567A", "Only digits 0 to 9 allowed in Serial Number"},
        {kMB, false, "Manufacturer", "AB1", "Manufacturer must be a 3 letter, alpha character string only"},
        {kMB, false, "Manufacturer", "ABCD", "Manufacturer must be a 3 letter, alpha character string only"},
        {kMB, false, "Manufacturer", "@@A", "Manufacturer must be a 3 letter, alpha character string only"},
        {kWM, false, "Function Field", "AVERAGE",
         "Function Field must be one of: PRESENT VALUE, MAX VALUE, MIN VALUE or ERROR VALUE"},
        {kWM, false, "VIF", "0xG", "VIF must be a valid decimal or hexadecimal number"},
        {kWM, false, "VIF", "6a", "VIF must be a valid decimal or hexadecimal number"},
        {kWM, false, "VIFE Count", "13", "VIFE Count must be between 0 and 12"},
        {kWM, false, "VIFE Count", "-1", "VIFE Count must be between 0 and 12"},
        {kWM, false, "VIFE", "", "String parameter missing"},
        {kWM, false, "VIFE", "0xFD 0x3A", "Expecting ',' but found '0'"},
        {kWM, false, "VIFE", "0xFD", "Expecting ',' but found end of line"},
        {kWM, false, "VIFE", "12;13", "VIFE entries must be valid decimal or hexadecimal numbers"},
        {kWM, false, "VIFE", "0xFD, 0xZ", "VIFE entries must be valid decimal or hexadecimal numbers"},
        {kWM, false, "VIFE", "0xFD,", "VIFE entries must be valid decimal or hexadecimal numbers"},
        {kWM, false, "Timeout", "", "Numeric parameter missing"},
        {kMB, false, "Scan Offset", "ten", "Invalid number encountered"},
        {kMB, false, "Align Time", "1", "Align Time must be either YES or NO"},
        {kMB, false, "Reset Type", "SND_UD", "Reset Type must be one of: NONE, SND_NKE or APPLICATIION"},
        {kMB, false, "Failure Mode", "Hold", "Failure Mode must be either Zero or Preserve"},
    };
    // Each case replaces one value in a valid section for its controller, using the accumulator
    // form where the key only exists there; the read must return null, mark failure and report the
    // message on that key's own line.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " : " + c.value);
        SectionLines s = c.accumulator ? AccumulatorLines(c.controller) : MeterLines(c.controller);
        EXPECT_EQ(Read(c.controller, SectionText(s, c.key, c.value)), nullptr);
        EXPECT_TRUE(test::Failed(ctx));
        EXPECT_EQ(test::Status(ctx), ErrorAt(LineOf(s, c.key), c.message));
    }
}

// Keys that belong to another meter kind are refused where they stand.
TEST_F(MeterSection, RefusesKeysOfTheOtherKind) {
    // The line in each case is where the foreign or missing key sits, which is the original line
    // of the key the reader expected there; a wired section without its last key, Failure Mode,
    // runs off the end of the text instead.
    struct Case {
        uint16_t controller;
        SectionLines lines;
        int line;
        const char* message;
    } cases[] = {
        // A wireless meter has no Primary Address; a wired one needs it.
        {kWM, InsertBefore(MeterLines(kWM), "Match Version", {"Primary Address", "1"}),
         LineOf(MeterLines(kWM), "Match Version"), "Expecting Match Version"},
        {kMB, Without(MeterLines(kMB), "Primary Address"), LineOf(MeterLines(kMB), "Primary Address"),
         "Expecting Primary Address"},
        // Wireless reads Timeout, never Scan Time.
        {kWM, InsertBefore(MeterLines(kWM), "Timeout", {"Scan Time", "60"}), LineOf(MeterLines(kWM), "Timeout"),
         "Expecting Timeout"},
        {kMB, Without(MeterLines(kMB), "Failure Mode"), LineOf(MeterLines(kMB), "Failure Mode"),
         "Unexpected end of file"},
        // VIFE Count 0 still needs its VIFE line.
        {kMB, Without(VifeCountZero(), "VIFE"), LineOf(VifeCountZero(), "VIFE"), "Expecting VIFE"},
        // An accumulator reads its scale keys, no optional Scale.
        {kMB, InsertBefore(AccumulatorLines(kMB), "Scale Type", {"Scale", "2"}),
         LineOf(AccumulatorLines(kMB), "Scale Type"), "Expecting Scale Type"},
        // The header names the meter kind of the controller.
        {kMB, MeterLines(kWM), 1, "Expecting M-Bus Meter"},
        // A Disabled line with nothing behind it is still a string key.
        {kMB, InsertBefore(MeterLines(kMB), "Units", {"Disabled", ""}), 2, "String parameter missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A stray or missing key stops the read at once, so only the first error is reported.
        EXPECT_EQ(Read(c.controller, SectionText(c.lines)), nullptr);
        EXPECT_EQ(test::Status(ctx), ErrorAt(c.line, c.message));
    }
}

}  // namespace
}  // namespace tw::config
