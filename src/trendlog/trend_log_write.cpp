#include "trendlog/trend_log_write.h"

#include "bacnet/client_services.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "session/network_wait.h"
#include "session/reply_wait.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_image.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_value.h"

namespace tw::trendlog {

namespace {

// Receive wait of one turn, and of the drain before the first request.
constexpr uint32_t kWriteReceiveMs = 10;

// Reused for every property of every trend log.
TrendLogValueList working_list;

// One WriteProperty per property, each answered before the next goes out.
bool WriteToDevice(uint32_t index, size_t last) {
    auto& g = command::g;
    session::DrainSocket(kWriteReceiveMs);
    uint64_t second = bacnet::NowMs() / 1000;
    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        const uint32_t property = TrendLogPropertyTable[i];
        g.CommandError = 0;
        if (BuildTrendLogValue(property, &working_list) == 0) continue;
        uint8_t id = bacnet::EncodeValueList(g.TargetDevice.instance, index, property, &working_list.value[0]);
        if (id == 0) return false;  // unbound device, no invoke ID, or too long for the device
        switch (session::AwaitReply(id, kWriteReceiveMs, &second, nullptr)) {
            case session::WaitOutcome::kTimeout:
            case session::WaitOutcome::kRefused:
            case session::WaitOutcome::kStopped:
                return false;
            case session::WaitOutcome::kEnded:  // the SimpleACK
            case session::WaitOutcome::kReply:  // an ACK of another kind ended it as well
                break;
        }
        ++g.RequestsWritten;
    }
    return true;
}

}  // namespace

uint32_t CountTrendLogWrites() {
    uint32_t count = 0;
    const size_t last = LastTrendLogPropertyIndex(TrendLogSettings.DataType);
    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        if (BuildTrendLogValue(TrendLogPropertyTable[i], &working_list) != 0) ++count;
    }
    return count;
}

bool WriteTrendLog(uint32_t index) {
    TrendLogTable.entry[0] = TrendLogEntry{kObjectTypeTrendLog, index};
    TrendLogTable.count = 1;

    const size_t last = LastTrendLogPropertyIndex(TrendLogSettings.DataType);
    if (command::g.ImageKind != command::Image::kHex) return WriteToDevice(index, last);

    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        const uint32_t property = TrendLogPropertyTable[i];
        if (BuildTrendLogValue(property, &working_list) == 0) continue;
        if (!WriteTrendLogImageLine(index, property, &working_list.value[0])) return false;
    }
    return true;
}

}  // namespace tw::trendlog
