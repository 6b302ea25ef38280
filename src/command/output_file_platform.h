// The file-system steps of output_file.cpp that each platform takes its own
// way (output_file_posix.cpp, output_file_win32.cpp).
#pragma once

#include <cstdio>

#include "command/output_file.h"

namespace tw::command {

// True when `target` is a regular file or not there at all.
bool IsReplaceable(const char* target);
// Creates a new temporary file beside out->target, names it in out->temp
// and opens it as out->file. False (nothing created, out->temp empty) when
// that cannot be done.
bool OpenTemporary(OutputFile* out);
// Writes the file's data through to the disk.
bool SyncFile(FILE* f);
// Puts the finished temporary file in the target's place, durably.
bool ReplaceTarget(const char* temp, const char* target);
void RemoveTemporary(const char* temp);

}  // namespace tw::command
