/*
 * Turns the configuration text file into one checked key and value at a time. ReadLine takes a
 * physical line of at most 255 characters, skips comment lines, and puts the line without its
 * leading and trailing blanks into reader.clean. ExpectKey splits that line at the first ':' and
 * compares the key with the one the caller expects. When an optional key does not match, held_back
 * is set and the next ReadLine returns the same line instead of reading on. CheckNumber checks
 * numbers, ParseNumber converts them, and each Report function sends a message carrying the line
 * number to the command layer and returns false.
 */
#include "config/reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "command/command_state.h"
#include "config/config_state.h"

namespace tw::config {

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

void TrimRight(char* s) {
    size_t n = strlen(s);
    while (n > 0 && IsBlank(static_cast<unsigned char>(s[n - 1]))) s[--n] = '\0';
}

// Reads at most kMaxLineChars characters, stopping after a newline.
// Returns the count; *cut is set when the line did not end within it.
int ReadPhysicalLine(FILE* f, char* buf, bool* cut) {
    int n = 0;
    *cut = false;
    if (f == nullptr) return 0;
    while (n < kMaxLineChars) {
        int c = getc(f);
        if (c == EOF) break;
        buf[n++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    buf[n] = '\0';
    *cut = (n == kMaxLineChars && buf[n - 1] != '\n');
    return n;
}

// Drops what is left of a cut physical line, its newline included.
void DiscardRest(FILE* f) {
    int c;
    while ((c = getc(f)) != EOF && c != '\n') {
    }
}

bool IsHex(char c) { return isxdigit(static_cast<unsigned char>(c)) != 0; }

uint32_t HexDigit(char c) {
    if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0');
    return static_cast<uint32_t>(tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

}  // namespace

void ResetReader(ConfigState& ctx) { ctx.reader = ConfigReader{}; }

bool ReadLine(ConfigState& ctx) {
    // Returns the line kept back by an optional ExpectKey miss without reading; nothing has
    // cleared clean since then.
    if (ctx.reader.held_back) {
        ctx.reader.held_back = false;
        return true;
    }
    FILE* f = ctx.ConfigTextFile;
    for (;;) {
        memset(ctx.reader.raw, 0, sizeof ctx.reader.raw);
        memset(ctx.reader.clean, 0, sizeof ctx.reader.clean);
        bool cut = false;
        int n = ReadPhysicalLine(f, ctx.reader.raw, &cut);
        // The counter also advances for comment lines and for the read that hits end of file, so
        // messages carry the physical line number.
        ctx.reader.line++;
        if (n == 0) return false;
        // The excess of an overlong line is thrown away, so its tail is never read as the next
        // line.
        if (cut) DiscardRest(f);
        if (ctx.reader.raw[0] == '#') continue;  // comment, only in column 1
        const char* p = ctx.reader.raw;
        const char* end = ctx.reader.raw + n;
        while (p < end && *p != '\n' && IsBlank(static_cast<unsigned char>(*p))) ++p;
        size_t k = 0;
        while (p < end && *p != '\n' && *p != '\0' && k + 1 < sizeof ctx.reader.clean) ctx.reader.clean[k++] = *p++;
        ctx.reader.clean[k] = '\0';
        TrimRight(ctx.reader.clean);
        return true;
    }
}

int ExpectKey(ConfigState& ctx, const char* expected_key, ValueKind kind, int optional) {
    // Both buffers are cleared first, so a failed call never leaves the previous key's value
    // behind.
    memset(ctx.reader.key, 0, sizeof ctx.reader.key);
    memset(ctx.reader.value, 0, sizeof ctx.reader.value);
    if (!ReadLine(ctx)) return ReportError(ctx, "Unexpected end of file");

    // The line is split at the first ':', so the value may itself contain colons.
    const char* colon = strchr(ctx.reader.clean, ':');
    if (colon == nullptr) return ReportError(ctx, "Missing ':'");
    size_t key_len = static_cast<size_t>(colon - ctx.reader.clean);
    memcpy(ctx.reader.key, ctx.reader.clean, key_len);
    ctx.reader.key[key_len] = '\0';
    TrimRight(ctx.reader.key);

    // Keys are compared without regard to case, after trailing blanks are trimmed, so "serial
    // number :" matches "Serial Number".
    if (strcasecmp(ctx.reader.key, expected_key) != 0) {
        if (optional == 1) {
            ctx.reader.held_back = true;
            return kKeyAbsent;
        }
        char text[kLineBufferSize + 16];
        snprintf(text, sizeof text, "Expecting %s", expected_key);
        return ReportError(ctx, text);
    }

    const char* v = colon + 1;
    while (*v != '\0' && IsBlank(static_cast<unsigned char>(*v))) ++v;
    snprintf(ctx.reader.value, sizeof ctx.reader.value, "%s", v);

    bool has_text = ctx.reader.value[0] != '\0';  // leading blanks are gone
    switch (kind) {
        case kNumeric:
            // CheckNumber's true or false converts to 1 or 0, which are kKeyMatched and kKeyError.
            return CheckNumber(ctx, ctx.reader.value, 0);
        case kText:
            if (!has_text) return ReportError(ctx, "String parameter missing");
            break;
        case kList:
            if (!has_text) return ReportError(ctx, "Parameter list missing");
            break;
        case kOptionalText:
            break;
    }
    return kKeyMatched;
}

bool CheckNumber(ConfigState& ctx, const char* text, int stop_at_comma) {
    if (text == nullptr || text[0] == '\0') return ReportError(ctx, "Numeric parameter missing");
    bool digit_seen = false;
    for (const char* p = text; *p != '\0'; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isdigit(c)) {
            digit_seen = true;
        } else if (IsBlank(c) || c == '.' || c == '-') {
            // accepted anywhere
        } else if (stop_at_comma == 1 && c == ',') {
            break;
        } else {
            return ReportError(ctx, "Invalid number encountered");
        }
    }
    if (!digit_seen) return ReportError(ctx, "Numeric parameter cannot be blank");
    return true;
}

bool ParseNumber(ConfigState& ctx, const char* text, uint32_t* out) {
    if (text == nullptr) return false;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!IsHex(text[2])) return false;
        uint32_t v = 0;
        // Text longer than four characters takes every hex digit after 0x, so "0x1234" gives
        // 0x1234. Shorter text takes one or two digits, so "0x1F" gives 31.
        if (strlen(text) > 4) {
            for (const char* p = text + 2; IsHex(*p); ++p) v = (v << 4) | HexDigit(*p);
        } else if (IsHex(text[3])) {
            v = (HexDigit(text[2]) << 4) | HexDigit(text[3]);
        } else {
            v = HexDigit(text[2]);
        }
        *out = v;
        return true;
    }
    if (!CheckNumber(ctx, text, 1)) return false;
    *out = static_cast<uint32_t>(strtoll(text, nullptr, 10));
    return true;
}

bool ReportError(ConfigState& ctx, const char* text) {
    command::FailCommand(ctx, "Line %d: Error - %s", ctx.reader.line, text);
    return false;
}

bool ReportWarning(ConfigState& ctx, const char* text) {
    command::SetStatus(ctx, "Line %d: Warning - %s", ctx.reader.line, text);
    return false;
}

bool ReportLengthError(ConfigState& ctx, const char* field, int limit) {
    command::FailCommand(ctx, "Line %d: Error - %s length must be %d characters or less", ctx.reader.line, field,
                         limit);
    return false;
}

bool ReportExpectingChar(ConfigState& ctx, int found) {
    if (found == 0) {
        // The expected character named in both messages is always a comma.
        command::FailCommand(ctx, "Line %d: Error - Expecting '%c' but found end of line", ctx.reader.line, ',');
    } else {
        command::FailCommand(ctx, "Line %d: Error - Expecting '%c' but found '%c'", ctx.reader.line, ',', found);
    }
    return false;
}

}  // namespace tw::config
