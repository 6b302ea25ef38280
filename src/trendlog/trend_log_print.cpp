#include "trendlog/trend_log_print.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bacnet/enum_text.h"
#include "bacnet/limits.h"
#include "command/command_state.h"
#include "command/text_file.h"
#include "transfer/float_text.h"
#include "transfer/section_read_back.h"
#include "trendlog/trend_log_check.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_progress.h"
#include "trendlog/trend_log_state.h"

namespace tw::trendlog {

namespace {

using command::TextPrintf;

constexpr uint16_t kUnspecifiedYear = 2155;  // 255 on the wire
constexpr uint8_t kUnspecified = 255;
constexpr uint32_t kLoggingTriggered = 2;
constexpr size_t kObjectTypeNameChars = 199;

const char* YesNo(uint8_t flag) { return flag != 0 ? "Yes" : "No"; }

// A text field, bounded by its array even without a terminator.
void PrintText(FILE* f, const char* label, const char (&field)[bacnet::kMaxStringLen]) {
    TextPrintf(f, "%s%.*s\n", label, static_cast<int>(strnlen(field, sizeof field)), field);
}

// " dd/mm/yyyy hh:mm:ss", or nothing but the line end when any part is a
// wildcard or out of range.
void PrintDateTime(FILE* f, const bacnet::BacDate& d, const bacnet::BacTime& t) {
    if (d.year == kUnspecifiedYear || d.month > 12 || d.day > 31 || t.hour == kUnspecified ||
        t.minute == kUnspecified || t.second == kUnspecified || t.hundredths == kUnspecified) {
        TextPrintf(f, "\n");
        return;
    }
    TextPrintf(f, " %02d/%02d/%04d", d.day, d.month, d.year);
    TextPrintf(f, " %02d:%02d:%02d\n", t.hour, t.minute, t.second);
}

// The name of the first pair with `value`, or nullptr when it has none.
const char* NameOf(const bacnet::EnumPair* table, uint32_t value) {
    for (const bacnet::EnumPair* p = table; p->text != nullptr; ++p) {
        if (p->value == value) return p->text;
    }
    return nullptr;
}

void PrintLoggedProperty(FILE* f, const LoggedPropertyRef& ref) {
    char type_name[kObjectTypeNameChars + 1];
    // A type without a name is printed as its number, which the reader takes;
    // "Vendor Proprietary Value" would not read back.
    const char* object_type_name = NameOf(bacnet::kObjectTypeNames, ref.object_type);
    if (object_type_name != nullptr) {
        snprintf(type_name, sizeof type_name, "%s", object_type_name);
    } else {
        snprintf(type_name, sizeof type_name, "%u", static_cast<unsigned>(ref.object_type));
    }
    for (char* c = type_name; *c != '\0'; ++c) {
        if (*c == '-') *c = ' ';
    }
    TextPrintf(f, "  Logged Property : ");
    TextPrintf(f, "%s:", type_name);
    TextPrintf(f, "%lu:", static_cast<unsigned long>(ref.object_instance));
    // A property without a name is printed as its number, which the reader
    // takes as well; "Vendor Proprietary Value" would not read back.
    const char* property_name = NameOf(bacnet::kPropertyNames, ref.property);
    if (property_name != nullptr) {
        TextPrintf(f, "%s", property_name);
    } else {
        TextPrintf(f, "%lu", static_cast<unsigned long>(ref.property));
    }
    if (ref.array_index != bacnet::kNoArrayIndex) {
        TextPrintf(f, ":%lu\n", static_cast<unsigned long>(ref.array_index));
    } else {
        TextPrintf(f, "\n");
    }
    // Only for a property of another controller: a local one has no line.
    if (ref.device_instance != kNoLoggedDevice) {
        TextPrintf(f, "  Logged Device   : %lu\n", static_cast<unsigned long>(ref.device_instance));
    }
}

// The significant digits of the shortest "%e" text that reads back as
// `value`, written out in plain decimal notation. False when none does.
bool PlainDecimal(float value, char* out, size_t size) {
    char e_text[transfer::kFloatTextSize];
    bool found = false;
    for (int precision = 0; precision <= 8 && !found; ++precision) {
        snprintf(e_text, sizeof e_text, "%.*e", precision, static_cast<double>(value));
        found = transfer::ReadsBackAs(e_text, value);
    }
    if (!found) return false;
    const char* p = e_text;
    const bool negative = *p == '-';
    if (negative) ++p;
    char digits[16];
    size_t n = 0;
    for (; *p != 'e' && *p != '\0'; ++p) {
        if (*p >= '0' && *p <= '9' && n + 1 < sizeof digits) digits[n++] = *p;
    }
    if (*p != 'e' || n == 0) return false;
    const long exponent = strtol(p + 1, nullptr, 10);
    while (n > 1 && digits[n - 1] == '0') --n;
    digits[n] = '\0';

    char plain[transfer::kFloatTextSize];
    size_t len = 0;
    auto put = [&](char c) {
        if (len + 1 < sizeof plain) plain[len++] = c;
    };
    if (negative) put('-');
    if (exponent < 0) {
        put('0');
        put('.');
        for (long i = -1; i > exponent; --i) put('0');
        for (size_t i = 0; i < n; ++i) put(digits[i]);
    } else {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        for (size_t i = 0; i < whole; ++i) put(i < n ? digits[i] : '0');
        if (n > whole) {
            put('.');
            for (size_t i = whole; i < n; ++i) put(digits[i]);
        }
    }
    plain[len] = '\0';
    if (!transfer::ReadsBackAs(plain, value)) return false;
    snprintf(out, size, "%s", plain);
    return true;
}

// "%g" when that reads back as the same float and has no exponent; else the
// shortest plain decimal text that does.
const char* LimitText(float value, char* out, size_t size) {
    transfer::FloatText(value, transfer::FloatForm::kGeneral, out, size);
    if (strpbrk(out, "eE") == nullptr) return out;
    if (!PlainDecimal(value, out, size)) transfer::FloatText(value, transfer::FloatForm::kFixed, out, size);
    return out;
}

void PrintTyped(FILE* f, const char* label, const TypedValue& v, uint32_t data_type) {
    TextPrintf(f, "%s", label);
    switch (data_type & kDataTypeMask) {
        case 0: TextPrintf(f, "%s\n", v.boolean != 0 ? "True" : "False"); break;
        case 1: TextPrintf(f, "%ld\n", static_cast<long>(v.signed_value)); break;
        case 2:
        case 3: TextPrintf(f, "%lu\n", static_cast<unsigned long>(v.unsigned_value)); break;
        case 4: {
            char text[transfer::kFloatTextSize];
            TextPrintf(f, "%s\n", LimitText(v.real, text, sizeof text));
            break;
        }
        default:
            // 5 to 7 name no type the language has (the Data Type line says
            // Floating Point): a 0 keeps the line, so the section reads back.
            TextPrintf(f, "0\n");
            break;
    }
}

// A code without a name as its number, which the reader takes.
const char* ServerTypeText(uint32_t server_type, char* out, size_t size) {
    switch (server_type) {
        case 0: return "Plain\n";
        case 1: return "GMail\n";
        case 2: return "MSN\n";
        case 3: return "Custom\n";
        default: snprintf(out, size, "%lu\n", static_cast<unsigned long>(server_type)); return out;
    }
}

const char* DataTypeText(uint32_t data_type) {
    switch (data_type & kDataTypeMask) {
        case 0: return "Boolean\n";
        case 1: return "Signed Integer\n";
        case 2: return "Unsigned Integer\n";
        case 3: return "Enumerated\n";
        default: return "Floating Point\n";
    }
}

}  // namespace

namespace {

void PrintSection(TrendLogState& ctx, uint32_t instance) {
    FILE* f = ctx.ConfigTextFile;
    const TrendLogConfig& t = ctx.TrendLogSettings;

    TextPrintf(f, "Trend Log: %lu\n", static_cast<unsigned long>(instance));
    PrintText(f, "  Name            : ", t.Name);
    PrintText(f, "  Description     : ", t.Description);
    TextPrintf(f, "  Enable          : %s\n", YesNo(t.Enable));
    TextPrintf(f, "  Start Time      :");
    PrintDateTime(f, t.StartDate, t.StartTime);
    TextPrintf(f, "  Stop Time       :");
    PrintDateTime(f, t.StopDate, t.StopTime);
    TextPrintf(f, "  Logging Type    : %s", t.LoggingType == kLoggingTriggered ? "Triggered\n" : "Polled\n");
    PrintLoggedProperty(f, t.LoggedProperty);
    TextPrintf(f, "  Log Interval    : %lu\n", static_cast<unsigned long>(t.LogInterval));
    TextPrintf(f, "  Align Intervals : %s\n", YesNo(t.AlignIntervals));
    TextPrintf(f, "  Interval Offset : %lu\n", static_cast<unsigned long>(t.IntervalOffset));
    TextPrintf(f, "  Stop When Full  : %s\n", YesNo(t.StopWhenFull));
    TextPrintf(f, "  Reading Type    : %s\n", t.ReadingType == 0 ? "Delta" : "Direct");
    TextPrintf(f, "  Flow Alert      : %s\n", t.FlowAlert != 0 ? "On" : "Off");
    if (t.FlowAlert == 0) return;

    PrintText(f, "  Mail Server     : ", t.MailServer);
    char server_type[16];
    TextPrintf(f, "  Server Type     : %s", ServerTypeText(t.ServerType, server_type, sizeof server_type));
    PrintText(f, "  User Name       : ", t.UserName);
    PrintText(f, "  Password        : ", t.Password);
    PrintText(f, "  From            : ", t.From);
    PrintText(f, "  To              : ", t.To);
    PrintText(f, "  Subject         : ", t.Subject);
    PrintText(f, "  Message Text    : ", t.MessageText);
    TextPrintf(f, "  Data Type       : %s", DataTypeText(t.DataType));
    TextPrintf(f, "%s\n", (t.DataType & kLimitLow) != 0 ? "  Limit Type      : Low" : "  Limit Type      : High");
    PrintTyped(f, "  Hysteresis      : ", t.Hysteresis, t.DataType);
    PrintTyped(f, "  Single Limit    : ", t.SingleLimit, t.DataType);
    PrintTyped(f, "  Multiple Limit  : ", t.MultipleLimit, t.DataType);
    // The reader takes 1 to 8 only; another size is printed as the nearest
    // of them, and the check names the difference.
    const uint32_t window = t.WindowSize < 1 ? 1 : (t.WindowSize > 8 ? 8 : t.WindowSize);
    TextPrintf(f, "  Window Size     : %lu\n", static_cast<unsigned long>(window));
}

}  // namespace

void PrintTrendLog(TrendLogState& ctx, uint32_t instance) {
    ReportTrendLogProgress(ctx.trend_log_progress, instance);
    // Printed into a scratch file first, read back as Set Config will read
    // it, and every value that would not go back as it came is named.
    transfer::SectionCapture capture(ctx);
    PrintSection(ctx, instance);
    if (!capture.active()) return;  // no scratch file: printed straight, unchecked
    const std::string text = capture.End();
    transfer::AppendToTextFile(ctx, text);
    CheckPrintedTrendLog(ctx, instance, text);
}

}  // namespace tw::trendlog
