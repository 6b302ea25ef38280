// Registration, WriteProperty, and the unconfirmed services.
#include "sim_handlers.h"

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "bacnet/stack_state.h"
#include "bacnet/tagged_fields.h"
#include "bacnet/write_property.h"
#include "sim_device.h"
#include "sim_property.h"
#include "sim_reply.h"

namespace tw::sim {

// The tables are emptied first, so only the services entered here have handlers.
void RegisterSimHandlers() {
    bacnet::ResetHandlerTables();
    bacnet::HandlerTables& h = bacnet::g_stack.handlers;
    h.ConfirmedServiceTable[bacnet::kServiceReadProperty] = HandleReadProperty;
    h.ConfirmedServiceTable[bacnet::kServiceReadPropertyMultiple] = HandleReadPropertyMultiple;
    h.ConfirmedServiceTable[bacnet::kServiceWriteProperty] = HandleWriteProperty;
    h.ConfirmedServiceTable[bacnet::kServiceConfirmedPrivateTransfer] = HandlePrivateTransfer;
    // Every confirmed service without an entry of its own falls through to HandleOtherService.
    h.UnrecognizedServiceHandler = HandleOtherService;
    h.UnconfirmedServiceTable[bacnet::kServiceWhoIs] = HandleWhoIs;
    h.UnconfirmedServiceTable[bacnet::kServiceTimeSynchronization] = HandleTimeSynchronization;
}

void HandleOtherService(void*, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                        const bacnet::ConfirmedRequestHeader& header) {
    // The request is logged whichever way the turn goes, but the stack's answer is sent only when
    // answered is true.
    bool answered = TakeAnswerTurn(true);
    LogRequest(answered, "confirmed service not supported");
    if (answered) bacnet::UnrecognizedServiceHandler(nullptr, data, len, src, header);
}

void HandleWriteProperty(void*, const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                         const bacnet::ConfirmedRequestHeader& header) {
    // The request is decoded before the answer turn is taken, so the log line can name the object
    // even for a request that goes unanswered.
    WritePropertyRequest w;
    const uint8_t reject = DecodeWritePropertyRequest(data, len, &w);
    // The instance is copied so that ObjectExists can adjust it for the log without changing w.
    uint32_t instance = w.instance;
    bool answered = TakeAnswerTurn(true);
    // A true result ends the handler before any write is attempted.
    if (RefuseUnusableRequest("WriteProperty", answered, header, reject, src)) return;
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    // An unanswered request is not written but is logged as accepted, because ok is true whenever
    // answered is false.
    bool ok = !answered || WriteObjectProperty(w.type, instance, w.property, w.index, data + w.values,
                                               w.values_end - w.values, &error_class, &error_code);
    // Called only for its effect on instance before logging; its result is not used.
    ObjectExists(w.type, &instance);
    char name[64];
    PropertyText(w.property, w.index, name, sizeof name);
    if (ok) {
        LogRequest(answered, "WriteProperty %s %u %s", ObjectTypeText(w.type), instance, name);
    } else {
        LogRequest(answered, "WriteProperty %s %u %s refused, error %u:%u", ObjectTypeText(w.type), instance, name,
                   error_class, error_code);
    }
    // After logging, an unanswered request sends nothing: no Simple-ACK and no Error.
    if (!answered) return;
    if (ok) {
        SendSimpleAck(src, header.invoke_id, bacnet::kServiceWriteProperty);
    } else {
        SendErrorPdu(src, header.invoke_id, bacnet::kServiceWriteProperty, error_class, error_code);
    }
}

void HandleWhoIs(void*, const uint8_t* data, size_t len, const bacnet::BacAddress&) {
    uint32_t low = 0;
    uint32_t high = bacnet::kWildcardInstance;
    // An empty Who-Is addresses every device; a ranged one must carry both limits under context
    // tags 0 and 1, with nothing after them.
    bool ranged = len > 0;
    if (ranged) {
        size_t pos = 0;
        if (!bacnet::ReadContextUnsigned(data, len, &pos, 0, &low) ||
            !bacnet::ReadContextUnsigned(data, len, &pos, 1, &high) || pos != len) {
            return;  // malformed: a controller stays quiet
        }
    }
    // A device outside the range stays silent: it logs nothing and takes no answer turn.
    if (g_device.instance < low || g_device.instance > high) return;
    bool answered = TakeAnswerTurn(false);
    if (ranged) {
        LogRequest(answered, "Who-Is %u-%u", low, high);
    } else {
        LogRequest(answered, "Who-Is");
    }
    if (answered) BroadcastIAm();
}

void HandleTimeSynchronization(void*, const uint8_t* data, size_t len, const bacnet::BacAddress&) {
    bacnet::AppValue date;
    bacnet::AppValue time_of_day;
    int n = bacnet::DecodeApplicationValue(data, len, &date);
    // The time is decoded right after the date; k is -1 when the date already failed, so the check
    // below rejects the request.
    int k = n > 0 ? bacnet::DecodeApplicationValue(data + n, len - static_cast<size_t>(n), &time_of_day) : -1;
    if (n <= 0 || k <= 0 || date.tag != bacnet::kTagDate || time_of_day.tag != bacnet::kTagTime) return;
    bool answered = TakeAnswerTurn(false);
    const bacnet::BacDate& d = date.value.date;
    const bacnet::BacTime& t = time_of_day.value.time;
    LogRequest(answered, "TimeSynchronization %04u-%02u-%02u weekday %u %02u:%02u:%02u.%02u", d.year, d.month, d.day,
               d.weekday, t.hour, t.minute, t.second, t.hundredths);
    // Only an answered synchronization moves the clock; the log shows the fields as received, even
    // unspecified ones that SetDeviceClock ignores.
    if (answered) SetDeviceClock(d, t);
}

}  // namespace tw::sim
