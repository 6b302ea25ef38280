// When a printed section would not read back (a value the language cannot
// say, or one its reader refuses), the decoded record is changed at the key
// that failed and printed again, so that the file still checks; the check
// of the printed section then names each value that changed.
#pragma once

#include <cstdint>

#include "config/records.h"

namespace tw::transfer {

struct TransferState;

// Changes printer's record of `type` for the line with `key` that failed
// with `message`; `attempt` counts earlier tries for the same key. False
// when nothing is left to try.
bool RepairRecord(TransferState& ctx, config::BlockType type, const char* key, const char* message, int attempt);

}  // namespace tw::transfer
