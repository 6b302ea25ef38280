/*
 * ConfigText resets the command part of a ConfigState, keeps its loss report, gives it a fresh
 * reader, and installs the text as its ConfigTextFile until destroyed. TempDir makes a unique
 * folder and removes it recursively.
 */
#include "support/config_fixture.h"

#ifdef _WIN32
#include <process.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "command/command_state.h"
#include "command/scratch_file.h"
#include "config/reader.h"

namespace tw::test {

ConfigText::ConfigText(config::ConfigState& ctx, std::string text) : ctx_(ctx), text_(std::move(text)) {
    // The warnings given so far are the test's to look at.
    const command::LossReportState losses = ctx_.loss_report;
    // Assigning through the base reference resets only the CommandState part; ConfigState's own
    // members stay, except the reader, which is reset next. The loss report is saved first and put
    // back afterwards.
    static_cast<command::CommandState&>(ctx_) = command::CommandState{};
    ctx_.loss_report = losses;
    ctx_.reader = config::ConfigReader{};
#ifdef _WIN32
    // No fmemopen on Windows: a scratch file holds the text.
    file_ = command::OpenScratchFile();
    if (file_ != nullptr) {
        fwrite(text_.data(), 1, text_.size(), file_);
        rewind(file_);
    }
#else
    // fmemopen refuses a zero-length buffer; an empty file reads nothing either way.
    file_ = text_.empty() ? fopen("/dev/null", "r") : fmemopen(text_.data(), text_.size(), "r");
#endif
    // file_ may be null if opening failed. Under fmemopen the file reads straight from text_, a
    // member, so the buffer lives until the destructor has closed the file.
    ctx_.ConfigTextFile = file_;
}

ConfigText::~ConfigText() {
    // The pointer is cleared only while it still points at this file, so a file installed by a
    // later ConfigText is left in place.
    if (ctx_.ConfigTextFile == file_) ctx_.ConfigTextFile = nullptr;
    if (file_ != nullptr) fclose(file_);
}

std::string Status(const command::CommandState& ctx) { return ctx.StatusMessage; }
bool Failed(const command::CommandState& ctx) { return ctx.CommandError != 0; }

TempDir::TempDir() {
#ifdef _WIN32
    // No mkdtemp: try a few random names; create_directory fails on one taken.
    std::random_device random;
    // path_ stays empty when all 100 names fail, and callers check path() for that.
    for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
        char name[48];
        snprintf(name, sizeof name, "tarnwick-%d-%08x", _getpid(), static_cast<unsigned>(random()));
        std::filesystem::path candidate = std::filesystem::temp_directory_path() / name;
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) path_ = candidate.generic_string();
    }
#else
    std::string tmpl = (std::filesystem::temp_directory_path() / "tarnwick-XXXXXX").string();
    // mkdtemp fills in the six X's of the buffer it is given, in place.
    char* made = mkdtemp(tmpl.data());
    path_ = made != nullptr ? made : "";
#endif
}

TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened reads as an empty string.
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

std::string SourcePath(const std::string& relative) { return std::string(TW_SOURCE_DIR) + "/" + relative; }

}  // namespace tw::test
