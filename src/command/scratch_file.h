// An anonymous scratch file, read and written in binary, that goes away
// when closed.
#pragma once

#include <cstdio>

namespace tw::command {

// POSIX: tmpfile(). Windows' tmpfile makes its files in the root folder of
// the drive, which a user may not write to, under names that two processes
// can both pick; there the file is made in the user's temporary folder
// under a name of its own, and deleted when closed. nullptr on failure.
FILE* OpenScratchFile();

}  // namespace tw::command
