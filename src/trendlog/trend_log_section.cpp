// Placeholder until the trend-log section reader is built.
#include "trendlog/trend_log_section.h"

#include "config/reader.h"
#include "trendlog/trend_log_config.h"

namespace tw::trendlog {

TrendLogConfig TrendLogSettings;

void ReadTrendLogSection(uint32_t) { config::ReportError("trend-log section reader not built"); }

}  // namespace tw::trendlog
