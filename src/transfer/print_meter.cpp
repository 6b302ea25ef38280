// Meter sections: wireless meters of a QTR-5100WM, M-Bus meters otherwise.
#include "command/command_state.h"
#include "transfer/config_printer.h"
#include "transfer/float_text.h"
#include "transfer/print_text.h"

namespace tw::transfer {
namespace {

// Single bits of address_match, each tested on its own. The wireless or bus choice uses bit 1 or
// bit 2, match version uses bit 0, and the failure mode uses bit 7.
constexpr uint8_t kBlock1Match = 0x02;
constexpr uint8_t kPrimaryMatch = 0x04;
constexpr uint8_t kMatchVersion = 0x01;
constexpr uint8_t kPreserve = 0x80;

// An accumulator gets all five scale lines. Otherwise only a floating-point scale is printed, and
// an integer scale prints nothing.
void EmitScale(command::CommandState& ctx, const config::MeterConfig& r) {
    if (r.object_type == kAccumulatorObjectType) {
        Emit(ctx, "  Scale Type   : %s\n", r.scale_type != 0 ? "integer" : "floating point");
        EmitScaleLine(ctx, "  Scale        : ", r.scale_type, r.integer_scale, r.float_scale);
        Emit(ctx, "  Prescale Multiplier     : %d\n", static_cast<int32_t>(r.prescale_multiplier));
        Emit(ctx, "  Prescale Modulo Divider : %d\n", static_cast<int32_t>(r.prescale_modulo_divider));
        Emit(ctx, "  Max Present Value       : %d\n", static_cast<int32_t>(r.max_present_value));
        return;
    }
    // An integer scale is what the reader restores when there is no Scale
    // line; "Scale : 1" would read back as a floating-point scale.
    if (r.scale_type != 0) return;
    char text[kFloatTextSize];
    // Fixed form, as EmitScaleLine uses for floating-point scales.
    Emit(ctx, "  Scale        : %s\n", FloatText(r.float_scale, FloatForm::kFixed, text, sizeof text));
}

// Prints eight characters, high byte first, two nibbles per byte, each nibble offset from '0'.
// Example: 0x12345678 prints "12345678". A nibble above 9 prints as a character past '9';
// DecimalDigits in the repair code brings such nibbles back to 9.
void EmitSerialNumber(command::CommandState& ctx, uint32_t bcd) {
    Emit(ctx, "  Serial Number : ");
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t b = static_cast<uint8_t>(bcd >> shift);
        Emit(ctx, "%c%c", (b >> 4) + '0', (b & 15) + '0');
    }
    Emit(ctx, "\n");
}

void EmitManufacturer(command::CommandState& ctx, uint16_t code) {
    // Three 5-bit fields at bits 14..10, 9..5 and 4..0, each plus 64, so 1 prints 'A' and 26
    // prints 'Z'; bit 15 is ignored. Example: 0x0443 prints "ABC", and a 0 field prints '@'.
    const char letters[4] = {static_cast<char>(((code >> 10) & 31) + 64), static_cast<char>(((code >> 5) & 31) + 64),
                             static_cast<char>((code & 31) + 64), '\0'};
    Emit(ctx, "  Manufacturer  : %s\n", letters);
}

void EmitFunctionField(command::CommandState& ctx, uint8_t function_field) {
    // Another value prints as "present value" (the check names it): with
    // nothing, the Tariff line would run on in this one.
    Emit(ctx, "  Function Field : ");
    // Only 16, 32 and 48 are named exactly; 0 and every other value print as present value.
    if (function_field == 16) {
        Emit(ctx, "max value\n");
    } else if (function_field == 32) {
        Emit(ctx, "min value\n");
    } else if (function_field == 48) {
        Emit(ctx, "error value\n");
    } else {
        Emit(ctx, "present value\n");
    }
}

void EmitVife(command::CommandState& ctx, const config::MeterConfig& r) {
    // A zero count prints a single 0 in place of the byte list.
    if (r.vife_count == 0) {
        Emit(ctx, "  VIFE           : 0\n");
        return;
    }
    // The record holds at most kMaxVife bytes; a larger count is shown as it
    // came, with the bytes there are.
    const int shown = r.vife_count < config::kMaxVife ? r.vife_count : config::kMaxVife;
    Emit(ctx, "  VIFE           : ");
    // Every byte but the last is followed by ", " and the last one ends the line. Example: bytes 3
    // and 7 print "3, 7".
    for (int i = 0; i < shown; ++i) Emit(ctx, i + 1 < shown ? "%d, " : "%d\n", r.vife[i]);
}

// Lines printed only for M-Bus meters. Reset types 1 and 2 are named and every other code prints
// None; the failure mode comes from bit 7 of address_match.
void EmitBusTail(command::CommandState& ctx, const config::MeterConfig& r) {
    Emit(ctx, "  Scan Time       : %d\n", static_cast<int32_t>(r.scan_time));
    Emit(ctx, "  Scan Offset     : %d\n", r.scan_offset);
    Emit(ctx, "  Align Time      : %s\n", r.align_time != 0 ? "Yes" : "No");
    switch (r.reset_type) {
        case 1:
            Emit(ctx, "  Reset Type      : SND_NKE\n");
            break;
        case 2:
            Emit(ctx, "  Reset Type      : Application\n");
            break;
        default:
            Emit(ctx, "  Reset Type      : None\n");
            break;
    }
    Emit(ctx, "  Failure Mode    : %s\n", (r.address_match & kPreserve) != 0 ? "Preserve" : "Zero");
}

}  // namespace

