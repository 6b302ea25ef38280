#include "trendlog/trend_log_write.h"

#include "command/command_state.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_image.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_value.h"

namespace tw::trendlog {

namespace {

// Reused for every property of every trend log.
TrendLogValueList working_list;

}  // namespace

int WriteTrendLog(uint32_t index) {
    TrendLogTable.entry[0] = TrendLogEntry{kObjectTypeTrendLog, index};
    TrendLogTable.count = 1;

    if (command::g.ImageKind != command::kImageHex) {
        // network path: one WriteProperty transaction per property, not built yet.
        return 1;
    }

    const size_t last = LastTrendLogPropertyIndex(TrendLogSettings.DataType);
    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        const uint32_t property = TrendLogPropertyTable[i];
        if (BuildTrendLogValue(property, &working_list) == 0) continue;
        if (!WriteTrendLogImageLine(index, property, &working_list.value[0])) return 1;
    }
    return 0;
}

}  // namespace tw::trendlog
