// Diagnostic trace of the stack. The lines are formatted only when a sink is
// set; by default nothing is printed.
#pragma once

namespace tw::bacnet {

using DebugTraceSink = void (*)(const char* line);

#if defined(__GNUC__)
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
#else
void DebugTrace(const char* format, ...);
#endif

// nullptr stops the trace again.
void SetDebugTraceSink(DebugTraceSink sink);

}  // namespace tw::bacnet
