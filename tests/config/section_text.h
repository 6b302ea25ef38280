// Builds section texts for the section reader tests: a valid section as a
// list of key/value lines, with one line's value overridden per case.
#pragma once

#include <string>
#include <vector>

namespace tw::test {

struct KeyLine {
    std::string key;
    std::string value;
};

using SectionLines = std::vector<KeyLine>;

// The lines as file text; the line whose key is `key` gets `value` instead.
inline std::string SectionText(const SectionLines& lines, const std::string& key = "", const std::string& value = "") {
    std::string text;
    for (const KeyLine& l : lines) text += l.key + " : " + (l.key == key ? value : l.value) + "\n";
    return text;
}

// 1-based line number of `key` in the section, 0 when it is not there.
inline int LineOf(const SectionLines& lines, const std::string& key) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].key == key) return static_cast<int>(i) + 1;
    }
    return 0;
}

inline std::string ErrorAt(int line, const std::string& message) {
    return "Line " + std::to_string(line) + ": Error - " + message;
}

inline std::string WarningAt(int line, const std::string& message) {
    return "Line " + std::to_string(line) + ": Warning - " + message;
}

}  // namespace tw::test
