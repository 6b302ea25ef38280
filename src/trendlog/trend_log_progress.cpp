#include "trendlog/trend_log_progress.h"

#include <cstdio>

namespace tw::trendlog {

TrendLogProgressState trend_log_progress;

void SetTrendLogProgress(TrendLogProgressFn hook) { trend_log_progress.hook = hook; }

void ReportTrendLogProgress(uint32_t instance) {
    const TrendLogProgressState& p = trend_log_progress;
    if (p.hook != nullptr) {
        p.hook(instance, p.done, p.total);
        return;
    }
    // "%.2d" writes what "%0.2d" would: the 0 flag means nothing beside a precision.
    fprintf(stderr, "Reading Trend Log setup %.2d\n", static_cast<int>(instance));
}

}  // namespace tw::trendlog
