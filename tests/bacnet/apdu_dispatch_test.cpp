/*
 * Drives the APDU dispatcher and the NPDU receive step with hand-built byte sequences, and records
 * in the file-level Seen value which registered handler ran and with what arguments. Before each
 * test, the fixture resets handler tables, transactions and settings. It then points every service
 * slot at a recording handler and hooks the datalink send, so replies the stack generates, such as
 * Rejects, are captured instead of transmitted. Outstanding() opens a transaction to Station(9) so
 * that acknowledgements, errors, rejects and aborts have a request to match. Tests then check both
 * which handler was called and whether the invoke ID was released.
 */
#include "bacnet/apdu_dispatch.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "bacnet/datalink.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

// What the handlers saw.
struct Seen {
    // Set by Note to the label each handler passes, and tests compare it with string literals, so
    // the spellings here and in the handlers must stay identical.
    std::string kind;  // "confirmed", "unconfirmed", "simple", "complex", "error", "reject", "abort"
    // Counts handler calls across a test; only SetUp clears the whole struct, so looping tests
    // reset this count themselves before each case.
    int calls = 0;
    Bytes data;
    BacAddress src;
    ConfirmedRequestHeader confirmed;
    ComplexAckHeader complex;
    uint8_t invoke_id = 0;
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    uint8_t reason = 0;
    bool sent_by_server = false;
    // True when the invoke ID was still taken while the handler ran, which shows the dispatcher
    // frees the ID only after the handler returns.
    bool id_held_during_call = false;
    // Every NPDU handed to the send hook, in order; Reject replies to unserved confirmed requests
    // are collected here.
    std::vector<Bytes> sent;  // NPDUs handed to the datalink
    BacAddress sent_to;
};
// A single global because the handlers are plain function pointers whose void* context is always
// passed as nullptr, so they have nowhere else to write.
Seen seen;

// Shared bookkeeping for every recording handler; it reads transaction state at call time, so it
// must run inside the handler rather than after Dispatch returns.
void Note(const char* kind, const BacAddress& src, uint8_t invoke_id) {
    seen.kind = kind;
    ++seen.calls;
    seen.src = src;
    seen.invoke_id = invoke_id;
    seen.id_held_during_call = !InvokeIdFree(invoke_id);
}

void OnConfirmed(void*, const uint8_t* data, size_t len, const BacAddress& src, const ConfirmedRequestHeader& h) {
    Note("confirmed", src, h.invoke_id);
    seen.data.assign(data, data + len);
    seen.confirmed = h;
}
void OnUnconfirmed(void*, const uint8_t* data, size_t len, const BacAddress& src) {
    // Unconfirmed requests carry no invoke ID, so 0 is recorded.
    Note("unconfirmed", src, 0);
    seen.data.assign(data, data + len);
}
void OnSimple(void*, const BacAddress& src, uint8_t invoke_id) { Note("simple", src, invoke_id); }
void OnComplex(void*, const uint8_t* data, size_t len, const BacAddress& src, const ComplexAckHeader& h) {
    Note("complex", src, h.invoke_id);
    seen.data.assign(data, data + len);
    seen.complex = h;
}
void OnError(void*, const BacAddress& src, uint8_t invoke_id, uint32_t error_class, uint32_t error_code) {
    Note("error", src, invoke_id);
    seen.error_class = error_class;
    seen.error_code = error_code;
}
void OnReject(void*, const BacAddress& src, uint8_t invoke_id, uint8_t reason) {
    Note("reject", src, invoke_id);
    seen.reason = reason;
}
void OnAbort(void*, const BacAddress& src, uint8_t invoke_id, uint8_t reason, bool sent_by_server) {
    Note("abort", src, invoke_id);
    seen.reason = reason;
    seen.sent_by_server = sent_by_server;
}
// Send hook installed by SetUp: it keeps a copy of each NPDU and its destination and returns the
// full length, so the stack sees every send succeed.
int RecordSend(const BacAddress& dest, const uint8_t* pdu, size_t len) {
    seen.sent.emplace_back(pdu, pdu + len);
    seen.sent_to = dest;
    return static_cast<int>(len);
}

// Builds a six-octet MAC whose fourth octet is the argument; tests identify the reply target by
// checking mac[3].
BacAddress Station(uint8_t last_octet) {
    BacAddress a;
    a.mac_len = 6;
    const uint8_t mac[6] = {127, 0, 0, last_octet, 0xBA, 0xC0};
    for (int i = 0; i < 6; ++i) a.mac[i] = mac[i];
    return a;
}

