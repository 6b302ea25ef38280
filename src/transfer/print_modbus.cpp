// Modbus point sections.
#include <cstdio>
#include <cstring>

#include "transfer/config_printer.h"
#include "transfer/float_text.h"
#include "transfer/print_text.h"
#include "command/command_state.h"

namespace tw::transfer {
namespace {

// Only 0 and 1 are named; every other mode value is printed as a Command point.
enum : uint8_t { kAnalog = 0, kDigital = 1 };
// Data-type codes held in bits 6..9 of point_flags. Codes without a name here, such as 3, print as
// Bool with a value of 0.
enum : uint32_t { kBool = 0, kSigned = 1, kUnsigned = 2, kFloat = 4, kIskraT6 = 14, kIskraT5 = 15 };

// Bits 3..5 of point_flags hold the byte order. 0 is little and 0x08 is big; any other nonzero
// pattern is treated as word swap by both CommandValue and ByteOrderText.
constexpr uint16_t kByteOrderBits = 0x38;
constexpr uint16_t kBig = 0x08;
constexpr uint16_t kImmediate = 0x04;
constexpr uint16_t kRetry = 0x2000;
constexpr uint16_t kPreserve = 0x4000;

// Example: flags 0x0848 give data type 1 (Signed), register count 2 and byte order big.
uint32_t DataTypeOf(uint16_t flags) { return (flags >> 6) & 15u; }
uint32_t RegisterCountOf(uint16_t flags) { return (flags >> 10) & 7u; }

// The command value back in the order it was written in: a single register
// holds the low 16 bits as they are; two or more undo the byte order.
uint32_t CommandValue(int32_t stored, uint16_t flags) {
    uint32_t word = static_cast<uint32_t>(stored);
    if (RegisterCountOf(flags) == 1) return word & 0xFFFFu;
    switch (flags & kByteOrderBits) {
        case 0:
            return word;
        case kBig:
            return ((word & 0xFFu) << 24) | ((word & 0xFF00u) << 8) | ((word >> 8) & 0xFF00u) | (word >> 24);
        default:
            return (word << 16) | (word >> 16);
    }
}

const char* DataTypeText(uint32_t data_type) {
    switch (data_type) {
        case kSigned:
            return "Signed";
        case kUnsigned:
            return "Unsigned";
        case kFloat:
            return "Float";
        case kIskraT6:
            return "ISKRA-T6";
        case kIskraT5:
            return "ISKRA-T5";
        default:
            return "Bool";
    }
}

// The command value as its data type shows it.
const char* ValueText(uint32_t data_type, uint32_t value, char* out, size_t size) {
    switch (data_type) {
        case kBool:
            snprintf(out, size, "%d", value != 0 ? 1 : 0);
            break;
        case kSigned:
            snprintf(out, size, "%d", static_cast<int32_t>(value));
            break;
        case kUnsigned:
        case kIskraT6:
        case kIskraT5:
            snprintf(out, size, "%u", value);
            break;
        case kFloat: {
            float f = 0.0f;
            memcpy(&f, &value, sizeof f);
            FloatText(f, FloatForm::kFixed, out, size);
            break;
        }
        default:
            snprintf(out, size, "%d", 0);
            break;
    }
    return out;
}

// Code 0 never reaches here, because PrintModbusPoint prints it as disabled first. Code 1 and
// unnamed codes print Coil.
const char* RegisterTypeText(uint8_t register_type) {
    switch (register_type) {
        case 2:
            return "Input";
        case 3:
            return "Holding Register";
        case 4:
            return "Input Register";
        default:
            return "Coil";
    }
}

const char* DirectionText(uint16_t flags) {
    // The two low bits of point_flags; a value of 3 prints as Read Only, like 0.
    switch (flags & 3) {
        case 1:
            return "Read/Write";
        case 2:
            return "Write Only";
        default:
            return "Read Only";
    }
}

const char* ByteOrderText(uint16_t flags) {
    switch (flags & kByteOrderBits) {
        case 0:
            return "little";
        case kBig:
            return "Big";
        default:
            return "Word Swap";
    }
}

}  // namespace

// A Command point leaves out Device Type, Write Priority, Direction, Write Mode and Failure Mode,
// and adds Value and Scan Offset. An accumulator of any mode prints the scale lines in place of
// Write Priority.
void PrintModbusPoint(command::CommandState& ctx, uint8_t index, const config::ModbusPointConfig& r) {
    Emit(ctx, "Modbus Point: %d\n", index);
    // Register type 0 marks a disabled point, which prints only the mode line.
    if (r.register_type == 0) {
        Emit(ctx, "  Mode : Disabled\n");
        return;
    }
    // Every mode printed as Command gets the command lines its section reads.
    const bool command = r.mode != kAnalog && r.mode != kDigital;
    const uint16_t flags = r.point_flags;
    if (r.mode == kAnalog) {
        Emit(ctx, "  Mode         : Analog\n");
        char units[kUnitsTextSize];
        Emit(ctx, "  Units        : %s\n", UnitsText(r.units, units, sizeof units));
    } else if (r.mode == kDigital) {
        Emit(ctx, "  Mode         : Digital\n");
        Emit(ctx, "  Polarity     : %s\n", r.polarity != 0 ? "reverse" : "normal");
    } else {
        Emit(ctx, "  Mode         : Command\n");
    }
    char type_text[kObjectTypeTextSize];
    Emit(ctx, "  Object Type  : %s\n", ObjectTypeText(r.object_type, type_text, sizeof type_text));
    Emit(ctx, "  Object ID    : %d\n", static_cast<int32_t>(r.object_id));
    Emit(ctx, "  Name         : %s\n", r.name);
    Emit(ctx, "  Description  : %s\n", r.description);
    if (!command) Emit(ctx, "  Device Type  : %s\n", r.device_type);
    if (r.object_type == kAccumulatorObjectType) {
        EmitAccumulatorScale(ctx, r.scale_type, r.integer_scale, r.float_scale, r.prescale_multiplier,
                             r.prescale_modulo_divider, r.max_present_value);
    } else if (!command) {
        Emit(ctx, "  Write Priority : %d\n", r.write_priority);
    }
    Emit(ctx, "  Address         : %d\n", r.slave_address);
    Emit(ctx, "  Register Type   : %s\n", RegisterTypeText(r.register_type));
    Emit(ctx, "  Register Number : %d\n", r.register_number);
    if (!command) {
        Emit(ctx, "  Direction       : %s\n", DirectionText(flags));
        Emit(ctx, "  Write Mode      : %s\n", (flags & kImmediate) != 0 ? "Immediate" : "Queued");
    }
    Emit(ctx, "  Endianess       : %s\n", ByteOrderText(flags));
    const uint32_t data_type = DataTypeOf(flags);
    char value_text[kFloatTextSize];
    // The value text is built for every point but printed only for Command points. The value is
    // taken from the integer_scale field.
    ValueText(data_type, CommandValue(r.integer_scale, flags), value_text, sizeof value_text);
    Emit(ctx, "  Data Type       : %s\n", DataTypeText(data_type));
    Emit(ctx, "  Register Count  : %d\n", static_cast<int>(RegisterCountOf(flags)));
    if (command) Emit(ctx, "  Value           : %s\n", value_text);
    Emit(ctx, "  Scan Time       : %d\n", static_cast<int32_t>(r.scan_time));
    if (command) {
        // For a Command point the scan offset is held in the prescale_multiplier field.
        Emit(ctx, "  Scan Offset     : %d\n", static_cast<int32_t>(r.prescale_multiplier));
    } else {
        Emit(ctx, "  Failure Mode    : %s\n", (flags & kPreserve) != 0 ? "Preserve" : "Zero");
    }
    Emit(ctx, "  Retry           : %s\n", (flags & kRetry) != 0 ? "Yes" : "No");
}

}  // namespace tw::transfer
