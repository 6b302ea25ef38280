// The command context as the trend-log code sees it: the block transfer's
// state, the trend logs of the device being handled, the settings of the
// trend log being read or written, and the readout's progress.
#pragma once

#include <cstdint>

#include "transfer/transfer_state.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_progress.h"
#include "trendlog/trend_log_tables.h"

namespace tw::trendlog {

struct TrendLogState : transfer::TransferState {
    TrendLogTableState TrendLogTable = {};
    TrendLogConfig TrendLogSettings = {};
    // kGot* bits of the fields of TrendLogSettings filled during a readout.
    uint32_t ReceivedProperties = 0;
    TrendLogProgressState trend_log_progress;
};

}  // namespace tw::trendlog
