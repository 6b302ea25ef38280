// Placeholder until the readout is built.
#include "trendlog/trend_log_readout.h"

#include "command/command_state.h"

namespace tw::trendlog {

int ReadTrendLogs() {
    command::FailCommand("Error: trend-log readout not built");
    return 1;
}

}  // namespace tw::trendlog
