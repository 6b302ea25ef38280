/*
 * Exercises the ReadProperty service for the local device object, calling
 * HandleReadPropertyRequest directly or through ApduDispatch and catching every outgoing NPDU
 * through the datalink send hook in the shared vector sent. The fixture resets stack settings,
 * handler tables, the address cache and the local device around each test, installs a fixed clock
 * before InitLocalDevice, and registers ReadProperty and an I-Am handler so the services-supported
 * bit string has known content. Ask strips the two-octet local NPDU header and returns the APDU as
 * hex, which is compared with strings built by Text and Ack. Further tests cover error, reject and
 * abort answers, routed replies, and decoding by tshark when it is installed.
 */
#include "bacnet/local_device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bacnet/address_cache.h"
#include "bacnet/apdu_dispatch.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/handler_tables.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "support/tag_walker.h"
#include "support/tshark_check.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;
using test::Octets;

// One captured transmission: the destination and a copy of the NPDU octets.
struct Sent {
    BacAddress dest;
    Bytes pdu;
};
// Shared by Capture and the tests; Ask clears it before each request so index 0 is the answer to
// that request.
std::vector<Sent> sent;

// Send hook installed in SetUp; it reports the full length as sent so the stack treats every
// transmission as successful.
int Capture(const BacAddress& dest, const uint8_t* pdu, size_t len) {
    sent.push_back({dest, Bytes(pdu, pdu + len)});
    return static_cast<int>(len);
}

// Registered only so the unconfirmed table has an I-Am entry, which sets the I-Am bit in
// services-supported.
void IgnoreIAm(void*, const uint8_t*, size_t, const BacAddress&) {}

// Fixed reading behind the expected local-date, local-time, utc-offset and daylight-savings
// answers, for example -60 minutes encoded as "31C4".
LocalClockReading FakeClock() {
    LocalClockReading r;
    r.valid = true;
    r.date = BacDate{2024, 2, 29, 4};
    r.time = BacTime{13, 5, 9, 0};
    r.utc_offset_minutes = -60;
    r.daylight_savings = true;
    return r;
}

// Value-initialized, so valid is false and the device must report unspecified date and time.
LocalClockReading BrokenClock() { return LocalClockReading{}; }

// A local requester: six-octet MAC and no network, so replies carry a bare two-octet NPDU header.
BacAddress Requester() {
    BacAddress a;
    a.mac_len = 6;
    const uint8_t mac[6] = {127, 0, 0, 9, 0xBA, 0xC0};
    memcpy(a.mac, mac, sizeof mac);
    return a;
}

