// A controller with Trend Log objects, played inside the test process: the
// datalink's send hook decodes each request and queues the controller's
// answer on the in-memory socket layer, where the command's own receive step
// picks it up. Time passes only while a receive waits on an empty inbox, so a
// silent controller runs through its retries at once and deterministically.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "app/command.h"
#include "app/outcome_hooks.h"
#include "bacnet/address_cache.h"
#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/encoding.h"
#include "support/fake_socket.h"
#include "bacnet/handler_tables.h"
#include "bacnet/npdu.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "bacnet/tagged_fields.h"
#include "bacnet/transactions.h"
#include "command/command_state.h"
#include "trendlog/trend_log_config.h"
#include "trendlog/trend_log_tables.h"
#include "trendlog/trend_log_value.h"

namespace tw::test {

using Bytes = std::vector<uint8_t>;

// kEmptyAck: an acknowledgement that carries nothing.
enum class Answer { kNormal, kError, kReject, kAbort, kSilent, kEmptyAck };

struct DeviceRequest {
    uint8_t service = 0;
    uint8_t invoke_id = 0;
    uint32_t object_type = 0;
    uint32_t instance = 0;
    uint32_t property = 0;
    // kNoArrayIndex means the request named no array index; DecodeRequest overwrites it only when
    // a context tag is found in that position, and QueueReadAck echoes an index back only when it
    // differs from this value.
    uint32_t array_index = bacnet::kNoArrayIndex;
    // Only WriteProperty fills this: the raw bytes between opening and closing tag 3, kept encoded
    // so AnswerWrite can store them and a later read can return them unchanged.
    Bytes values;  // WriteProperty
};

// Everything the hook consults lives here, so a test sets up the controller by filling these
// fields before running a command, and checks what was sent through `requests` afterwards.
struct FakeTrendLogDevice {
    uint32_t instance = 1201;
    // Served by reads of the object-list: the whole list, its length at index 0, or one entry at
    // indexes 1 to size.
    std::vector<bacnet::ObjectId> object_list;
    // Trend-log instance -> property -> the property's encoded values.
    std::map<uint32_t, std::map<uint32_t, Bytes>> logs;

    Answer whole_list = Answer::kNormal;  // ReadProperty of the whole object-list
    Answer elements = Answer::kNormal;    // ReadProperty of one object-list element
    Answer rpm = Answer::kNormal;         // ReadPropertyMultiple
    // Keyed by property id. kNormal and kSilent give no refusal in AnswerRead or AnswerWrite, and
    // kSilent is filtered out earlier by DeviceHook. For ReadPropertyMultiple, any value other
    // than kNormal turns that property into an access error.
    std::map<uint32_t, Answer> property;  // ReadProperty / WriteProperty of a trend-log property
    // Counts down once per answered request. With 2, the first two requests get answers and every
    // later one is recorded but dropped, so the command runs through its retries.
    int answers_left = -1;                // then silent; -1 never

