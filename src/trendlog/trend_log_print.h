// Writes TrendLogSettings to the configuration text file as a trend-log
// section, in the layout the trend-log section reader reads back.
#pragma once

#include <cstdint>

namespace tw::trendlog {

struct TrendLogState;

// Reports progress, then appends the section of Trend Log `instance` to
// ConfigTextFile.
void PrintTrendLog(TrendLogState& ctx, uint32_t instance);

}  // namespace tw::trendlog
