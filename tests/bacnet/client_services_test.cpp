/*
 * Checks the client-side request encoders, senders and reply decoders against exact octet strings.
 * Senders go through a datalink hook that appends each NPDU and its destination to the file-level
 * list sent. Before each test, the fixture resets settings, transactions and the address cache and
 * installs that hook. A successful confirmed sender returns an invoke ID, sends once and keeps its
 * transaction open; when it fails (no free ID, no cached address, a PDU too large), nothing is
 * sent and no transaction remains. Decoder tests feed well-formed, malformed and truncated inputs
 * and expect a failure code whenever the input does not decode.
 */
#include "bacnet/client_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bacnet/address_cache.h"
#include "bacnet/datalink.h"
#include "bacnet/encoding.h"
#include "bacnet/stack_settings.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"
#include "support/tag_walker.h"
#include "support/tshark_check.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;
using test::Hex;
using test::Octets;

// One captured send: where it went and a copy of its NPDU.
struct Sent {
    BacAddress dest;
    Bytes pdu;
};
// Global because Capture is installed as a plain function pointer and has no other place to store
// what it receives.
std::vector<Sent> sent;

// Returns the full length, so each send counts as successful.
int Capture(const BacAddress& dest, const uint8_t* pdu, size_t len) {
    sent.push_back({dest, Bytes(pdu, pdu + len)});
    return static_cast<int>(len);
}

// Fixed unicast destination used by the sender tests; they compare its six MAC octets with the
// captured destination.
BacAddress Controller() {
    BacAddress a;
    a.mac_len = 6;
    const uint8_t mac[6] = {127, 0, 0, 9, 0xBA, 0xC0};
    memcpy(a.mac, mac, sizeof mac);
    return a;
}

// A slot with invoke ID 0 counts as empty, so any nonzero ID means some transaction was left open.
bool AnyTransaction() {
    for (const TransactionSlot& slot : g_stack.transactions.slots) {
        if (slot.invoke_id != 0) return true;
    }
    return false;
}

class ClientServices : public ::testing::Test {
protected:
    void SetUp() override {
        sent.clear();
        ResetStackSettings();
        ResetTransactions();
        ClearAddressCache();
        SetDatalinkSendHook(Capture);
    }
    void TearDown() override {
        // Removing the hook stops later suites from appending to sent.
        SetDatalinkSendHook(nullptr);
        ResetTransactions();
        ClearAddressCache();
    }
};

// ---- Unconfirmed requests ----

TEST_F(ClientServices, WhoIsGoesToTheGlobalBroadcast) {
    SendWhoIs();
    SendWhoIsRange(1201, 1201);
    // Both ranges are within limits and are sent; their limits are encoded after the service
    // choice in the expected octets.
    SendWhoIsRange(0, 4194303);
    ASSERT_EQ(sent.size(), 3u);
    // NPDU: version 1, DNET present, DNET 0xFFFF, DLEN 0, hop count 255.
    EXPECT_EQ(Hex(sent[0].pdu.data(), sent[0].pdu.size()), "0120FFFF00FF1008");
    EXPECT_EQ(Hex(sent[1].pdu.data(), sent[1].pdu.size()), "0120FFFF00FF10080A04B11A04B1");
    EXPECT_EQ(Hex(sent[2].pdu.data(), sent[2].pdu.size()), "0120FFFF00FF100809001B3FFFFF");
    // The destination network is the global-broadcast value, matching the DNET written into the
    // NPDU.
    EXPECT_EQ(sent[0].dest.net, kGlobalBroadcastNet);
    // Unconfirmed requests open no transaction.
    EXPECT_FALSE(AnyTransaction());
}

TEST_F(ClientServices, WhoIsRangeOutsideTheInstancesIsNotSent) {
    // A low limit above the high one, and a high limit one past the largest accepted above, are
    // both refused with nothing sent.
    SendWhoIsRange(5, 4);
    SendWhoIsRange(0, 4194304);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ClientServices, TimeSynchronizationCarriesDateAndTime) {
    const BacDate date{2015, 12, 31, 4};
    const BacTime time{14, 30, 45, 0};
    // Sent unicast to the controller, with the date and time encoded after the service choice.
    SendTimeSynchronization(Controller(), date, time);
    ASSERT_EQ(sent.size(), 1u);
    // Unlike Who-Is, the NPDU carries no destination network fields, since the target is local.
    EXPECT_EQ(Hex(sent[0].pdu.data(), sent[0].pdu.size()), "01001006A4730C1F04B40E1E2D00");
    EXPECT_EQ(memcmp(sent[0].dest.mac, Controller().mac, 6), 0);
    EXPECT_FALSE(AnyTransaction());
}

