// Text files of the configuration language and HEX images carry CR LF line
// ends on every platform; they are read with CR LF or LF.
#pragma once

#include <cstdio>

namespace tw::command {

// printf into `f`, writing every "\n" of the result as "\r\n".
// Returns false when the text could not be formatted or written.
bool TextPrintf(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Writes `len` bytes, each "\n" as "\r\n". Returns false on a write error.
bool TextWrite(FILE* f, const char* text, size_t len);

}  // namespace tw::command