// Dispatches from an exact-size heap copy, so a read past the end shows
// under the sanitizers.
void Dispatch(const Bytes& apdu, const BacAddress& src = Station(9)) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[apdu.size()]);
    std::copy(apdu.begin(), apdu.end(), copy.get());
    ApduDispatch(nullptr, src, copy.get(), apdu.size());
}

// Same exact-size copy as Dispatch, but it enters at the NPDU layer, so the network header is
// parsed and filtered before any APDU dispatch.
void Receive(const Bytes& npdu, const BacAddress& src = Station(9)) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[npdu.size()]);
    std::copy(npdu.begin(), npdu.end(), copy.get());
    ProcessReceivedPdu(nullptr, src, copy.get(), npdu.size());
}

class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears everything the previous test recorded, including call counts, captured sends and
        // the sent_to address.
        seen = Seen{};
        ResetHandlerTables();
        ResetTransactions();
        ResetStackSettings();
        // Installed before any dispatch, so replies generated inside the stack are captured rather
        // than reaching a real datalink.
        SetDatalinkSendHook(RecordSend);
        for (auto& h : g_stack.handlers.ConfirmedServiceTable) h = OnConfirmed;
        // Leaving slot 20 empty gives the tests a known service number that takes the
        // unrecognized-service path.
        g_stack.handlers.ConfirmedServiceTable[20] = nullptr;  // reinitialize-device: not served
        for (auto& h : g_stack.handlers.UnconfirmedServiceTable) h = OnUnconfirmed;
        // Every acknowledgement slot gets both a simple and a complex handler, so the kind
        // recorded depends only on which one the dispatcher picks for the PDU type and service.
        for (auto& h : g_stack.handlers.AckHandlerTable) h = AckHandler{OnSimple, OnComplex};
        for (auto& h : g_stack.handlers.ErrorHandlerTable) h = OnError;
        g_stack.handlers.RejectHandler = OnReject;
        g_stack.handlers.AbortHandler = OnAbort;
        // The library's own handler is used here; it is what sends the Reject checked by the
        // rejection tests.
        g_stack.handlers.UnrecognizedServiceHandler = UnrecognizedServiceHandler;
    }
    void TearDown() override {
        // Removing the hook keeps later suites from writing into this file's Seen.
        SetDatalinkSendHook(nullptr);
        ResetHandlerTables();
        ResetTransactions();
    }
    // A request awaiting its answer.
    uint8_t Outstanding() {
        // Takes the next free invoke ID and registers a transaction to Station(9) carrying a small
        // confirmed request with that ID, so replies from that station with this ID are matched.
        // Right after ResetTransactions the first ID handed out is 1, which the truncation test
        // relies on.
        uint8_t id = NextInvokeId();
        const uint8_t pdu[] = {0x01, 0x04, 0x00, 0x05, id, 0x0C};
        StartTransaction(id, Station(9), NpduInfo{}, pdu, sizeof pdu);
        return id;
    }
};

TEST_F(Dispatcher, ConfirmedRequestHeaderIsDecodedForItsHandler) {
    // Per the assertions below, the header octets decode to segmented-response-accepted, 65
    // maximum segments, a 1476-octet maximum APDU and invoke ID 0x21; only the octets after the
    // service choice reach the handler as data.
    Dispatch({0x02, 0x75, 0x21, 0x0C, 0xAA, 0xBB});
    ASSERT_EQ(seen.kind, "confirmed");
    EXPECT_TRUE(seen.confirmed.segmented_response_accepted);
    EXPECT_FALSE(seen.confirmed.segmented_message);
    EXPECT_EQ(seen.confirmed.max_segments, 65);
    EXPECT_EQ(seen.confirmed.max_apdu, 1476);
    EXPECT_EQ(seen.confirmed.invoke_id, 0x21);
    EXPECT_EQ(seen.data, (Bytes{0xAA, 0xBB}));

    Dispatch({0x0C, 0x3F, 0x22, 0x04, 0x08, 0x0C, 0xCC});  // segmented, more follows, unknown APDU code
    ASSERT_EQ(seen.calls, 2);
    EXPECT_TRUE(seen.confirmed.segmented_message);
    EXPECT_TRUE(seen.confirmed.more_follows);
    EXPECT_EQ(seen.confirmed.max_segments, 8);
    // An unknown maximum-APDU code decodes to 0 rather than being refused, and the request is
    // still dispatched.
    EXPECT_EQ(seen.confirmed.max_apdu, 0);
    // With the segmented bit set, two extra header octets (sequence number 4, window size 8) are
    // read before the service choice, so the data starts two octets later.
    EXPECT_EQ(seen.confirmed.sequence_number, 4);
    EXPECT_EQ(seen.confirmed.proposed_window_size, 8);
    EXPECT_EQ(seen.data, (Bytes{0xCC}));
    // A dispatched confirmed request produces no automatic reply; answering is left to the
    // handler.
    EXPECT_TRUE(seen.sent.empty());
}