// ---- Confirmed request encodings ----

TEST(ReadPropertyRequest, SendsOnlyTheFieldsThatApply) {
    struct Case {
        uint32_t type, instance, property, index;
        const char* hex;
    } cases[] = {
        {8, 1234, 77, kNoArrayIndex, "0005070C0C020004D2194D"},  // whole property: no [2]
        {8, 1234, 76, 3, "0005070C0C020004D2194C2903"},
        {20, 1, 10015, 0, "0005070C0C050000011A271F2900"},
        {1024, 1234, 77, kNoArrayIndex, "0005070C194D"},          // no [0]
        {8, 1234, 4194304, kNoArrayIndex, "0005070C0C020004D2"},  // no [1]
    };
    // The trailing comments mark which fields each case leaves out: the array index when it is
    // kNoArrayIndex, the object identifier for type 1024, and the property for 4194304.
    for (const Case& c : cases) {
        uint8_t out[32];
        size_t n = EncodeReadPropertyRequest(out, sizeof out, 7, c.type, c.instance, c.property, c.index);
        EXPECT_EQ(Hex(out, n), c.hex) << c.type << " " << c.property;
        // Every capacity short of the full length must yield 0, so the encoder must never return a
        // partial request.
        for (size_t cap = 0; cap < n; ++cap) {
            EXPECT_EQ(EncodeReadPropertyRequest(out, cap, 7, c.type, c.instance, c.property, c.index), 0u);
        }
    }
}

// Two objects: a trend log with the whole log-buffer size and one element of
// an array, and a device with its name.
struct RpmRequest {
    PropertyReference p85{85, kNoArrayIndex};
    PropertyReference p131{131, 2};
    PropertyReference p77{77, kNoArrayIndex};
    // The specs and references form singly linked lists; log leads to device through its next
    // pointer.
    ReadAccessSpec device{8, 99, &p77, nullptr};
    ReadAccessSpec log{20, 1, &p85, &device};
    // Linking p85 to p131 here gives the log spec two references, while the device spec keeps one.
    RpmRequest() { p85.next = &p131; }
};

TEST(ReadPropertyMultipleRequest, ListsObjectsAndReferencesInOrder) {
    RpmRequest r;
    uint8_t out[64];
    size_t n = EncodeReadPropertyMultipleRequest(out, sizeof out, 9, &r.log);
    EXPECT_EQ(Hex(out, n), "0005090E0C050000011E0955098319021F0C020000631E094D1F");
    for (size_t cap = 0; cap < n; ++cap) EXPECT_EQ(EncodeReadPropertyMultipleRequest(out, cap, 9, &r.log), 0u);
    // A null spec list encodes nothing.
    EXPECT_EQ(EncodeReadPropertyMultipleRequest(out, sizeof out, 9, nullptr), 0u);
}

// ---- Confirmed senders ----

TEST_F(ClientServices, ReadPropertyStartsATransactionAndSends) {
    // A nonzero return is the invoke ID; the transaction stays open until an answer arrives.
    uint8_t id = SendReadProperty(Controller(), 8, 1234, 77, kNoArrayIndex, 1476);
    ASSERT_NE(id, 0);
    ASSERT_EQ(sent.size(), 1u);
    // Expecting a reply, normal priority, local destination.
    EXPECT_EQ(Hex(sent[0].pdu.data(), sent[0].pdu.size()), "0104000501" "0C0C020004D2194D");
    EXPECT_FALSE(InvokeIdFree(id));
    EXPECT_FALSE(InvokeIdFailed(id));
}

