/*
 * Sends the trend log held in TrendLogSettings either to the device, as one WriteProperty per
 * property, or to the HEX image, as one image line per property. Both paths walk
 * TrendLogPropertyTable from object-name up to the last index LastTrendLogPropertyIndex allows for
 * the current DataType, and build each value with BuildTrendLogValue. A property whose value list
 * is empty is skipped. CountTrendLogWrites walks the same range under the same skip rule, so its
 * result matches the RequestsWritten count of a complete device write.
 */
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
#include "trendlog/trend_log_state.h"

namespace tw::trendlog {

namespace {

// Receive wait of one turn, and of the drain before the first request.
constexpr uint32_t kWriteReceiveMs = 10;

// One WriteProperty per property, each answered before the next goes out.
bool WriteToDevice(TrendLogState& ctx, uint32_t index, size_t last) {
    // Reads off whatever is already queued on the socket, with a wait of kWriteReceiveMs, before
    // the first request goes out.
    session::DrainSocket(ctx, kWriteReceiveMs);
    // AwaitReply takes this by pointer and keeps it across all the requests of the loop.
    uint64_t second = bacnet::NowMs() / 1000;
    TrendLogValueList working_list;
    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        const uint32_t property = TrendLogPropertyTable[i];
        // Cleared for each property, so the error flag seen after a failure belongs to that
        // property alone.
        ctx.CommandError = false;
        if (BuildTrendLogValue(ctx.TrendLogSettings, property, &working_list) == 0) continue;
        uint8_t id = bacnet::EncodeValueList(ctx.TargetDevice.instance, index, property, &working_list.value[0]);
        // A failed encode ends the whole write, and the properties after it are not sent.
        if (id == 0) return false;  // unbound device, no invoke ID, or too long for the device
        switch (session::AwaitReply(ctx, id, kWriteReceiveMs, &second, nullptr)) {
            case session::WaitOutcome::kTimeout:
            case session::WaitOutcome::kRefused:
            case session::WaitOutcome::kStopped:
                return false;
            case session::WaitOutcome::kEnded:  // the SimpleACK
            case session::WaitOutcome::kReply:  // an ACK of another kind ended it as well
                break;
        }
        // Counts only requests that were answered; a return taken above leaves the count at the
        // number of properties confirmed so far.
        ++ctx.RequestsWritten;
    }
    return true;
}

}  // namespace

uint32_t CountTrendLogWrites(TrendLogState& ctx) {
    uint32_t count = 0;
    TrendLogValueList working_list;
    // This must use the same last index as WriteTrendLog, or the count and the requests actually
    // written would differ by Hysteresis.
    const size_t last = LastTrendLogPropertyIndex(ctx.TrendLogSettings.DataType);
    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        if (BuildTrendLogValue(ctx.TrendLogSettings, TrendLogPropertyTable[i], &working_list) != 0) ++count;
    }
    return count;
}

bool WriteTrendLog(TrendLogState& ctx, uint32_t index) {
    // The table is reset to hold just this trend log, as a Trend Log object with instance `index`.
    ctx.TrendLogTable.entry[0] = TrendLogEntry{kObjectTypeTrendLog, index};
    ctx.TrendLogTable.count = 1;

    const size_t last = LastTrendLogPropertyIndex(ctx.TrendLogSettings.DataType);
    // Any image kind other than HEX goes to the device. Only HEX stays offline and writes image
    // lines.
    if (ctx.ImageKind != command::Image::kHex) return WriteToDevice(ctx, index, last);

    TrendLogValueList working_list;
    for (size_t i = kFirstWritePropertyIndex; i <= last; ++i) {
        const uint32_t property = TrendLogPropertyTable[i];
        if (BuildTrendLogValue(ctx.TrendLogSettings, property, &working_list) == 0) continue;
        // The first line that fails to write stops the rest, and the result is false.
        if (!WriteTrendLogImageLine(ctx, index, property, &working_list.value[0])) return false;
    }
    return true;
}

}  // namespace tw::trendlog
