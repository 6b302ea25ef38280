// The trend logs of the device being handled, and the fixed order in which
// a trend log's properties are read and written one by one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/client_services.h"

namespace tw::trendlog {

using bacnet::kObjectTypeTrendLog;
constexpr size_t kMaxTrendLogEntries = 100;

struct TrendLogEntry {
    uint32_t object_type;
    uint32_t instance;
};

struct TrendLogTableState {
    TrendLogEntry entry[kMaxTrendLogEntries];
    uint32_t count;
};

// Entry 0 is no property of any sequence; the last entry (65535) ends the table.
constexpr size_t kTrendLogPropertyCount = 30;
extern const uint32_t TrendLogPropertyTable[kTrendLogPropertyCount];

constexpr size_t kFirstReadPropertyIndex = 1;   // object-identifier
constexpr size_t kFirstWritePropertyIndex = 2;  // object-name; the identifier is never written

// ReceivedProperties: one bit per field of TrendLogSettings filled from the
// device during a readout. Bits 12 to 16 belong to no field.
constexpr uint32_t kGotInstance = 1u << 0;
constexpr uint32_t kGotName = 1u << 1;
constexpr uint32_t kGotDescription = 1u << 2;
constexpr uint32_t kGotEnable = 1u << 3;
constexpr uint32_t kGotStartTime = 1u << 4;
constexpr uint32_t kGotStopTime = 1u << 5;
constexpr uint32_t kGotLoggingType = 1u << 6;
constexpr uint32_t kGotLoggedProperty = 1u << 7;
constexpr uint32_t kGotLogInterval = 1u << 8;
constexpr uint32_t kGotAlignIntervals = 1u << 9;
constexpr uint32_t kGotIntervalOffset = 1u << 10;
constexpr uint32_t kGotStopWhenFull = 1u << 11;
constexpr uint32_t kGotUserName = 1u << 17;  // 10001; the alert properties 10001 to 10015 take bits 17 to 31 in order
constexpr uint32_t kGotHysteresis = 1u << 31;
// Every field a trend log must have for its section to be printed.
constexpr uint32_t kRequiredTrendLogProperties = 0xFFFE0FFFu;

// Index of the last property of a trend log's sequence: Hysteresis (10015)
// belongs to it only when DataType bit 7 is set, else it ends at 10014.
size_t LastTrendLogPropertyIndex(uint32_t data_type);

}  // namespace tw::trendlog
