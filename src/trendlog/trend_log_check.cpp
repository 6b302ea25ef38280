/*
 * Compares a trend log as read from the controller with what its printed section gives back when
 * read the way Set Config reads it, and reports each difference through command::ReportLoss.
 * CheckPrintedTrendLog runs ReadTrendLogSection over the printed text via transfer::ReadBack,
 * keeping the device copy and the read-back copy in a CheckState. Afterwards it restores
 * TrendLogSettings to the device copy. Start and stop times are checked separately. Every other
 * writable property in the table is encoded by BuildTrendLogValue for both copies and compared
 * octet by octet, with KeyOf and ValueText giving the warning's wording.
 */
#include "trendlog/trend_log_check.h"

#include <cstdio>
#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "command/loss_report.h"
#include "transfer/section_read_back.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_section.h"
#include "trendlog/trend_log_state.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_value.h"

namespace tw::trendlog {

namespace {

// Carries both copies into the read-back callback; a and b hold the two encodings of one property
// at a time.
struct CheckState {
    TrendLogState* ctx;
    TrendLogConfig device;     // as read from the controller
    TrendLogConfig read_back;  // as Set Config would write it
    uint32_t instance;
    uint8_t a[bacnet::kMaxApdu];
    uint8_t b[bacnet::kMaxApdu];
};
// Reading the section overwrites TrendLogSettings, so its result is copied into read_back here. It
// always returns true; ReadBack sees a failed read through CommandError.
bool ReadSectionBack(void* context) {
    CheckState& check = *static_cast<CheckState*>(context);
    ReadTrendLogSection(*check.ctx, check.instance);
    check.read_back = check.ctx->TrendLogSettings;
    return true;
}

// Maps a property identifier to the key named in the warning; an identifier not listed gives the
// word "property".
const char* KeyOf(uint32_t property) {
    switch (property) {
        case 77: return "Name";
        case 28: return "Description";
        case 133: return "Enable";
        case 142: return "Start Time";
        case 143: return "Stop Time";
        case 197: return "Logging Type";
        case 132: return "Logged Property";
        case 134: return "Log Interval";
        case 193: return "Align Intervals";
        case 195: return "Interval Offset";
        case 144: return "Stop When Full";
        case 10001: return "User Name";
        case 10002: return "Password";
        case 10003: return "From";
        case 10004: return "To";
        case 10005: return "Mail Server";
        case 10006: return "Server Type";
        case 10007: return "Subject";
        case 10008: return "Message Text";
        case 10009: return "Reading Type";
        case 10010: return "Data Type/Limit Type";
        case 10011: return "Single Limit";
        case 10012: return "Multiple Limit";
        case 10013: return "Window Size";
        case 10014: return "Flow Alert";
        case 10015: return "Hysteresis";
        default: return "property";
    }
}

// The values of `property` that `t` is written with, as octets in `out`.
size_t OctetsOf(const TrendLogConfig& t, uint32_t property, uint8_t* out, size_t cap) {
    TrendLogValueList list;
    size_t n = 0;
    if (BuildTrendLogValue(t, property, &list) > 0) {
        // Only the first value list is encoded; when nothing is built the length stays 0, which
        // compares equal to another empty result.
        n = bacnet::EncodeValueListOctets(out, cap, &list.value[0]);
    }
    return n;
}

bool InSequence(const TrendLogConfig& t, uint32_t property) {
    // Which properties are written depends on DataType: the table is searched from
    // kFirstWritePropertyIndex up to and including the index LastTrendLogPropertyIndex gives for
    // it.
    for (size_t i = kFirstWritePropertyIndex; i <= LastTrendLogPropertyIndex(t.DataType); ++i) {
        if (TrendLogPropertyTable[i] == property) return true;
    }
    return false;
}

// A short text of a property's value as `t` would write it.
void ValueText(const TrendLogConfig& t, uint32_t property, char* out, size_t cap) {
    // A property not written for this data type, or one for which no value is built, is shown as
    // "nothing".
    if (!InSequence(t, property)) {
        snprintf(out, cap, "%s", "nothing");
        return;
    }
    TrendLogValueList list;
    const size_t count = BuildTrendLogValue(t, property, &list);
    if (count == 0) {
        snprintf(out, cap, "%s", "nothing");
        return;
    }
    const bacnet::AppValue& v = list.value[0];
    switch (v.tag) {
        case bacnet::kTagBoolean: snprintf(out, cap, "%s", v.value.boolean ? "true" : "false"); break;
        case bacnet::kTagUnsigned: snprintf(out, cap, "%lu", static_cast<unsigned long>(v.value.unsigned_value)); break;
        case bacnet::kTagEnumerated: snprintf(out, cap, "%lu", static_cast<unsigned long>(v.value.enumerated)); break;
        case bacnet::kTagSigned: snprintf(out, cap, "%ld", static_cast<long>(v.value.signed_value)); break;
        case bacnet::kTagReal: snprintf(out, cap, "%.9g", static_cast<double>(v.value.real)); break;
        case bacnet::kTagNull: snprintf(out, cap, "%s", "Null"); break;
        case bacnet::kTagCharacterString: {
            const bacnet::CharString& s = v.value.character_string;
            // Longer texts are cut at 80 characters. For example, a 100-character name shows its
            // first 80, then "...", then "(100 characters)".
            const int shown = static_cast<int>(s.length < 80 ? s.length : 80);
            snprintf(out, cap, "\"%.*s%s\" (%lu characters)", shown, s.value, s.length > 80 ? "..." : "",
                     static_cast<unsigned long>(s.length));
            break;
        }
        case bacnet::kTagObjectId: {
            // This case is formatted from LoggedProperty, not from the value. Type 2, instance 5,
            // property 85, no array index and device 1234 give "2:5:85 of device 1234".
            const LoggedPropertyRef& r = t.LoggedProperty;
            char index[16] = "";
            if (r.array_index != bacnet::kNoArrayIndex) {
                snprintf(index, sizeof index, ":%lu", static_cast<unsigned long>(r.array_index));
            }
            char device[24] = "";
            if (r.device_instance != kNoLoggedDevice) {
                snprintf(device, sizeof device, " of device %lu", static_cast<unsigned long>(r.device_instance));
            }
            snprintf(out, cap, "%u:%lu:%lu%s%s", static_cast<unsigned>(r.object_type),
                     static_cast<unsigned long>(r.object_instance), static_cast<unsigned long>(r.property), index,
                     device);
            break;
        }
        default: snprintf(out, cap, "%s", "(a value)"); break;
    }
}

// The ReceivedProperties bit of a text property, else 0.
uint32_t TextBitOf(uint32_t property) {
    switch (property) {
        case 77: return kGotName;
        case 28: return kGotDescription;
        case 10001: case 10002: case 10003: case 10004: case 10005: case 10007: case 10008:
            // The other texts take consecutive bits from 17. From (10003) gives 1u << 19 and
            // Message Text (10008) gives 1u << 24. 10006 is not listed and gives 0.
            return 1u << (property - 10001 + 17);
        default: return 0;
    }
}

bool Unspecified(const bacnet::BacDate& d, const bacnet::BacTime& t) {
    // Only when every field holds its unspecified value (year 2155, 255 elsewhere) is the date and
    // time taken as not set.
    return d.year == 2155 && d.month == 255 && d.day == 255 && t.hour == 255 && t.minute == 255 &&
           t.second == 255 && t.hundredths == 255;
}

void CheckDateTime(command::CommandState& ctx, const char* section, const char* key, const bacnet::BacDate& d,
                   const bacnet::BacTime& t) {
    // A date and time that is set is reported, with "no time" as the file side.
    if (Unspecified(d, t)) return;
    char text[64];
    snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d.%02d", d.day, d.month, d.year, t.hour, t.minute,
             t.second, t.hundredths);
    command::ReportLoss(ctx, section, key, text, "no time");
}

}  // namespace

