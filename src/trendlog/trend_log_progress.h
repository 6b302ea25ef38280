// Progress of the trend-log readout. Without a hook the line "Reading Trend
// Log setup NN" goes to the standard error stream; a face that shows progress
// its own way (a progress bar, a terminal line, nothing) sets a hook instead.
#pragma once

#include <cstdint>

namespace tw::trendlog {

// `instance` is the trend log about to be printed; `done` counts it (from 1)
// among the `total` trend logs of the readout (both 0 outside a readout).
// `context` is the one given with the hook.
using TrendLogProgressFn = void (*)(void* context, uint32_t instance, uint32_t done, uint32_t total);

struct TrendLogProgressState {
    TrendLogProgressFn hook = nullptr;
    void* hook_context = nullptr;
    uint32_t done = 0;
    uint32_t total = 0;
};

// nullptr goes back to the standard error stream.
void SetTrendLogProgress(TrendLogProgressState& progress, TrendLogProgressFn hook, void* context = nullptr);

// Reports the trend log `instance` as the next one printed.
void ReportTrendLogProgress(const TrendLogProgressState& progress, uint32_t instance);

}  // namespace tw::trendlog
