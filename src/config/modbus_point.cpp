// One Modbus point section: a register read into an analog, binary or
// accumulator object, a fixed value written at a fixed time (COMMAND), or a
// disabled point.
#include <cstring>

#include "config/io_keys.h"
#include "config/reader.h"
#include "config/scale_keys.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

// ReadModbusPoint returns before storing kDisabled, so a disabled point keeps mode 0 from the
// memset.
enum : int32_t { kAnalog = 0, kDigital = 1, kCommand = 2, kDisabled = -1 };

// Command points read no Units key and get this units code instead.
constexpr uint32_t kNoUnits = 95;

constexpr Keyword kModes[] = {
    {"DISABLED", kDisabled}, {"ANALOG", kAnalog}, {"DIGITAL", kDigital}, {"COMMAND", kCommand},
};
constexpr Keyword kAnalogObjectTypes[] = {
    {"AI", 0}, {"ANALOG INPUT", 0}, {"AV", 2}, {"ANALOG VALUE", 2}, {"ACC", 23}, {"ACCUMULATOR", 23},
};
// Command points allow only code 2, so the accumulator branch (code 23) never runs for them.
constexpr Keyword kCommandObjectTypes[] = {{"AV", 2}, {"ANALOG VALUE", 2}};
constexpr Keyword kDigitalObjectTypes[] = {
    {"DI", 3}, {"DIGITAL INPUT", 3}, {"BI", 3}, {"BINARY INPUT", 3},
    {"DV", 5}, {"DIGITAL VALUE", 5}, {"BV", 5}, {"BINARY VALUE", 5},
};
constexpr Keyword kRegisterTypes[] = {
    {"COIL", 1}, {"INPUT", 2}, {"HOLDING REGISTER", 3}, {"INPUT REGISTER", 4},
};

// Point flag bits.
constexpr uint16_t kFlagReadWrite = 0x0001;
// Direction uses bits 0 and 1, write mode uses bit 2, and byte order uses bits 3 and 4. Each table
// value is already the flag bit, so ReadModbusPoint ORs the codes in directly.
constexpr uint16_t kFlagWriteOnly = 0x0002;
constexpr uint16_t kFlagImmediate = 0x0004;
constexpr uint16_t kFlagBig = 0x0008;
constexpr uint16_t kFlagWordSwap = 0x0010;
// Data type codes up to 15 fill bits 6 to 9, just below the register count in bits 10 to 12. Retry
// and preserve take bits 13 and 14.
constexpr int kDataTypeShift = 6;
constexpr int kRegisterCountShift = 10;
constexpr uint16_t kFlagRetry = 0x2000;
constexpr uint16_t kFlagPreserve = 0x4000;

constexpr Keyword kDirections[] = {
    {"RO", 0}, {"READ ONLY", 0}, {"RW", kFlagReadWrite}, {"READ/WRITE", kFlagReadWrite},
    {"WO", kFlagWriteOnly}, {"WRITE ONLY", kFlagWriteOnly},
};
constexpr Keyword kWriteModes[] = {{"QUEUED", 0}, {"IMMEDIATE", kFlagImmediate}};
constexpr Keyword kByteOrders[] = {{"LITTLE", 0}, {"BIG", kFlagBig}, {"WORD SWAP", kFlagWordSwap}};

enum : int32_t { kBool = 0, kSigned = 1, kUnsigned = 2, kFloat = 4, kIskraT6 = 14, kIskraT5 = 15 };
constexpr Keyword kDataTypes[] = {
    {"UNSIGNED", kUnsigned}, {"SIGNED", kSigned}, {"BOOL", kBool},
    {"FLOAT", kFloat}, {"ISKRA-T5", kIskraT5}, {"ISKRA-T6", kIskraT6},
};
constexpr Keyword kFailureModes[] = {{"ZERO", 0}, {"PRESERVE", kFlagPreserve}};
constexpr Keyword kRetry[] = {{"NO", 0}, {"YES", kFlagRetry}};

// Marks the cleared record as a disabled point. Unlike a meter slot, its name is the single
// character index + 32.
const ModbusPointConfig* DisablePoint(ModbusPointConfig* p, uint8_t index) {
    // The record was cleared when the section started.
    p->object_type = kDisabledObjectType;
    p->object_id = index;
    p->name[0] = static_cast<char>(index + 32);
    return p;
}