// Prints the header, then for an enabled slot the common lines and scale, then the address lines
// for the model, the identity fields and the VIF data. The tail is a Timeout for wireless meters
// and the scan, reset and failure lines otherwise.
void PrintMeter(command::CommandState& ctx, uint8_t index, const config::MeterConfig& r,
                command::ControllerModel controller_type) {
    const bool wireless = controller_type == command::kQtr5100WM;
    Emit(ctx, wireless ? "Wireless Meter: %d\n" : "M-Bus Meter: %d\n", index);
    // Object type 65535 is how a disabled slot is stored, on every model.
    if (r.object_type == config::kDisabledObjectType) {
        // A disabled slot prints only this line after the header.
        Emit(ctx, "Disabled : Yes\n");
        return;
    }
    char type_text[kObjectTypeTextSize];
    char units[kUnitsTextSize];
    Emit(ctx, "  Units        : %s\n", UnitsText(r.units, units, sizeof units));
    Emit(ctx, "  Object Type  : %s\n", ObjectTypeText(r.object_type, type_text, sizeof type_text));
    Emit(ctx, "  Object ID     : %d\n", static_cast<int32_t>(r.object_id));
    Emit(ctx, "  Name          : %s\n", r.name);
    Emit(ctx, "  Description   : %s\n", r.description);
    Emit(ctx, "  Device Type   : %s\n", r.device_type);
    EmitScale(ctx, r);
    if (wireless) {
        Emit(ctx, "  Address Match : %s\n", (r.address_match & kBlock1Match) != 0 ? "block 1" : "header");
    } else {
        Emit(ctx, "  Address Match   : %s\n", (r.address_match & kPrimaryMatch) != 0 ? "Primary" : "Secondary");
        Emit(ctx, "  Primary Address : %d\n", r.primary_address);
    }
    // Match Version is printed for both wireless and M-Bus meters.
    Emit(ctx, "  Match Version : %s\n", (r.address_match & kMatchVersion) != 0 ? "yes" : "no");
    EmitSerialNumber(ctx, r.serial_number);
    EmitManufacturer(ctx, r.manufacturer);
    Emit(ctx, "  Version       : %d\n", r.version);
    Emit(ctx, "  Type          : %d\n", r.type);
    EmitFunctionField(ctx, r.function_field);
    Emit(ctx, "  Tariff         : %d\n", static_cast<int32_t>(r.tariff));
    Emit(ctx, "  Unit Number    : %d\n", r.unit_number);
    Emit(ctx, "  VIF            : %d\n", r.vif);
    Emit(ctx, "  VIFE Count     : %d\n", r.vife_count);
    EmitVife(ctx, r);
    if (wireless) {
        Emit(ctx, "  Timeout        : %d\n", static_cast<int32_t>(r.timeout));
    } else {
        EmitBusTail(ctx, r);
    }
}

}  // namespace tw::transfer
