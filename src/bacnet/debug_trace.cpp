#include "bacnet/debug_trace.h"

#include <cstdarg>
#include <cstdio>

namespace tw::bacnet {

namespace {
DebugTraceSink trace_sink = nullptr;
}

void DebugTrace(const char* format, ...) {
    if (trace_sink == nullptr) return;
    char line[256];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    trace_sink(line);
}

void SetDebugTraceSink(DebugTraceSink sink) { trace_sink = sink; }

}  // namespace tw::bacnet