TEST_F(ClientServices, TrendLogWriteUsesTheCachedAddress) {
    // EncodeValueList finds device 77 through the address cache, so it must be bound first.
    AddAddress(77, 1476, Controller());
    AppValue boolean;
    boolean.tag = kTagBoolean;
    boolean.value.boolean = true;
    AppValue object;
    object.context_specific = true;
    object.context_tag = 0;
    object.tag = kTagObjectId;
    object.value.object_id = ObjectId{0, 3};
    // Two values chained by next: a Boolean, then an object identifier with context tag 0, both
    // placed between the opening and closing tags in the expected hex.
    boolean.next = &object;
    // Returns the invoke ID of the request it sends, or 0 when nothing is sent.
    uint8_t id = EncodeValueList(77, 5, 132, &boolean);
    ASSERT_NE(id, 0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Hex(sent[0].pdu.data(), sent[0].pdu.size()),
              "0104" "000501" "0F" "0C05000005" "1984" "3E" "11" "0C00000003" "3F");
    EXPECT_EQ(memcmp(sent[0].dest.mac, Controller().mac, 6), 0);
}

TEST_F(ClientServices, TrendLogWriteToAnUnboundDeviceTakesNoInvokeId) {
    const uint8_t value[] = {0x11};
    // Device 77 has no cached address, so the call fails before any invoke ID is drawn.
    EXPECT_EQ(SendTrendLogWrite(77, 5, 85, value, sizeof value), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(g_stack.transactions.next_invoke_id, 0);  // NextInvokeId never ran
}

TEST_F(ClientServices, ValueListReachingAWholeApduIsNotSent) {
    AddAddress(77, 1476, Controller());
    AppValue text;
    text.tag = kTagCharacterString;
    std::string long_text(1000, 'x');
    CharStringSetText(&text.value.character_string, long_text.c_str());
    AppValue second = text;
    text.next = &second;
    // Two 1000-character strings cannot fit the 1476-octet APDU bound to device 77, so the request
    // is refused and leaves no transaction behind.
    EXPECT_EQ(EncodeValueList(77, 5, 85, &text), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(AnyTransaction());
}

// Each confirmed sender, given the maximum APDU of its destination.
using Sender = uint8_t (*)(uint32_t max_apdu);
// Working buffer for SendRpm, sized to the stack's largest PDU.
uint8_t rpm_buffer[kMaxPdu];

uint8_t SendRp(uint32_t max_apdu) { return SendReadProperty(Controller(), 8, 1234, 77, kNoArrayIndex, max_apdu); }
uint8_t SendRpm(uint32_t max_apdu) {
    RpmRequest r;
    return SendReadPropertyMultiple(rpm_buffer, sizeof rpm_buffer, Controller(), max_apdu, &r.log);
}
uint8_t SendWrite(uint32_t max_apdu) {
    // Rebinds device 77 with the given maximum APDU on each call, so the cache sets the limit for
    // this sender.
    AddAddress(77, max_apdu, Controller());
    const uint8_t value[] = {0x21, 0x05};
    return SendTrendLogWrite(77, 5, 85, value, sizeof value);
}

TEST_F(ClientServices, PduAsLongAsTheMaximumApduIsNotSent) {
    const struct {
        const char* name;
        Sender send;
    } senders[] = {{"ReadProperty", SendRp}, {"ReadPropertyMultiple", SendRpm}, {"WriteProperty", SendWrite}};
    for (const auto& s : senders) {
        // Calling SetUp again clears the captures, transactions and address cache between senders.
        SetUp();
        ASSERT_NE(s.send(1476), 0) << s.name;
        // Learns the PDU length under a generous limit; the same request must then fail when the
        // maximum APDU equals that length and succeed with one more.
        const size_t length = sent.at(0).pdu.size();
        ResetTransactions();
        sent.clear();

        EXPECT_EQ(s.send(static_cast<uint32_t>(length)), 0) << s.name;
        EXPECT_TRUE(sent.empty()) << s.name;
        EXPECT_FALSE(AnyTransaction()) << s.name;

        uint8_t id = s.send(static_cast<uint32_t>(length + 1));
        EXPECT_NE(id, 0) << s.name;
        ASSERT_EQ(sent.size(), 1u) << s.name;
        EXPECT_EQ(sent[0].pdu.size(), length) << s.name;
        EXPECT_FALSE(InvokeIdFree(id)) << s.name;
    }
}

TEST_F(ClientServices, NothingIsSentWithoutAFreeInvokeId) {
    // Takes the ID of every slot, so no sender can get one.
    for (size_t i = 0; i < kTransactionSlots; ++i) ASSERT_NE(NextInvokeId(), 0);
    EXPECT_EQ(SendRp(1476), 0);
    EXPECT_EQ(SendRpm(1476), 0);
    EXPECT_EQ(SendWrite(1476), 0);
    EXPECT_TRUE(sent.empty());
}

TEST_F(ClientServices, ReadPropertyMultipleThatDoesNotFitItsBufferReleasesTheId) {
    RpmRequest r;
    uint8_t small[16];
    // Sixteen octets cannot hold the 26-octet encoding shown earlier; the call must fail and leave
    // no transaction.
    EXPECT_EQ(SendReadPropertyMultiple(small, sizeof small, Controller(), 1476, &r.log), 0);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(AnyTransaction());
}

// The frames as an independent decoder reads them.
TEST_F(ClientServices, WiresharkReadsTheRequests) {
    if (!test::TsharkAvailable()) GTEST_SKIP() << "tshark not installed";
    AddAddress(77, 1476, Controller());
    SendWhoIs();
    SendWhoIsRange(1201, 1201);
    SendTimeSynchronization(Controller(), BacDate{2015, 12, 31, 4}, BacTime{14, 30, 45, 0});
    SendRp(1476);
    SendRpm(1476);
    SendWrite(1476);
    std::vector<Bytes> npdus;
    for (const Sent& s : sent) npdus.push_back(s.pdu);
    // tshark decodes each NPDU; every frame must be recognized as a BACnet application PDU and not
    // flagged as malformed.
    auto verdicts = test::DecodeNpdusWithTshark(npdus);
    ASSERT_EQ(verdicts.size(), npdus.size());
    for (const auto& v : verdicts) {
        EXPECT_TRUE(v.bacapp) << v.frame << ": " << v.info;
        EXPECT_FALSE(v.malformed) << v.frame << ": " << v.info;
    }
}

// ---- I-Am ----

TEST(IAm, EncodesAndDecodesTheFourFields) {
    uint8_t out[32];
    // Device 1201, maximum APDU 1476, segmentation 3 and vendor 935; the decoder must give back
    // exactly these four values.
    size_t n = EncodeIAm(out, sizeof out, 1201, 1476, 3, 935);
    EXPECT_EQ(Hex(out, n), "1000C4020004B12205C491032203A7");
    IAmData d;
    // Decoding starts two octets in, past the unconfirmed header and service choice, and must
    // consume everything that remains.
    ASSERT_EQ(DecodeIAm(out + 2, n - 2, &d), static_cast<int>(n - 2));
    EXPECT_EQ(d.device_instance, 1201u);
    EXPECT_EQ(d.max_apdu, 1476u);
    EXPECT_EQ(d.segmentation, 3);
    EXPECT_EQ(d.vendor_id, 935);
}

TEST(IAm, AcceptsOnlyADeviceWithValidFields) {
    struct Case {
        const char* hex;
        bool accepted;
        const char* why;
    } cases[] = {
        {"C4020004B1 2205C4 9103 2203A7", true, "well formed"},
        {"C4020004B1 2132 9100 24000000FF", true, "vendor in four octets"},
        {"C4020004B1 2205C4 9103 23 00FFFF", true, "vendor 65535"},
        {"C4000004B1 2205C4 9103 2203A7", false, "analog input, not a device"},
        {"C4020004B1 2205C4 9104 2203A7", false, "segmentation 4"},
        {"C4020004B1 2205C4 9103 23010000", false, "vendor 65536"},
        {"C3020004 2205C4 9103 2203A7", false, "object identifier of 3 octets"},
        {"0C020004B1 2205C4 9103 2203A7", false, "context-tagged object identifier"},
        {"C4020004B1 9105C4 9103 2203A7", false, "max APDU enumerated"},
        {"C4020004B1 2205C4 2103 2203A7", false, "segmentation unsigned"},
        {"C4020004B1 2205C4 9103 9203A7", false, "vendor enumerated"},
        {"C4020004B1 2205C4 9103", false, "vendor missing"},
        {"C4020004B1 2205C4 9103 2203", false, "vendor cut short"},
        {"C4020004B1 2505C4C4C4C4C4 9103 2203A7", false, "max APDU of five octets"},
        {"", false, "empty"},
    };
    // Per the cases, acceptance needs the expected application tag on each field, a device object,
    // segmentation up to 3, a vendor ID up to 65535 and no missing or short field.
    for (const Case& c : cases) {
        Bytes in = Octets(c.hex);
        IAmData d;
        // Preset so that a rejected input can be shown to leave the output unchanged.
        d.device_instance = 42;
        int r = DecodeIAm(in.data(), in.size(), &d);
        if (c.accepted) {
            EXPECT_EQ(r, static_cast<int>(in.size())) << c.why;
            EXPECT_EQ(d.device_instance, 1201u) << c.why;
        } else {
            EXPECT_EQ(r, -1) << c.why;
            EXPECT_EQ(d.device_instance, 42u) << c.why << ": output untouched";
        }
    }
}

TEST(IAm, TruncatedInputNeverReadsPastTheEnd) {
    Bytes whole = Octets("C4020004B1 2205C4 9103 2203A7");
    // Every strict prefix, including the empty one, must be refused.
    for (size_t len = 0; len < whole.size(); ++len) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(len));  // exact size: ASan sees any overread
        IAmData d;
        EXPECT_EQ(DecodeIAm(cut.data(), cut.size(), &d), -1) << len;
    }
}

