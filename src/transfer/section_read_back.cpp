#include "transfer/section_read_back.h"

#include "command/command_state.h"
#include "config/reader.h"

namespace tw::transfer {

SectionCapture::SectionCapture() {
    own_ = command::g.ConfigTextFile;
    scratch_ = tmpfile();
    if (scratch_ != nullptr) command::g.ConfigTextFile = scratch_;
}

SectionCapture::~SectionCapture() { End(); }

std::string SectionCapture::End() {
    std::string text;
    if (scratch_ == nullptr) return text;
    fflush(scratch_);
    rewind(scratch_);
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, scratch_)) > 0) text.append(chunk, n);
    fclose(scratch_);
    scratch_ = nullptr;
    command::g.ConfigTextFile = own_;
    return text;
}

void AppendToTextFile(const std::string& text) {
    FILE* f = command::g.ConfigTextFile;
    if (f != nullptr && !text.empty()) fwrite(text.data(), 1, text.size(), f);
}

bool ReadBack(const std::string& text, const char* trailer, bool (*read)(void* context), void* context,
              std::string* failure) {
    FILE* f = tmpfile();
    if (f == nullptr) {
        if (failure != nullptr) *failure = "no scratch file";
        return false;
    }
    fwrite(text.data(), 1, text.size(), f);
    if (trailer != nullptr) fputs(trailer, f);
    fflush(f);
    rewind(f);

    // The read must not touch what the command itself goes on with.
    const command::CommandState saved_state = command::g;
    const config::ConfigReader saved_reader = config::reader;
    command::g.ConfigTextFile = f;
    command::g.CommandError = 0;
    config::ResetReader();
    const bool ok = read(context) && command::g.CommandError == 0;
    if (!ok && failure != nullptr) *failure = command::g.StatusMessage;
    command::g = saved_state;
    config::reader = saved_reader;
    fclose(f);
    return ok;
}

}  // namespace tw::transfer