// The command value as the data type reads it, as a 32-bit word.
bool ParseCommandValue(ConfigState& ctx, int32_t data_type, const char* text, uint32_t* word) {
    switch (data_type) {
        case kFloat: {
            // The float's bit pattern is copied into the word rather than converted, so "1.5"
            // gives 0x3FC00000.
            float f = LeadingFloat(text);
            memcpy(word, &f, sizeof *word);
            return true;
        }
        case kBool:
            *word = text[0] == '0' ? 0 : 1;
            return true;
        default:
            // SIGNED, UNSIGNED and the ISKRA types take decimal or 0x hexadecimal text. A negative
            // decimal wraps through strtoll into the word, so "-1" becomes 0xFFFFFFFF.
            if (!ParseNumber(ctx, text, word)) return ReportError(ctx, "Invalid numerical value");
            return true;
    }
}

// Puts the word in the register order the point's byte order asks for. A
// single register carries the low 16 bits as they are.
uint32_t OrderCommandValue(uint32_t word, uint16_t flags, int64_t register_count) {
    // With one register, the word 0x11223344 gives 0x3344 whatever the byte order.
    if (register_count == 1) return word & 0xFFFFu;
    if (flags & kFlagBig) {
        // BIG reverses all four bytes, so 0x11223344 becomes 0x44332211.
        return ((word & 0xFFu) << 24) | ((word & 0xFF00u) << 8) | ((word >> 8) & 0xFF00u) | (word >> 24);
    }
    // WORD SWAP exchanges the 16-bit halves, so 0x11223344 becomes 0x33441122.
    if (flags & kFlagWordSwap) return (word << 16) | (word >> 16);
    // LITTLE, the remaining case, keeps the word as parsed; this also holds for a register count
    // of 0.
    return word;
}

}  // namespace

