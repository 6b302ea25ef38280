// One meter section: a wireless M-Bus meter (QTR-5100WM), a wired M-Bus
// meter (QTR-5100MB), or a disabled slot.
#include <cctype>
#include <cstring>

#include "command/command_state.h"
#include "config/io_keys.h"
#include "config/reader.h"
#include "config/scale_keys.h"
#include "config/section_keys.h"
#include "config/section_readers.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

// These are object type codes keyed by short and long names. ReadMeter treats code 23 (ACC or
// ACCUMULATOR) as the accumulator case, which reads its own scale keys.
constexpr Keyword kObjectTypes[] = {
    {"AI", 0}, {"ANALOG INPUT", 0}, {"AV", 2}, {"ANALOG VALUE", 2}, {"ACC", 23}, {"ACCUMULATOR", 23},
};
// These are address-match codes for the wireless model. They leave bit 0 (kMatchVersionFlag) and
// bit 7 (kPreserveFlag) clear so that ReadMeter can OR those flags in.
constexpr Keyword kWirelessMatch[] = {{"BLOCK 1", 2}, {"HEADER", 0}};
// These are the wired-model codes. For example, PRIMARY with Match Version YES and Failure Mode
// PRESERVE stores 4 | 0x01 | 0x80 = 0x85 in address_match.
constexpr Keyword kWiredMatch[] = {{"PRIMARY", 4}, {"SECONDARY", 0}};
constexpr Keyword kYesNo[] = {{"YES", 1}, {"NO", 0}};
// DIF function bits in place.
constexpr Keyword kFunctionFields[] = {
    {"PRESENT VALUE", 0}, {"MAX VALUE", 16}, {"MIN VALUE", 32}, {"ERROR VALUE", 48},
};
constexpr Keyword kResetTypes[] = {{"NONE", 0}, {"SND_NKE", 1}, {"APPLICATION", 2}};
constexpr Keyword kFailureModes[] = {{"ZERO", 0}, {"PRESERVE", 1}};

constexpr uint8_t kMatchVersionFlag = 0x01;
constexpr uint8_t kPreserveFlag = 0x80;
// A disabled slot gets this primary address. An enabled wireless meter keeps 0 from the cleared
// record, because only the wired branch reads Primary Address.
constexpr uint8_t kDisabledPrimaryAddress = 252;
constexpr int kSerialDigits = 8;

