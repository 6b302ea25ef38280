/*
 * Formats each trace line, cut at 255 characters, only while the shared stack state holds a sink,
 * and passes the line to that sink.
 */
#include "bacnet/debug_trace.h"

#include <cstdarg>
#include <cstdio>

#include "bacnet/stack_state.h"

namespace tw::bacnet {

void DebugTrace(const char* format, ...) {
    if (g_stack.trace_sink == nullptr) return;
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    g_stack.trace_sink(line);
}

void SetDebugTraceSink(DebugTraceSink sink) { g_stack.trace_sink = sink; }

}  // namespace tw::bacnet
