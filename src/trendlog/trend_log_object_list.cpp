#include "trendlog/trend_log_object_list.h"

#include "bacnet/client_services.h"
#include "bacnet/limits.h"
#include "command/command_state.h"
#include "command/failure_report.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_state.h"

namespace tw::trendlog {

namespace {

constexpr uint32_t kObjectList = 76;
// LastErrorClass and LastErrorCode until a report for the request comes.
constexpr uint16_t kNoReport = 0xFFFF;

void AddIfTrendLog(TrendLogState& ctx, const bacnet::AppValue* v) {
    if (v == nullptr || v->tag != bacnet::kTagObjectId || v->value.object_id.type != kObjectTypeTrendLog) return;
    if (ctx.TrendLogTable.count >= kMaxTrendLogEntries) return;
    ctx.TrendLogTable.entry[ctx.TrendLogTable.count++] =
        TrendLogEntry{kObjectTypeTrendLog, v->value.object_id.instance};
}

// Every value of every returned property, in list order.
void CollectTrendLogs(TrendLogState& ctx, const bacnet::ReadAccessSpec* reply) {
    for (const bacnet::ReadAccessSpec* s = reply; s != nullptr; s = s->next) {
        for (const bacnet::PropertyReference* r = s->properties; r != nullptr; r = r->next) {
            for (const bacnet::AppValue* v = r->value; v != nullptr; v = v->next) AddIfTrendLog(ctx, v);
        }
    }
}

const bacnet::AppValue* FirstValue(const bacnet::ReadAccessSpec* reply) {
    if (reply == nullptr || reply->properties == nullptr) return nullptr;
    return reply->properties->value;
}

// A fresh request for one object-list read: nothing of an earlier reply or
// failure may be taken for its outcome.
uint8_t SendObjectListRead(command::CommandState& ctx, const ReadoutTarget& t, uint32_t array_index) {
    command::ClearAckMailbox(ctx);
    ctx.CommandError = false;
    ctx.LastErrorClass = kNoReport;
    ctx.LastErrorCode = kNoReport;
    return bacnet::SendReadProperty(t.address, bacnet::kObjectTypeDevice, t.instance, kObjectList, array_index,
                                    t.max_apdu);
}

// An Error, Reject or Abort while reading element by element ends the
// readout with its report; a reply that decoded to nothing (no report for
// this request) with a text of its own, never an earlier request's report.
bool FailWithReport(command::CommandState& ctx) {
    if (ctx.LastErrorClass == kNoReport && ctx.LastErrorCode == kNoReport) {
        command::FailCommand(ctx, "Error: Unexpected response to Read Property Object List request");
        return false;
    }
    command::FormatFailureReport(ctx.LastErrorClass, ctx.LastErrorCode, ctx.StatusMessage, sizeof ctx.StatusMessage);
    ctx.CommandError = true;
    return false;
}

// Element 0 holds the number of elements N; elements 1 to N one at a time.
bool ReadElementByElement(TrendLogState& ctx, ReadoutTarget* t) {
    uint8_t id = SendObjectListRead(ctx, *t, 0);
    if (id == 0) {
        command::FailCommand(ctx, "Error: Read Property Object List Count failed to send");
        return false;
    }
    bacnet::ReadAccessSpec* reply = nullptr;
    switch (AwaitRead(ctx, id, t, &reply)) {
        case ReadEnd::kStopped:
        case ReadEnd::kTimeout: return false;
        case ReadEnd::kRefused:
            return FailWithReport(ctx);
        case ReadEnd::kReply: break;
    }
    uint32_t count = 0;
    const bacnet::AppValue* first = FirstValue(reply);
    const bacnet::PropertyReference* ref = reply != nullptr ? reply->properties : nullptr;
    if (ref != nullptr && ref->property == kObjectList && ref->array_index == 0 && first != nullptr &&
        first->tag == bacnet::kTagUnsigned) {
        count = first->value.unsigned_value;
    }
    bacnet::FreeReadAccessSpecs(reply);

    for (uint32_t element = 1; element <= count && element != 0; ++element) {
        id = SendObjectListRead(ctx, *t, element);
        if (id == 0) {
            command::FailCommand(ctx, "Error: Read Property Object list Entry to send");
            return false;
        }
        switch (AwaitRead(ctx, id, t, &reply)) {
            case ReadEnd::kStopped:
            case ReadEnd::kTimeout: return false;
            case ReadEnd::kRefused:
                return FailWithReport(ctx);
            case ReadEnd::kReply: break;
        }
        AddIfTrendLog(ctx, FirstValue(reply));
        bacnet::FreeReadAccessSpecs(reply);
    }
    return true;
}

}  // namespace

bool ReadTrendLogObjectList(TrendLogState& ctx, ReadoutTarget* t) {
    ctx.TrendLogTable.count = 0;
    uint8_t id = SendObjectListRead(ctx, *t, bacnet::kNoArrayIndex);
    if (id == 0) {
        command::FailCommand(ctx, "Error: Read Property Object List failed to send");
        return false;
    }
    bacnet::ReadAccessSpec* reply = nullptr;
    switch (AwaitRead(ctx, id, t, &reply)) {
        case ReadEnd::kStopped:
        case ReadEnd::kTimeout:
            return false;
        case ReadEnd::kRefused:
            // A list too long for one APDU is refused; it is read in pieces.
            return ReadElementByElement(ctx, t);
        case ReadEnd::kReply:
            break;
    }
    CollectTrendLogs(ctx, reply);
    bacnet::FreeReadAccessSpecs(reply);
    return true;
}

}  // namespace tw::trendlog