bool IsBlankChar(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Fills the cleared record as a disabled slot and returns it, so the caller counts a disabled slot
// as a successful read.
const MeterConfig* DisableSlot(MeterConfig* m, uint8_t index) {
    // The record was cleared when the section started.
    m->object_type = kDisabledObjectType;
    m->object_id = index;
    // Two characters of code index + 32: unique per slot and printable.
    m->name[0] = static_cast<char>(index + 32);
    // For example, index 1 gives the name "!!". The rest of name stays zero from the memset in
    // ReadMeter.
    m->name[1] = static_cast<char>(index + 32);
    m->primary_address = kDisabledPrimaryAddress;
    return m;
}

// Eight decimal digits packed as BCD, the first pair in the top byte.
bool ReadSerialNumber(ConfigState& ctx, MeterConfig* m) {
    if (ExpectKey(ctx, "Serial Number", kText, 0) != kKeyMatched) return false;
    const char* v = ctx.reader.value;
    // The length is checked before the loop, so the loop reads exactly eight characters and never
    // the terminator. A value such as "1234567" fails here.
    if (strlen(v) != kSerialDigits) return ReportError(ctx, "Serial number must be an 8 digit, 0 padded number");
    uint32_t bcd = 0;
    for (int i = 0; i < kSerialDigits; ++i) {
        if (!isdigit(static_cast<unsigned char>(v[i]))) {
            return ReportError(ctx, "Only digits 0 to 9 allowed in Serial Number");
        }
        // Each digit shifts in four bits, so "12345678" becomes 0x12345678 and "00000042" becomes
        // 0x42.
        bcd = (bcd << 4) | static_cast<uint32_t>(v[i] - '0');
    }
    m->serial_number = bcd;
    return true;
}

// Three letters in 5 bits each, A = 1; "@@@" stands for no manufacturer.
bool ReadManufacturer(ConfigState& ctx, MeterConfig* m) {
    if (ExpectKey(ctx, "Manufacturer", kText, 0) != kKeyMatched) return false;
    const char* v = ctx.reader.value;
    // The placeholder is tested before the letter check, because that check would reject '@'.
    if (strcmp(v, "@@@") == 0) {
        m->manufacturer = 0;
        return true;
    }
    if (strlen(v) != 3 || !isalpha(static_cast<unsigned char>(v[0])) ||
        !isalpha(static_cast<unsigned char>(v[1])) || !isalpha(static_cast<unsigned char>(v[2]))) {
        return ReportError(ctx, "Manufacturer must be a 3 letter, alpha character string only");
    }
    uint32_t code = 0;
    // Each letter is upper-cased and 64 is subtracted, so 'A' gives 1. "ABC" gives (1*32+2)*32+3 =
    // 1091. Even "ZZZ" gives 27482, which fits in the uint16_t.
    for (int i = 0; i < 3; ++i) code = code * 32 + static_cast<uint32_t>(toupper(static_cast<unsigned char>(v[i])) - 64);
    m->manufacturer = static_cast<uint16_t>(code);
    return true;
}

// VIFE Count, then the VIFE line (required even for a count of 0) with that
// many comma-separated bytes.
bool ReadVife(ConfigState& ctx, MeterConfig* m) {
    int64_t count = 0;
    // The record has room for kMaxVife bytes.
    if (!ExpectNumberInRange(ctx, "VIFE Count", 0, kMaxVife, "VIFE Count must be between 0 and 12", &count)) return false;
    m->vife_count = static_cast<uint8_t>(count);

    if (ExpectKey(ctx, "VIFE", kText, 0) != kKeyMatched) return false;
    const char* p = ctx.reader.value;
    // ParseNumber does not move p, so each pass parses at p and then advances by hand. With a
    // count of 2, "0x83, 0x3C" stores 0x83 and 0x3C.
    for (int i = 0; i < count; ++i) {
        while (IsBlankChar(*p)) ++p;
        uint32_t byte = 0;
        if (!ParseNumber(ctx, p, &byte)) {
            return ReportError(ctx, "VIFE entries must be valid decimal or hexadecimal numbers");
        }
        m->vife[i] = static_cast<uint8_t>(byte);
        if (i + 1 == count) break;  // text after the last entry is ignored
        // Step over the entry's own characters, then blanks; a comma must follow.
        while (isxdigit(static_cast<unsigned char>(*p)) || *p == 'x' || *p == 'X') ++p;
        while (IsBlankChar(*p)) ++p;
        // Reached with *p at the terminator when the line holds fewer entries than the count; the
        // message then reports end of line.
        if (*p != ',') return ReportExpectingChar(ctx, static_cast<unsigned char>(*p));
        ++p;
    }
    return true;
}

// A wireless meter section ends with a single Timeout key.
bool ReadWirelessTail(ConfigState& ctx, MeterConfig* m) {
    int64_t v = 0;
    if (ExpectNumber(ctx, "Timeout", &v) != kKeyMatched) return false;
    m->timeout = static_cast<uint32_t>(v);
    return true;
}

// A wired meter section ends with Scan Time, Scan Offset, Align Time and Reset Type, in this fixed
// order. Reset Type is stored as a code from 0 to 2.
bool ReadWiredTail(ConfigState& ctx, MeterConfig* m) {
    int64_t v = 0;
    if (ExpectNumber(ctx, "Scan Time", &v) != kKeyMatched) return false;
    m->scan_time = static_cast<uint32_t>(v);
    if (ExpectNumber(ctx, "Scan Offset", &v) != kKeyMatched) return false;
    // The offset is kept signed, so a negative offset keeps its sign.
    m->scan_offset = static_cast<int32_t>(v);
    int32_t code = 0;
    if (!ExpectKeyword(ctx, "Align Time", kYesNo, "Align Time must be either YES or NO", &code)) return false;
    m->align_time = static_cast<uint8_t>(code);
    if (!ExpectKeyword(ctx, "Reset Type", kResetTypes, "Reset Type must be one of: NONE, SND_NKE or APPLICATIION",
                       &code)) {
        return false;
    }
    m->reset_type = static_cast<uint8_t>(code);
    return true;
}

}  // namespace