// Application-tagged character string, encoding 0.
std::string Text(const std::string& s) {
    // The length counts the encoding octet; "1.0" gives 4, so the head is "7400", while "server"
    // gives 7 and needs the extended form "750700".
    char head[8];
    size_t len = s.size() + 1;
    if (len <= 4) {
        snprintf(head, sizeof head, "%02X00", static_cast<unsigned>(0x70 | len));
    } else {
        snprintf(head, sizeof head, "75%02X00", static_cast<unsigned>(len));
    }
    return head + Hex(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

constexpr const char* kOwnObject = "0C023FFED3";  // [0] device 4194003

// ComplexACK of invoke ID 1 for the own device: [1] property, optional [2], {3 value }3.
std::string Ack(uint32_t property, const std::string& value, const std::string& index = "") {
    char prop[16];
    // Property 77 becomes "194D"; numbers above 255 take two octets, 10003 becoming "1A2713".
    if (property < 256) {
        snprintf(prop, sizeof prop, "19%02X", property);
    } else {
        snprintf(prop, sizeof prop, "1A%04X", property);
    }
    return std::string("30010C") + kOwnObject + prop + index + "3E" + value + "3F";
}

class LocalDevice : public ::testing::Test {
protected:
    // The clock must be set before InitLocalDevice, and the handlers and hook are installed after
    // the resets so the resets cannot clear them.
    void SetUp() override {
        sent.clear();
        ResetStackSettings();
        ResetHandlerTables();
        ClearAddressCache();
        ResetLocalDevice();
        SetLocalClock(FakeClock);
        InitLocalDevice();
        g_stack.handlers.ConfirmedServiceTable[kServiceReadProperty] = HandleReadPropertyRequest;
        g_stack.handlers.UnconfirmedServiceTable[kServiceIAm] = IgnoreIAm;
        SetDatalinkSendHook(Capture);
    }
    void TearDown() override {
        // Removing the hook keeps later tests from writing into sent.
        SetDatalinkSendHook(nullptr);
        ResetHandlerTables();
        ClearAddressCache();
        ResetLocalDevice();
    }

    // Hands the service data of a ReadProperty request (invoke ID 1) to the
    // service and returns the APDU of its one answer, in hexadecimal.
    static std::string Ask(const Bytes& data, ConfirmedRequestHeader header = Header(1476)) {
        // Cleared here so a stale answer from an earlier call cannot be mistaken for this one.
        sent.clear();
        HandleReadPropertyRequest(nullptr, data.data(), data.size(), Requester(), header);
        // Returns a readable mismatch instead of an APDU when the service sent nothing or more
        // than once.
        if (sent.size() != 1) return "answers: " + std::to_string(sent.size());
        const Bytes& pdu = sent[0].pdu;
        // Only a version 1 header with control octet 0, meaning no networks and no reply expected,
        // is accepted here; routed replies are checked separately.
        if (pdu.size() < 2 || pdu[0] != 1 || pdu[1] != 0) return "unexpected NPDU";
        return Hex(pdu.data() + 2, pdu.size() - 2);
    }
    static std::string Ask(const std::string& hex) { return Ask(Octets(hex)); }

    static Bytes Request(uint32_t type, uint32_t instance, uint32_t property, uint32_t index = kNoArrayIndex) {
        uint8_t out[32];
        size_t n = EncodeReadPropertyRequest(out, sizeof out, 1, type, instance, property, index);
        // The encoder writes a four-octet confirmed-request header first; the handler takes only
        // what follows.
        return Bytes(out + 4, out + n);  // service data only
    }
    static std::string AskOwn(uint32_t property, uint32_t index = kNoArrayIndex) {
        return Ask(Request(8, kLocalDeviceInstance, property, index));
    }

    // Invoke ID 1 matches the "01" that Ack and the error strings expect in their second octet.
    static ConfirmedRequestHeader Header(uint16_t max_apdu) {
        ConfirmedRequestHeader h;
        h.max_apdu = max_apdu;
        h.invoke_id = 1;
        return h;
    }
};

TEST_F(LocalDevice, AnswersEveryProperty) {
    const struct {
        uint32_t property;
        std::string value;
    } cases[] = {
        {11, "220BB8"},          // apdu-timeout 3000
        {12, Text("1.0")},       // application-software-version
        {24, "11"},              // daylight-savings-status
        {28, Text("server")},    // description
        {30, ""},                // device-address-binding, nothing bound
        {44, Text("1.30")},      // firmware-revision
        {56, "A47C021D04"},      // local-date 2024-02-29, Thursday
        {57, "B40D050900"},      // local-time 13:05:09.00
        {58, Text("USA")},       // location
        {62, "2205C4"},          // max-apdu-length-accepted 1476
        {70, Text("Tarnwick Configuration Utility")},
        {73, "2103"},            // number-of-apdu-retries
        {75, "C4023FFED3"},      // object-identifier
        {76, "C4023FFED3"},      // object-list
        {77, Text("SimpleServer")},
        {79, "9108"},            // object-type device
        {96, "85080100800000000000"},  // 55 bits, only Device (8)
        {97, "850707000800200000"},     // 41 bits: ReadProperty (12), I-Am (26)
        {98, "2101"},            // protocol-version
        {107, "9103"},           // segmentation-supported: no-segmentation
        {112, "9100"},           // system-status operational
        {119, "31C4"},           // utc-offset -60
        {120, "2100"},           // vendor-identifier
        {121, Text("Tarnwick")},
        {139, "210E"},           // protocol-revision 14
        {155, "2100"},           // database-revision
    };
    for (const auto& c : cases) {
        std::string value;
        // Spaces in an expected value are dropped so it can be written in readable groups.
        for (char ch : c.value) {
            if (ch != ' ') value += ch;
        }
        EXPECT_EQ(AskOwn(c.property), Ack(c.property, value)) << "property " << c.property;
    }
}

TEST_F(LocalDevice, FollowsSettingsAndRevision) {
    // 10000 is 0x2710, expected as "222710"; the answer follows the settings at read time.
    g_stack.settings.ApduTimeout = 10000;
    g_stack.settings.ApduRetries = 0;
    // Two bumps from the reset value 0 make database-revision read as 2.
    BumpDatabaseRevision();
    BumpDatabaseRevision();
    EXPECT_EQ(AskOwn(11), Ack(11, "222710"));
    EXPECT_EQ(AskOwn(73), Ack(73, "2100"));
    EXPECT_EQ(AskOwn(155), Ack(155, "2102"));
}

TEST_F(LocalDevice, UnreadableClockGivesUnspecifiedDateAndTime) {
    SetLocalClock(BrokenClock);
    EXPECT_EQ(AskOwn(56), Ack(56, "A4FFFFFFFF"));
    EXPECT_EQ(AskOwn(57), Ack(57, "B4FFFFFFFF"));
}

TEST_F(LocalDevice, SystemClockFollowsTheTimeZone) {
    // The pointer from getenv may not survive setenv, so its text is copied into restore first.
    const char* saved = getenv("TZ");
    std::string restore = saved != nullptr ? saved : "";
    const struct {
        const char* tz;
        int32_t west_minutes;
    } zones[] = {{"UTC0", 0}, {"EST5EDT", 300}, {"CET-1CEST", -60}, {"IST-5:30", -330}};
    for (const auto& z : zones) {
        // west_minutes is positive west of UTC, so EST5EDT expects 300 and IST-5:30 expects -330.
        setenv("TZ", z.tz, 1);
        LocalClockReading r = ReadSystemClock();
        ASSERT_TRUE(r.valid) << z.tz;
        EXPECT_EQ(r.utc_offset_minutes, z.west_minutes) << z.tz;
        EXPECT_EQ(r.date.weekday, WeekdayOf(r.date.year, r.date.month, r.date.day)) << z.tz;
        EXPECT_GE(r.date.year, 2024) << z.tz;
        EXPECT_EQ(r.time.hundredths, 0) << z.tz;
    }
    if (saved != nullptr) {
        setenv("TZ", restore.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    // Makes the C library pick up the restored TZ for whatever runs next.
    tzset();
}

TEST_F(LocalDevice, WildcardInstanceReadsAsTheOwnDevice) {
    EXPECT_EQ(Ask(Request(8, kWildcardInstance, 77)), Ack(77, Text("SimpleServer")));
    // 1234 is 0x4D2, visible in both the echoed object and the returned identifier of the expected
    // answer.
    SetLocalDeviceInstance(1234);
    EXPECT_EQ(Ask(Request(8, kWildcardInstance, 75)), "30010C0C020004D2194B3EC4020004D23F");
}

TEST_F(LocalDevice, ObjectListAsArray) {
    // Index 0 yields the element count, 1 here since the device is the only object; the index is
    // echoed as "2900".
    EXPECT_EQ(AskOwn(76, 0), Ack(76, "2101", "2900"));
    EXPECT_EQ(AskOwn(76, 1), Ack(76, "C4023FFED3", "2901"));
    // Any index past the count is an invalid-array-index error, not an abort.
    EXPECT_EQ(AskOwn(76, 2), "50010C9102912A");  // property / invalid-array-index
}

TEST_F(LocalDevice, ErrorsNameClassAndCode) {
    const struct {
        Bytes request;
        const char* answer;
        const char* why;
    } cases[] = {
        {Request(0, 1, 85), "50010C9101911F", "analog input: object / unknown-object"},
        {Request(8, 1234, 77), "50010C9101911F", "another device: object / unknown-object"},
        {Request(8, kLocalDeviceInstance, 85), "50010C91029120", "present-value: property / unknown-property"},
        {Request(8, kLocalDeviceInstance, 10), "50010C91029120", "below 11"},
        {Request(8, kLocalDeviceInstance, 156), "50010C91029120", "above 155"},
        {Request(8, kLocalDeviceInstance, 152), "50010C91029120", "active-cov-subscriptions has no value"},
        {Request(8, kLocalDeviceInstance, 77, 1), "50010C91029132", "object-name: property-is-not-an-array"},
        {Request(8, kLocalDeviceInstance, 97, 0), "50010C91029132", "bit string: property-is-not-an-array"},
    };
    // The message names the case, since several expect the same octets.
    for (const auto& c : cases) EXPECT_EQ(Ask(c.request), c.answer) << c.why;
}

TEST_F(LocalDevice, MalformedRequestsAreRejected) {
    const struct {
        const char* request;
        const char* answer;
        const char* why;
    } cases[] = {
        {"0C023FFED319", "600105", "6 octets: missing-required-parameter"},
        {"", "600105", "empty"},
        {"194D0C023FFED3", "600104", "[1] first: invalid-tag"},
        {"0C023FFED32901", "600104", "[1] missing: invalid-tag"},
        {"0B023FFF194D00", "600104", "[0] of three octets"},
        {"0C023FFED31D4D4D4D4D4D", "600104", "[1] of five octets"},
        {"0C023FFED3194D2D050101010101", "600104", "[2] of five octets"},
        {"0C023FFED3194D00", "600107", "trailing octet: too-many-arguments"},
        {"0C023FFED3194C290129", "600107", "[2] twice"},
    };
    // Each answer is a reject with invoke ID 1; the reason octet tells the cases apart as noted.
    for (const auto& c : cases) EXPECT_EQ(Ask(c.request), c.answer) << c.why;
}

TEST_F(LocalDevice, SegmentedRequestIsAborted) {
    ConfirmedRequestHeader h = Header(1476);
    // A segmented request is answered with the same abort as an oversized answer, whatever
    // max-apdu allows.
    h.segmented_message = true;
    h.more_follows = true;
    EXPECT_EQ(Ask(Request(8, kLocalDeviceInstance, 77), h), "710104");
}

TEST_F(LocalDevice, AnswerLongerThanTheRequesterAcceptsIsAborted) {
    const std::string ack = Ack(77, Text("SimpleServer"));
    // Two hex digits per octet, so length is the APDU size that just fits.
    const uint16_t length = static_cast<uint16_t>(ack.size() / 2);
    EXPECT_EQ(Ask(Request(8, kLocalDeviceInstance, 77), Header(length)), ack);
    // A max_apdu of 0 is treated as unknown and aborts even a short answer.
    EXPECT_EQ(Ask(Request(8, kLocalDeviceInstance, 77), Header(length - 1)), "710104");
    EXPECT_EQ(Ask(Request(8, kLocalDeviceInstance, 77), Header(0)), "710104");  // unknown max-APDU code
}

TEST_F(LocalDevice, ServicesSupportedFollowTheRegisteredHandlers) {
    ResetHandlerTables();
    g_stack.handlers.ConfirmedServiceTable[kServiceReadProperty] = HandleReadPropertyRequest;
    // Bits are counted from the most significant bit of each octet, so bit 0 alone makes the first
    // octet 80.
    g_stack.handlers.ConfirmedServiceTable[0] = HandleReadPropertyRequest;   // bit 0
    g_stack.handlers.ConfirmedServiceTable[26] = HandleReadPropertyRequest;  // bit 35
    g_stack.handlers.ConfirmedServiceTable[29] = HandleReadPropertyRequest;  // bit 39
    g_stack.handlers.UnconfirmedServiceTable[8] = IgnoreIAm;                 // bit 34
    g_stack.handlers.UnconfirmedServiceTable[9] = IgnoreIAm;                 // bit 36
    g_stack.handlers.UnconfirmedServiceTable[10] = IgnoreIAm;                // bit 40
    // Neither the unrecognized-service handler nor ack handlers set any services-supported bit.
    g_stack.handlers.UnrecognizedServiceHandler = HandleReadPropertyRequest;  // counts for nothing
    g_stack.handlers.AckHandlerTable[14].complex = nullptr;
    // Octets: bits 0-7 80, 8-15 08, 16-23 00, 24-31 00, 32-39 39, 40 80.
    EXPECT_EQ(AskOwn(97), Ack(97, "850707800800003980"));
}

TEST_F(LocalDevice, AddressBindingsListBoundDevicesInTableOrder) {
    BacAddress local = Requester();
    // AddAddress binds the device at once, so it is listed even though no I-Am was seen.
    AddAddress(1234, 1476, local);
    uint32_t max_apdu = 0;
    BacAddress ignored;
    // BindRequest reserves an entry for 555 but finds no address, and such entries stay out of the
    // list.
    EXPECT_FALSE(BindRequest(555, &max_apdu, &ignored));  // reserved, not bound: not listed
    BacAddress routed;
    routed.mac_len = 6;
    routed.net = 5;
    routed.len = 1;
    routed.adr[0] = 0x0A;
    AddAddress(77, 480, routed);
    EXPECT_EQ(AskOwn(30), Ack(30,
                              "C4020004D2" "2100" "65067F000009BAC0"   // 1234, network 0, MAC
                              "C40200004D" "2105" "610A"));             // 77, network 5, remote address
}

TEST_F(LocalDevice, AddressBindingsBeyondTheRoomAreAborted) {
    BacAddress a = Requester();
    // Filling every cache slot with a distinct MAC makes the binding list too long for the APDU,
    // so the service aborts instead of truncating it.
    for (uint32_t device = 1; device <= kAddressCacheSize; ++device) {
        a.mac[3] = static_cast<uint8_t>(device);
        AddAddress(device, 1476, a);
    }
    EXPECT_EQ(AskOwn(30), "710104");
}

TEST_F(LocalDevice, AnswersARoutedRequesterThroughItsNetwork) {
    BacAddress routed = Requester();
    // Setting net and adr makes the reply go to network 5, so the NPDU carries DNET, DLEN, DADR
    // and a hop count.
    routed.net = 5;
    routed.len = 1;
    routed.adr[0] = 0x0A;
    Bytes data = Request(8, kLocalDeviceInstance, 79);
    HandleReadPropertyRequest(nullptr, data.data(), data.size(), routed, Header(1476));
    ASSERT_EQ(sent.size(), 1u);
    // No reply expected, DNET 5, DLEN 1, DADR 0A, hop count 255.
    EXPECT_EQ(Hex(sent[0].pdu.data(), sent[0].pdu.size()), "0120000501" "0AFF" + Ack(79, "9108"));
    EXPECT_EQ(sent[0].dest.net, 5);
}

TEST_F(LocalDevice, ReachedThroughTheDispatcher) {
    // The request carries invoke ID 7, which the reply must echo.
    Bytes apdu = Octets("00 00 07 0C 0C023FFED3 194D");  // max APDU code 0: 50 octets
    ApduDispatch(nullptr, Requester(), apdu.data(), apdu.size());
    ASSERT_EQ(sent.size(), 1u);
    std::string want = Ack(77, Text("SimpleServer"));
    // Characters 2 and 3 hold the invoke ID that Ack fixes at 01.
    want.replace(2, 2, "07");
    EXPECT_EQ(Hex(sent[0].pdu.data() + 2, sent[0].pdu.size() - 2), want);
}

// The answers as an independent decoder reads them.
TEST_F(LocalDevice, WiresharkReadsTheAnswers) {
    // Skipped rather than failed when the external decoder is absent.
    if (!test::TsharkAvailable()) GTEST_SKIP() << "tshark not installed";
    AddAddress(1234, 1476, Requester());
    std::vector<Bytes> npdus;
    const uint32_t properties[] = {11, 12, 24, 30, 56, 57, 76, 77, 96, 97, 119, 155};
    for (uint32_t p : properties) {
        Ask(Request(8, kLocalDeviceInstance, p));
        npdus.push_back(sent.at(0).pdu);
    }
    // Adds one error answer so the decoder also sees an Error PDU.
    Ask(Request(0, 1, 85));
    npdus.push_back(sent.at(0).pdu);
    // Each verdict is expected to show the frame as BACnet application data with nothing flagged
    // as malformed.
    auto verdicts = test::DecodeNpdusWithTshark(npdus);
    ASSERT_EQ(verdicts.size(), npdus.size());
    for (const auto& v : verdicts) {
        EXPECT_TRUE(v.bacapp) << v.frame << ": " << v.info;
        EXPECT_FALSE(v.malformed) << v.frame << ": " << v.info;
    }
}

}  // namespace
}  // namespace tw::bacnet
