#include "config/reader.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "command/command_state.h"

namespace tw::config {

ConfigReader reader;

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

void ResetReader() {
    reader = ConfigReader{};
}

int ReadLine() {
    if (reader.held_back) {
        reader.held_back = false;
        return 1;
    }
    FILE* f = command::g.ConfigTextFile;
    for (;;) {
        memset(reader.raw, 0, sizeof reader.raw);
        memset(reader.clean, 0, sizeof reader.clean);
        bool cut = false;
        int n = ReadPhysicalLine(f, reader.raw, &cut);
        reader.line++;
        if (n == 0) return 0;
        if (cut) DiscardRest(f);
        if (reader.raw[0] == '#') continue;  // comment, only in column 1
        const char* p = reader.raw;
        const char* end = reader.raw + n;
        while (p < end && *p != '\n' && IsBlank(static_cast<unsigned char>(*p))) ++p;
        size_t k = 0;
        while (p < end && *p != '\n' && *p != '\0' && k + 1 < sizeof reader.clean) reader.clean[k++] = *p++;
        reader.clean[k] = '\0';
        TrimRight(reader.clean);
        return 1;
    }
}

int ExpectKey(const char* expected_key, ValueKind kind, int optional) {
    memset(reader.key, 0, sizeof reader.key);
    memset(reader.value, 0, sizeof reader.value);
    if (!ReadLine()) return ReportError("Unexpected end of file");

    const char* colon = strchr(reader.clean, ':');
    if (colon == nullptr) return ReportError("Missing ':'");
    size_t key_len = static_cast<size_t>(colon - reader.clean);
    memcpy(reader.key, reader.clean, key_len);
    reader.key[key_len] = '\0';
    TrimRight(reader.key);

    if (strcasecmp(reader.key, expected_key) != 0) {
        if (optional == 1) {
            reader.held_back = true;
            return kKeyAbsent;
        }
        char text[kLineBufferSize + 16];
        snprintf(text, sizeof text, "Expecting %s", expected_key);
        return ReportError(text);
    }

    const char* v = colon + 1;
    while (*v != '\0' && IsBlank(static_cast<unsigned char>(*v))) ++v;
    snprintf(reader.value, sizeof reader.value, "%s", v);

    bool has_text = reader.value[0] != '\0';  // leading blanks are gone
    switch (kind) {
        case kNumeric:
            return CheckNumber(reader.value, 0);
        case kText:
            if (!has_text) return ReportError("String parameter missing");
            break;
        case kList:
            if (!has_text) return ReportError("Parameter list missing");
            break;
        case kOptionalText:
            break;
    }
    return kKeyMatched;
}

int CheckNumber(const char* text, int stop_at_comma) {
    if (text == nullptr || text[0] == '\0') return ReportError("Numeric parameter missing");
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
            return ReportError("Invalid number encountered");
        }
    }
    if (!digit_seen) return ReportError("Numeric parameter cannot be blank");
    return 1;
}

int ParseNumber(const char* text, uint32_t* out) {
    if (text == nullptr) return 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        if (!IsHex(text[2])) return 0;
        uint32_t v = 0;
        if (strlen(text) > 4) {
            for (const char* p = text + 2; IsHex(*p); ++p) v = (v << 4) | HexDigit(*p);
        } else if (IsHex(text[3])) {
            v = (HexDigit(text[2]) << 4) | HexDigit(text[3]);
        } else {
            v = HexDigit(text[2]);
        }
        *out = v;
        return 1;
    }
    if (!CheckNumber(text, 1)) return 0;
    *out = static_cast<uint32_t>(strtoll(text, nullptr, 10));
    return 1;
}

int ReportError(const char* text) {
    command::FailCommand("Line %d: Error - %s", reader.line, text);
    return 0;
}

int ReportWarning(const char* text) {
    command::SetStatus("Line %d: Warning - %s", reader.line, text);
    return 0;
}

int ReportLengthError(const char* field, int limit) {
    command::FailCommand("Line %d: Error - %s length must be %d characters or less", reader.line, field, limit);
    return 0;
}

int ReportExpectingChar(int found) {
    if (found == 0) {
        command::FailCommand("Line %d: Error - Expecting '%c' but found end of line", reader.line, ',');
    } else {
        command::FailCommand("Line %d: Error - Expecting '%c' but found '%c'", reader.line, ',', found);
    }
    return 0;
}

}  // namespace tw::config
