/*
 * RepairRecord edits the decoded records held in ctx.printer in place, at the key of a line that
 * failed to read back, and returns true when it changed something, so the section can be printed
 * and checked again. General-section keys go to RepairGeneral. For the other blocks an object-type
 * refusal is retried first, stepping through kObjectTypeTries by attempt number. Every other key
 * gets one try only, at attempt 0: a clamp or a digit or letter fix for digital inputs, meters and
 * Modbus points.
 */
#include "transfer/print_repair.h"

#include <cstring>
#include <initializer_list>
#include <strings.h>

#include "config/records.h"
#include "transfer/block_decoder.h"
#include "transfer/transfer_state.h"

namespace tw::transfer {

namespace {

// Object types the section readers accept in one mode or another; tried in
// turn until the section reads back.
constexpr uint32_t kObjectTypeTries[] = {0, 2, 23, 1, 3, 5, 4};
// Seven entries, so an object-type refusal is retried at most seven times before RepairRecord
// gives up.
constexpr int kObjectTypeTryCount = sizeof kObjectTypeTries / sizeof kObjectTypeTries[0];

// The low bound is applied before the high one, so if low were above high the value would end at
// high.
template <class T>
void Clamp(T* value, T low, T high) {
    if (*value < low) *value = low;
    if (*value > high) *value = high;
}

bool Is(const char* key, const char* name) { return strcasecmp(key, name) == 0; }

// Both upload groups are fixed for the same key, because the key alone does not say which group
// failed. The result is true whenever the key is one of the five handled here, even if no value
// actually changed.
bool RepairUploadGroups(TransferState& ctx, const char* key) {
    config::GeneralConfig& g = ctx.printer.general;
    for (config::UploadGroup* u : {&g.ftp1, &g.ftp2}) {
        // Clearing the multi-format bit leaves a single file format.
        if (Is(key, "File Format")) u->upload_flags &= static_cast<uint16_t>(~config::kUploadMultiFormat);
        if (Is(key, "Overlap")) Clamp<uint16_t>(&u->overlap, 0, 4000);
        // When time1 is 1440 or more, Interval clamps time1 to 1440..65440 and Offset clamps time2
        // to 0..64000. Otherwise only a Time2 of 1440 or more is touched.
        if (u->time1 >= 1440) {
            if (Is(key, "Interval")) Clamp<uint16_t>(&u->time1, 1440, 1440 + 64000);
            if (Is(key, "Offset")) Clamp<uint16_t>(&u->time2, 0, 64000);
        } else if (Is(key, "Time2") && u->time2 >= 1440) {
            u->time2 = 65535;  // blank
        }
    }
    return Is(key, "File Format") || Is(key, "Overlap") || Is(key, "Interval") || Is(key, "Offset") ||
           Is(key, "Time2");
}

bool RepairGeneral(TransferState& ctx, const char* key, int attempt) {
    // General repairs have one try each; a second failure at the same key ends the retries.
    if (attempt > 0) return false;
    config::GeneralConfig& g = ctx.printer.general;
    if (Is(key, "Trend Logs") || Is(key, "Trend Log Groups")) {
        // Setting this layout to 0 covers both trend-log keys.
        g.trend_log_layout = 0;  // no groups, the first size
        return true;
    }
    if (Is(key, "UTC Offset")) {
        // The offset is kept within -780..780.
        Clamp<int16_t>(&g.utc_offset, -780, 780);
        return true;
    }
    // Interval and Offset also clamp the time-synch values below, since those keys may belong to
    // either part of the general section.
    bool changed = RepairUploadGroups(ctx, key);
    if (Is(key, "Interval")) {
        Clamp<uint16_t>(&g.time_synch_interval, 0, 64000);
        changed = true;
    }
    if (Is(key, "Offset")) {
        Clamp<uint16_t>(&g.time_synch_offset, 0, 64000);
        changed = true;
    }
    return changed;
}

// Each packed BCD digit at most 9.
uint32_t DecimalDigits(uint32_t bcd) {
    uint32_t out = 0;
    for (int shift = 28; shift >= 0; shift -= 4) {
        uint32_t d = (bcd >> shift) & 0xF;
        out |= (d > 9 ? 9 : d) << shift;
    }
    return out;
}

// Each of the three 5-bit letters within A to Z.
uint16_t ManufacturerLetters(uint16_t m) {
    uint16_t out = 0;
    for (int shift = 10; shift >= 0; shift -= 5) {
        uint16_t letter = static_cast<uint16_t>((m >> shift) & 0x1F);
        if (letter < 1) letter = 1;
        if (letter > 26) letter = 26;
        out = static_cast<uint16_t>(out | (letter << shift));
    }
    return out;
}

// Null for the general block and any unlisted block, which makes RepairRecord skip the object-type
// retry.
uint32_t* ObjectTypeOf(TransferState& ctx, config::BlockType type) {
    switch (type) {
        case config::kBlockAnalogInput:
            return &ctx.printer.analog_input.object_type;
        case config::kBlockDigitalInput:
            return &ctx.printer.digital_input.object_type;
        case config::kBlockAnalogOutput:
            return &ctx.printer.analog_output.object_type;
        case config::kBlockDigitalOutput:
            return &ctx.printer.digital_output.object_type;
        case config::kBlockMeter:
            return &ctx.printer.meter.object_type;
        case config::kBlockModbusPoint:
            return &ctx.printer.modbus_point.object_type;
        default: return nullptr;
    }
}

}  // namespace

bool RepairRecord(TransferState& ctx, config::BlockType type, const char* key, const char* message, int attempt) {
    if (key == nullptr || attempt < 0) return false;
    if (type == config::kBlockGeneral) return RepairGeneral(ctx, key, attempt);

    // An object type that the section's mode refuses; the refusal may also
    // come at the next line, which the object type decides.
    uint32_t* object_type = ObjectTypeOf(ctx, type);
    // The key or the message text is matched, because a refused object type can surface as an
    // error on the following line.
    if (object_type != nullptr && (Is(key, "Object Type") || strstr(message, "Object Type") != nullptr)) {
        // Each attempt picks the next entry, so attempt 0 tries 0, attempt 1 tries 2, and so on.
        if (attempt >= kObjectTypeTryCount) return false;
        *object_type = kObjectTypeTries[attempt];
        return true;
    }
    if (attempt > 0) return false;
    if (type == config::kBlockDigitalInput) {
        config::DigitalInputConfig& d = ctx.printer.digital_input;
        if (Is(key, "Period")) {
            // The period is stored as integer_scale thousandths and is truncated here. Example:
            // 70500 gives 70 and is stored back as 70000; 250 gives 0, which is clamped to 1 and
            // stored as 1000.
            int32_t period = d.integer_scale / 1000;
            Clamp<int32_t>(&period, 1, 64000);
            d.integer_scale = period * 1000;
            return true;
        }
        if (Is(key, "Factor")) {
            Clamp<uint32_t>(&d.factor, 1, 64000);
            return true;
        }
        if (Is(key, "Filter")) {
            Clamp<uint16_t>(&d.filter, 0, 64000);
            return true;
        }
    }
    if (type == config::kBlockMeter) {
        config::MeterConfig& m = ctx.printer.meter;
        if (Is(key, "Serial Number")) {
            m.serial_number = DecimalDigits(m.serial_number);
            return true;
        }
        if (Is(key, "Manufacturer")) {
            m.manufacturer = ManufacturerLetters(m.manufacturer);
            return true;
        }
    }
    // Write priority is kept within 1..16.
    if (type == config::kBlockModbusPoint && Is(key, "Write Priority")) {
        Clamp<uint8_t>(&ctx.printer.modbus_point.write_priority, 1, 16);
        return true;
    }
    return false;
}

}  // namespace tw::transfer