// ---- ReadProperty-ACK ----

TEST(ReadPropertyAck, DecodesTheHeaderWithAndWithoutArrayIndex) {
    struct Case {
        const char* hex;
        uint32_t type, instance, property, index;
        const char* values;
    } cases[] = {
        {"0C020004D2194D3E7505004142433F3F", 8, 1234, 77, kNoArrayIndex, "7505004142433F"},
        {"0C020004D2194C29023EC4020004D23F", 8, 1234, 76, 2, "C4020004D2"},
        {"0C05000001 1A271F 3E 3F", 20, 1, 10015, kNoArrayIndex, ""},
    };
    for (const Case& c : cases) {
        Bytes in = Octets(c.hex);
        ReadPropertyAckData d;
        ASSERT_EQ(DecodeReadPropertyAck(in.data(), in.size(), &d), static_cast<int>(in.size())) << c.hex;
        EXPECT_EQ(d.object_type, c.type);
        EXPECT_EQ(d.object_instance, c.instance);
        EXPECT_EQ(d.property, c.property);
        EXPECT_EQ(d.array_index, c.index);
        // value_data covers the octets between the opening and closing tags, so an empty list
        // gives an empty string.
        EXPECT_EQ(Hex(d.value_data, d.value_len), c.values);
    }
}

