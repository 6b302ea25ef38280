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

namespace tw::trendlog {

namespace {

using command::g;

constexpr uint32_t kPropertyAll = 8;
constexpr uint32_t kDrainMs = 100;

struct ReadoutBuffers {
    uint8_t request[bacnet::kMaxPdu];  // ReadPropertyMultiple is encoded here
};
ReadoutBuffers buffers;

enum class LogResult { kDone, kFailed, kRefused };

void StoreReply(bacnet::ReadAccessSpec* reply) {
    for (bacnet::ReadAccessSpec* s = reply; s != nullptr; s = s->next) {
        for (bacnet::PropertyReference* r = s->properties; r != nullptr; r = r->next) StoreTrendLogProperty(r);
    }
}

LogResult PrintIfComplete(uint32_t instance) {
    if (!TrendLogComplete()) {
        command::FailCommand("Error: Not all required Trend Log properties received");
        return LogResult::kFailed;
    }
    PrintTrendLog(instance);
    return LogResult::kDone;
}

// All properties of the trend log in one ReadPropertyMultiple.
LogResult ReadWholeTrendLog(ReadoutTarget* t, uint32_t instance) {
    bacnet::PropertyReference all;
    all.property = kPropertyAll;
    all.array_index = bacnet::kNoArrayIndex;
    bacnet::ReadAccessSpec access;
    access.object_type = kObjectTypeTrendLog;
    access.object_instance = instance;
    access.properties = &all;

    g.CommandError = 0;
    uint8_t id = bacnet::SendReadPropertyMultiple(buffers.request, sizeof buffers.request, t->address, t->max_apdu,
                                                  &access);
    if (id == 0) {
        command::FailCommand("Error: Read Trend Log Properties failed to send");
        return LogResult::kFailed;
    }
    bacnet::ReadAccessSpec* reply = nullptr;
    switch (AwaitRead(id, t, &reply)) {
        case ReadEnd::kStopped:
        case ReadEnd::kTimeout: return LogResult::kFailed;
        case ReadEnd::kRefused: return LogResult::kRefused;
        case ReadEnd::kReply: break;
    }
    // Nothing of the trend log before may stand in for a value of this one.
    TrendLogSettings = TrendLogConfig{};
    ReceivedProperties = 0;
    StoreReply(reply);
    bacnet::FreeReadAccessSpecs(reply);
    return PrintIfComplete(instance);
}

// One ReadProperty per property of the sequence; a property the device
// refuses is only missed by the completeness test.
LogResult ReadPropertyByProperty(ReadoutTarget* t, uint32_t instance) {
    TrendLogSettings = TrendLogConfig{};
    ReceivedProperties = 0;
    for (size_t i = kFirstReadPropertyIndex; i + 1 < kTrendLogPropertyCount; ++i) {
        g.CommandError = 0;
        uint8_t id = bacnet::SendReadProperty(t->address, kObjectTypeTrendLog, instance, TrendLogPropertyTable[i],
                                              bacnet::kNoArrayIndex, t->max_apdu);
        if (id == 0) {
            command::FailCommand("Error: Trend Log Read Property failed to send");
            return LogResult::kFailed;
        }
        bacnet::ReadAccessSpec* reply = nullptr;
        switch (AwaitRead(id, t, &reply)) {
            case ReadEnd::kStopped:
            case ReadEnd::kTimeout: return LogResult::kFailed;
            case ReadEnd::kRefused: break;
            case ReadEnd::kReply:
                StoreReply(reply);
                bacnet::FreeReadAccessSpecs(reply);
                break;
        }
        // DataType as just read decides whether Hysteresis ends the sequence.
        if (i >= LastTrendLogPropertyIndex(TrendLogSettings.DataType)) break;
    }
    // A refusal of the last property is no failure of the readout.
    g.CommandError = 0;
    return PrintIfComplete(instance);
}

bool ReadTrendLogTable(ReadoutTarget* t) {
    if (TrendLogTable.count == 0) {
        command::FailCommand("Error: No Trend Logs found");
        return false;
    }
    bool multiple = true;  // until the device refuses ReadPropertyMultiple once
    trend_log_progress.total = TrendLogTable.count;
    for (uint32_t i = 0; i < TrendLogTable.count; ++i) {
        const uint32_t instance = TrendLogTable.entry[i].instance;
        trend_log_progress.done = i + 1;
        LogResult r = LogResult::kRefused;
        if (multiple) {
            r = ReadWholeTrendLog(t, instance);
            if (r == LogResult::kRefused) multiple = false;
        }
        if (r == LogResult::kRefused) r = ReadPropertyByProperty(t, instance);
        if (r != LogResult::kDone) return false;
    }
    return true;
}

}  // namespace

bool ReadTrendLogs() {
    session::DrainSocket(kDrainMs);
    ReadoutTarget target;
    target.address = g.TargetDevice.address;
    target.instance = g.TargetDevice.instance;
    target.max_apdu = g.TargetDevice.max_apdu;
    target.second = bacnet::NowMs() / 1000;

    const bool ok = ReadTrendLogObjectList(&target) && ReadTrendLogTable(&target);
    trend_log_progress.done = 0;
    trend_log_progress.total = 0;
    return ok;
}

}  // namespace tw::trendlog
