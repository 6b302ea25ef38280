/*
 * Writes text with every LF turned into CR LF. TextWrite copies each run between newlines
 * unchanged and puts CR LF where each newline was. TextPrintf formats into a stack buffer,
 * switching to a heap buffer sized by the first pass when the text does not fit.
 */
#include "command/text_file.h"

#include <cstdarg>
#include <cstring>
#include <vector>

namespace tw::command {

bool TextWrite(FILE* f, const char* text, size_t len) {
    if (f == nullptr) return false;
    size_t start = 0;
    for (size_t i = 0; i < len; ++i) {
        if (text[i] != '\n') continue;
        if (i > start && fwrite(text + start, 1, i - start, f) != i - start) return false;
        if (fwrite("\r\n", 1, 2, f) != 2) return false;
        start = i + 1;
    }
    // This is the text after the last newline, or all of it when there is none: "a\nb" writes "a",
    // CR LF, then "b" here.
    if (len > start && fwrite(text + start, 1, len - start, f) != len - start) return false;
    return true;
}

bool TextPrintf(FILE* f, const char* fmt, ...) {
    char small[512];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(small, sizeof small, fmt, ap);
    va_end(ap);
    if (n < 0) return false;
    if (static_cast<size_t>(n) < sizeof small) return TextWrite(f, small, static_cast<size_t>(n));
    // Long texts (trend-log strings reach 1,469 bytes) take a buffer of their own.
    std::vector<char> big(static_cast<size_t>(n) + 1);
    // The first vsnprintf used up the va_list, so it is started again before the second pass.
    va_start(ap, fmt);
    vsnprintf(big.data(), big.size(), fmt, ap);
    va_end(ap);
    return TextWrite(f, big.data(), static_cast<size_t>(n));
}

}  // namespace tw::command