    std::vector<DeviceRequest> requests;  // every datagram, retries included
};

// The send hook is a plain function pointer with no context, so it reaches the controller through
// this global. The fixture sets it in SetUp and clears it in TearDown.
inline FakeTrendLogDevice* device = nullptr;

inline constexpr const char* kOwnAddress = "127.0.40.1";
inline constexpr const char* kDeviceAddress = "127.0.40.9";
inline constexpr uint16_t kPort = 47808;

inline bacnet::BacAddress DeviceAddress() {
    return bacnet::MakeBipAddress(bacnet::ParseDottedAddress(kDeviceAddress), bacnet::PortToNetwork(kPort));
}

// ---- Encoding the controller's answers ----

inline void Put(Bytes& out, size_t (*encode)(uint8_t*, size_t, uint8_t, uint32_t), uint8_t tag, uint32_t value) {
    uint8_t b[8];
    // Every encoder here writes into an 8-byte stack buffer and returns the length used; only
    // those bytes are appended.
    size_t n = encode(b, sizeof b, tag, value);
    out.insert(out.end(), b, b + n);
}

inline void PutOid(Bytes& out, uint8_t tag, uint32_t type, uint32_t instance) {
    uint8_t b[8];
    size_t n = bacnet::EncodeContextObjectId(b, sizeof b, tag, type, instance);
    out.insert(out.end(), b, b + n);
}

inline void PutAppOid(Bytes& out, uint32_t type, uint32_t instance) {
    uint8_t b[8];
    size_t n = bacnet::EncodeApplicationObjectId(b, sizeof b, type, instance);
    out.insert(out.end(), b, b + n);
}

inline void PutAppUnsigned(Bytes& out, uint32_t value) {
    uint8_t b[8];
    size_t n = bacnet::EncodeApplicationUnsigned(b, sizeof b, value);
    out.insert(out.end(), b, b + n);
}

inline void PutAppEnumerated(Bytes& out, uint32_t value) {
    uint8_t b[8];
    size_t n = bacnet::EncodeApplicationEnumerated(b, sizeof b, value);
    out.insert(out.end(), b, b + n);
}

inline void PutTag(Bytes& out, size_t (*encode)(uint8_t*, size_t, uint8_t), uint8_t tag) {
    uint8_t b[4];
    size_t n = encode(b, sizeof b, tag);
    out.insert(out.end(), b, b + n);
}

// The encoded values of every property of `t` as instance `instance` holds
// them, made the way the write-back makes them, plus the identifier and two
// standard properties the readout has no use for.
inline std::map<uint32_t, Bytes> PropertiesOf(const trendlog::TrendLogConfig& t, uint32_t instance) {
    std::map<uint32_t, Bytes> props;
    // The loop starts at the first writable entry and stops one short of the table's end, so the
    // last table property is never produced. A property whose BuildTrendLogValue returns 0 is left
    // out of the map, so reading it gives unknown-property.
    for (size_t i = trendlog::kFirstWritePropertyIndex; i + 1 < trendlog::kTrendLogPropertyCount; ++i) {
        uint32_t p = trendlog::TrendLogPropertyTable[i];
        trendlog::TrendLogValueList list;
        if (trendlog::BuildTrendLogValue(t, p, &list) == 0) continue;
        uint8_t b[bacnet::kMaxApdu];
        size_t n = bacnet::EncodeValueListOctets(b, sizeof b, &list.value[0]);
        props[p] = Bytes(b, b + n);
    }
    Bytes oid;
    PutAppOid(oid, 20, instance);
    // The identifier is encoded as trend-log object type 20 with the given instance, matching the
    // type DeviceHook treats as a trend log.
    props[75] = oid;
    Bytes record_count;
    PutAppUnsigned(record_count, 1234);
    props[141] = record_count;                                  // record-count
    props[111] = Bytes{0x82, 0x04, 0x00};                        // status-flags
    return props;
}

// ---- The controller ----

inline void Queue(const Bytes& apdu) {
    // BACnet/IP header followed by NPDU version and control bytes; the two length bytes are
    // patched afterwards and count the whole message. For a 3-byte APDU, m.size() is 9, so m[2] =
    // 0 and m[3] = 9.
    Bytes m = {0x81, 0x0A, 0, 0, 0x01, 0x00};
    m.insert(m.end(), apdu.begin(), apdu.end());
    m[2] = static_cast<uint8_t>(m.size() >> 8);
    m[3] = static_cast<uint8_t>(m.size());
    // The datagram is queued as coming from the controller's address and port, where the command's
    // next receive finds it.
    bacnet::FakeQueueDatagram(bacnet::ParseDottedAddress(kDeviceAddress), bacnet::PortToNetwork(kPort), m.data(),
                              m.size());
}

// Error, Reject or Abort for `answer`; false for the other answers.
inline bool QueueRefusal(Answer answer, const DeviceRequest& r, uint32_t error_class, uint32_t error_code) {
    switch (answer) {
        case Answer::kError: {
            // The Error PDU echoes the request's invoke id and service, followed by the error
            // class and code as application enumerations.
            Bytes apdu = {0x50, r.invoke_id, r.service};
            PutAppEnumerated(apdu, error_class);
            PutAppEnumerated(apdu, error_code);
            Queue(apdu);
            return true;
        }
        case Answer::kReject: Queue({0x60, r.invoke_id, 4}); return true;   // parameter out of range
        case Answer::kAbort: Queue({0x71, r.invoke_id, 4}); return true;    // segmentation not supported
        case Answer::kEmptyAck: Queue({0x30, r.invoke_id, r.service}); return true;
        // kNormal and kSilent fall through here, so the caller goes on to answer normally.
        default: return false;
    }
}

inline void QueueReadAck(const DeviceRequest& r, const Bytes& values) {
    Bytes apdu = {0x30, r.invoke_id, bacnet::kServiceReadProperty};
    PutOid(apdu, 0, r.object_type, r.instance);
    Put(apdu, bacnet::EncodeContextEnumerated, 1, r.property);
    // The ack repeats the object, the property and, only if one was requested, the array index,
    // then wraps the values in tag 3.
    if (r.array_index != bacnet::kNoArrayIndex) Put(apdu, bacnet::EncodeContextUnsigned, 2, r.array_index);
    PutTag(apdu, bacnet::EncodeOpeningTag, 3);
    apdu.insert(apdu.end(), values.begin(), values.end());
    PutTag(apdu, bacnet::EncodeClosingTag, 3);
    Queue(apdu);
}

inline void AnswerObjectList(const DeviceRequest& r) {
    const FakeTrendLogDevice& d = *device;
    const bool whole = r.array_index == bacnet::kNoArrayIndex;
    // A configured refusal wins before any list contents are looked at. Whole-list and per-element
    // reads have separate switches, so a test can refuse one form and allow the other.
    if (QueueRefusal(whole ? d.whole_list : d.elements, r, 2, 42)) return;
    Bytes values;
    if (whole) {
        for (const bacnet::ObjectId& o : d.object_list) PutAppOid(values, o.type, o.instance);
    } else if (r.array_index == 0) {
        PutAppUnsigned(values, static_cast<uint32_t>(d.object_list.size()));
    } else if (r.array_index <= d.object_list.size()) {
        const bacnet::ObjectId& o = d.object_list[r.array_index - 1];
        PutAppOid(values, o.type, o.instance);
    } else {
        QueueRefusal(Answer::kError, r, 2, 42);  // invalid-array-index
        return;
    }
    QueueReadAck(r, values);
}

inline void AnswerRead(const DeviceRequest& r) {
    auto log = device->logs.find(r.instance);
    auto answer = device->property.find(r.property);
    // The per-property override is checked before the log or property is looked up, so an Error,
    // Reject, Abort or empty ack is sent even for an instance the controller does not hold.
    if (answer != device->property.end() && QueueRefusal(answer->second, r, 2, 32)) return;
    if (log == device->logs.end() || log->second.count(r.property) == 0) {
        QueueRefusal(Answer::kError, r, 2, 32);  // unknown-property
        return;
    }
    QueueReadAck(r, log->second.at(r.property));
}

inline void AnswerReadMultiple(const DeviceRequest& r) {
    auto log = device->logs.find(r.instance);
    // The rpm switch applies to the whole request; a refusal here comes before the unknown-object
    // check.
    if (QueueRefusal(device->rpm, r, 2, 32)) return;
    if (log == device->logs.end()) {
        QueueRefusal(Answer::kError, r, 1, 31);  // unknown-object
        return;
    }
    Bytes apdu = {0x30, r.invoke_id, bacnet::kServiceReadPropertyMultiple};
    PutOid(apdu, 0, 20, r.instance);
    PutTag(apdu, bacnet::EncodeOpeningTag, 1);
    // Every stored property of the log is returned, in ascending property id, whatever single
    // property the request named. A test therefore gets the complete log back from one request.
    for (const auto& [p, values] : log->second) {
        Put(apdu, bacnet::EncodeContextEnumerated, 2, p);
        auto refused = device->property.find(p);
        if (refused != device->property.end() && refused->second != Answer::kNormal) {
            // A property the controller cannot read: an access error in its place.
            PutTag(apdu, bacnet::EncodeOpeningTag, 5);
            PutAppEnumerated(apdu, 2);
            PutAppEnumerated(apdu, 32);
            PutTag(apdu, bacnet::EncodeClosingTag, 5);
            continue;
        }
        PutTag(apdu, bacnet::EncodeOpeningTag, 4);
        apdu.insert(apdu.end(), values.begin(), values.end());
        PutTag(apdu, bacnet::EncodeClosingTag, 4);
    }
    PutTag(apdu, bacnet::EncodeClosingTag, 1);
    Queue(apdu);
}

inline void AnswerWrite(const DeviceRequest& r) {
    auto answer = device->property.find(r.property);
    if (answer != device->property.end() && QueueRefusal(answer->second, r, 2, 37)) return;  // value-out-of-range
    // operator[] creates the log and the property when they are missing, so a write to an unknown
    // instance succeeds and a later read returns the written bytes.
    device->logs[r.instance][r.property] = r.values;
    Queue({0x20, r.invoke_id, bacnet::kServiceWriteProperty});
}

// Takes one confirmed request apart; false for anything else.
inline bool DecodeRequest(const uint8_t* pdu, size_t len, DeviceRequest* r) {
    bacnet::NpduInfo info;
    int offset = bacnet::DecodeNpdu(pdu, len, nullptr, nullptr, &info);
    // The APDU must hold at least its four fixed header bytes before they are indexed.
    if (offset < 0 || len < static_cast<size_t>(offset) + 4) return false;
    const uint8_t* apdu = pdu + offset;
    const size_t apdu_len = len - static_cast<size_t>(offset);
    // Only a confirmed request with no segmentation flags is accepted. Byte 1 is skipped, and
    // bytes 2 and 3 give the invoke id and service.
    if (apdu[0] != 0x00) return false;
    r->invoke_id = apdu[2];
    r->service = apdu[3];
    const uint8_t* data = apdu + 4;
    const size_t n = apdu_len - 4;
    size_t pos = 0;
    if (!bacnet::ReadContextObjectId(data, n, &pos, 0, &r->object_type, &r->instance)) return false;
    if (r->service == bacnet::kServiceReadPropertyMultiple) {
        if (!bacnet::ReadOpeningTag(data, n, &pos, 1)) return false;
        if (!bacnet::ReadContextUnsigned(data, n, &pos, 0, &r->property)) return false;
        // Only one property reference is parsed, with an optional index under tag 1. The request
        // must end right after the closing tag, so a request naming several properties is
        // rejected.
        if (pos < n && bacnet::IsContextTagNumber(data + pos, n - pos, 1)) {
            bacnet::ReadContextUnsigned(data, n, &pos, 1, &r->array_index);
        }
        return bacnet::ReadClosingTag(data, n, &pos, 1) && pos == n;
    }
    if (!bacnet::ReadContextUnsigned(data, n, &pos, 1, &r->property)) return false;
    // A primitive context tag 2 is the array index. The opening-tag check keeps a tag that is
    // merely numbered 2 but opens a constructed value from being read as the index.
    if (pos < n && bacnet::IsContextTagNumber(data + pos, n - pos, 2) &&
        !bacnet::IsOpeningTagNumber(data + pos, n - pos, 2)) {
        bacnet::ReadContextUnsigned(data, n, &pos, 2, &r->array_index);
    }
    if (r->service == bacnet::kServiceWriteProperty) {
        if (!bacnet::ReadOpeningTag(data, n, &pos, 3)) return false;
        // The last byte must be closing tag 3. Anything after the value, such as a further field,
        // makes the request undecodable.
        if (n - pos < 1 || !bacnet::IsClosingTagNumber(data + n - 1, 1, 3)) return false;
        r->values.assign(data + pos, data + n - 1);
        return true;
    }
    // A ReadProperty must end right after the property and the optional index.
    return pos == n;
}

inline int DeviceHook(const bacnet::BacAddress&, const uint8_t* pdu, size_t len) {
    DeviceRequest r;
    // An undecodable datagram fails the test but still reports full length as sent, so the stack
    // carries on and the test can finish.
    if (device == nullptr || !DecodeRequest(pdu, len, &r)) {
        ADD_FAILURE() << "a request the controller does not understand";
        return static_cast<int>(len);
    }
    // The request is recorded before the answer budget is checked, so requests that get no answer
    // still appear in `requests`.
    device->requests.push_back(r);
    if (device->answers_left == 0) return static_cast<int>(len);
    if (device->answers_left > 0) --device->answers_left;
    const bool trend_log = r.object_type == 20;
    switch (r.service) {
        case bacnet::kServiceReadProperty:
            // Only a read of the object-list on this controller's own instance is served as a
            // list. Reads of other non-trend-log objects get no reply at all.
            if (r.object_type == 8 && r.instance == device->instance && r.property == 76) {
                AnswerObjectList(r);
            } else if (trend_log) {
                auto p = device->property.find(r.property);
                if (p != device->property.end() && p->second == Answer::kSilent) break;
                AnswerRead(r);
            }
            break;
        case bacnet::kServiceReadPropertyMultiple:
            // A kSilent rpm switch drops every ReadPropertyMultiple; any other value goes to
            // AnswerReadMultiple, which decides whether to refuse.
            if (device->rpm != Answer::kSilent) AnswerReadMultiple(r);
            break;
        case bacnet::kServiceWriteProperty:
            if (trend_log) {
                auto p = device->property.find(r.property);
                if (p != device->property.end() && p->second == Answer::kSilent) break;
                AnswerWrite(r);
            }
            break;
        default: break;
    }
    return static_cast<int>(len);
}

// ---- Time: a receive that finds nothing waits its whole timeout ----

inline bacnet::SocketOps timed_ops;
// Holds the fake socket layer's own wait, so the wrapper below can call it and then move the
// clock.
inline int (*fake_wait)(const bacnet::SocketHandle*, size_t, uint32_t) = nullptr;

inline int WaitAndPassTime(const bacnet::SocketHandle* sockets, size_t count, uint32_t timeout_ms) {
    int ready = fake_wait(sockets, count, timeout_ms);
    // When the wrapped wait reports a negative result, the fake clock jumps by the full timeout. A
    // silent controller therefore exhausts the timeouts and retries without real time passing.
    if (ready < 0) bacnet::FakeSockets().now_ms += timeout_ms;
    return ready;
}

// The stack on the in-memory sockets, with the controller behind the send
// hook and the program's reply handlers registered.
class FakeDeviceFixture : public ::testing::Test {
protected:
    app::Command ctx;
    void SetUp() override {
        bacnet::InstallFakeSockets();
        // The fake sockets must be installed before the ops are copied, so the copy holds the fake
        // functions and only wait_readable is replaced.
        timed_ops = bacnet::Sockets();
        fake_wait = timed_ops.wait_readable;
        timed_ops.wait_readable = WaitAndPassTime;
        bacnet::SetSocketOps(&timed_ops);
        bacnet::FakeSockets().now_ms = 1000000;
        bacnet::FakeSockets().adapters = {
            {bacnet::ParseDottedAddress(kOwnAddress), bacnet::ParseDottedAddress("255.255.255.0"), true, false}};
        bacnet::ResetDatalink();
        bacnet::g_stack.datalink.port = bacnet::PortToNetwork(kPort);
        // The datalink port must be set before DatalinkInit binds to the own address on the single
        // fake adapter.
        ASSERT_TRUE(bacnet::DatalinkInit(kOwnAddress));
        bacnet::ResetStackSettings();
        bacnet::ResetTransactions();
        bacnet::ResetHandlerTables();
        bacnet::ClearAddressCache();
        app::RegisterHandlers();

        device = &device_;
        // The hook is installed only after `device` points at this test's controller, so no send
        // reaches a null device.
        bacnet::SetDatalinkSendHook(DeviceHook);
        ctx.TargetDevice.instance = device_.instance;
        ctx.TargetDevice.max_apdu = 1476;
        ctx.TargetDevice.address = DeviceAddress();
        // The cache binds the controller's instance to its address and max APDU, the same values
        // ctx.TargetDevice gets above.
        bacnet::AddAddress(device_.instance, 1476, DeviceAddress());
    }

    void TearDown() override {
        // The hook is removed before `device` is cleared, so no send during teardown reaches a
        // null device. The ack mailbox and transactions are cleared before the sockets are
        // removed.
        bacnet::SetDatalinkSendHook(nullptr);
        device = nullptr;
        command::ClearAckMailbox(ctx);
        bacnet::ResetTransactions();
        bacnet::ResetHandlerTables();
        bacnet::ClearAddressCache();
        bacnet::ResetDatalink();
        bacnet::RemoveFakeSockets();
    }

    // No transaction is left behind by a finished command.
    static bool AnyTransaction() {
        for (const bacnet::TransactionSlot& s : bacnet::g_stack.transactions.slots) {
            // A slot counts as in use whenever its invoke id is nonzero.
            if (s.invoke_id != 0) return true;
        }
        return false;
    }

    FakeTrendLogDevice device_;
};

}  // namespace tw::test
