// Writes the trend log in TrendLogSettings to the device, one WriteProperty
// per property, or to the HEX image.
#pragma once

#include <cstdint>

namespace tw::trendlog {

struct TrendLogState;

// True on success, false on failure.
bool WriteTrendLog(TrendLogState& ctx, uint32_t index);

// WriteProperty requests WriteTrendLog would send for the trend log just read
// (the properties the file gives a value).
uint32_t CountTrendLogWrites(TrendLogState& ctx);

}  // namespace tw::trendlog
