// Reads the device's trend logs and appends their sections to the text file.
#pragma once

namespace tw::trendlog {

// 0 on success, non-zero on failure.
int ReadTrendLogs();

}  // namespace tw::trendlog
