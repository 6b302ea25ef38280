// Meter sections: wireless meters of a QTR-5100WM, M-Bus meters otherwise.
#include "command/command_state.h"
#include "transfer/config_printer.h"
#include "transfer/float_text.h"
#include "transfer/print_text.h"

namespace tw::transfer {
namespace {

constexpr uint8_t kBlock1Match = 0x02;
constexpr uint8_t kPrimaryMatch = 0x04;
constexpr uint8_t kMatchVersion = 0x01;
constexpr uint8_t kPreserve = 0x80;

void EmitScale(const config::MeterConfig& r) {
    if (r.object_type == kAccumulatorObjectType) {
        Emit("  Scale Type   : %s\n", r.scale_type != 0 ? "integer" : "floating point");
        EmitScaleLine("  Scale        : ", r.scale_type, r.integer_scale, r.float_scale);
        Emit("  Prescale Multiplier     : %d\n", static_cast<int32_t>(r.prescale_multiplier));
        Emit("  Prescale Modulo Divider : %d\n", static_cast<int32_t>(r.prescale_modulo_divider));
        Emit("  Max Present Value       : %d\n", static_cast<int32_t>(r.max_present_value));
        return;
    }
    // An integer scale is what the reader restores when there is no Scale
    // line; "Scale : 1" would read back as a floating-point scale.
    if (r.scale_type != 0) return;
    char text[kFloatTextSize];
    Emit("  Scale        : %s\n", FloatText(r.float_scale, FloatForm::kFixed, text, sizeof text));
}

void EmitSerialNumber(uint32_t bcd) {
    Emit("  Serial Number : ");
    for (int shift = 24; shift >= 0; shift -= 8) {
        const uint8_t b = static_cast<uint8_t>(bcd >> shift);
        Emit("%c%c", (b >> 4) + '0', (b & 15) + '0');
    }
    Emit("\n");
}

void EmitManufacturer(uint16_t code) {
    const char letters[4] = {static_cast<char>(((code >> 10) & 31) + 64), static_cast<char>(((code >> 5) & 31) + 64),
                             static_cast<char>((code & 31) + 64), '\0'};
    Emit("  Manufacturer  : %s\n", letters);
}

void EmitFunctionField(uint8_t function_field) {
    // Another value prints as "present value" (the check names it): with
    // nothing, the Tariff line would run on in this one.
    Emit("  Function Field : ");
    if (function_field == 16) {
        Emit("max value\n");
    } else if (function_field == 32) {
        Emit("min value\n");
    } else if (function_field == 48) {
        Emit("error value\n");
    } else {
        Emit("present value\n");
    }
}

void EmitVife(const config::MeterConfig& r) {
    if (r.vife_count == 0) {
        Emit("  VIFE           : 0\n");
        return;
    }
    // The record holds at most kMaxVife bytes; a larger count is shown as it
    // came, with the bytes there are.
    const int shown = r.vife_count < config::kMaxVife ? r.vife_count : config::kMaxVife;
    Emit("  VIFE           : ");
    for (int i = 0; i < shown; ++i) Emit(i + 1 < shown ? "%d, " : "%d\n", r.vife[i]);
}

void EmitBusTail(const config::MeterConfig& r) {
    Emit("  Scan Time       : %d\n", static_cast<int32_t>(r.scan_time));
    Emit("  Scan Offset     : %d\n", r.scan_offset);
    Emit("  Align Time      : %s\n", r.align_time != 0 ? "Yes" : "No");
    switch (r.reset_type) {
        case 1:
            Emit("  Reset Type      : SND_NKE\n");
            break;
        case 2:
            Emit("  Reset Type      : Application\n");
            break;
        default:
            Emit("  Reset Type      : None\n");
            break;
    }
    Emit("  Failure Mode    : %s\n", (r.address_match & kPreserve) != 0 ? "Preserve" : "Zero");
}

}  // namespace

void PrintMeter(uint8_t index, const config::MeterConfig& r, uint16_t controller_type) {
    const bool wireless = controller_type == command::kQtr5100WM;
    Emit(wireless ? "Wireless Meter: %d\n" : "M-Bus Meter: %d\n", index);
    // Object type 65535 is how a disabled slot is stored, on every model.
    if (r.object_type == config::kDisabledObjectType) {
        Emit("Disabled : Yes\n");
        return;
    }
    char type_text[kObjectTypeTextSize];
    char units[kUnitsTextSize];
    Emit("  Units        : %s\n", UnitsText(r.units, units, sizeof units));
    Emit("  Object Type  : %s\n", ObjectTypeText(r.object_type, type_text, sizeof type_text));
    Emit("  Object ID     : %d\n", static_cast<int32_t>(r.object_id));
    Emit("  Name          : %s\n", r.name);
    Emit("  Description   : %s\n", r.description);
    Emit("  Device Type   : %s\n", r.device_type);
    EmitScale(r);
    if (wireless) {
        Emit("  Address Match : %s\n", (r.address_match & kBlock1Match) != 0 ? "block 1" : "header");
    } else {
        Emit("  Address Match   : %s\n", (r.address_match & kPrimaryMatch) != 0 ? "Primary" : "Secondary");
        Emit("  Primary Address : %d\n", r.primary_address);
    }
    Emit("  Match Version : %s\n", (r.address_match & kMatchVersion) != 0 ? "yes" : "no");
    EmitSerialNumber(r.serial_number);
    EmitManufacturer(r.manufacturer);
    Emit("  Version       : %d\n", r.version);
    Emit("  Type          : %d\n", r.type);
    EmitFunctionField(r.function_field);
    Emit("  Tariff         : %d\n", static_cast<int32_t>(r.tariff));
    Emit("  Unit Number    : %d\n", r.unit_number);
    Emit("  VIF            : %d\n", r.vif);
    Emit("  VIFE Count     : %d\n", r.vife_count);
    EmitVife(r);
    if (wireless) {
        Emit("  Timeout        : %d\n", static_cast<int32_t>(r.timeout));
    } else {
        EmitBusTail(r);
    }
}

}  // namespace tw::transfer
