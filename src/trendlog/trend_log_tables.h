// The trend logs of the device being handled, and the fixed order in which
// a trend log's properties are read and written one by one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::trendlog {

constexpr uint32_t kObjectTypeTrendLog = 20;
constexpr size_t kMaxTrendLogEntries = 100;

struct TrendLogEntry {
    uint32_t object_type;
    uint32_t instance;
};

struct TrendLogTableState {
    TrendLogEntry entry[kMaxTrendLogEntries];
    uint32_t count;
};

extern TrendLogTableState TrendLogTable;

// Entry 0 is no property of any sequence; the last entry (65535) ends the table.
constexpr size_t kTrendLogPropertyCount = 30;
extern const uint32_t TrendLogPropertyTable[kTrendLogPropertyCount];

constexpr size_t kFirstReadPropertyIndex = 1;   // object-identifier
constexpr size_t kFirstWritePropertyIndex = 2;  // object-name; the identifier is never written

// Index of the last property of a trend log's sequence: Hysteresis (10015)
// belongs to it only when DataType bit 7 is set, else it ends at 10014.
size_t LastTrendLogPropertyIndex(uint32_t data_type);

}  // namespace tw::trendlog
