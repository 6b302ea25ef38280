/*
 * Tests the Modbus point section reader, which reads one point per ReadModbusPoint call for a slot
 * index, through a shared command context and a text held by the fixture. Sections are built as
 * key/value lines in four shapes (analog, accumulator, digital and command), because Mode and
 * Object Type decide which keys follow. The command shape drops several keys and adds Value and
 * Scan Offset. The tests decode the packed point_flags word and the stored command value, check
 * that a disabled point clears the record, and tie each error message to the line that caused it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "config/reader.h"
#include "config/records.h"
#include "config/section_readers.h"
#include "config/section_text.h"
#include "support/config_fixture.h"

namespace tw::config {
namespace {

using test::ErrorAt;
using test::KeyLine;
using test::LineOf;
using test::SectionLines;
using test::SectionText;

// Point flag fields.
constexpr uint16_t DataType(uint16_t code) { return static_cast<uint16_t>(code << 6); }
// The register count occupies three bits starting at bit 10, so the stored count is the written
// count modulo 8.
constexpr uint16_t RegisterCount(uint16_t count) { return static_cast<uint16_t>(count << 10); }
// Single-bit flags; read only, little endian and queued write set none of them, so those choices
// contribute zero to the word.
constexpr uint16_t kReadWrite = 0x0001, kWriteOnly = 0x0002, kImmediate = 0x0004, kBig = 0x0008,
                   kWordSwap = 0x0010, kRetry = 0x2000, kPreserve = 0x4000;

// Analog shape: Write Priority follows Device Type, and the Scan Time, Failure Mode and Retry tail
// ends the section.
SectionLines AnalogPoint(int index = 0) {
    return {
        {"Modbus Point", std::to_string(index)},
        {"Mode", "Analog"},
        {"Units", "degrees celsius"},
        {"Object Type", "AV"},
        {"Object ID", "5001"},
        {"Name", "Supply temperature"},
        {"Description", "AHU 1"},
        {"Device Type", "Carlo Gavazzi"},
        {"Write Priority", "8"},
        {"Address", "17"},
        {"Register Type", "holding register"},
        {"Register Number", "40001"},
        {"Direction", "Read/Write"},
        {"Write Mode", "Immediate"},
        {"Endianess", "Big"},
        {"Data Type", "Float"},
        {"Register Count", "2"},
        {"Scan Time", "30"},
        {"Failure Mode", "Preserve"},
        {"Retry", "Yes"},
    };
}

SectionLines AccumulatorPoint() {
    // Accumulator variant: Object Type is changed, Write Priority is removed, and the five scale
    // keys are inserted right after Device Type, where Write Priority stood.
    SectionLines s = AnalogPoint();
    s[LineOf(s, "Object Type") - 1].value = "Accumulator";
    s.erase(s.begin() + (LineOf(s, "Write Priority") - 1));
    s.insert(s.begin() + LineOf(s, "Device Type"), {
                                                       {"Scale Type", "Integer"},
                                                       {"Scale", "-3"},
                                                       {"Prescale Multiplier", "10"},
                                                       {"Prescale Modulo Divider", "1000"},
                                                       {"Max Present Value", "-1"},
                                                   });
    return s;
}

// Digital shape, with Polarity after Mode, empty Description and Device Type, and Register Count 9
// to show the cut to three bits.
SectionLines DigitalPoint() {
    return {
        {"Modbus Point", "0"},
        {"Mode", "DIGITAL"},
        {"Polarity", "Reverse"},
        {"Object Type", "Binary Value"},
        {"Object ID", "6001"},
        {"Name", "Pump run"},
        {"Description", ""},
        {"Device Type", ""},
        {"Write Priority", "16"},
        {"Address", "3"},
        {"Register Type", "Coil"},
        {"Register Number", "12"},
        {"Direction", "WO"},
        {"Write Mode", "Queued"},
        {"Endianess", "Little"},
        {"Data Type", "Bool"},
        {"Register Count", "9"},
        {"Scan Time", "5"},
        {"Failure Mode", "Zero"},
        {"Retry", "No"},
    };
}

// Command shape: no Units, Polarity, Device Type, Write Priority, Direction, Write Mode or Failure
// Mode, but Value and Scan Offset before Retry.
SectionLines CommandPoint() {
    return {
        {"Modbus Point", "0"},
        {"Mode", "Command"},
        {"Object Type", "Analog Value"},
        {"Object ID", "7001"},
        {"Name", "Setpoint"},
        {"Description", "Night setback"},
        {"Address", "9"},
        {"Register Type", "Holding Register"},
        {"Register Number", "100"},
        {"Endianess", "Little"},
        {"Data Type", "Unsigned"},
        {"Register Count", "2"},
        {"Value", "0x01020304"},
        {"Scan Time", "86400"},
        {"Scan Offset", "3600"},
        {"Retry", "Yes"},
    };
}

// Replaces one key's value; LineOf is one-based, hence the minus one.
SectionLines With(SectionLines s, const std::string& key, const std::string& value) {
    s[LineOf(s, key) - 1].value = value;
    return s;
}

// Same fixture as the meter tests but with no controller type, because a point's shape depends
// only on its own Mode and Object Type.
class ModbusPoint : public ::testing::Test {
protected:
    app::Command ctx;

    const ModbusPointConfig* Read(const std::string& text, uint8_t index = 0) {
        file_.reset();  // closes the previous text before the next one opens
        file_ = std::make_unique<test::ConfigText>(ctx, text);
        return ReadModbusPoint(ctx, index);
    }

    // Left open so a test can go on reading the next point from the same text.
    std::unique_ptr<test::ConfigText> file_;
};

TEST_F(ModbusPoint, ReadsAnalogPoint) {
    const ModbusPointConfig* p = Read(SectionText(AnalogPoint()));
    ASSERT_NE(p, nullptr) << test::Status(ctx);
    EXPECT_FALSE(test::Failed(ctx));
    // degrees celsius maps to 62 and AV to object type 2.
    EXPECT_EQ(p->units, 62u);
    EXPECT_EQ(p->object_type, 2u);
    EXPECT_EQ(p->object_id, 5001u);
    EXPECT_EQ(p->mode, 0);
    EXPECT_EQ(p->polarity, 0u);
    EXPECT_EQ(p->write_priority, 8);
    // Without scale keys the record gets integer scale 1, unit prescale values and the full-range
    // maximum.
    EXPECT_EQ(p->scale_type, 1);
    EXPECT_EQ(p->integer_scale, 1);
    EXPECT_EQ(p->float_scale, 0.0f);
    EXPECT_EQ(p->prescale_multiplier, 1u);
    EXPECT_EQ(p->prescale_modulo_divider, 1u);
    EXPECT_EQ(p->max_present_value, 0xFFFFFFFFu);
    EXPECT_STREQ(p->name, "Supply temperature");
    EXPECT_STREQ(p->description, "AHU 1");
    EXPECT_STREQ(p->device_type, "Carlo Gavazzi");
    EXPECT_EQ(p->slave_address, 17);
    // Holding register maps to 3.
    EXPECT_EQ(p->register_type, 3);
    EXPECT_EQ(p->register_number, 40001);
    // Read/Write, Immediate, Big, Float as type 4, two registers, Retry Yes and Failure Mode
    // Preserve all land in this one word.
    EXPECT_EQ(p->point_flags, kReadWrite | kImmediate | kBig | DataType(4) | RegisterCount(2) | kRetry | kPreserve);
    EXPECT_EQ(p->scan_time, 30u);
}

TEST_F(ModbusPoint, ReadsAccumulatorWithoutWritePriority) {
    const ModbusPointConfig* p = Read(SectionText(AccumulatorPoint()));
    ASSERT_NE(p, nullptr) << test::Status(ctx);
    EXPECT_EQ(p->object_type, 23u);
    // Write Priority is not read for an accumulator and stays zero.
    EXPECT_EQ(p->write_priority, 0);
    EXPECT_EQ(p->scale_type, 1);
    EXPECT_EQ(p->integer_scale, -3);
    EXPECT_EQ(p->float_scale, 0.0f);
    EXPECT_EQ(p->prescale_multiplier, 10u);
    EXPECT_EQ(p->prescale_modulo_divider, 1000u);
    // Max Present Value -1 is stored as its 32-bit pattern.
    EXPECT_EQ(p->max_present_value, 0xFFFFFFFFu);

    // The same Scale text -3 read as floating point goes into float_scale, and integer_scale is
    // left at zero.
    p = Read(SectionText(With(AccumulatorPoint(), "Scale Type", "floating point")));
    ASSERT_NE(p, nullptr) << test::Status(ctx);
    EXPECT_EQ(p->scale_type, 0);
    EXPECT_EQ(p->integer_scale, 0);
    EXPECT_EQ(p->float_scale, -3.0f);
}

TEST_F(ModbusPoint, ReadsDigitalPoint) {
    const ModbusPointConfig* p = Read(SectionText(DigitalPoint()));
    ASSERT_NE(p, nullptr) << test::Status(ctx);
    EXPECT_EQ(p->mode, 1);
    EXPECT_EQ(p->units, 0u);
    EXPECT_EQ(p->polarity, 1u);
    EXPECT_EQ(p->object_type, 5u);
    EXPECT_EQ(p->write_priority, 16);
    EXPECT_EQ(p->register_type, 1);
    // Register Count 9 keeps its low three bits: 1.
    EXPECT_EQ(p->point_flags, kWriteOnly | DataType(0) | RegisterCount(1));

    // Each case changes one key of the digital point and checks the whole flags word; Register
    // Count -1 keeps its low three bits as 7, and 8 wraps to 0.
    struct Case {
        const char* key;
        const char* value;
        uint16_t flags;
    } cases[] = {
        {"Direction", "read only", DataType(0) | RegisterCount(1)},
        {"Direction", "rw", kReadWrite | DataType(0) | RegisterCount(1)},
        {"Endianess", "word swap", kWriteOnly | kWordSwap | DataType(0) | RegisterCount(1)},
        {"Data Type", "signed", kWriteOnly | DataType(1) | RegisterCount(1)},
        {"Data Type", "iskra-t6", kWriteOnly | DataType(14) | RegisterCount(1)},
        {"Data Type", "ISKRA-T5", kWriteOnly | DataType(15) | RegisterCount(1)},
        {"Register Count", "7", kWriteOnly | RegisterCount(7)},
        {"Register Count", "-1", kWriteOnly | RegisterCount(7)},
        {"Register Count", "8", kWriteOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " : " + c.value);
        ASSERT_NE(Read(SectionText(DigitalPoint(), c.key, c.value)), nullptr) << test::Status(ctx);
        EXPECT_EQ(ctx.sections.modbus_point.point_flags, c.flags);
    }
}

// A command point reads no Units, Polarity, Device Type, Write Priority,
// Direction, Write Mode or Failure Mode; it reads Value and Scan Offset.
TEST_F(ModbusPoint, ReadsCommandPoint) {
    // A disabled point 1 follows, so the reader can be called again after the command section.
    const ModbusPointConfig* p = Read(SectionText(CommandPoint()) + "Modbus Point : 1\nMode : Disabled\n");
    ASSERT_NE(p, nullptr) << test::Status(ctx);
    EXPECT_EQ(p->mode, 2);
    // Units is not read for a command point, yet the record gets 95.
    EXPECT_EQ(p->units, 95u);
    EXPECT_EQ(p->object_type, 2u);
    EXPECT_STREQ(p->device_type, "");
    EXPECT_EQ(p->write_priority, 0);
    // The command's Value is stored in integer_scale and its Scan Offset in prescale_multiplier.
    EXPECT_EQ(p->integer_scale, 0x01020304);
    EXPECT_EQ(p->prescale_multiplier, 3600u);
    EXPECT_EQ(p->prescale_modulo_divider, 1u);
    EXPECT_EQ(p->scan_time, 86400u);
    // Unsigned is type 2; no direction, write mode or preserve bits are set because those keys are
    // absent.
    EXPECT_EQ(p->point_flags, DataType(2) | RegisterCount(2) | kRetry);
    // The section ended with Retry: the next point follows at once.
    EXPECT_NE(ReadModbusPoint(ctx, 1), nullptr) << test::Status(ctx);
}

// Value is stored in integer_scale in register byte order: BIG reverses the four bytes (0x01020304
// to 0x04030201), WORD SWAP swaps the 16-bit halves (0x03040102), and LITTLE keeps them. One
// register keeps only the low 16 bits, and Register Count 9 counts as 1. A four-register ISKRA-T5
// also reverses 32 bits: 258 = 0x00000102 becomes 0x02010000. FLOAT stores the IEEE single bits of
// 1.5, 0x3FC00000, reordered the same way.
TEST_F(ModbusPoint, OrdersCommandValue) {
    struct Case {
        const char* data_type;
        const char* count;
        const char* endianess;
        const char* value;
        uint32_t stored;
    } cases[] = {
        {"UNSIGNED", "2", "LITTLE", "0x01020304", 0x01020304},
        {"UNSIGNED", "2", "BIG", "0x01020304", 0x04030201},
        {"UNSIGNED", "2", "WORD SWAP", "0x01020304", 0x03040102},
        // One register: the low 16 bits as they are, whatever the order.
        {"UNSIGNED", "1", "BIG", "0x01020304", 0x0304},
        {"UNSIGNED", "1", "WORD SWAP", "0x01020304", 0x0304},
        {"UNSIGNED", "9", "LITTLE", "0x01020304", 0x0304},
        {"SIGNED", "2", "LITTLE", "-2", 0xFFFFFFFE},
        {"SIGNED", "1", "LITTLE", "-2", 0xFFFE},
        {"ISKRA-T5", "4", "BIG", "258", 0x02010000},
        {"FLOAT", "2", "LITTLE", "1.5", 0x3FC00000},
        {"FLOAT", "2", "BIG", "1.5", 0x0000C03F},
        {"FLOAT", "2", "WORD SWAP", "1.5", 0x00003FC0},
        {"BOOL", "2", "LITTLE", "0", 0},
        {"BOOL", "2", "LITTLE", "off", 1},
        {"BOOL", "2", "LITTLE", "00001", 0},
        {"BOOL", "2", "BIG", "1", 0x01000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data_type) + " " + c.count + " " + c.endianess + " " + c.value);
        SectionLines s = CommandPoint();
        s = With(s, "Data Type", c.data_type);
        s = With(s, "Register Count", c.count);
        s = With(s, "Endianess", c.endianess);
        s = With(s, "Value", c.value);
        ASSERT_NE(Read(SectionText(s)), nullptr) << test::Status(ctx);
        // integer_scale is signed, so the cast compares the raw 32-bit pattern, for example -2 as
        // 0xFFFFFFFE.
        EXPECT_EQ(static_cast<uint32_t>(ctx.sections.modbus_point.integer_scale), c.stored);
    }
}

TEST_F(ModbusPoint, DisabledPointIsCompleteAndCleared) {
    // A full point first: nothing of it may survive into the disabled one.
    std::string text = SectionText(AccumulatorPoint()) + "Modbus Point : 2\nMode : disabled\nModbus Point : 3\n";
    ASSERT_NE(Read(text), nullptr) << test::Status(ctx);
    const ModbusPointConfig* p = ReadModbusPoint(ctx, 2);
    ASSERT_NE(p, nullptr) << test::Status(ctx);
    // Only the kind marker, the slot index as object ID and the first name byte differ from a
    // zeroed record; the memcmp shows that no field of point 0 remains.
    ModbusPointConfig expected{};
    expected.object_type = kDisabledObjectType;
    expected.object_id = 2;
    expected.name[0] = 34;
    EXPECT_EQ(memcmp(p, &expected, sizeof expected), 0);
    // The disabled section ends at its Mode line, so the next line is the next header.
    EXPECT_EQ(ExpectKey(ctx, "Modbus Point", kNumeric, 0), kKeyMatched);
}

// Every message of the Modbus point section, with the line it names.
TEST_F(ModbusPoint, RefusesBadValues) {
    // lines is a plain function pointer; AnalogPoint has a default argument, so it is wrapped in a
    // captureless lambda, which converts to SectionLines (*)().
    struct Case {
        SectionLines (*lines)();
        const char* key;
        const char* value;
        const char* message;
    } cases[] = {
        {CommandPoint, "Modbus Point", "1", "Wrong sequence number"},
        {CommandPoint, "Mode", "Off", "Input Mode must be one of: ANALOG, DIGITAL, COMMAND or DISABLED"},
        {[] { return AnalogPoint(); }, "Units", "Degrees C", "Unrecognised engineering units"},
        {DigitalPoint, "Polarity", "Inverted", "Polarity must be either NORMAL or REVERSE"},
        {[] { return AnalogPoint(); }, "Object Type", "BI",
         "Object Type must be one of: AI, AV, ACC, ACCUMULATOR, ANALOG INPUT or ANALOG VALUE"},
        {CommandPoint, "Object Type", "AI", "Object Type must be: AV or ANALOG VALUE"},
        {CommandPoint, "Object Type", "ACC", "Object Type must be: AV or ANALOG VALUE"},
        {DigitalPoint, "Object Type", "AV",
         "Object Type must be one of: DI, BI, DV, BV, DIGITAL INPUT, BINARY INPUT, DIGITAL VALUE or BINARY VALUE"},
        {[] { return AnalogPoint(); }, "Write Priority", "0", "Write Priority must be between 1 and 16 inclusive"},
        {DigitalPoint, "Write Priority", "17", "Write Priority must be between 1 and 16 inclusive"},
        {DigitalPoint, "Write Priority", "-1", "Write Priority must be between 1 and 16 inclusive"},
        {AccumulatorPoint, "Scale Type", "DOUBLE",
         "Scale Type must be one of: INT, INTEGER, FLOAT or FLOATING POINT"},
        {AccumulatorPoint, "Prescale Modulo Divider", "", "Numeric parameter missing"},
        {CommandPoint, "Address", "0x11", "Invalid number encountered"},
        {CommandPoint, "Register Type", "DISCRETE INPUT",
         "Register Type must be one of: COIL, INPUT, HOLDING REGISTER or INPUT REGISTER"},
        {DigitalPoint, "Direction", "R/W", "Direction must be one of: RO, READ ONLY, RW, READ/WRITE, WO or WRITE ONLY"},
        {DigitalPoint, "Write Mode", "DEFERRED", "Write Mode must be either QUEUED or IMMEDIATE"},
        {CommandPoint, "Endianess", "MIDDLE", "Endianess must be either BIG, LITTLE or WORD SWAP"},
        {CommandPoint, "Data Type", "INT16", "Data Type must be one of: UNSIGNED, SIGNED, BOOL OR FLOAT"},
        {CommandPoint, "Register Count", ".", "Numeric parameter cannot be blank"},
        {CommandPoint, "Value", "on", "Invalid numerical value"},
        {CommandPoint, "Value", "0xG1", "Invalid numerical value"},
        {CommandPoint, "Value", "", "String parameter missing"},
        {CommandPoint, "Scan Offset", "1h", "Invalid number encountered"},
        {DigitalPoint, "Failure Mode", "Hold", "Failure Mode must be Zero or Preserve"},
        {CommandPoint, "Retry", "Y", "Retry must be Yes or No"},
    };
    // Each case replaces one value in its base section and expects a null return, a failure flag
    // and the message on that key's line; a command point accepts only AV as its Object Type, and
    // Address must be written in decimal.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " : " + c.value);
        SectionLines s = c.lines();
        EXPECT_EQ(Read(SectionText(s, c.key, c.value)), nullptr);
        EXPECT_TRUE(test::Failed(ctx));
        EXPECT_EQ(test::Status(ctx), ErrorAt(LineOf(s, c.key), c.message));
    }
}

// Keys that a mode does not read are refused where they stand.
TEST_F(ModbusPoint, RefusesKeysOutsideTheMode) {
    // Inserting at the key's index places the foreign line on that key's line number, which is
    // where the error is reported.
    auto insert_before = [](SectionLines s, const std::string& before, const KeyLine& line) {
        s.insert(s.begin() + (LineOf(s, before) - 1), line);
        return s;
    };
    struct Case {
        SectionLines lines;
        int line;
        const char* message;
    } cases[] = {
        {insert_before(CommandPoint(), "Address", {"Device Type", "x"}), LineOf(CommandPoint(), "Address"),
         "Expecting Address"},
        {insert_before(CommandPoint(), "Object Type", {"Units", "no units"}), LineOf(CommandPoint(), "Object Type"),
         "Expecting Object Type"},
        {insert_before(AccumulatorPoint(), "Scale Type", {"Write Priority", "1"}),
         LineOf(AccumulatorPoint(), "Scale Type"), "Expecting Scale Type"},
        {insert_before(DigitalPoint(), "Polarity", {"Units", "no units"}), LineOf(DigitalPoint(), "Polarity"),
         "Expecting Polarity"},
    };
    // Each read stops at the first unexpected key, and the message names the key the current shape
    // wants there; for example, a digital point wants Polarity right after Mode, not Units.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(Read(SectionText(c.lines)), nullptr);
        EXPECT_EQ(test::Status(ctx), ErrorAt(c.line, c.message));
    }
}

}  // namespace
}  // namespace tw::config
