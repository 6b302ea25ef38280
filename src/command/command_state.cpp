#include "command/command_state.h"

#include <cstdarg>

namespace tw::command {

CommandState g;
std::atomic<bool> stop_requested{false};

bool StopRequested() {
    if (!stop_requested) return false;
    if (!g.CommandError) FailCommand("%s", kStoppedText);
    return true;
}

void ResetCommandState() { g = CommandState{}; }

void SetStatus(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(g.StatusMessage, sizeof g.StatusMessage, fmt, ap);
    va_end(ap);
}

void FailCommand(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(g.StatusMessage, sizeof g.StatusMessage, fmt, ap);
    va_end(ap);
    g.CommandError = 1;
}

}  // namespace tw::command
