/*
 * Draws one progress line on stderr, rewritten in place by a carriage return and an erase-line
 * code, only on a terminal; End, which the destructor also runs, erases the line once it has been
 * shown.
 */
#include "cli/terminal_progress.h"

#include <cstdio>

#include "cli/console_platform.h"

namespace tw::cli {

TerminalProgress::TerminalProgress() : enabled_(StderrIsTerminal()) {}

TerminalProgress::~TerminalProgress() { End(); }

void TerminalProgress::End() {
    if (shown_) fputs("\r\033[K", stderr);  // leave a clean line for the status text
    fflush(stderr);
    shown_ = false;
}

void TerminalProgress::Progress(const char* what, int done, int total) {
    if (!enabled_) return;
    fprintf(stderr, "\r\033[K%s %d of %d", what, done, total);
    fflush(stderr);
    shown_ = true;
}

}  // namespace tw::cli