// Reads one Modbus point section into the shared ctx.sections.modbus_point record and returns it,
// or returns nullptr after reporting an error. The mode decides which keys follow. Command points
// skip Units or Polarity, Write Priority, Direction, Write Mode and Failure Mode, and add Value
// and Scan Offset.
const ModbusPointConfig* ReadModbusPoint(ConfigState& ctx, uint8_t index) {
    ModbusPointConfig* p = &ctx.sections.modbus_point;
    // The record is cleared first, so a disabled point, and any field that a mode does not read,
    // stays zero.
    memset(p, 0, sizeof *p);

    if (!ExpectHeader(ctx, "Modbus Point", index)) return nullptr;

    int32_t mode = 0;
    if (!ExpectKeyword(ctx, "Mode", kModes, "Input Mode must be one of: ANALOG, DIGITAL, COMMAND or DISABLED", &mode)) {
        return nullptr;
    }
    if (mode == kDisabled) return DisablePoint(p, index);
    p->mode = static_cast<uint8_t>(mode);

    int32_t code = 0;
    // The disabled mode has already returned and kModes holds only these codes, so default handles
    // only kCommand.
    switch (mode) {
        case kAnalog:
            if (!ReadUnits(ctx, &p->units)) return nullptr;
            if (!ExpectKeyword(ctx, "Object Type", kAnalogObjectTypes,
                               "Object Type must be one of: AI, AV, ACC, ACCUMULATOR, ANALOG INPUT or ANALOG VALUE",
                               &code)) {
                return nullptr;
            }
            break;
        case kDigital:
            // Digital points read Polarity instead of Units, so units stays 0.
            if (!ReadPolarity(ctx, &p->polarity)) return nullptr;
            if (!ExpectKeyword(ctx, "Object Type", kDigitalObjectTypes,
                               "Object Type must be one of: DI, BI, DV, BV, DIGITAL INPUT, BINARY INPUT, DIGITAL "
                               "VALUE or BINARY VALUE",
                               &code)) {
                return nullptr;
            }
            break;
        default:
            p->units = kNoUnits;
            if (!ExpectKeyword(ctx, "Object Type", kCommandObjectTypes, "Object Type must be: AV or ANALOG VALUE",
                               &code)) {
                return nullptr;
            }
            break;
    }
    p->object_type = static_cast<uint32_t>(code);
    const bool command = mode == kCommand;

    // A command point has no device type: the field stays empty.
    if (!ReadCommonPointKeys(ctx, &p->object_id, p->name, p->description, command ? nullptr : p->device_type)) {
        return nullptr;
    }

    int64_t v = 0;
    const ScaleFields scale{&p->scale_type,          &p->integer_scale,           &p->float_scale,
                            &p->prescale_multiplier, &p->prescale_modulo_divider, &p->max_present_value};
    // Only analog mode can give code 23. Accumulator points read their own scale keys and skip
    // Write Priority.
    if (p->object_type == 23) {
        if (!ReadAccumulatorScale(ctx, scale)) return nullptr;
    } else {
        if (!command) {
            if (!ExpectNumberInRange(ctx, "Write Priority", 1, 16, "Write Priority must be between 1 and 16 inclusive",
                                     &v)) {
                return nullptr;
            }
            p->write_priority = static_cast<uint8_t>(v);
        }
        // This runs before the command value and scan offset are written into integer_scale and
        // prescale_multiplier below, so those writes come last.
        SetFixedScale(scale);
    }

    if (ExpectNumber(ctx, "Address", &v) != kKeyMatched) return nullptr;
    // The address is narrowed to 8 bits without a range check.
    p->slave_address = static_cast<uint8_t>(v);
    if (!ExpectKeyword(ctx, "Register Type", kRegisterTypes,
                       "Register Type must be one of: COIL, INPUT, HOLDING REGISTER or INPUT REGISTER", &code)) {
        return nullptr;
    }
    p->register_type = static_cast<uint8_t>(code);
    if (ExpectNumber(ctx, "Register Number", &v) != kKeyMatched) return nullptr;
    p->register_number = static_cast<uint16_t>(v);

    uint16_t flags = 0;
    // Command points read no Direction or Write Mode, so those bits stay 0, which means read only
    // and queued.
    if (!command) {
        if (!ExpectKeyword(ctx, "Direction", kDirections,
                           "Direction must be one of: RO, READ ONLY, RW, READ/WRITE, WO or WRITE ONLY", &code)) {
            return nullptr;
        }
        flags |= static_cast<uint16_t>(code);
        if (!ExpectKeyword(ctx, "Write Mode", kWriteModes, "Write Mode must be either QUEUED or IMMEDIATE", &code)) {
            return nullptr;
        }
        flags |= static_cast<uint16_t>(code);
    }
    if (!ExpectKeyword(ctx, "Endianess", kByteOrders, "Endianess must be either BIG, LITTLE or WORD SWAP", &code)) {
        return nullptr;
    }
    flags |= static_cast<uint16_t>(code);
    int32_t data_type = 0;
    if (!ExpectKeyword(ctx, "Data Type", kDataTypes, "Data Type must be one of: UNSIGNED, SIGNED, BOOL OR FLOAT",
                       &data_type)) {
        return nullptr;
    }
    // For example, FLOAT (4) adds 4 << 6 = 0x100.
    flags |= static_cast<uint16_t>(data_type << kDataTypeShift);

    // Three bits hold the count: it keeps the low bits (9 is stored as 1).
    if (ExpectNumber(ctx, "Register Count", &v) != kKeyMatched) return nullptr;
    const int64_t register_count = static_cast<int64_t>(static_cast<uint64_t>(v) & 7u);
    // For example, a count of 2 adds 2 << 10 = 0x800.
    flags |= static_cast<uint16_t>(register_count << kRegisterCountShift);

    // Value is read after Endianess, Data Type and Register Count, because its encoding and
    // register order depend on all three.
    if (command) {
        if (ExpectKey(ctx, "Value", kText, 0) != kKeyMatched) return nullptr;
        uint32_t word = 0;
        if (!ParseCommandValue(ctx, data_type, ctx.reader.value, &word)) return nullptr;
        p->integer_scale = static_cast<int32_t>(OrderCommandValue(word, flags, register_count));
    }

    if (ExpectNumber(ctx, "Scan Time", &v) != kKeyMatched) return nullptr;
    p->scan_time = static_cast<uint32_t>(v);

    if (command) {
        // The scan offset travels in the prescale multiplier field.
        if (ExpectNumber(ctx, "Scan Offset", &v) != kKeyMatched) return nullptr;
        p->prescale_multiplier = static_cast<uint32_t>(v);
    } else {
        // PRESERVE sets bit 14; command points never read this key.
        if (!ExpectKeyword(ctx, "Failure Mode", kFailureModes, "Failure Mode must be Zero or Preserve", &code)) {
            return nullptr;
        }
        flags |= static_cast<uint16_t>(code);
    }

    if (!ExpectKeyword(ctx, "Retry", kRetry, "Retry must be Yes or No", &code)) return nullptr;
    flags |= static_cast<uint16_t>(code);
    // The flags are stored only here, so an error earlier in the section leaves point_flags at 0.
    // For example, RW, IMMEDIATE, BIG, FLOAT, 2 registers, PRESERVE and Retry YES give 0x690D.
    p->point_flags = flags;
    return p;
}

}  // namespace tw::config
