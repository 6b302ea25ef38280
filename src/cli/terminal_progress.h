// Progress of get and set on standard error, one line rewritten in place,
// only when standard error is a terminal.
#pragma once

#include "app/dialog_view.h"

namespace tw::cli {

class TerminalProgress : public app::ProgressSink {
public:
    TerminalProgress();
    ~TerminalProgress() override;
    void Progress(const char* what, int done, int total) override;
    // Clears the progress line, so that what follows starts a clean line.
    void End();

private:
    bool enabled_ = false;
    bool shown_ = false;
};

}  // namespace tw::cli
