#include <cctype>

#include "config/general_keys.h"
#include "config/io_keys.h"
#include "config/records.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

constexpr size_t kServerChars = 64;
constexpr size_t kUserChars = 32;
constexpr size_t kPasswordChars = 32;
constexpr size_t kDirectoryChars = 64;
constexpr size_t kSiteCodeChars = 32;
constexpr int64_t kMinutesPerDay = 1440;
constexpr uint16_t kNoTime2 = 65535;

const Keyword kEnabledDisabled[] = {{"ENABLED", 1}, {"DISABLED", 0}};
const Keyword kFileFormats[] = {{"D-OZAVO", 0}, {"D-OZAVO MULTI", kUploadMultiFormat}};
const Keyword kDateFormats[] = {
    {"EU", 0}, {"US", 1}, {"EU MINUTES", 2}, {"US MINUTES", 3}, {"ISO 8601", 4},
};
const Keyword kFileSerials[] = {
    {"DATE", 0},           {"SEQUENTIAL 0", 1},    {"SEQUENTIAL 00", 2},
    {"SEQUENTIAL 000", 3}, {"SEQUENTIAL 0000", 4},
};
const Keyword kYesNo[] = {{"YES", 1}, {"NO", 0}};
const Keyword kFileActions[] = {{"RENAME", 0}, {"DELETE", 1}};

bool IsDigit(char c) { return isdigit(static_cast<unsigned char>(c)) != 0; }

// "hh:mm" as minutes of the day. The form is checked character by character
// (a one-digit hour is refused); the minutes are the whole integer from the
// fourth character, so "06:305" is out of range rather than 06:30.
bool ParseClockTime(ConfigState& ctx, const char* text, const char* form_message, const char* range_message,
                   uint16_t* minutes) {
    // Short-circuit order keeps every read inside the terminated text.
    if (!IsDigit(text[0]) || !IsDigit(text[1]) || text[2] != ':' || !IsDigit(text[3]) || !IsDigit(text[4])) {
        return ReportError(ctx, form_message);
    }
    int64_t hh = LeadingInteger(text);
    int64_t mm = LeadingInteger(text + 3);
    if (hh > 23 || mm > 59) return ReportError(ctx, range_message);
    *minutes = static_cast<uint16_t>(hh * 60 + mm);
    return true;
}

// Time1/Time2, or Interval/Offset when Time1 is absent.
bool ReadSchedule(ConfigState& ctx, UploadGroup* u) {
    int r = ExpectKey(ctx, "Time1", kText, 1);
    if (r == kKeyError) return false;
    if (r == kKeyMatched) {
        if (!ParseClockTime(ctx, ctx.reader.value, "Time1 must be hh:mm", "Time1 must be between 00:00 and 23:59",
                            &u->time1)) {
            return false;
        }
        if (ExpectKey(ctx, "Time2", kOptionalText, 0) != kKeyMatched) return false;
        if (ctx.reader.value[0] == '\0') {
            u->time2 = kNoTime2;
            return true;
        }
        return ParseClockTime(ctx, ctx.reader.value, "Time2 must be hh:mm or blank",
                              "Time2 must be between 00:00 and 23:59", &u->time2);
    }
    int64_t interval = 0;
    int64_t offset = 0;
    if (!ExpectNumberInRange(ctx, "Interval", 0, 64000, "Interval must be between 0 and 64000", &interval)) return false;
    if (!ExpectNumberInRange(ctx, "Offset", 0, 64000, "Offset must be between 0 and 64000", &offset)) return false;
    // Words from 1440 up mark the interval form.
    u->time1 = static_cast<uint16_t>(interval + kMinutesPerDay);
    u->time2 = static_cast<uint16_t>(offset);
    return true;
}

// Remote Config and, when enabled, its three follow-up keys.
bool ReadRemoteConfig(ConfigState& ctx, uint16_t* flags) {
    int32_t on = 0;
    if (!ExpectKeyword(ctx, "Remote Config", kEnabledDisabled, "Remote Config must be either ENABLED or DISABLED",
                       &on)) {
        return false;
    }
    if (on == 0) return true;
    *flags |= kUploadRemoteConfig;
    int32_t code = 0;
    if (!ExpectKeyword(ctx, "Change Dir", kYesNo, "Change Dir must be either YES or NO", &code)) return false;
    if (code != 0) *flags |= kUploadChangeDir;
    if (!ExpectKeyword(ctx, "File Action", kFileActions, "File Action must be either RENAME or DELETE", &code)) {
        return false;
    }
    if (code != 0) *flags |= kUploadDelete;
    if (!ExpectKeyword(ctx, "Check In", kYesNo, "Check In must be either YES or NO", &code)) return false;
    if (code != 0) *flags |= kUploadCheckIn;
    return true;
}

