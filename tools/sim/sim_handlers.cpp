// Registration, WriteProperty, and the unconfirmed services.
#include "sim_handlers.h"

#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/encoding.h"
#include "bacnet/limits.h"
#include "bacnet/private_transfer.h"
#include "bacnet/tagged_fields.h"
#include "bacnet/write_property.h"
#include "sim_device.h"
#include "sim_property.h"
#include "sim_reply.h"

namespace tw::sim {

void RegisterSimHandlers() {
    bacnet::ResetHandlerTables();
    bacnet::HandlerTables& h = bacnet::g_handlers;
    h.ConfirmedServiceTable[bacnet::kServiceReadProperty] = HandleReadProperty;
    h.ConfirmedServiceTable[bacnet::kServiceReadPropertyMultiple] = HandleReadPropertyMultiple;
    h.ConfirmedServiceTable[bacnet::kServiceWriteProperty] = HandleWriteProperty;
    h.ConfirmedServiceTable[bacnet::kServiceConfirmedPrivateTransfer] = HandlePrivateTransfer;
    h.UnrecognizedServiceHandler = HandleOtherService;
    h.UnconfirmedServiceTable[bacnet::kServiceWhoIs] = HandleWhoIs;
    h.UnconfirmedServiceTable[bacnet::kServiceTimeSynchronization] = HandleTimeSynchronization;
}

void HandleOtherService(const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                        const bacnet::ConfirmedRequestHeader& header) {
    bool answered = TakeAnswerTurn(true);
    LogRequest(answered, "confirmed service not supported");
    if (answered) bacnet::UnrecognizedServiceHandler(data, len, src, header);
}

void HandleWriteProperty(const uint8_t* data, size_t len, const bacnet::BacAddress& src,
                         const bacnet::ConfirmedRequestHeader& header) {
    uint32_t type = 0;
    uint32_t instance = 0;
    uint32_t property = 0;
    uint32_t index = bacnet::kNoArrayIndex;
    uint32_t priority = 0;
    size_t pos = 0;
    size_t values = 0;
    size_t values_end = 0;
    uint8_t reject = 0;
    if (len == 0) {
        reject = kRejectMissingRequiredParameter;
    } else if (!bacnet::ReadContextObjectId(data, len, &pos, 0, &type, &instance) ||
               !bacnet::ReadContextUnsigned(data, len, &pos, 1, &property)) {
        reject = kRejectInvalidTag;
    } else {
        bacnet::ReadContextUnsigned(data, len, &pos, 2, &index);
        bool opened = bacnet::ReadOpeningTag(data, len, &pos, 3);
        values = pos;
        if (!opened || !FindClosingTag(data, len, &pos, 3, &values_end)) {
            reject = kRejectInvalidTag;
        } else {
            bacnet::ReadContextUnsigned(data, len, &pos, 4, &priority);
            if (pos != len) reject = kRejectTooManyArguments;
        }
    }
    bool answered = TakeAnswerTurn(true);
    if (RefuseUnusableRequest("WriteProperty", answered, header, reject, src)) return;
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    bool ok = !answered || WriteObjectProperty(type, instance, property, index, data + values, values_end - values,
                                               &error_class, &error_code);
    ObjectExists(type, &instance);
    char name[64];
    PropertyText(property, index, name, sizeof name);
    if (ok) {
        LogRequest(answered, "WriteProperty %s %u %s", ObjectTypeText(type), instance, name);
    } else {
        LogRequest(answered, "WriteProperty %s %u %s refused, error %u:%u", ObjectTypeText(type), instance, name,
                   error_class, error_code);
    }
    if (!answered) return;
    if (ok) {
        SendSimpleAck(src, header.invoke_id, bacnet::kServiceWriteProperty);
    } else {
        SendErrorPdu(src, header.invoke_id, bacnet::kServiceWriteProperty, error_class, error_code);
    }
}

void HandleWhoIs(const uint8_t* data, size_t len, const bacnet::BacAddress&) {
    uint32_t low = 0;
    uint32_t high = bacnet::kWildcardInstance;
    bool ranged = len > 0;
    if (ranged) {
        size_t pos = 0;
        if (!bacnet::ReadContextUnsigned(data, len, &pos, 0, &low) ||
            !bacnet::ReadContextUnsigned(data, len, &pos, 1, &high) || pos != len) {
            return;  // malformed: a controller stays quiet
        }
    }
    if (g_device.instance < low || g_device.instance > high) return;
    bool answered = TakeAnswerTurn(false);
    if (ranged) {
        LogRequest(answered, "Who-Is %u-%u", low, high);
    } else {
        LogRequest(answered, "Who-Is");
    }
    if (answered) BroadcastIAm();
}

void HandleTimeSynchronization(const uint8_t* data, size_t len, const bacnet::BacAddress&) {
    bacnet::AppValue date;
    bacnet::AppValue time_of_day;
    int n = bacnet::DecodeApplicationValue(data, len, &date);
    int k = n > 0 ? bacnet::DecodeApplicationValue(data + n, len - static_cast<size_t>(n), &time_of_day) : -1;
    if (n <= 0 || k <= 0 || date.tag != bacnet::kTagDate || time_of_day.tag != bacnet::kTagTime) return;
    bool answered = TakeAnswerTurn(false);
    const bacnet::BacDate& d = date.value.date;
    const bacnet::BacTime& t = time_of_day.value.time;
    LogRequest(answered, "TimeSynchronization %04u-%02u-%02u weekday %u %02u:%02u:%02u.%02u", d.year, d.month, d.day,
               d.weekday, t.hour, t.minute, t.second, t.hundredths);
    if (answered) SetDeviceClock(d, t);
}

}  // namespace tw::sim
