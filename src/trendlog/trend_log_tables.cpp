#include "trendlog/trend_log_tables.h"

#include "trendlog/trend_log_config.h"

namespace tw::trendlog {

const uint32_t TrendLogPropertyTable[kTrendLogPropertyCount] = {
    0,
    75,   // object-identifier
    77,   // object-name
    28,   // description
    133,  // enable
    142,  // start-time
    143,  // stop-time
    197,  // logging-type
    132,  // log-device-object-property
    134,  // log-interval
    193,  // align-intervals
    195,  // interval-offset
    144,  // stop-when-full
    10000, 10001, 10002, 10003, 10004, 10005, 10006, 10007,
    10008, 10009, 10010, 10011, 10012, 10013, 10014, 10015,
    65535,
};

size_t LastTrendLogPropertyIndex(uint32_t data_type) {
    return (data_type & kHysteresisPresent) != 0 ? 28 : 27;
}

}  // namespace tw::trendlog