TEST_F(Dispatcher, UnknownConfirmedServicesAreRejectedWithReasonNine) {
    // Service 20 is the slot cleared in SetUp; 30 and 200 are numbers the table does not serve.
    // All three must take the same reject path.
    for (uint8_t service : {uint8_t{20}, uint8_t{30}, uint8_t{200}}) {
        seen.sent.clear();
        Dispatch({0x00, 0x05, 0x47, service});
        ASSERT_EQ(seen.sent.size(), 1u) << int(service);
        // The reply echoes invoke ID 0x47 and carries reason 9, and it goes back to the MAC the
        // request came from.
        EXPECT_EQ(seen.sent[0], (Bytes{0x01, 0x00, 0x60, 0x47, 0x09}));
        EXPECT_EQ(seen.sent_to.mac[3], 9);
    }
    // No recording handler ran for any of the three requests.
    EXPECT_EQ(seen.calls, 0);

    // Without an UnrecognizedServiceHandler nothing answers.
    g_stack.handlers.UnrecognizedServiceHandler = nullptr;
    seen.sent.clear();
    Dispatch({0x00, 0x05, 0x47, 20});
    EXPECT_TRUE(seen.sent.empty());
}

TEST_F(Dispatcher, RejectToARoutedSourceGoesBackThroughItsNetwork) {
    // SNET 7, SLEN 1, SADR 0x33 in front of a confirmed request for service 20.
    Receive({0x01, 0x0C, 0x00, 0x07, 0x01, 0x33, 0x00, 0x05, 0x48, 20});
    ASSERT_EQ(seen.sent.size(), 1u);
    // The reply's NPDU names network 7 and address 0x33 as its destination so a router can forward
    // it, while the datalink target stays the MAC the request arrived from.
    EXPECT_EQ(seen.sent[0], (Bytes{0x01, 0x20, 0x00, 0x07, 0x01, 0x33, 0xFF, 0x60, 0x48, 0x09}));
    EXPECT_EQ(seen.sent_to.net, 7);
    EXPECT_EQ(seen.sent_to.mac[3], 9);
}

