// Placeholder until the write-back is built.
#include "trendlog/trend_log_write.h"

namespace tw::trendlog {

int WriteTrendLog(uint32_t) { return 1; }

}  // namespace tw::trendlog