// Reads one meter section into the shared ctx.sections.meter record and returns it, or returns
// nullptr after reporting an error. The keys must appear in a fixed order that depends on the
// controller model. The model is taken from ctx.sections.general, so the General section must
// already be read.
const MeterConfig* ReadMeter(ConfigState& ctx, uint8_t index) {
    MeterConfig* m = &ctx.sections.meter;
    // The record is reused for every index. Clearing it first removes the previous meter's values
    // and lets DisableSlot and the other branches rely on unset fields being zero.
    memset(m, 0, sizeof *m);
    const command::ControllerModel controller = command::ModelOf(ctx.sections.general.controller_type);
    const bool wireless = controller == command::kQtr5100WM;

    if (!ExpectHeader(ctx, wireless ? "Wireless Meter" : "M-Bus Meter", index)) return nullptr;

    // This key is optional. When it is absent, the line is held back and ReadUnits reads that same
    // line.
    int r = ExpectKey(ctx, "Disabled", kText, 1);
    if (r == kKeyError) return nullptr;
    if (r == kKeyMatched) return DisableSlot(m, index);

    if (!ReadUnits(ctx, &m->units)) return nullptr;

    int32_t code = 0;
    if (!ExpectKeyword(ctx, "Object Type", kObjectTypes,
                       "Object Type must be one of: AI, AV, ACC, ACCUMULATOR, ANALOG INPUT or ANALOG VALUE", &code)) {
        return nullptr;
    }
    m->object_type = static_cast<uint32_t>(code);

    if (!ReadCommonPointKeys(ctx, &m->object_id, m->name, m->description, m->device_type)) return nullptr;

    const ScaleFields scale{&m->scale_type,          &m->integer_scale,           &m->float_scale,
                            &m->prescale_multiplier, &m->prescale_modulo_divider, &m->max_present_value};
    // Code 23 is the accumulator code from kObjectTypes.
    if (m->object_type == 23) {
        if (!ReadAccumulatorScale(ctx, scale)) return nullptr;
    } else {
        SetFixedScale(scale);
        // An optional floating-point scale; without it the integer scale 1 holds.
        r = ExpectKey(ctx, "Scale", kNumeric, 1);
        if (r == kKeyError) return nullptr;
        if (r == kKeyMatched) {
            // A Scale key overrides what SetFixedScale set: scale_type becomes 0 and float_scale
            // takes the leading number of the value.
            m->scale_type = 0;
            m->float_scale = LeadingFloat(ctx.reader.value);
        }
    }

    int64_t v = 0;
    if (wireless) {
        if (!ExpectKeyword(ctx, "Address Match", kWirelessMatch, "Address Match must be either BLOCK 1 or HEADER",
                           &code)) {
            return nullptr;
        }
        m->address_match = static_cast<uint8_t>(code);
    } else {
        if (!ExpectKeyword(ctx, "Address Match", kWiredMatch, "Address Match must be either PRIMARY or SECONDARY",
                           &code)) {
            return nullptr;
        }
        m->address_match = static_cast<uint8_t>(code);
        // Only the non-wireless branch reads a primary address; a wireless meter leaves it 0.
        if (ExpectNumber(ctx, "Primary Address", &v) != kKeyMatched) return nullptr;
        m->primary_address = static_cast<uint8_t>(v);
    }

    if (!ExpectKeyword(ctx, "Match Version", kYesNo, "Match Version must be either YES or NO", &code)) return nullptr;
    // Bit 0 is free in both match tables, so OR-ing it in leaves the match code intact.
    if (code == 1) m->address_match |= kMatchVersionFlag;

    if (!ReadSerialNumber(ctx, m) || !ReadManufacturer(ctx, m)) return nullptr;

    if (ExpectNumber(ctx, "Version", &v) != kKeyMatched) return nullptr;
    // Version and Type are narrowed to 8 bits without a range check, so 300 is stored as 44.
    m->version = static_cast<uint8_t>(v);
    if (ExpectNumber(ctx, "Type", &v) != kKeyMatched) return nullptr;
    m->type = static_cast<uint8_t>(v);

    if (!ExpectKeyword(ctx, "Function Field", kFunctionFields,
                       "Function Field must be one of: PRESENT VALUE, MAX VALUE, MIN VALUE or ERROR VALUE", &code)) {
        return nullptr;
    }
    m->function_field = static_cast<uint8_t>(code);

    if (ExpectNumber(ctx, "Tariff", &v) != kKeyMatched) return nullptr;
    m->tariff = static_cast<uint32_t>(v);
    if (ExpectNumber(ctx, "Unit Number", &v) != kKeyMatched) return nullptr;
    m->unit_number = static_cast<uint16_t>(v);

    if (ExpectKey(ctx, "VIF", kText, 0) != kKeyMatched) return nullptr;
    uint32_t vif = 0;
    // The VIF accepts decimal or 0x hexadecimal, and the result is narrowed to 8 bits.
    if (!ParseNumber(ctx, ctx.reader.value, &vif)) {
        ReportError(ctx, "VIF must be a valid decimal or hexadecimal number");
        return nullptr;
    }
    m->vif = static_cast<uint8_t>(vif);

    if (!ReadVife(ctx, m)) return nullptr;

    if (!(wireless ? ReadWirelessTail(ctx, m) : ReadWiredTail(ctx, m))) return nullptr;

    // Only the kQtr5100MB model reads Failure Mode. PRESERVE sets bit 7 of address_match instead
    // of a field of its own.
    if (controller == command::kQtr5100MB) {
        if (!ExpectKeyword(ctx, "Failure Mode", kFailureModes, "Failure Mode must be either Zero or Preserve", &code)) {
            return nullptr;
        }
        if (code == 1) m->address_match |= kPreserveFlag;
    }
    return m;
}

}  // namespace tw::config