size_t CheckPrintedTrendLog(TrendLogState& ctx, uint32_t instance, const std::string& printed) {
    CheckState check;
    check.ctx = &ctx;
    check.device = ctx.TrendLogSettings;
    check.instance = instance;
    char section[32];
    snprintf(section, sizeof section, "Trend Log: %lu", static_cast<unsigned long>(instance));
    std::string failure;
    const bool read = transfer::ReadBack(ctx, printed, nullptr, ReadSectionBack, &check, &failure);
    // ReadBack left the read-back settings in TrendLogSettings; the device copy is put back,
    // including when the read failed.
    ctx.TrendLogSettings = check.device;
    if (!read) {
        // A section that does not read back at all counts as one warning, with the reader's status
        // text as the file side.
        command::ReportLoss(ctx, section, "the whole section", "as printed", failure.c_str());
        return 1;
    }

    size_t warnings = 0;
    // The language has no start and stop times: Set Config leaves them open.
    const size_t before = ctx.loss_report.count;
    CheckDateTime(ctx, section, "Start Time", check.device.StartDate, check.device.StartTime);
    CheckDateTime(ctx, section, "Stop Time", check.device.StopDate, check.device.StopTime);
    // Counting through the change in loss_report.count adds only the warnings these two calls
    // gave.
    warnings += ctx.loss_report.count - before;

    // The last table entry is never visited, since i + 1 must stay below the count.
    for (size_t i = kFirstWritePropertyIndex; i + 1 < kTrendLogPropertyCount; ++i) {
        const uint32_t p = TrendLogPropertyTable[i];
        // Start Time (142) and Stop Time (143) were checked above.
        if (p == 142 || p == 143 || p == 10000) continue;  // 10000 is written from Stop When Full
        const bool in_a = InSequence(check.device, p);
        const bool in_b = InSequence(check.read_back, p);
        // A property written by neither copy is skipped; one written by only one copy always
        // counts as a difference.
        if (!in_a && !in_b) continue;
        uint8_t null_bit = 0;
        if (p == 10011) null_bit = kNullSingleLimit;
        if (p == 10012) null_bit = kNullMultipleLimit;
        if (p == 10015) null_bit = kNullHysteresis;
        // A typed value the device holds as Null is always reported, since the printed section
        // carries a number in its place.
        const bool device_null = in_a && (check.device.NullValues & null_bit) != 0;
        // A text shown with escapes reads back as the escapes themselves.
        const bool altered = in_a && (check.device.AlteredTexts & TextBitOf(p)) != 0;
        size_t na = in_a ? OctetsOf(check.device, p, check.a, sizeof check.a) : 0;
        size_t nb = in_b ? OctetsOf(check.read_back, p, check.b, sizeof check.b) : 0;
        // A property is skipped only when it is neither Null nor escaped, both copies write it,
        // and the encodings match in length and octets.
        if (!device_null && !altered && in_a == in_b && na == nb && memcmp(check.a, check.b, na) == 0) continue;
        char device_text[160];
        char file_text[160];
        if (device_null) {
            snprintf(device_text, sizeof device_text, "%s", "Null");
        } else if (altered) {
            ValueText(check.device, p, device_text, sizeof device_text);
            // The note is appended after the value text, within the space device_text has left.
            snprintf(device_text + strlen(device_text), sizeof device_text - strlen(device_text), "%s",
                     " (escaped here)");
        } else {
            ValueText(check.device, p, device_text, sizeof device_text);
        }
        ValueText(check.read_back, p, file_text, sizeof file_text);
        // The device side comes first, then what the file would write.
        command::ReportLoss(ctx, section, KeyOf(p), device_text, file_text);
        ++warnings;
    }
    return warnings;
}

}  // namespace tw::trendlog
