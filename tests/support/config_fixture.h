// Test helpers for the configuration language: a text opened as the
// configuration file of a fresh command.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/command.h"
#include "config/config_state.h"

namespace tw::test {

// Starts a new command on the test's context: the command state and the
// reader as a fresh context has them, and `text` (from memory) as its
// ConfigTextFile until destroyed.
class ConfigText {
public:
    ConfigText(config::ConfigState& ctx, std::string text);
    ~ConfigText();
    ConfigText(const ConfigText&) = delete;
    ConfigText& operator=(const ConfigText&) = delete;

private:
    config::ConfigState& ctx_;
    std::string text_;
    FILE* file_ = nullptr;
};

// StatusMessage of the command.
std::string Status(const command::CommandState& ctx);
bool Failed(const command::CommandState& ctx);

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
