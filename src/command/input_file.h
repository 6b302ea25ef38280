// Configuration files a command reads: regular files of bounded size, read
// from the start of their text (past a UTF-8 byte-order mark).
#pragma once

#include <cstdio>

namespace tw::command {

// Larger than any configuration of the largest model many times over.
constexpr long kMaxInputFileSize = 16L * 1024 * 1024;

enum class InputOpen { kOk, kCannotOpen, kNotRegular, kTooLarge };

// Opens `name` for reading; on kOk *out is positioned at the first line.
// Devices, FIFOs and folders would block or never end; they are refused.
InputOpen OpenConfigInput(const char* name, FILE** out);

// Back to the first line (past the byte-order mark); false on a read error.
bool RewindConfigInput(FILE* f);

}  // namespace tw::command
