/*
 * Converts between trend-log counts and layout positions using a single table.
 * TrendLogSizePosition finds where a count sits in the row for a groups value, and
 * TrendLogCountOfLayout decodes a stored groups-and-position word back into its count.
 */
#include "config/trend_log_sizes.h"

namespace tw::config {

const uint8_t TrendLogSizeTable[kTrendLogGroupRows][kTrendLogSizePositions] = {
    {8, 10, 16, 20, 25, 32, 40},  // 0 groups
    {15, 19, 31, 39, 49, 63, 0},  // 1 group
    {14, 18, 30, 38, 0, 62, 0},   // 2 groups
    {0, 0, 0, 0, 0, 0, 0},        // 3 groups: not a layout
    {12, 0, 28, 36, 0, 60, 0},    // 4 groups
};

bool IsTrendLogGroups(int64_t groups) { return groups == 0 || groups == 1 || groups == 2 || groups == 4; }

int TrendLogSizePosition(int64_t groups, int64_t count) {
    // Checking groups first keeps row 3 and out-of-range indices away from the table. Count 0 is
    // refused because it fills empty positions; for example, groups 1 with count 31 gives position
    // 2.
    if (!IsTrendLogGroups(groups) || count == 0) return -1;
    for (int pos = 0; pos < kTrendLogSizePositions; ++pos) {
        if (TrendLogSizeTable[groups][pos] == count) return pos;
    }
    return -1;
}

uint32_t TrendLogCountOfLayout(uint32_t layout) {
    uint32_t groups = layout >> 16;
    uint32_t pos = layout & 0xFFFFu;
    // Bounds are checked so that a stray word gives 0. Groups 3 passes this check but reads the
    // all-zero row, so it also gives 0.
    if (groups >= kTrendLogGroupRows || pos >= kTrendLogSizePositions) return 0;
    return TrendLogSizeTable[groups][pos];
}

}  // namespace tw::config