TEST_F(Dispatcher, UnconfirmedServicesBelowElevenReachTheirTable) {
    // Service 0 is served and its data reaches the handler. Services 11 and 0xFF are not
    // dispatched, so the count stays at 1.
    Dispatch({0x10, 0x00, 0xC4, 0x02});
    ASSERT_EQ(seen.kind, "unconfirmed");
    EXPECT_EQ(seen.data, (Bytes{0xC4, 0x02}));
    Dispatch({0x10, 11, 0x00});
    Dispatch({0x10, 0xFF});
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(Dispatcher, AcknowledgementsReachTheHandlerThatMatchesTheService) {
    uint8_t id = Outstanding();
    Dispatch({0x20, id, 15});  // WriteProperty: SimpleACK
    ASSERT_EQ(seen.kind, "simple");
    EXPECT_EQ(seen.invoke_id, id);
    // The ID was still held while the handler ran and is free once Dispatch returns.
    EXPECT_TRUE(seen.id_held_during_call);
    EXPECT_TRUE(InvokeIdFree(id));

    id = Outstanding();
    Dispatch({0x30, id, 12, 0x0C, 0x02});  // ReadProperty: ComplexACK
    ASSERT_EQ(seen.kind, "complex");
    EXPECT_EQ(seen.data, (Bytes{0x0C, 0x02}));
    EXPECT_TRUE(seen.id_held_during_call);
    EXPECT_TRUE(InvokeIdFree(id));

    id = Outstanding();
    Dispatch({0x3C, id, 0x02, 0x04, 14, 0x77});  // segmented ReadPropertyMultiple-ACK
    ASSERT_EQ(seen.calls, 3);
    // For a segmented ComplexACK, the sequence number and window size come before the service
    // choice, so 14 is read as the service and only 0x77 remains as data.
    EXPECT_TRUE(seen.complex.segmented_message);
    EXPECT_TRUE(seen.complex.more_follows);
    EXPECT_EQ(seen.complex.sequence_number, 2);
    EXPECT_EQ(seen.complex.proposed_window_size, 4);
    EXPECT_EQ(seen.data, (Bytes{0x77}));
}

TEST_F(Dispatcher, AckOfTheWrongShapeOrUnknownServiceIsDroppedAndKeepsTheId) {
    // One transaction serves every entry because each APDU is dropped without ending it.
    uint8_t id = Outstanding();
    const Bytes drops[] = {
        {0x20, id, 12},        // SimpleACK for a ComplexACK service
        {0x20, id, 30},        // unknown service
        {0x30, id, 15, 0x00},  // ComplexACK for a SimpleACK service
        {0x30, id, 31},
        {0x40, id, 0x00, 0x01},  // Segment-ACK
        {0x80, id, 0x00},        // no such PDU type
        {0xF0, id},
    };
    for (const Bytes& apdu : drops) Dispatch(apdu);
    EXPECT_EQ(seen.calls, 0);
    // Nothing matched a handled answer, so the ID is still taken after all seven APDUs.
    EXPECT_FALSE(InvokeIdFree(id));
}

TEST_F(Dispatcher, AnAckWithoutRegisteredHandlerStillFreesItsId) {
    // With every table cleared after SetUp, the matched SimpleACK has no handler, yet the
    // transaction still ends.
    ResetHandlerTables();
    uint8_t id = Outstanding();
    Dispatch({0x20, id, 15});
    EXPECT_TRUE(InvokeIdFree(id));
}

TEST_F(Dispatcher, EveryAnswerFreesItsInvokeIdAfterTheHandler) {
    // apdu_after_id omits the invoke ID; each iteration inserts a fresh ID from Outstanding()
    // after the first octet.
    struct Case {
        const char* kind;
        Bytes apdu_after_id;  // octet 0, then the rest after the invoke ID
    };
    const Case cases[] = {
        {"simple", {0x20, 0x0F}},
        {"complex", {0x30, 0x12, 0x09, 0x01}},
        {"error", {0x50, 0x0F, 0x91, 0x02, 0x91, 0x20}},
        {"reject", {0x60, 0x04}},
        {"abort", {0x71, 0x05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        uint8_t id = Outstanding();
        Bytes apdu = {c.apdu_after_id[0], id};
        apdu.insert(apdu.end(), c.apdu_after_id.begin() + 1, c.apdu_after_id.end());
        int before = seen.calls;
        Dispatch(apdu);
        EXPECT_EQ(seen.calls, before + 1);
        EXPECT_EQ(seen.kind, c.kind);
        EXPECT_EQ(seen.invoke_id, id);
        EXPECT_TRUE(seen.id_held_during_call);
        EXPECT_TRUE(InvokeIdFree(id));
    }
    // Only the last case, the Abort, sets these fields, so they show its reason octet and server
    // flag.
    EXPECT_EQ(seen.reason, 5);
    EXPECT_TRUE(seen.sent_by_server);
}

TEST_F(Dispatcher, ErrorForPrivateTransferWithOpeningTagGivesTheSameClassAndCode) {
    // Both forms must give class 5 and code 0x102; the second wraps the two values in opening and
    // closing tags, which the decoder steps over for service 18.
    const Bytes forms[] = {
        {0x50, 0x07, 18, 0x91, 0x05, 0x92, 0x01, 0x02},
        {0x50, 0x07, 18, 0x0E, 0x91, 0x05, 0x92, 0x01, 0x02, 0x0F},
    };
    for (Bytes apdu : forms) {
        seen.error_class = seen.error_code = 0;
        // Each form needs its own transaction because an answered request frees its ID.
        apdu[1] = Outstanding();
        Dispatch(apdu);
        EXPECT_EQ(seen.kind, "error");
        EXPECT_EQ(seen.error_class, 5u);
        EXPECT_EQ(seen.error_code, 0x102u);
    }
    EXPECT_EQ(seen.calls, 2);

    // Only ConfirmedPrivateTransfer steps over the tag; an error class that is
    // not an application Enumerated is malformed and dropped.
    const uint8_t id = Outstanding();
    // Both are dropped: service 12 does not step over the opening tag, and the next APDU's error
    // class is not an application Enumerated. Because neither ends the transaction, the same ID
    // serves both.
    Dispatch({0x50, id, 12, 0x0E, 0x91, 0x05, 0x91, 0x01});
    Dispatch({0x50, id, 12, 0x21, 0x05, 0x91, 0x01});
    EXPECT_EQ(seen.calls, 2);
}

TEST_F(Dispatcher, TruncatedApdusAreNeverReadPastTheirEnd) {
    struct Case {
        const char* name;
        Bytes apdu;
        size_t shortest_dispatched;  // prefixes shorter than this reach no handler
    };
    // Each case is cut to every length from 0 up to its full size; prefixes at or above
    // shortest_dispatched must call exactly one handler.
    const Case cases[] = {
        {"confirmed", {0x00, 0x05, 0x01, 0x0C, 0x0C, 0x00}, 4},
        {"confirmed segmented", {0x08, 0x05, 0x01, 0x00, 0x01, 0x0C, 0x0C}, 6},
        {"unconfirmed", {0x10, 0x00, 0xC4, 0x02, 0x00, 0x00, 0x01}, 2},
        {"simple ack", {0x20, 0x01, 0x0F}, 3},
        {"complex ack", {0x30, 0x01, 0x0C, 0x0C, 0x02}, 3},
        {"complex ack segmented", {0x38, 0x01, 0x00, 0x01, 0x0C, 0x0C}, 5},
        {"error", {0x50, 0x01, 0x0C, 0x91, 0x02, 0x92, 0x00, 0x20}, 8},
        {"error private transfer", {0x50, 0x01, 18, 0x0E, 0x91, 0x02, 0x91, 0x20, 0x0F}, 8},
        {"error extended length", {0x50, 0x01, 0x0C, 0x95, 0x02, 0x00, 0x02, 0x91, 0x20}, 9},
        {"error code longer than the APDU", {0x50, 0x01, 0x0C, 0x91, 0x02, 0x94, 0x00, 0x20}, 99},
        {"reject", {0x60, 0x01, 0x09}, 3},
        {"abort", {0x71, 0x01, 0x04}, 3},
    };
    for (const Case& c : cases) {
        for (size_t len = 0; len <= c.apdu.size(); ++len) {
            SCOPED_TRACE(std::string(c.name) + " length " + std::to_string(len));
            seen.calls = 0;
            // A fresh transaction for each length, since a dispatched answer frees ID 1.
            ResetTransactions();
            ASSERT_EQ(Outstanding(), 1);  // the invoke ID of every reply below
            Dispatch(Bytes(c.apdu.begin(), c.apdu.begin() + len));
            EXPECT_EQ(seen.calls, len >= c.shortest_dispatched ? 1 : 0);
        }
    }
}

TEST_F(Dispatcher, ReplyEndsARequestOnlyFromTheStationAskedAndWithItsInvokeId) {
    // Every kind of reply, after its invoke ID.
    const Bytes replies[] = {
        {0x20, 0x0F},                          // SimpleACK
        {0x30, 0x0C, 0x0C, 0x02},              // ComplexACK
        {0x50, 0x0C, 0x91, 0x02, 0x91, 0x20},  // Error
        {0x60, 0x04},                          // Reject
        {0x71, 0x05},                          // Abort
    };
    // Differs from Station(9) only in the last MAC octet.
    BacAddress other_port = Station(9);
    other_port.mac[5] = 0xC1;
    BacAddress routed = Station(9);  // the same MAC, but a station behind a router
    routed.net = 7;
    routed.len = 1;
    routed.adr[0] = 9;
    // Each sender changes one part of the reply's identity; only an exact match of both source
    // address and invoke ID may end the request.
    struct Sender {
        const char* name;
        BacAddress src;
        int id_offset;  // added to the request's invoke ID
        bool answers;
    } senders[] = {
        {"the station asked", Station(9), 0, true},
        {"another host", Station(10), 0, false},
        {"another port of the host asked", other_port, 0, false},
        {"a station behind a router", routed, 0, false},
        {"the station asked, another invoke ID", Station(9), 1, false},
    };
    for (const Bytes& reply : replies) {
        for (const Sender& from : senders) {
            SCOPED_TRACE(std::string(from.name) + ", reply type " + std::to_string(reply[0]));
            ResetTransactions();
            seen.calls = 0;
            const uint8_t id = Outstanding();
            // Sized up front: GCC 12 at -O3 takes an insert after a short
            // initializer list for an out-of-bounds copy (-Warray-bounds).
            Bytes apdu(reply.size() + 1);
            apdu[0] = reply[0];
            apdu[1] = static_cast<uint8_t>(id + from.id_offset);
            std::copy(reply.begin() + 1, reply.end(), apdu.begin() + 2);
            Dispatch(apdu, from.src);
            EXPECT_EQ(seen.calls, from.answers ? 1 : 0);
            // A reply that does not match leaves the ID taken; a matched one frees it.
            EXPECT_EQ(InvokeIdFree(id), from.answers);
        }
    }
}

TEST_F(Dispatcher, ReplyForNoRequestOrAfterTheLastRetryIsDropped) {
    seen.calls = 0;
    Dispatch({0x71, 0x05, 0x04});  // no request holds 5
    const uint8_t taken = NextInvokeId();  // an ID taken, its request not sent
    // This ID was reserved without StartTransaction, so no request holds it; the reply is ignored
    // and the ID stays reserved.
    Dispatch({0x71, taken, 0x04});
    EXPECT_FALSE(InvokeIdFree(taken));
    // With no retries, a single timeout period is enough to mark the transaction failed.
    g_stack.settings.ApduRetries = 0;
    const uint8_t failed = Outstanding();
    TransactionTimer(g_stack.settings.ApduTimeout);
    ASSERT_TRUE(InvokeIdFailed(failed));
    Dispatch({0x30, failed, 0x0C, 0x0C, 0x02});  // a late answer
    // The late ComplexACK neither reaches a handler nor clears the failed mark.
    EXPECT_TRUE(InvokeIdFailed(failed));
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(Dispatcher, ReceiveStepDispatchesOnlyWhatIsMeantForThisNode) {
    struct Case {
        const char* name;
        Bytes npdu;
        bool dispatched;
    };
    // Only local traffic and globally broadcast unconfirmed requests reach a handler. Confirmed
    // requests on the global broadcast, remote networks, other protocol versions, network-layer
    // messages, and short or malformed headers are dropped.
    const Case cases[] = {
        {"local confirmed", {0x01, 0x04, 0x00, 0x05, 0x01, 0x0C}, true},
        {"local unconfirmed", {0x01, 0x00, 0x10, 0x08}, true},
        {"global broadcast unconfirmed", {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 0x08}, true},
        {"global broadcast confirmed", {0x01, 0x24, 0xFF, 0xFF, 0x00, 0xFF, 0x00, 0x05, 0x01, 0x0C}, false},
        {"remote network", {0x01, 0x20, 0x00, 0x05, 0x00, 0xFF, 0x10, 0x08}, false},
        {"protocol version 2", {0x02, 0x00, 0x10, 0x08}, false},
        {"network-layer message", {0x01, 0x80, 0x00, 0x10, 0x08}, false},
        {"malformed header", {0x01, 0x20, 0xFF, 0xFF, 0x09}, false},
        {"header without APDU", {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF}, false},
        {"version only", {0x01}, false},
        {"nothing", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.calls = 0;
        Receive(c.npdu);
        EXPECT_EQ(seen.calls, c.dispatched ? 1 : 0);
    }
    // None of the dropped cases draws a reply either.
    EXPECT_TRUE(seen.sent.empty());
}

TEST_F(Dispatcher, RoutedSourceReachesTheHandlerWithItsNetworkAndMac) {
    // The NPDU carries source network 7 and a two-octet source address, which the handler receives
    // alongside the datalink MAC of Station(5).
    Receive({0x01, 0x08, 0x00, 0x07, 0x02, 0x33, 0x44, 0x10, 0x08}, Station(5));
    ASSERT_EQ(seen.kind, "unconfirmed");
    EXPECT_EQ(seen.src.net, 7);
    EXPECT_EQ(seen.src.len, 2);
    EXPECT_EQ(seen.src.adr[1], 0x44);
    EXPECT_EQ(seen.src.mac_len, 6);
    EXPECT_EQ(seen.src.mac[3], 5);
}

}  // namespace
}  // namespace tw::bacnet
