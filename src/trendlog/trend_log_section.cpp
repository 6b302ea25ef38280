// Reads one "Trend Log" section of the configuration file into the shared
// trend-log record. Keys come in a fixed order; the first failure ends the
// section with its message in StatusMessage.
#include "trendlog/trend_log_section.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bacnet/encoding.h"
#include "bacnet/enum_text.h"
#include "config/reader.h"
#include "config/section_keys.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_state.h"

namespace tw::trendlog {

namespace {

using config::ExpectKey;
using config::Keyword;
using config::kKeyMatched;
using config::LookupKeyword;
using config::ReportError;

// Longest texts kept from the file; longer values are cut without a message.
constexpr size_t kNameChars = 32;
constexpr size_t kMailServerChars = 50;
constexpr size_t kMailTextChars = 64;
constexpr size_t kPasswordChars = 16;

constexpr uint32_t kLoggingPolled = 0;
constexpr uint32_t kLoggingTriggered = 2;
constexpr uint32_t kMinLogInterval = 100;
constexpr uint32_t kMaxObjectType = 1023;
constexpr uint32_t kMaxDeviceInstance = 4194303;

constexpr int32_t kDataBoolean = 0;
constexpr int32_t kDataFloat = 4;

constexpr Keyword kYesNo[] = {{"Yes", 1}, {"No", 0}};
constexpr Keyword kLoggingTypes[] = {{"Polled", kLoggingPolled}, {"Triggered", kLoggingTriggered}};
constexpr Keyword kReadingTypes[] = {{"Delta", 0}, {"Direct", 1}};
constexpr Keyword kOnOff[] = {{"On", 1}, {"Off", 0}};
constexpr Keyword kServerTypes[] = {{"Plain", 0}, {"GMail", 1}, {"MSN", 2}, {"Custom", 3}};
constexpr Keyword kDataTypes[] = {
    {"Boolean", 0},        {"Signed Integer", 1}, {"Signed", 1},         {"Unsigned Integer", 2},
    {"Unsigned", 2},       {"Enumerated", 3},     {"Enum", 3},           {"Floating Point", kDataFloat},
    {"Float", kDataFloat}, {"Real", kDataFloat},
};
constexpr Keyword kLimitTypes[] = {{"high", 0}, {"hi", 0}, {"low", 1}, {"lo", 1}};
constexpr Keyword kBooleans[] = {{"true", 1}, {"1", 1}, {"false", 0}, {"0", 0}};

// A Text key whose value must be one of `table`; 1 and *code, or 0 after
// reporting `message`.
template <size_t N>
bool ExpectKeyword(config::ConfigState& ctx, const char* key, const Keyword (&table)[N], const char* message,
                  int32_t* code) {
    if (ExpectKey(ctx, key, config::kText, 0) != kKeyMatched) return false;
    if (!LookupKeyword(ctx.reader.value, table, code)) return ReportError(ctx, message);
    return true;
}

bool ExpectFlag(config::ConfigState& ctx, const char* key, const char* message, uint8_t* flag) {
    int32_t code = 0;
    if (!ExpectKeyword(ctx, key, kYesNo, message, &code)) return false;
    *flag = static_cast<uint8_t>(code);
    return true;
}

// A key whose text value is kept, cut to `width` characters. The texts a
// controller may hold empty are read as OptionalText: an empty value is a
// form that only a retrieved file uses (a file that checked ok before never
// had one).
bool ExpectText(config::ConfigState& ctx, const char* key, config::ValueKind kind, char* dst, size_t width) {
    if (ExpectKey(ctx, key, kind, 0) != kKeyMatched) return false;
    config::CopyCut(dst, width, ctx.reader.value);
    return true;
}

uint32_t DecimalOf(const char* text) { return static_cast<uint32_t>(strtoll(text, nullptr, 10)); }

char* Trim(char* s) {
    while (*s == ' ' || *s == '\t') ++s;
    size_t n = strlen(s);
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) s[--n] = '\0';
    return s;
}

// An object type written as a number: decimal digits only, 0 to 1023.
bool ObjectTypeNumber(const char* text, uint32_t* out) {
    if (*text == '\0' || strspn(text, "0123456789") != strlen(text) || strlen(text) > 4) return false;
    const uint32_t value = static_cast<uint32_t>(strtoul(text, nullptr, 10));
    if (value > kMaxObjectType) return false;
    *out = value;
    return true;
}

// type:instance:property[:array index]. The object type may be written with
// blanks in place of dashes ("analog input", as the readout prints it); the
// property by name or by number.
bool ParseLoggedProperty(config::ConfigState& ctx, const char* value, LoggedPropertyRef* out) {
    char text[config::kLineBufferSize];
    snprintf(text, sizeof text, "%s", value);
    char* field[4] = {};
    int count = 0;
    char* p = text;
    while (count < 4) {
        field[count++] = p;
        char* colon = strchr(p, ':');
        if (colon == nullptr) break;
        *colon = '\0';
        p = colon + 1;
    }
    for (int i = 0; i < count; ++i) field[i] = Trim(field[i]);
    // An empty field is as good as a missing one.
    if (count < 3 || field[0][0] == '\0' || field[1][0] == '\0' || field[2][0] == '\0') {
        return ReportError(ctx, "Object type, ID or Property missing - Expecting type:id:property<:array index>");
    }

    for (char* c = field[0]; *c != '\0'; ++c) {
        if (*c == ' ') *c = '-';
    }
    uint32_t object_type = 0;
    // A type without a name (proprietary or reserved) is written as its number.
    if (!bacnet::EnumValue(bacnet::kObjectTypeNames, field[0], &object_type) &&
        !ObjectTypeNumber(field[0], &object_type)) {
        return ReportError(ctx, "Unrecognised Object Type");
    }
    uint32_t property = 0;
    if (!bacnet::EnumValue(bacnet::kPropertyNames, field[2], &property)) property = DecimalOf(field[2]);

    out->object_type = static_cast<uint16_t>(object_type);
    out->object_instance = DecimalOf(field[1]);
    out->property = property;
    out->array_index = count == 4 ? DecimalOf(field[3]) : bacnet::kNoArrayIndex;
    out->device_instance = kNoLoggedDevice;
    return true;
}

// "Logged Device", after "Logged Property" and only there: the device
// instance of a logged property on another controller.
bool ReadLoggedDevice(config::ConfigState& ctx, LoggedPropertyRef* out) {
    int64_t device = 0;
    const int r = config::ExpectNumber(ctx, "Logged Device", &device, 1);
    if (r == config::kKeyAbsent) return true;
    if (r != kKeyMatched) return false;
    if (!config::InUnsignedRange(device, 0, kMaxDeviceInstance)) {
        return ReportError(ctx, "Logged Device must be between 0 and 4194303");
    }
    out->device_instance = static_cast<uint32_t>(device);
    return true;
}

void ClearFlowAlert(TrendLogConfig& t) {
    t.FlowAlert = 0;
    t.MailServer[0] = '\0';
    t.ServerType = 0;
    t.UserName[0] = '\0';
    t.Password[0] = '\0';
    t.From[0] = '\0';
    t.To[0] = '\0';
    t.Subject[0] = '\0';
    t.MessageText[0] = '\0';
    t.Hysteresis = TypedValue{};
    t.SingleLimit = TypedValue{};
    t.MultipleLimit = TypedValue{};
    t.WindowSize = 0;
    t.DataType = kHysteresisPresent;
}

bool ExpectBooleanLimit(config::ConfigState& ctx, const char* key, const char* message, TypedValue* out) {
    int32_t code = 0;
    if (!ExpectKeyword(ctx, key, kBooleans, message, &code)) return false;
    *out = TypedValue{};
    out->boolean = static_cast<uint8_t>(code);
    return true;
}

// Hysteresis, Single Limit and Multiple Limit, as values of `data_type`.
bool ReadAlertValues(config::ConfigState& ctx, int32_t data_type, TrendLogConfig& t) {
    t.Hysteresis = TypedValue{};
    t.SingleLimit = TypedValue{};
    t.MultipleLimit = TypedValue{};
    if (data_type == kDataBoolean) {
        if (ExpectKey(ctx, "Hysteresis", config::kText, 0) != kKeyMatched) return false;  // read, not used
        if (!ExpectBooleanLimit(ctx, "Single Limit", "Boolean Single Limit must be one of: true, false, 0 or 1",
                                &t.SingleLimit)) {
            return false;
        }
        return ExpectBooleanLimit(ctx, "Multiple Limit", "Boolean Multiple Limit must be one of: true, false, 0 or 1",
                                  &t.MultipleLimit);
    }
    if (data_type == kDataFloat) {
        if (ExpectKey(ctx, "Hysteresis", config::kText, 0) != kKeyMatched) return false;
        t.Hysteresis.real = config::LeadingFloat(ctx.reader.value);
        if (ExpectKey(ctx, "Single Limit", config::kText, 0) != kKeyMatched) return false;
        t.SingleLimit.real = config::LeadingFloat(ctx.reader.value);
        if (ExpectKey(ctx, "Multiple Limit", config::kText, 0) != kKeyMatched) return false;
        t.MultipleLimit.real = config::LeadingFloat(ctx.reader.value);
        return true;
    }
    // Signed, unsigned and enumerated share the 32 bits.
    if (ExpectKey(ctx, "Hysteresis", config::kText, 0) != kKeyMatched) return false;
    t.Hysteresis.unsigned_value = DecimalOf(ctx.reader.value);
    if (ExpectKey(ctx, "Single Limit", config::kNumeric, 0) != kKeyMatched) return false;
    t.SingleLimit.unsigned_value = DecimalOf(ctx.reader.value);
    if (ExpectKey(ctx, "Multiple Limit", config::kNumeric, 0) != kKeyMatched) return false;
    t.MultipleLimit.unsigned_value = DecimalOf(ctx.reader.value);
    return true;
}

// The e-mail alert keys that follow "Flow Alert : On".
bool ReadFlowAlert(config::ConfigState& ctx, TrendLogConfig& t) {
    t.FlowAlert = 1;
    if (!ExpectText(ctx, "Mail Server", config::kOptionalText, t.MailServer, kMailServerChars)) return false;
    // A code without a name is written as its number.
    if (ExpectKey(ctx, "Server Type", config::kText, 0) != kKeyMatched) return false;
    int32_t code = 0;
    if (LookupKeyword(ctx.reader.value, kServerTypes, &code)) {
        t.ServerType = static_cast<uint32_t>(code);
    } else if (ctx.reader.value[0] != '\0' && strspn(ctx.reader.value, "0123456789") == strlen(ctx.reader.value) &&
               strlen(ctx.reader.value) <= 10 && strtoull(ctx.reader.value, nullptr, 10) <= 0xFFFFFFFFull) {
        t.ServerType = static_cast<uint32_t>(strtoull(ctx.reader.value, nullptr, 10));
    } else {
        return ReportError(ctx, "Server Type must be one of : Plain, GMAIL, MSN or Custom");
    }
    if (!ExpectText(ctx, "User Name", config::kOptionalText, t.UserName, kMailTextChars)) return false;
    if (!ExpectText(ctx, "Password", config::kOptionalText, t.Password, kPasswordChars)) return false;
    if (!ExpectText(ctx, "From", config::kOptionalText, t.From, kMailTextChars)) return false;
    if (!ExpectText(ctx, "To", config::kOptionalText, t.To, kMailTextChars)) return false;
    if (!ExpectText(ctx, "Subject", config::kOptionalText, t.Subject, kMailTextChars)) return false;
    if (!ExpectText(ctx, "Message Text", config::kOptionalText, t.MessageText, kMailTextChars)) return false;

    int32_t data_type = 0;
    if (!ExpectKeyword(ctx, "Data Type", kDataTypes,
                       "Data Type must be one of: Boolean, Signed Integer, Unsigned Integer, Enumerated or "
                       "Floating Point",
                       &data_type)) {
        return false;
    }
    int32_t low = 0;
    if (!ExpectKeyword(ctx, "Limit Type", kLimitTypes, "Limit Type must be one of: hi, high, lo, or low", &low)) {
        return false;
    }
    if (!ReadAlertValues(ctx, data_type, t)) return false;

    int64_t window = 0;
    if (config::ExpectNumber(ctx, "Window Size", &window) != kKeyMatched) return false;
    if (!config::InUnsignedRange(window, 1, 8)) {
        return ReportError(ctx, "Window Size must be between 1 and 8 inclusive.");
    }
    t.WindowSize = static_cast<uint32_t>(window);
    t.DataType = static_cast<uint32_t>(data_type) | (low != 0 ? kLimitLow : 0) | kHysteresisPresent;
    return true;
}

bool ReadSection(TrendLogState& ctx, uint32_t index) {
    TrendLogConfig& t = ctx.TrendLogSettings;

    // The header is a text: a value that is not a number counts as 0.
    if (ExpectKey(ctx, "Trend Log", config::kText, 0) != kKeyMatched) return false;
    if (config::LeadingInteger(ctx.reader.value) != static_cast<int64_t>(index)) {
        return ReportError(ctx, "Wrong sequence number");
    }
    t.Instance = index;
    if (!ExpectText(ctx, "Name", config::kOptionalText, t.Name, kNameChars)) return false;
    if (!ExpectText(ctx, "Description", config::kOptionalText, t.Description, kNameChars)) return false;
    if (!ExpectFlag(ctx, "Enable", "Enable must be one of: Yes or No", &t.Enable)) return false;

    // The language does not carry start and stop times: any text is accepted
    // and the log runs without either.
    if (ExpectKey(ctx, "Start Time", config::kOptionalText, 0) != kKeyMatched) return false;
    if (ExpectKey(ctx, "Stop Time", config::kOptionalText, 0) != kKeyMatched) return false;
    bacnet::SetUnspecifiedDateTime(&t.StartDate, &t.StartTime);
    bacnet::SetUnspecifiedDateTime(&t.StopDate, &t.StopTime);

    int32_t logging = 0;
    if (!ExpectKeyword(ctx, "Logging Type", kLoggingTypes, "Logging Type must be one of: Polled or Triggered",
                       &logging)) {
        return false;
    }
    t.LoggingType = static_cast<uint32_t>(logging);

    if (ExpectKey(ctx, "Logged Property", config::kText, 0) != kKeyMatched) return false;
    if (!ParseLoggedProperty(ctx, ctx.reader.value, &t.LoggedProperty)) return false;
    if (!ReadLoggedDevice(ctx, &t.LoggedProperty)) return false;

    int64_t interval = 0;
    if (config::ExpectNumber(ctx, "Log Interval", &interval) != kKeyMatched) return false;
    if (t.LoggingType == kLoggingTriggered) {
        t.LogInterval = 0;
    } else {
        // A negative interval is raised like any other too-short one.
        t.LogInterval = interval < kMinLogInterval ? kMinLogInterval : static_cast<uint32_t>(interval);
    }

    if (!ExpectFlag(ctx, "Align Intervals", "Align Intervals must be one of: Yes or No", &t.AlignIntervals)) return false;
    int64_t offset = 0;
    if (config::ExpectNumber(ctx, "Interval Offset", &offset) != kKeyMatched) return false;
    t.IntervalOffset = static_cast<uint32_t>(offset);
    if (!ExpectFlag(ctx, "Stop When Full", "Stop When Full must be one of: Yes or No", &t.StopWhenFull)) return false;

    int32_t reading = 0;
    if (!ExpectKeyword(ctx, "Reading Type", kReadingTypes, "Reading Type must be one of: Delta or Direct", &reading)) {
        return false;
    }
    t.ReadingType = static_cast<uint32_t>(reading);

    int32_t flow_alert = 0;
    if (!ExpectKeyword(ctx, "Flow Alert", kOnOff, "Flow Alert must be one of: On or Off", &flow_alert)) return false;
    if (flow_alert == 0) {
        ClearFlowAlert(t);
        return true;
    }
    return ReadFlowAlert(ctx, t);
}

}  // namespace

void ReadTrendLogSection(TrendLogState& ctx, uint32_t index) { ReadSection(ctx, index); }

}  // namespace tw::trendlog
