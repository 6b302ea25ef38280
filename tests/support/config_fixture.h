// Test helpers for the configuration language: a text opened as the
// configuration file of a fresh command.
#pragma once

#include <cstdio>
#include <string>

namespace tw::test {

// Resets the command state and the reader, and opens `text` (from memory)
// as command::g.ConfigTextFile until destroyed.
class ConfigText {
public:
    explicit ConfigText(std::string text);
    ~ConfigText();
    ConfigText(const ConfigText&) = delete;
    ConfigText& operator=(const ConfigText&) = delete;

private:
    std::string text_;
    FILE* file_ = nullptr;
};

// StatusMessage of the last command.
std::string Status();
bool Failed();

// A fresh directory under the system's temporary folder, removed with its
// files when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);

// Path of a file in the source tree, e.g. SourcePath("examples/x.txt").
std::string SourcePath(const std::string& relative);

}  // namespace tw::test