TEST(ReadPropertyAck, RefusesMissingOrMisplacedTags) {
    // Each entry lacks or misplaces one tag, or announces more octets than it holds; all must
    // return -1.
    const char* cases[] = {
        "",
        "194D3E75020041 3F",                  // no [0]
        "0C020004D2 3E7502004 13F",           // no [1]
        "0C020004D2 194D 7502004 1",          // no opening tag 3
        "0C020004D2 194D 3E75020041",         // no closing tag 3
        "0C020004D2 194D 2D 3E75020041 3F",   // [2] of five octets announced, not there
        "0C020004D2 294D 193E 3F",            // [1] and [2] swapped
        "0B020004D2 194D 3E 3F",              // [0] of three octets
    };
    for (const char* hex : cases) {
        Bytes in = Octets(hex);
        ReadPropertyAckData d;
        EXPECT_EQ(DecodeReadPropertyAck(in.data(), in.size(), &d), -1) << hex;
    }
}

TEST(ReadPropertyAckValues, DecodesApplicationTaggedValues) {
    Bytes in = Octets("0C05000001 194D 3E 7400414243 2105 4400000000 3F");
    ReadAccessSpec access;
    // The decoder allocates the property list and the chained values on the heap;
    // FreePropertyReferences releases them at the end.
    ASSERT_EQ(DecodeReadPropertyAckValues(in.data(), in.size(), &access), static_cast<int>(in.size()));
    EXPECT_EQ(access.object_type, 20u);
    EXPECT_EQ(access.object_instance, 1u);
    ASSERT_NE(access.properties, nullptr);
    EXPECT_EQ(access.properties->property, 77u);
    EXPECT_EQ(access.properties->array_index, kNoArrayIndex);
    EXPECT_EQ(access.properties->next, nullptr);
    const AppValue* v = access.properties->value;
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->tag, kTagCharacterString);
    EXPECT_EQ(std::string(v->value.character_string.value, v->value.character_string.length), "ABC");
    ASSERT_NE(v = v->next, nullptr);
    EXPECT_EQ(v->tag, kTagUnsigned);
    EXPECT_EQ(v->value.unsigned_value, 5u);
    ASSERT_NE(v = v->next, nullptr);
    EXPECT_EQ(v->tag, kTagReal);
    EXPECT_EQ(v->next, nullptr);
    FreePropertyReferences(access.properties);
}

