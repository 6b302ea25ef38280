#include "trendlog/trend_log_progress.h"

#include <cstdio>

namespace tw::trendlog {

void SetTrendLogProgress(TrendLogProgressState& progress, TrendLogProgressFn hook, void* context) {
    progress.hook = hook;
    progress.hook_context = context;
}

void ReportTrendLogProgress(const TrendLogProgressState& p, uint32_t instance) {
    if (p.hook != nullptr) {
        p.hook(p.hook_context, instance, p.done, p.total);
        return;
    }
    // "%.2d" writes what "%0.2d" would: the 0 flag means nothing beside a precision.
    fprintf(stderr, "Reading Trend Log setup %.2d\n", static_cast<int>(instance));
}

}  // namespace tw::trendlog
