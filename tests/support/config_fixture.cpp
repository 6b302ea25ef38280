#include "support/config_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "command/command_state.h"
#include "config/reader.h"

namespace tw::test {

ConfigText::ConfigText(std::string text) : text_(std::move(text)) {
    command::ResetCommandState();
    config::ResetReader();
    // fmemopen refuses a zero-length buffer; an empty file reads nothing either way.
    file_ = text_.empty() ? fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
    command::g.ConfigTextFile = file_;
}

ConfigText::~ConfigText() {
    if (command::g.ConfigTextFile == file_) command::g.ConfigTextFile = nullptr;
    if (file_ != nullptr) fclose(file_);
}

std::string Status() { return command::g.StatusMessage; }
bool Failed() { return command::g.CommandError != 0; }

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarnwick-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    path_ = made != nullptr ? made : "";
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string SourcePath(const std::string& relative) { return std::string(TW_SOURCE_DIR) + "/" + relative; }

}  // namespace tw::test
