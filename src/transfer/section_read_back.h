// A section is printed into a scratch file first, so that it can be read
// back the way Check Config and Set Config will read it, before it joins
// the command's text file.
#pragma once

#include <cstdio>
#include <string>

#include "config/config_state.h"

namespace tw::transfer {

// While active, ConfigTextFile is a scratch file; End puts the
// command's own file back and gives what was printed (with its CR LF).
class SectionCapture {
public:
    explicit SectionCapture(command::CommandState& ctx);
    ~SectionCapture();
    SectionCapture(const SectionCapture&) = delete;
    SectionCapture& operator=(const SectionCapture&) = delete;

    bool active() const { return scratch_ != nullptr; }
    std::string End();

private:
    command::CommandState& ctx_;
    FILE* own_ = nullptr;
    FILE* scratch_ = nullptr;
};

// Appends printed text to the command's text file as it stands.
void AppendToTextFile(command::CommandState& ctx, const std::string& text);

// Runs `read(context)` with `text` and then `trailer` as the open
// configuration file of `ctx`, from a fresh reader; the command state (its
// warnings aside), the reader and the open file are as before afterwards. Returns what `read` returned, and
// the status text of a failed read in `failure` (may be null).
bool ReadBack(config::ConfigState& ctx, const std::string& text, const char* trailer, bool (*read)(void* context),
              void* context, std::string* failure);

}  // namespace tw::transfer
