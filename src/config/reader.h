// Reader core of the configuration language: delivers the next line, checks
// that it carries the expected key, checks and converts values, and formats
// every diagnostic into StatusMessage.
#pragma once

#include <cstdint>

namespace tw::config {

struct ConfigState;

enum ValueKind : int {
    kNumeric = 1,       // must pass the number check
    kText = 2,          // must hold a non-blank character
    kList = 3,          // as Text, for comma-separated lists
    kOptionalText = 4,  // may be empty
};

// ExpectKey results.
enum KeyResult : int {
    kKeyError = 0,    // message already in StatusMessage
    kKeyMatched = 1,  // key matched and value accepted
    kKeyAbsent = 2,   // optional key absent; the line is held back
};

constexpr int kLineBufferSize = 256;
constexpr int kMaxLineChars = 255;

struct ConfigReader {
    char raw[kLineBufferSize] = {};
    char clean[kLineBufferSize] = {};
    char key[kLineBufferSize] = {};
    char value[kLineBufferSize] = {};  // the matched key's value
    int32_t line = 0;                  // lines read so far, comments included
    bool held_back = false;
};

// Start of a command: line counter 0, nothing held back. The file is
// ConfigTextFile.
void ResetReader(ConfigState& ctx);

// True with a clean line in reader.clean, false at end of file.
bool ReadLine(ConfigState& ctx);

// Reads the next line and checks its key and value; see KeyResult.
int ExpectKey(ConfigState& ctx, const char* expected_key, ValueKind kind, int optional);

// True when `text` is an acceptable number, else reports and returns false.
bool CheckNumber(ConfigState& ctx, const char* text, int stop_at_comma);

// Decimal or 0x hexadecimal; true and *out on success, else false.
bool ParseNumber(ConfigState& ctx, const char* text, uint32_t* out);

// Diagnostics; all return false so callers can return them (as kKeyError
// where a KeyResult is due).
bool ReportError(ConfigState& ctx, const char* text);
bool ReportWarning(ConfigState& ctx, const char* text);
bool ReportLengthError(ConfigState& ctx, const char* field, int limit);
// `found` is the character found, or 0 for the end of the text.
bool ReportExpectingChar(ConfigState& ctx, int found);

}  // namespace tw::config
