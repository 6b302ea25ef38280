/*
 * Holds the process-wide stop flag and the helpers that write a command's status text; vsnprintf
 * truncates anything longer than StatusMessage.
 */
#include "command/command_state.h"

#include <cstdarg>

namespace tw::command {

std::atomic<bool> stop_requested{false};

bool StopRequested(CommandState& ctx) {
    if (!stop_requested) return false;
    // The first failure's text is kept, so a stop after an error leaves that error as the status.
    if (!ctx.CommandError) FailCommand(ctx, "%s", kStoppedText);
    return true;
}

void SetStatus(CommandState& ctx, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(ctx.StatusMessage, sizeof ctx.StatusMessage, fmt, ap);
    va_end(ap);
}

void FailCommand(CommandState& ctx, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(ctx.StatusMessage, sizeof ctx.StatusMessage, fmt, ap);
    va_end(ap);
    ctx.CommandError = true;
}

}  // namespace tw::command
