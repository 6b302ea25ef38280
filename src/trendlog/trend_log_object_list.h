// The first phase of the trend-log readout: finding the Trend Log objects in
// the device's object-list.
#pragma once

#include "trendlog/trend_log_read_step.h"

namespace tw::trendlog {

// Fills TrendLogTable (up to 100 entries, in list order) from the whole
// object-list, or element by element when the device refuses the whole list.
// 0 on success; otherwise non-zero with the failure in StatusMessage and
// CommandError.
int ReadTrendLogObjectList(ReadoutTarget* target);

}  // namespace tw::trendlog
