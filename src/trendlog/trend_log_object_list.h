// The first phase of the trend-log readout: finding the Trend Log objects in
// the device's object-list.
#pragma once

#include "trendlog/trend_log_read_step.h"

namespace tw::trendlog {

struct TrendLogState;

// Fills TrendLogTable (up to 100 entries, in list order) from the whole
// object-list, or element by element when the device refuses the whole list.
// True on success; otherwise false with the failure in StatusMessage and
// CommandError.
bool ReadTrendLogObjectList(TrendLogState& ctx, ReadoutTarget* target);

}  // namespace tw::trendlog
