/*
 * Reads the trend logs of TargetDevice in two phases: the object-list phase fills TrendLogTable,
 * then each listed trend log is read into TrendLogSettings and printed. Each log is first asked
 * for with one ReadPropertyMultiple. Once the device refuses that, this log and every later one
 * are read with one ReadProperty per property. Every request waits through AwaitRead on one shared
 * ReadoutTarget. The first failure ends the readout, and the progress counters are zeroed whatever
 * the outcome.
 */
#include "trendlog/trend_log_readout.h"

#include "bacnet/client_services.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "command/command_state.h"
#include "session/network_wait.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_object_list.h"
#include "trendlog/trend_log_print.h"
#include "trendlog/trend_log_progress.h"
#include "trendlog/trend_log_read_step.h"
#include "trendlog/trend_log_store.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_state.h"

namespace tw::trendlog {

namespace {

// The single property reference ReadWholeTrendLog sends in place of a list of properties.
constexpr uint32_t kPropertyAll = 8;
constexpr uint32_t kDrainMs = 100;

struct ReadoutBuffers {
    uint8_t request[bacnet::kMaxPdu];  // ReadPropertyMultiple is encoded here
};

// kRefused lets the caller fall back to another request form. kFailed ends the readout with the
// error already set.
enum class LogResult { kDone, kFailed, kRefused };

// Hands every property of every object in the reply chain to StoreTrendLogProperty. Freeing the
// chain stays with the caller.
void StoreReply(TrendLogState& ctx, bacnet::ReadAccessSpec* reply) {
    for (bacnet::ReadAccessSpec* s = reply; s != nullptr; s = s->next) {
        for (bacnet::PropertyReference* r = s->properties; r != nullptr; r = r->next) StoreTrendLogProperty(ctx, r);
    }
}

// A log missing any required property is never printed, and the whole readout stops here.
LogResult PrintIfComplete(TrendLogState& ctx, uint32_t instance) {
    if (!TrendLogComplete(ctx)) {
        command::FailCommand(ctx, "Error: Not all required Trend Log properties received");
        return LogResult::kFailed;
    }
    PrintTrendLog(ctx, instance);
    return LogResult::kDone;
}

// All properties of the trend log in one ReadPropertyMultiple.
LogResult ReadWholeTrendLog(TrendLogState& ctx, ReadoutTarget* t, uint32_t instance) {
    bacnet::PropertyReference all;
    all.property = kPropertyAll;
    all.array_index = bacnet::kNoArrayIndex;
    bacnet::ReadAccessSpec access;
    access.object_type = kObjectTypeTrendLog;
    access.object_instance = instance;
    access.properties = &all;

    ctx.CommandError = false;
    ReadoutBuffers buffers;
    uint8_t id = bacnet::SendReadPropertyMultiple(buffers.request, sizeof buffers.request, t->address, t->max_apdu,
                                                  &access);
    // An invoke id of 0 means nothing was sent, so there is nothing to wait for or release.
    if (id == 0) {
        command::FailCommand(ctx, "Error: Read Trend Log Properties failed to send");
        return LogResult::kFailed;
    }
    bacnet::ReadAccessSpec* reply = nullptr;
    switch (AwaitRead(ctx, id, t, &reply)) {
        case ReadEnd::kStopped:
        case ReadEnd::kTimeout: return LogResult::kFailed;
        case ReadEnd::kRefused: return LogResult::kRefused;
        case ReadEnd::kReply: break;
    }
    // Nothing of the trend log before may stand in for a value of this one.
    ctx.TrendLogSettings = TrendLogConfig{};
    // Cleared with the settings so TrendLogComplete counts only what this reply brought.
    ctx.ReceivedProperties = 0;
    StoreReply(ctx, reply);
    bacnet::FreeReadAccessSpecs(reply);
    return PrintIfComplete(ctx, instance);
}

// One ReadProperty per property of the sequence; a property the device
// refuses is only missed by the completeness test.
LogResult ReadPropertyByProperty(TrendLogState& ctx, ReadoutTarget* t, uint32_t instance) {
    // Cleared once before the loop, because each reply adds only its own property to the record.
    ctx.TrendLogSettings = TrendLogConfig{};
    ctx.ReceivedProperties = 0;
    // The i + 1 bound keeps the last entry of TrendLogPropertyTable out of the loop. The break
    // below may end the loop sooner.
    for (size_t i = kFirstReadPropertyIndex; i + 1 < kTrendLogPropertyCount; ++i) {
        ctx.CommandError = false;
        uint8_t id = bacnet::SendReadProperty(t->address, kObjectTypeTrendLog, instance, TrendLogPropertyTable[i],
                                              bacnet::kNoArrayIndex, t->max_apdu);
        if (id == 0) {
            command::FailCommand(ctx, "Error: Trend Log Read Property failed to send");
            return LogResult::kFailed;
        }
        bacnet::ReadAccessSpec* reply = nullptr;
        switch (AwaitRead(ctx, id, t, &reply)) {
            case ReadEnd::kStopped:
            case ReadEnd::kTimeout: return LogResult::kFailed;
            // A refused property is skipped, and the loop goes on with the next one.
            case ReadEnd::kRefused: break;
            case ReadEnd::kReply:
                StoreReply(ctx, reply);
                bacnet::FreeReadAccessSpecs(reply);
                break;
        }
        // DataType as just read decides whether Hysteresis ends the sequence.
        if (i >= LastTrendLogPropertyIndex(ctx.TrendLogSettings.DataType)) break;
    }
    // A refusal of the last property is no failure of the readout.
    ctx.CommandError = false;
    return PrintIfComplete(ctx, instance);
}

bool ReadTrendLogTable(TrendLogState& ctx, ReadoutTarget* t) {
    if (ctx.TrendLogTable.count == 0) {
        command::FailCommand(ctx, "Error: No Trend Logs found");
        return false;
    }
    // The fallback is sticky: after one refusal, no later log tries ReadPropertyMultiple again.
    bool multiple = true;  // until the device refuses ReadPropertyMultiple once
    ctx.trend_log_progress.total = ctx.TrendLogTable.count;
    for (uint32_t i = 0; i < ctx.TrendLogTable.count; ++i) {
        const uint32_t instance = ctx.TrendLogTable.entry[i].instance;
        // Counts from 1. For example, the second of three logs reports done 2 and total 3 when it
        // is printed.
        ctx.trend_log_progress.done = i + 1;
        LogResult r = LogResult::kRefused;
        if (multiple) {
            r = ReadWholeTrendLog(ctx, t, instance);
            if (r == LogResult::kRefused) multiple = false;
        }
        // A log refused as a whole is read again property by property in the same turn, so no log
        // is skipped.
        if (r == LogResult::kRefused) r = ReadPropertyByProperty(ctx, t, instance);
        if (r != LogResult::kDone) return false;
    }
    return true;
}

}  // namespace

bool ReadTrendLogs(TrendLogState& ctx) {
    session::DrainSocket(ctx, kDrainMs);
    // A copy of TargetDevice, so every request of the readout goes to the values taken here.
    ReadoutTarget target;
    target.address = ctx.TargetDevice.address;
    target.instance = ctx.TargetDevice.instance;
    target.max_apdu = ctx.TargetDevice.max_apdu;
    target.second = bacnet::NowMs() / 1000;

    // The table phase runs only if the object-list phase succeeded.
    const bool ok = ReadTrendLogObjectList(ctx, &target) && ReadTrendLogTable(ctx, &target);
    // Zeroed on success and failure alike, so progress reported outside a readout shows 0 of 0.
    ctx.trend_log_progress.done = 0;
    ctx.trend_log_progress.total = 0;
    return ok;
}

}  // namespace tw::trendlog
