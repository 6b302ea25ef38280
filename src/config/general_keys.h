// The keys of the general section that follow the controller keys: the two
// FTP upload groups, the time keys and the data-server keys of the
// QTR-5100SPMM. Each fills its part of sections.general.
#pragma once

#include <cstddef>

#include "config/reader.h"
#include "config/config_state.h"
#include "config/section_keys.h"

namespace tw::config {

struct ConfigState;

// Upload group numbers: the first group opens with `FTP`, the second with
// the optional `FTP2`.
enum : int { kFirstUploadGroup = 1, kSecondUploadGroup = 2 };

// Reads one upload group. Failure shows only in CommandError (the caller
// checks it after the call); a failed or disabled group stays all zeros.
void ReadUploadGroup(ConfigState& ctx, int group);

// `UTC Offset` (optional) to `Schedule Time`. True, or false on failure.
bool ReadTimeKeys(ConfigState& ctx);

// The UDP, TCP and XML server keys. True, or false on failure.
bool ReadServerKeys(ConfigState& ctx);

// A text key whose value may have at most `limit` characters; it is copied
// into `dst` (limit + 1 bytes), else the length error for `field`. True on success.
inline bool ExpectLimitedText(ConfigState& ctx, const char* key, ValueKind kind, char* dst, size_t limit,
                             const char* field) {
    if (ExpectKey(ctx, key, kind, 0) != kKeyMatched) return false;
    return CopyChecked(ctx, dst, limit, ctx.reader.value, field);
}

}  // namespace tw::config
