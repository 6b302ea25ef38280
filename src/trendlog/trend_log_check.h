// Get Config's check of one printed trend-log section: it is read back as
// Set Config would read it, and every property that Set Config would write
// with another value than the controller holds is named in a warning.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tw::trendlog {

struct TrendLogState;

// TrendLogSettings holds the trend log as read from the device (and holds
// it again afterwards); `printed` is its section. Returns the warnings given.
size_t CheckPrintedTrendLog(TrendLogState& ctx, uint32_t instance, const std::string& printed);

}  // namespace tw::trendlog
