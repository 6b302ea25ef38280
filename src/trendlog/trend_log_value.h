// The value list that one trend-log property is written with, built from a
// trend log's settings.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/bacnet_types.h"
#include "trendlog/trend_log_config.h"

namespace tw::trendlog {

// log-device-object-property takes the most values: object, property, index,
// device.
constexpr size_t kTrendLogValueSlots = 4;

// Working storage for one property's values; value[0] heads the linked list.
struct TrendLogValueList {
    bacnet::AppValue value[kTrendLogValueSlots];
};

// Fills `list` for `property` of the trend log `t` and returns the number of
// values, 0 for a property that a trend log does not carry (the list is then
// empty).
// Property 10000 has no setting of its own: it is written with a Boolean
// equal to StopWhenFull, the value the controller has always been sent.
size_t BuildTrendLogValue(const TrendLogConfig& t, uint32_t property, TrendLogValueList* list);

}  // namespace tw::trendlog
