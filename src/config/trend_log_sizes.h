// The trend-log layouts a controller supports: for each number of trend-log
// groups, the trend-log counts it can hold, by size-class position. The
// general section stores (groups << 16 | position); the printer turns the
// word back into a count.
#pragma once

#include <cstdint>

namespace tw::config {

constexpr int kTrendLogGroupRows = 5;      // groups values 0 to 4 (3 has no row)
constexpr int kTrendLogSizePositions = 7;  // size-class positions 0 to 6

// Trend-log count by groups value and position; 0 marks an empty position.
extern const uint8_t TrendLogSizeTable[kTrendLogGroupRows][kTrendLogSizePositions];

// True for the accepted `Trend Log Groups` values: 0, 1, 2 and 4.
bool IsTrendLogGroups(int64_t groups);

// Position of `count` in the row of `groups`, or -1 when the row does not
// hold it (0 is never held, though it fills the empty positions).
int TrendLogSizePosition(int64_t groups, int64_t count);

// The trend-log count that a layout word names, or 0 when it names none.
uint32_t TrendLogCountOfLayout(uint32_t layout);

}  // namespace tw::config
