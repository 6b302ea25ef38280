// Reads the device's trend logs and appends their sections to the text file.
#pragma once

#include "trendlog/trend_log_progress.h"

namespace tw::trendlog {

struct TrendLogState;

// Finds the Trend Log objects of TargetDevice, reads each one's settings
// (ReadPropertyMultiple, or property by property once the device refuses
// that) and prints its section. True on success; false on failure, with the
// text in StatusMessage and CommandError set. Sections printed before a
// failure stay in the file.
bool ReadTrendLogs(TrendLogState& ctx);

}  // namespace tw::trendlog
