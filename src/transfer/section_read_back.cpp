/*
 * Lets a printed section be captured in a scratch file and then read back through a reader
 * callback without disturbing the running command. SectionCapture swaps ConfigTextFile for a
 * scratch file in its constructor and puts it back in End, which the destructor also calls.
 * ReadBack feeds text to the callback with the command state and reader saved and restored around
 * it.
 */
#include "transfer/section_read_back.h"

#include "command/scratch_file.h"

namespace tw::transfer {

SectionCapture::SectionCapture(command::CommandState& ctx) : ctx_(ctx) {
    own_ = ctx_.ConfigTextFile;
    scratch_ = command::OpenScratchFile();
    // If no scratch file opens, the command's own file stays in place and active() is false.
    if (scratch_ != nullptr) ctx_.ConfigTextFile = scratch_;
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
    // Clearing scratch_ makes a later End, including the destructor's, return empty without
    // touching ConfigTextFile.
    scratch_ = nullptr;
    ctx_.ConfigTextFile = own_;
    return text;
}

void AppendToTextFile(command::CommandState& ctx, const std::string& text) {
    FILE* f = ctx.ConfigTextFile;
    if (f != nullptr && !text.empty()) fwrite(text.data(), 1, text.size(), f);
}

bool ReadBack(config::ConfigState& ctx, const std::string& text, const char* trailer, bool (*read)(void* context),
              void* context, std::string* failure) {
    FILE* f = command::OpenScratchFile();
    if (f == nullptr) {
        if (failure != nullptr) *failure = "no scratch file";
        return false;
    }
    fwrite(text.data(), 1, text.size(), f);
    if (trailer != nullptr) fputs(trailer, f);
    fflush(f);
    rewind(f);

    // The read must not touch what the command itself goes on with.
    command::CommandState& state = ctx;
    const command::CommandState saved_state = state;
    const config::ConfigReader saved_reader = ctx.reader;
    ctx.ConfigTextFile = f;
    ctx.CommandError = false;
    ctx.reader = config::ConfigReader{};
    const bool ok = read(context) && ctx.CommandError == 0;
    if (!ok && failure != nullptr) *failure = ctx.StatusMessage;
    // Warnings recorded during the read survive the restore of the saved state.
    const command::LossReportState losses = ctx.loss_report;
    state = saved_state;
    ctx.loss_report = losses;
    ctx.reader = saved_reader;
    fclose(f);
    return ok;
}

}  // namespace tw::transfer