TEST(ReadPropertyAckValues, DecodesContextTaggedFieldsByProperty) {
    // log-device-object-property: [0] analog input 3, [1] present-value, [3] device 1201.
    Bytes in = Octets("0C05000001 1984 3E 0C00000003 1955 3C020004B1 3F");
    ReadAccessSpec access;
    ASSERT_GT(DecodeReadPropertyAckValues(in.data(), in.size(), &access), 0);
    const AppValue* v = access.properties->value;
    ASSERT_NE(v, nullptr);
    // Context tags carry no type, so the decoder picks each value's type from the property being
    // read, here 132; tags 0 and 3 become object identifiers and tag 1 an enumeration.
    EXPECT_TRUE(v->context_specific);
    EXPECT_EQ(v->context_tag, 0);
    EXPECT_EQ(v->tag, kTagObjectId);
    EXPECT_EQ(v->value.object_id.instance, 3u);
    ASSERT_NE(v = v->next, nullptr);
    EXPECT_EQ(v->context_tag, 1);
    EXPECT_EQ(v->tag, kTagEnumerated);
    EXPECT_EQ(v->value.enumerated, 85u);
    ASSERT_NE(v = v->next, nullptr);
    EXPECT_EQ(v->context_tag, 3);
    EXPECT_EQ(v->tag, kTagObjectId);
    EXPECT_EQ(v->value.object_id.type, 8u);
    EXPECT_EQ(v->next, nullptr);
    FreePropertyReferences(access.properties);
}

TEST(ReadPropertyAckValues, AValueThatDoesNotDecodeFreesEverything) {
    // Two good values, then an object identifier of two octets; then a nested
    // value closed by another tag number.
    const char* cases[] = {
        "0C05000001 194D 3E 2105 2106 C20001 3F",
        "0C05000001 1984 3E 0C00000003 2E 4F 3F",
        "0C05000001 194D 3E 2105 3F 3F",  // a closing tag before the last octet
    };
    for (const char* hex : cases) {
        Bytes in = Octets(hex);
        ReadAccessSpec access;
        // Each input fails partway through after some values were already allocated; the decoder
        // must release them itself.
        EXPECT_LT(DecodeReadPropertyAckValues(in.data(), in.size(), &access), 0) << hex;
        EXPECT_EQ(access.properties, nullptr) << hex;  // and ASan finds no leak
    }
}

TEST(ReadPropertyAckValues, EveryTruncationFailsWithoutLeaking) {
    Bytes whole = Octets("0C05000001 1984 3E 0C00000003 1955 3C020004B1 7400414243 3F");
    // Every prefix must fail and leave properties null, so any partial list built before the cut
    // is freed.
    for (size_t len = 0; len < whole.size(); ++len) {
        Bytes cut(whole.begin(), whole.begin() + static_cast<long>(len));
        ReadAccessSpec access;
        int r = DecodeReadPropertyAckValues(cut.data(), cut.size(), &access);
        EXPECT_LT(r, 0) << len;
        EXPECT_EQ(access.properties, nullptr) << len;
    }
}

}  // namespace
}  // namespace tw::bacnet
