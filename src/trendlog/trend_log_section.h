// Reads one trend-log section of the configuration file into TrendLogSettings.
#pragma once

#include <cstdint>

namespace tw::trendlog {

struct TrendLogState;

// Fills TrendLogSettings; failure is reported through StatusMessage and
// CommandError only.
void ReadTrendLogSection(TrendLogState& ctx, uint32_t index);

}  // namespace tw::trendlog
