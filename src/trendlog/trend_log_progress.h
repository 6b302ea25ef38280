// Progress of the trend-log readout. Without a hook the line "Reading Trend
// Log setup NN" goes to the standard error stream; a face that shows progress
// its own way (a progress bar, a terminal line, nothing) sets a hook instead.
#pragma once

#include <cstdint>

namespace tw::trendlog {

// `instance` is the trend log about to be printed; `done` counts it (from 1)
// among the `total` trend logs of the readout (both 0 outside a readout).
using TrendLogProgressFn = void (*)(uint32_t instance, uint32_t done, uint32_t total);

struct TrendLogProgressState {
    TrendLogProgressFn hook = nullptr;
    uint32_t done = 0;
    uint32_t total = 0;
};

extern TrendLogProgressState trend_log_progress;

// nullptr goes back to the standard error stream.
void SetTrendLogProgress(TrendLogProgressFn hook);

// Reports the trend log `instance` as the next one printed.
void ReportTrendLogProgress(uint32_t instance);

}  // namespace tw::trendlog