// Reads the group's keys into *u; a disabled or absent group leaves *u zero.
bool ReadGroupKeys(ConfigState& ctx, bool second, UploadGroup* u) {
    int r = ExpectKey(ctx, second ? "FTP2" : "FTP", kText, second ? 1 : 0);
    if (r == kKeyAbsent) return true;  // no second group; the line goes to the next key
    if (r != kKeyMatched) return false;
    int32_t on = 0;
    if (!LookupKeyword(ctx.reader.value, kEnabledDisabled, &on)) {
        return ReportError(
            ctx, second ? "FTP2 must be either ENABLED or DISABLED" : "FTP must be either ENABLED or DISABLED");
    }
    if (on == 0) return true;

    uint16_t flags = 0;
    int32_t code = 0;
    if (!ExpectKeyword(ctx, "File Format", kFileFormats, "File Format must be either D-OZAVO or D-OZAVO MULTI",
                       &code)) {
        return false;
    }
    // Multi-log files need trend-log groups; the groups value sits in the
    // upper half of the layout word, read before the groups.
    if (code != 0 && (ctx.sections.general.trend_log_layout >> 16) == 0) {
        return ReportError(ctx, "File Format D-OZAVO MULTI only supported for grouped logs");
    }
    flags |= static_cast<uint16_t>(code);
    if (!ExpectKeyword(ctx, "Date Format", kDateFormats, "Date Format must be either EU, US or ISO 8601", &code)) {
        return false;
    }
    flags |= static_cast<uint16_t>(code);

    // Empty values are a form that only retrieved files use (a controller
    // may hold an enabled group without them); a file that checked ok before
    // never had one.
    if (!ExpectLimitedText(ctx, "Server", kOptionalText, u->server, kServerChars, "Server name")) return false;
    if (!ExpectLimitedText(ctx, "User Name", kOptionalText, u->user_name, kUserChars, "User Name")) return false;
    if (!ExpectLimitedText(ctx, "PASSWORD", kOptionalText, u->password, kPasswordChars, "Password")) return false;
    if (!ExpectLimitedText(ctx, "DIRECTORY", kOptionalText, u->directory, kDirectoryChars, "Directory name")) return false;
    if (!ExpectLimitedText(ctx, "Site Code", kOptionalText, u->site_code, kSiteCodeChars, "Site Code")) return false;

    if (!ExpectKeyword(ctx, "File Serial", kFileSerials, "File Serial must be either DATE or SEQUENTIAL 0/00/000/0000",
                       &code)) {
        return false;
    }
    flags |= static_cast<uint16_t>(code << 8);

    int64_t port = 0;
    if (!ExpectNumberInRange(ctx, "FTP Port", 1, 65535, "FTP Port must be between 1 and 65535 (usually 21)", &port)) {
        return false;
    }
    u->ftp_port = static_cast<uint16_t>(port);
    if (!ReadSchedule(ctx, u)) return false;
    int64_t overlap = 0;
    if (!ExpectNumberInRange(ctx, "Overlap", 0, 4000, "Overlap must be between 0 and 4000", &overlap)) return false;
    u->overlap = static_cast<uint16_t>(overlap);
    if (!ReadRemoteConfig(ctx, &flags)) return false;
    u->upload_flags = flags;
    return true;
}

}  // namespace

void ReadUploadGroup(ConfigState& ctx, int group) {
    const bool second = group == kSecondUploadGroup;
    UploadGroup* dst = second ? &ctx.sections.general.ftp2 : &ctx.sections.general.ftp1;
    *dst = UploadGroup{};
    // Collected apart and stored whole, so a group that fails stays zeros.
    UploadGroup u{};
    if (!ReadGroupKeys(ctx, second, &u)) return;
    *dst = u;
}

}  // namespace tw::config
