// The simulated controller's Trend Log objects: the value of every property
// as last written (or its default), checked by kind when written and served
// the way the trend-log readout of the tools expects it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim_options.h"
#include "sim_property.h"

namespace tw::sim {

// The settable properties in the order the tools write them: object-name to
// Hysteresis (10015). Hysteresis belongs to a trend log's sequence only when
// its DataType (10010) has bit 7 set.
constexpr size_t kTrendLogSettableCount = 27;
extern const uint32_t kTrendLogSequence[kTrendLogSettableCount];

// Room for one stored value; a longer one is refused (value-out-of-range).
constexpr size_t kTrendLogValueCap = 256;

struct StoredValue {
    uint16_t length = 0;
    uint8_t octets[kTrendLogValueCap] = {};
};

struct TrendLogObject {
    StoredValue values[kTrendLogSettableCount];  // by position in kTrendLogSequence
};

struct TrendLogStore {
    TrendLogObject objects[kMaxTrendLogs];
    uint32_t count = 0;
};

extern TrendLogStore g_trend_logs;

// Trend logs 0 .. count-1 with their defaults: name "TL<n>", enabled, polled
// every 900 s, logging analog-input n present-value, Flow Alert off, DataType 128.
void InitTrendLogs(uint32_t count);

// Number of properties of the trend log's sequence: 27 with Hysteresis, else 26.
size_t TrendLogSequenceLength(uint32_t instance);

ReadResult ReadTrendLogProperty(uint32_t instance, uint32_t property, uint32_t array_index, uint8_t* out, size_t cap);
size_t TrendLogPropertyList(uint32_t* out, size_t cap);
bool WriteTrendLogProperty(uint32_t instance, uint32_t property, uint32_t array_index, const uint8_t* values,
                           size_t length, uint32_t* error_class, uint32_t* error_code);

}  // namespace tw::sim
