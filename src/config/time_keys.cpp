#include <cstring>

#include "config/general_keys.h"
#include "config/io_keys.h"
#include "config/records.h"
#include "config/config_state.h"

namespace tw::config {
namespace {

constexpr size_t kTimeServerChars = 64;
constexpr int64_t kMaxUtcOffset = 780;  // minutes, either side of UTC

// Time flag bits.
constexpr uint16_t kTimeDstEu = 0x0001;
constexpr uint16_t kTimeScheduleLocal = 0x4000;
constexpr uint16_t kTimeLogLocal = 0x8000;

const Keyword kEnabledDisabled[] = {{"Enabled", 1}, {"Disabled", 0}};
const Keyword kDstRules[] = {{"NONE", 0}, {"EU", 1}};
const Keyword kLocalUtc[] = {{"LOCAL", 1}, {"UTC", 0}};

const char* const kTimeServerKeys[3] = {"Server 1", "Server 2", "Server 3"};
const char* const kTimeServerFields[3] = {"Server 1 name", "Server 2 name", "Server 3 name"};

}  // namespace

bool ReadTimeKeys(ConfigState& ctx) {
    GeneralConfig& gc = ctx.sections.general;
    gc.utc_offset = 0;
    memset(gc.time_server, 0, sizeof gc.time_server);
    gc.time_synch_interval = 0;
    gc.time_synch_offset = 0;
    gc.time_flags = 0;

    int64_t utc_offset = 0;
    int r = ExpectNumber(ctx, "UTC Offset", &utc_offset, 1);
    if (r == kKeyAbsent) return true;  // no time settings: all stay zero
    if (r != kKeyMatched) return false;
    if (utc_offset < -kMaxUtcOffset || utc_offset > kMaxUtcOffset) {
        return ReportError(ctx, "UTC Offset must be between -780 and 780 inclusive");
    }

    int32_t code = 0;
    if (!ExpectKeyword(ctx, "Time Synch", kEnabledDisabled, "Time Synch must be either Enabled or Disabled", &code)) {
        return false;
    }
    // With synchronisation off the offset is not kept either.
    if (code != 0) {
        gc.utc_offset = static_cast<int16_t>(utc_offset);
        // A server may be empty (a controller that synchronises with fewer
        // than three): a form that only a retrieved file uses, since a file
        // that checked ok before never had one.
        for (int i = 0; i < 3; ++i) {
            if (!ExpectLimitedText(ctx, kTimeServerKeys[i], kOptionalText, gc.time_server[i], kTimeServerChars,
                                   kTimeServerFields[i])) {
                return false;
            }
        }
        int64_t value = 0;
        if (!ExpectNumberInRange(ctx, "Interval", 0, 64000, "Interval must be between 0 and 64000", &value)) return false;
        gc.time_synch_interval = static_cast<uint16_t>(value);
        if (!ExpectNumberInRange(ctx, "Offset", 0, 64000, "Offset must be between 0 and 64000", &value)) return false;
        gc.time_synch_offset = static_cast<uint16_t>(value);
    }

    if (!ExpectKeyword(ctx, "DST", kDstRules, "DST must be either NONE or EU", &code)) return false;
    if (code != 0) gc.time_flags |= kTimeDstEu;
    if (!ExpectKeyword(ctx, "Log Time", kLocalUtc, "Log Time must be either LOCAL or UTC", &code)) return false;
    if (code != 0) gc.time_flags |= kTimeLogLocal;
    if (!ExpectKeyword(ctx, "Schedule Time", kLocalUtc, "Schedule Time must be either LOCAL or UTC", &code)) return false;
    if (code != 0) gc.time_flags |= kTimeScheduleLocal;
    return true;
}

}  // namespace tw::config
