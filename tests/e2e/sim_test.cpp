// The simulated controller `tarnwick-sim` as a separate process on real
// sockets, talked to through this project's stack from the test process.
//
// The test process first moves into a private network namespace (as root) so
// that nothing else on the host hears it; the simulator it starts shares the
// namespace. Without one the test runs on loopback aliases and a port that no
// other test uses. Each test starts its simulator, waits for its ready line
// and stops it at the end (SIGTERM, bounded wait, SIGKILL).
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/encoding.h"
#include "bacnet/handler_tables.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"
#include "bacnet/platform_socket.h"
#include "bacnet/private_transfer.h"
#include "bacnet/read_access.h"
#include "bacnet/stack_state.h"
#include "bacnet/transactions.h"
#include "bacnet/write_property.h"
#include "command/command_state.h"
#include "config/block_encoder.h"
#include "config/section_readers.h"
#include "support/config_fixture.h"
#include "support/private_network.h"
#include "support/sim_process.h"
#include "support/tshark_check.h"

namespace tw {
namespace {

using Bytes = std::vector<uint8_t>;

// One port for the client socket and every simulator device. StartSim passes it as --port, and At
// puts it into every destination address, so client and simulators differ only by IP address.
constexpr uint16_t kPort = 47831;  // no other test uses it
// The client and the simulated devices sit on separate 127.0.20.x loopback addresses. The
// simulator refuses two devices on one address, so a second device needs kSecondSimAddress.
constexpr const char* kClientAddress = "127.0.20.1";
constexpr const char* kSimAddress = "127.0.20.2";
constexpr const char* kSecondSimAddress = "127.0.20.3";
// The default wait for an answer in Answered and in the tests' Listen calls. The silent-device
// tests pass a shorter 300 ms instead.
constexpr int kReplyWaitMs = 3000;

// ---- What the test's own stack hears ----

enum class ReplyKind { kNone, kSimpleAck, kComplexAck, kError, kReject, kAbort };

// The latest confirmed answer heard. Every capture handler replaces it whole, so only one answer
// survives. kind kNone means nothing has arrived since the last Send. error_class and error_code
// are set only for kError, and reason only for kReject and kAbort.
struct Reply {
    ReplyKind kind = ReplyKind::kNone;
    uint8_t invoke_id = 0;
    uint8_t service = 0;
    Bytes data;  // service data of a ComplexACK
    uint32_t error_class = 0;
    uint32_t error_code = 0;
    uint8_t reason = 0;
};

// Everything the capture handlers record. iams keeps growing until SetUp resets it, while reply is
// overwritten by each answer.
struct Heard {
    std::vector<bacnet::IAmData> iams;
    Reply reply;
};
// File-level because the handler tables take plain functions whose void* context these handlers
// ignore. SetUp resets it so no test sees another's answers.
Heard heard;

// An I-Am that DecodeIAm cannot decode is dropped. A test waiting for it then fails by timeout.
void OnIAm(void*, const uint8_t* data, size_t len, const bacnet::BacAddress&) {
    bacnet::IAmData i;
    if (bacnet::DecodeIAm(data, len, &i) > 0) heard.iams.push_back(i);
}

// The service travels as a template argument because the handler's parameters do not name it.
// There is one instantiation per service registered below.
template <uint8_t kService>
void OnComplexAck(void*, const uint8_t* data, size_t len, const bacnet::BacAddress&, const bacnet::ComplexAckHeader& h) {
    // Cleared first so fields of an earlier answer of another kind, such as an error code, cannot
    // linger.
    heard.reply = Reply{};
    heard.reply.kind = ReplyKind::kComplexAck;
    heard.reply.invoke_id = h.invoke_id;
    heard.reply.service = kService;
    // The service data is kept so ReadPropertyValues and TransferParameters can decode it after
    // dispatch returns.
    heard.reply.data.assign(data, data + len);
}

// Registered only for WriteProperty, so a SimpleACK carries no service number.
void OnSimpleAck(void*, const bacnet::BacAddress&, uint8_t invoke_id) {
    heard.reply = Reply{};
    heard.reply.kind = ReplyKind::kSimpleAck;
    heard.reply.invoke_id = invoke_id;
}

void OnError(void*, const bacnet::BacAddress&, uint8_t invoke_id, uint32_t error_class, uint32_t error_code) {
    heard.reply = Reply{};
    heard.reply.kind = ReplyKind::kError;
    heard.reply.invoke_id = invoke_id;
    heard.reply.error_class = error_class;
    heard.reply.error_code = error_code;
}

void OnReject(void*, const bacnet::BacAddress&, uint8_t invoke_id, uint8_t reason) {
    heard.reply = Reply{};
    heard.reply.kind = ReplyKind::kReject;
    heard.reply.invoke_id = invoke_id;
    heard.reply.reason = reason;
}

// The final flag of the abort is not recorded; only the invoke ID and reason count.
void OnAbort(void*, const bacnet::BacAddress&, uint8_t invoke_id, uint8_t reason, bool) {
    heard.reply = Reply{};
    heard.reply.kind = ReplyKind::kAbort;
    heard.reply.invoke_id = invoke_id;
    heard.reply.reason = reason;
}

// Resets the shared tables before filling them, so nothing registered by another test stays.
// Complex ACKs are captured for ReadProperty, ReadPropertyMultiple and ConfirmedPrivateTransfer,
// and the simple ACK for WriteProperty. Errors are captured for those four services, and rejects
// and aborts for all.
void RegisterCaptureHandlers() {
    bacnet::ResetHandlerTables();
    bacnet::HandlerTables& h = bacnet::g_stack.handlers;
    h.UnconfirmedServiceTable[bacnet::kServiceIAm] = OnIAm;
    h.AckHandlerTable[bacnet::kServiceReadProperty].complex = OnComplexAck<bacnet::kServiceReadProperty>;
    h.AckHandlerTable[bacnet::kServiceReadPropertyMultiple].complex =
        OnComplexAck<bacnet::kServiceReadPropertyMultiple>;
    h.AckHandlerTable[bacnet::kServiceConfirmedPrivateTransfer].complex =
        OnComplexAck<bacnet::kServiceConfirmedPrivateTransfer>;
    h.AckHandlerTable[bacnet::kServiceWriteProperty].simple = OnSimpleAck;
    // These are the four confirmed services the tests send; an Error for any of them lands in
    // heard.reply.
    const uint8_t confirmed[] = {bacnet::kServiceReadProperty, bacnet::kServiceReadPropertyMultiple,
                                 bacnet::kServiceWriteProperty, bacnet::kServiceConfirmedPrivateTransfer};
    for (uint8_t s : confirmed) h.ErrorHandlerTable[s] = OnError;
    h.RejectHandler = OnReject;
    h.AbortHandler = OnAbort;
}

// ---- Requests ----

Bytes ReadPropertyApdu(uint32_t type, uint32_t instance, uint32_t property, uint32_t index = bacnet::kNoArrayIndex) {
    // 64 octets of room, trimmed to the encoded length. An encoded length below 4 leaves an APDU
    // that Send refuses.
    Bytes apdu(64);
    // Send writes a fresh invoke ID into octet 2 of every request, so whatever ID is encoded here
    // is replaced.
    apdu.resize(bacnet::EncodeReadPropertyRequest(apdu.data(), apdu.size(), 0, type, instance, property, index));
    return apdu;
}

// Vendor ID 935 matches the vendor_id every simulated device reports in its I-Am. Service number 0
// reads a block and 1 writes one, as ReadBlockApdu and WriteBlock use them.
Bytes PrivateTransferApdu(uint32_t service, const Bytes& params) {
    Bytes apdu(bacnet::kMaxApdu);
    bacnet::PrivateTransferData d;
    d.vendor_id = 935;
    d.service_number = service;
    d.parameters = params.data();
    d.parameters_len = params.size();
    apdu.resize(bacnet::EncodePrivateTransfer(apdu.data(), apdu.size(), 0, d));
    return apdu;
}

// Each parameter is an application-tagged one-octet unsigned (0x21 then the value): first the
// block type, then the index. Block replies begin with the same two pairs.
Bytes ReadBlockApdu(uint8_t type, uint8_t index) { return PrivateTransferApdu(0, {0x21, type, 0x21, index}); }

// The object type is fixed at 20, the type of the trend logs in the object-list. The value octets
// are sent exactly as given, so tests can write deliberately mistyped data such as an unsigned to
// object-name.
Bytes WritePropertyApdu(uint32_t instance, uint32_t property, const Bytes& values) {
    Bytes apdu(bacnet::kMaxApdu);
    apdu.resize(bacnet::EncodeWritePropertyRequest(apdu.data(), apdu.size(), 0, 20, instance, property, values.data(),
                                                   values.size()));
    return apdu;
}

// A ReadPropertyMultiple for one object asking only for property 8 (all, in BACnet's numbering).
// The simulator must then list every property of the object.
Bytes ReadAllApdu(uint32_t type, uint32_t instance) {
    bacnet::PropertyReference all;
    all.property = 8;
    bacnet::ReadAccessSpec access;
    access.object_type = type;
    access.object_instance = instance;
    access.properties = &all;
    Bytes apdu(256);
    apdu.resize(bacnet::EncodeReadPropertyMultipleRequest(apdu.data(), apdu.size(), 0, &access));
    return apdu;
}

// An application-tagged character string, used as the value of a WriteProperty.
Bytes TextValue(const char* text) {
    bacnet::CharString s;
    bacnet::CharStringSetText(&s, text);
    Bytes out(128);
    out.resize(bacnet::EncodeApplicationCharacterString(out.data(), out.size(), s));
    return out;
}

// ---- Replies ----

// The values of a ReadProperty-ACK, copied out of the decoder's list.
std::vector<bacnet::AppValue> ReadPropertyValues(const Reply& r) {
    std::vector<bacnet::AppValue> values;
    bacnet::ReadAccessSpec access;
    if (bacnet::DecodeReadPropertyAckValues(r.data.data(), r.data.size(), &access) < 0) return values;
    for (bacnet::PropertyReference* p = access.properties; p != nullptr; p = p->next) {
        for (bacnet::AppValue* v = p->value; v != nullptr; v = v->next) {
            // Each value is copied with its next pointer cleared, so the vector holds no links
            // into the list freed just below.
            values.push_back(*v);
            values.back().next = nullptr;
        }
    }
    bacnet::FreePropertyReferences(access.properties);
    return values;
}

// A non-string yields marker text rather than reading the wrong union member, so a failed
// comparison shows what went wrong.
std::string Text(const bacnet::AppValue& v) {
    if (v.tag != bacnet::kTagCharacterString) return "<not a character string>";
    return std::string(v.value.character_string.value, v.value.character_string.length);
}

// The parameters of a ConfirmedPrivateTransfer-ACK.
Bytes TransferParameters(const Reply& r) {
    bacnet::PrivateTransferData d;
    if (r.kind != ReplyKind::kComplexAck || bacnet::DecodePrivateTransferAck(r.data.data(), r.data.size(), &d) < 0) {
        return {};
    }
    return Bytes(d.parameters, d.parameters + d.parameters_len);
}

// The block inside a HEX image line of a block write.
Bytes BlockOfImageLine(const Bytes& apdu) {
    // 00 05 00 12 0A 03 A7 19 01 2E, the block, 2F
    if (apdu.size() < 11) return {};
    // Drops the ten header octets and the closing 0x2F. An 11-octet line gives an empty block, and
    // anything shorter is refused above.
    return Bytes(apdu.begin() + 10, apdu.end() - 1);
}

// A block as the encoder makes it from a section text.
Bytes EncodeSection(app::Command& ctx, const std::string& text, config::BlockType type, uint8_t index) {
    test::ConfigText config(ctx, text);
    const void* record = config::ReadSection(ctx, type, index);
    if (record == nullptr) return {};
    Bytes block(bacnet::kMaxApdu);
    block.resize(config::EncodeBlock(ctx, type, index, record, block.data(), block.size()));
    return block;
}

// An analog input section for slot 3 with every key set. The block tests compare against its
// encoding, both stored and refused.
const char kAnalogInput3[] =
    "Analog Input: 3\nInput Mode : VOLTAGE\nSensor Type : NONE\nCoefficient : 2.5, -1, 0\n"
    "Units : degrees-celsius\nFilter Time : 12\nObject Type : AI\nObject ID : 33\nName : Flow temp\n"
    "Description : supply side\nDevice Type : PT-x\n";

// ---- The fixture: the test's own node, and the simulator ----

class SimTest : public ::testing::Test {
protected:
    // The command context used to encode sections. Its StatusMessage explains an encoding that
    // came back empty.
    app::Command ctx;
    void SetUp() override {
        // The simulator binary is looked for in the build tree; without it every test here is
        // skipped rather than failed.
        if (test::SimBinary().empty()) GTEST_SKIP() << "tarnwick-sim is not built in " << TW_BINARY_DIR;
        // Without a namespace of its own the test stays on its own aliases and port.
        (void)test::PrivateNetworkProblem();
        // Socket ops, datalink, transactions and handlers are all reset because they live in
        // shared stack state that other tests also change.
        bacnet::SetSocketOps(nullptr);
        bacnet::ResetDatalink();
        bacnet::ResetTransactions();
        RegisterCaptureHandlers();
        heard = Heard{};
        // The port is set in the stack before DatalinkInit, which is given only the client
        // address.
        bacnet::g_stack.datalink.port = bacnet::PortToNetwork(kPort);
        // Skips rather than fails where the host allows no UDP socket on that address and port.
        if (!bacnet::DatalinkInit(kClientAddress)) {
            GTEST_SKIP() << "real sockets cannot be used here: no UDP socket on " << kClientAddress << ":" << kPort;
        }
    }

    void TearDown() override {
        // A simulator that ended in any other way than by SIGTERM failed (a
        // sanitizer report included).
        if (started_) {
            EXPECT_EQ(sim_.Stop(), 0) << sim_.Output();
        }
        // Leaves the shared stack with no socket and with reset handler tables for whatever runs
        // next.
        bacnet::ResetDatalink();
        bacnet::ResetHandlerTables();
    }

    // Starts the simulator and waits for the ready line of every device.
    void StartSim(std::vector<std::string> args, const std::vector<uint32_t>& instances) {
        // The simulator listens on the same port the client uses, so At can address it. Its output
        // goes to a log in the test's own temporary directory.
        args.push_back("--port");
        args.push_back(std::to_string(kPort));
        ASSERT_TRUE(sim_.Start(args, dir_.File("sim.log")));
        // Set as soon as the process exists, so TearDown stops it even when a wait below fails.
        started_ = true;
        for (uint32_t instance : instances) {
            // Each device gets up to 10 s to print its start line.
            ASSERT_TRUE(sim_.WaitFor("sim: device " + std::to_string(instance) + " (", 10000)) << sim_.Output();
        }
        // The simulator must then have printed one ready line per device; with two devices it must
        // print two.
        ASSERT_TRUE(WaitForCount("ready\n", instances.size())) << sim_.Output();
    }

    // Polls the simulator's output every 10 ms for up to 10 s. The search resumes one character
    // past each match, so every occurrence is counted.
    bool WaitForCount(const std::string& text, size_t count) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            std::string out = sim_.Output();
            size_t n = 0;
            for (size_t p = out.find(text); p != std::string::npos; p = out.find(text, p + 1)) ++n;
            if (n >= count) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    // Builds the 6-octet BACnet/IP MAC: the four IPv4 octets, then the two port octets, both
    // copied in network order.
    static bacnet::BacAddress At(const char* address) {
        bacnet::BacAddress a;
        uint32_t ip = bacnet::ParseDottedAddress(address);
        uint16_t port = bacnet::PortToNetwork(kPort);
        a.mac_len = 6;
        memcpy(a.mac, &ip, 4);
        memcpy(a.mac + 4, &port, 2);
        return a;
    }

    // Receives and dispatches until `done` holds or `timeout_ms` passed.
    bool Listen(int timeout_ms, const std::function<bool()>& done) {
        // done is checked before every receive, so a condition that already holds returns true
        // even with no time left. The deadline is checked only between receives, so the wait can
        // run one receive past it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        static uint8_t buffer[bacnet::kMaxMpdu];
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            bacnet::BacAddress source;
            uint16_t n = bacnet::DatalinkReceive(&source, buffer, 50);
            // Each received PDU is dispatched into the stack, which calls the capture handlers
            // that fill `heard`.
            if (n > 0) bacnet::ProcessReceivedPdu(nullptr, source, buffer, n);
        }
        return true;
    }

    // Sends one confirmed request with a new invoke ID: the ID, or 0 when
    // nothing was sent.
    uint8_t Send(Bytes apdu, const char* address = kSimAddress) {
        // Octets 2 and 3 must exist: the invoke ID goes into octet 2, and octet 3 names the
        // service.
        if (apdu.size() < 4) return 0;
        uint8_t invoke_id = NextInvokeId();
        apdu[2] = invoke_id;
        // Cleared so Answered cannot match an older answer that happens to carry the same ID.
        heard.reply = Reply{};
        bacnet::BacAddress dest = At(address);
        bacnet::NpduInfo info;
        // Marks the NPDU as a confirmed request, so the simulator knows an answer is expected.
        info.data_expecting_reply = true;
        uint8_t pdu[bacnet::kMaxPdu];
        size_t n = bacnet::EncodeNpdu(pdu, sizeof pdu, &dest, nullptr, info);
        // Nothing is sent if the NPDU failed to encode or the APDU does not fit after it in one
        // PDU.
        if (n == 0 || apdu.size() > sizeof pdu - n) return 0;
        memcpy(pdu + n, apdu.data(), apdu.size());
        // The stack takes a reply only for a request it knows was sent there.
        if (!bacnet::StartTransaction(invoke_id, dest, info, pdu, n + apdu.size())) return 0;
        // The invoke ID is returned only when the datalink reports octets sent; otherwise the
        // caller gets 0.
        return bacnet::DatalinkSend(dest, pdu, n + apdu.size()) > 0 ? invoke_id : 0;
    }

    // An ID of 0 means nothing was sent, so it fails at once. Otherwise only an answer carrying
    // this ID ends the wait, and late answers to other requests are ignored.
    bool Answered(uint8_t invoke_id, int timeout_ms = kReplyWaitMs) {
        return invoke_id != 0 && Listen(timeout_ms, [&] {
                   return heard.reply.kind != ReplyKind::kNone && heard.reply.invoke_id == invoke_id;
               });
    }

    // Sends one confirmed request and waits for its answer, in heard.reply.
    bool Exchange(const Bytes& apdu, const char* address = kSimAddress) { return Answered(Send(apdu, address)); }

    // A fresh invoke ID: an earlier request that was never answered keeps its own.
    uint8_t NextInvokeId() { return bacnet::NextInvokeId(); }

    // Uses EXPECT rather than ASSERT, so a missing or wrong answer still returns. The result is
    // then an empty vector, which the callers' size checks report.
    std::vector<bacnet::AppValue> ReadProperty(uint32_t type, uint32_t instance, uint32_t property,
                                               uint32_t index = bacnet::kNoArrayIndex) {
        EXPECT_TRUE(Exchange(ReadPropertyApdu(type, instance, property, index)));
        EXPECT_EQ(heard.reply.kind, ReplyKind::kComplexAck) << "property " << property;
        return ReadPropertyValues(heard.reply);
    }

    void ExpectError(const Bytes& apdu, uint32_t error_class, uint32_t error_code, const std::string& what) {
        ASSERT_TRUE(Exchange(apdu)) << what;
        EXPECT_EQ(heard.reply.kind, ReplyKind::kError) << what;
        EXPECT_EQ(heard.reply.error_class, error_class) << what;
        EXPECT_EQ(heard.reply.error_code, error_code) << what;
    }

    // The result code of a block write.
    int WriteBlock(const Bytes& block) {
        if (!Exchange(PrivateTransferApdu(1, block))) return -1;
        Bytes params = TransferParameters(heard.reply);
        if (params.size() < 2 || params[0] != 0x21) return -2;
        return params[1];
    }

    // Returns the parameters whole, header included. A block read back therefore compares equal to
    // the block that was written.
    Bytes ReadBlock(uint8_t type, uint8_t index) {
        EXPECT_TRUE(Exchange(ReadBlockApdu(type, index)));
        return TransferParameters(heard.reply);
    }

    // Holds the simulator log and any dump. Each test gets its own simulator, and started_ tells
    // TearDown whether there is one to stop.
    test::TempDir dir_;
    test::SimProcess sim_;
    bool started_ = false;
};

TEST_F(SimTest, WhoIsIsAnsweredWithIAmByEveryDeviceInRange) {
    // Two devices in one simulator, each on its own address.
    StartSim({"--device", std::string("1201@") + kSimAddress, "--device", std::string("1202@") + kSecondSimAddress,
              "--model", "QTR-5100MM"},
             {1201, 1202});
    auto count = [](uint32_t instance) {
        size_t n = 0;
        for (const auto& i : heard.iams) n += i.device_instance == instance;
        return n;
    };
    // A Who-Is ranged to 1202 alone; only 1202 may answer it.
    bacnet::SendWhoIsRange(1202, 1202);
    ASSERT_TRUE(Listen(kReplyWaitMs, [&] { return count(1202) == 1; })) << sim_.Output();
    // Each device answers in the order it heard: an I-Am of 1201 for the
    // ranged Who-Is would arrive before its answer to the unranged one.
    bacnet::SendWhoIs();
    ASSERT_TRUE(Listen(kReplyWaitMs, [&] { return count(1201) >= 1 && count(1202) == 2; })) << sim_.Output();
    // Exactly one I-Am from 1201, which shows it ignored the ranged Who-Is.
    EXPECT_EQ(count(1201), 1u);
    for (const auto& i : heard.iams) {
        // Every I-Am from either device carries the same maximum APDU, segmentation and vendor ID.
        EXPECT_EQ(i.max_apdu, 1476u);
        EXPECT_EQ(i.segmentation, 3);  // no segmentation
        EXPECT_EQ(i.vendor_id, 935);
    }
    const std::string log = sim_.Output();
    EXPECT_NE(log.find("1202: Who-Is 1202-1202\n"), std::string::npos) << log;
    EXPECT_NE(log.find("1201: Who-Is\n"), std::string::npos) << log;
}

TEST_F(SimTest, DeviceObjectAnswersTheGetInfoProperties) {
    StartSim({"--device", std::string("1201@") + kSimAddress, "--model", "QTR-5100MM", "--trend-logs", "3"}, {1201});
    // The device properties that must come back as non-empty character strings. Object-name
    // defaults to the model name plus the instance, and property 70 returns the --model text.
    struct {
        uint32_t property;
        const char* text;  // nullptr: any text
    } texts[] = {{77, "QTR-5100 1201"}, {70, "QTR-5100MM"}, {121, nullptr}, {44, nullptr}, {12, nullptr}};
    for (const auto& t : texts) {
        auto v = ReadProperty(8, 1201, t.property);
        ASSERT_EQ(v.size(), 1u) << t.property;
        ASSERT_EQ(v[0].tag, bacnet::kTagCharacterString) << t.property;
        if (t.text != nullptr) {
            EXPECT_EQ(Text(v[0]), t.text);
        }
        EXPECT_FALSE(Text(v[0]).empty()) << t.property;
    }
    // The device's date and time properties must come back with the date and time tags.
    auto date = ReadProperty(8, 1201, 56);
    ASSERT_EQ(date.size(), 1u);
    EXPECT_EQ(date[0].tag, bacnet::kTagDate);
    auto time_of_day = ReadProperty(8, 1201, 57);
    ASSERT_EQ(time_of_day.size(), 1u);
    EXPECT_EQ(time_of_day[0].tag, bacnet::kTagTime);

    // The wildcard instance reads the device itself.
    ASSERT_TRUE(Exchange(ReadPropertyApdu(8, bacnet::kWildcardInstance, 77)));
    // The header of the answer names the real instance, 1201, not the wildcard that was asked for.
    bacnet::ReadPropertyAckData ack;
    ASSERT_GT(bacnet::DecodeReadPropertyAck(heard.reply.data.data(), heard.reply.data.size(), &ack), 0);
    EXPECT_EQ(ack.object_instance, 1201u);

    // object-list: the device and its three trend logs, whole and by element.
    auto list = ReadProperty(8, 1201, 76);
    // Four elements: the device first, then trend logs 0 to 2.
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].value.object_id.type, 8u);
    EXPECT_EQ(list[0].value.object_id.instance, 1201u);
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i + 1].value.object_id.type, 20u);
        EXPECT_EQ(list[i + 1].value.object_id.instance, i);
    }
    // Element 0 of an array is its length.
    auto count = ReadProperty(8, 1201, 76, 0);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].value.unsigned_value, 4u);
    // Element 1 is the device, so element 3 is the second trend log, instance 1.
    auto third = ReadProperty(8, 1201, 76, 3);
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0].value.object_id.type, 20u);
    EXPECT_EQ(third[0].value.object_id.instance, 1u);
    // With four elements, index 5 is past the end.
    ExpectError(ReadPropertyApdu(8, 1201, 76, 5), 2, 42, "object-list past its end");
    ExpectError(ReadPropertyApdu(8, 1201, 9999), 2, 32, "unknown property");
    ExpectError(ReadPropertyApdu(8, 1201, 77, 1), 2, 50, "index on a property that is no array");
    ExpectError(ReadPropertyApdu(0, 1, 85), 1, 31, "an object the controller does not have");
    EXPECT_NE(sim_.Output().find("1201: ReadProperty device 1201 object-name\n"), std::string::npos) << sim_.Output();
}

TEST_F(SimTest, OverLongObjectListIsAbortedLikeARealController) {
    // 200 trend logs plus the device make 201 object-list entries.
    StartSim({"--device", std::string("1201@") + kSimAddress, "--trend-logs", "200", "--name", "Pump house"}, {1201});
    auto name = ReadProperty(8, 1201, 77);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(Text(name[0]), "Pump house");
    // 201 identifiers fit 1476 octets but not the 480 this requester accepts.
    Bytes whole = ReadPropertyApdu(8, 1201, 76);
    // Octet 1 of a confirmed request holds the maximum APDU the requester accepts.
    whole[1] = 0x03;  // maximum APDU accepted 480
    ASSERT_TRUE(Exchange(whole));
    EXPECT_EQ(heard.reply.kind, ReplyKind::kAbort);
    EXPECT_EQ(heard.reply.reason, 4);  // segmentation-not-supported
    // Element 201 is the last: element 1 is the device and elements 2 to 201 are trend logs 0 to
    // 199, so it holds instance 199.
    Bytes last = ReadPropertyApdu(8, 1201, 76, 201);
    last[1] = 0x03;
    ASSERT_TRUE(Exchange(last));
    auto element = ReadPropertyValues(heard.reply);
    ASSERT_EQ(element.size(), 1u);
    EXPECT_EQ(element[0].value.object_id.instance, 199u);
    // With octet 1 left unchanged, the same whole list is answered unsegmented, all 201 entries.
    EXPECT_EQ(ReadProperty(8, 1201, 76).size(), 201u);
}

TEST_F(SimTest, BlockWriteIsAcceptedAndReadBackIdentical) {
    StartSim({"--device", std::string("1201@") + kSimAddress, "--model", "QTR-5100MM"}, {1201});
    // Block type 1 in the reads below is the analog input type this section encodes to.
    Bytes block = EncodeSection(ctx, kAnalogInput3, config::kBlockAnalogInput, 3);
    ASSERT_FALSE(block.empty()) << ctx.StatusMessage;
    // A result of 0 means the block was accepted and stored.
    EXPECT_EQ(WriteBlock(block), 0);
    EXPECT_EQ(ReadBlock(1, 3), block);
    // A block never written reads as the factory default of its slot.
    Bytes other = ReadBlock(1, 4);
    ASSERT_GT(other.size(), 6u);
    // A block header is three tagged octets, type, index and version, so slot 4 reads as type 1,
    // index 4, version 0.
    EXPECT_EQ(Bytes(other.begin(), other.begin() + 6), (Bytes{0x21, 0x01, 0x21, 0x04, 0x21, 0x00}));
    EXPECT_NE(sim_.Output().find("1201: ConfirmedPrivateTransfer write block 1:3 result 0\n"), std::string::npos)
        << sim_.Output();
}

TEST_F(SimTest, BlockWritesAreCheckedLikeAController) {
    StartSim({"--device", std::string("1201@") + kSimAddress, "--model", "QTR-5100MM"}, {1201});
    // The optional keys at its end need the next section's header to stop at.
    Bytes general = EncodeSection(
        ctx, "Controller Type : QTR-5100\nTrend Log Groups : 0\nTrend Logs : 8\nFTP : DISABLED\nAnalog Input: 0\n",
        config::kBlockGeneral, 0);
    ASSERT_FALSE(general.empty()) << ctx.StatusMessage;
    Bytes analog = EncodeSection(ctx, kAnalogInput3, config::kBlockAnalogInput, 3);
    // Octet 3 holds the block index and octet 5 its version. Each copy changes just one of them to
    // get one specific refusal.
    Bytes index8 = analog;
    index8[3] = 8;
    Bytes version1 = analog;
    version1[5] = 1;
    struct {
        const char* what;
        Bytes block;
        int result;
    } cases[] = {
        {"general block of another model", general, 7},
        {"meter block on a Modbus model", {0x21, 0x05, 0x21, 0x00, 0x21, 0x00}, 3},
        {"analog input 8", index8, 1},
        {"block version 1", version1, 2},
        {"no block header", {0x71, 0x00}, 4},
    };
    // Each refusal has its own result code, from 1 for a bad index to 7 for another model's
    // general block.
    for (const auto& c : cases) EXPECT_EQ(WriteBlock(c.block), c.result) << c.what;
    // Nothing refused was stored.
    EXPECT_NE(ReadBlock(1, 3), analog);
    Bytes stored_general = ReadBlock(0, 0);
    ASSERT_GT(stored_general.size(), 8u);
    // Octet 7 of the general block is the controller type code. Code 2 is the one the replay cases
    // list for QTR-5100MM.
    EXPECT_EQ(stored_general[7], 2);  // U controller type: still QTR-5100MM
}

TEST_F(SimTest, WriteResultFaultAnswersEveryBlockWrite) {
    // --write-result 5 makes every block write answer 5.
    StartSim({"--device", std::string("1201@") + kSimAddress, "--model", "QTR-5100MM", "--write-result", "5"}, {1201});
    Bytes block = EncodeSection(ctx, kAnalogInput3, config::kBlockAnalogInput, 3);
    EXPECT_EQ(WriteBlock(block), 5);
    // Answering 5 also leaves the block unstored.
    EXPECT_NE(ReadBlock(1, 3), block);
}

TEST_F(SimTest, SilentDeviceAnswersNothing) {
    StartSim({"--device", std::string("1201@") + kSimAddress, "--silent"}, {1201});
    // Sent with Send rather than Exchange because no answer is expected.
    uint8_t id = Send(ReadPropertyApdu(8, 1201, 77));
    ASSERT_NE(id, 0);
    // Waiting for the simulator's "(ignored)" line first proves the request arrived, so the short
    // wait below checks only for an answer.
    ASSERT_TRUE(sim_.WaitFor("1201: ReadProperty device 1201 object-name (ignored)\n")) << sim_.Output();
    EXPECT_FALSE(Answered(id, 300));
    bacnet::SendWhoIs();
    EXPECT_TRUE(sim_.WaitFor("1201: Who-Is (ignored)\n")) << sim_.Output();
    EXPECT_FALSE(Listen(300, [] { return !heard.iams.empty(); }));
}

TEST_F(SimTest, SilentAfterAnswersOnlyTheFirstRequests) {
    // --silent-after 2 answers the first two requests and ignores every later one.
    StartSim({"--device", std::string("1201@") + kSimAddress, "--silent-after", "2"}, {1201});
    EXPECT_EQ(ReadProperty(8, 1201, 77).size(), 1u);
    EXPECT_EQ(ReadProperty(8, 1201, 70).size(), 1u);
    uint8_t id = Send(ReadPropertyApdu(8, 1201, 121));
    ASSERT_NE(id, 0);
    ASSERT_TRUE(sim_.WaitFor("1201: ReadProperty device 1201 vendor-name (ignored)\n")) << sim_.Output();
    EXPECT_FALSE(Answered(id, 300));
}

TEST_F(SimTest, TimeSynchronizationIsLoggedAndSetsTheClock) {
    StartSim({"--device", std::string("1201@") + kSimAddress}, {1201});
    // Year, month, day and weekday, matched by the simulator's log line. The time is hour, minute,
    // second and hundredths.
    bacnet::BacDate date{2026, 12, 12, 6};
    bacnet::BacTime time_of_day{19, 45, 3, 0};
    bacnet::SendTimeSynchronization(At(kSimAddress), date, time_of_day);
    ASSERT_TRUE(sim_.WaitFor("1201: TimeSynchronization 2026-12-12 weekday 6 19:45:03.00\n")) << sim_.Output();
    // The device's date now reads back as the date that was sent.
    auto read = ReadProperty(8, 1201, 56);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].value.date.year, 2026);
    EXPECT_EQ(read[0].value.date.month, 12);
    EXPECT_EQ(read[0].value.date.day, 12);
    EXPECT_EQ(read[0].value.date.weekday, 6);
}

TEST_F(SimTest, TrendLogsServeWhatTheReadoutExpects) {
    // Two trend logs give instances 0 and 1; the default name of instance 1 is TL1.
    StartSim({"--device", std::string("1201@") + kSimAddress, "--trend-logs", "2"}, {1201});
    ASSERT_TRUE(Exchange(ReadAllApdu(20, 1)));
    ASSERT_EQ(heard.reply.kind, ReplyKind::kComplexAck);
    bacnet::ReadAccessSpec access;
    ASSERT_GT(bacnet::DecodeReadPropertyMultipleAck(heard.reply.data.data(), heard.reply.data.size(), &access), 0);
    std::vector<uint32_t> order;
    std::vector<std::vector<uint8_t>> tags;
    // Records the order of the properties and the tag of every value of each, so both can be
    // checked below.
    for (bacnet::PropertyReference* p = access.properties; p != nullptr; p = p->next) {
        order.push_back(p->property);
        std::vector<uint8_t> t;
        for (bacnet::AppValue* v = p->value; v != nullptr; v = v->next) t.push_back(v->tag);
        tags.push_back(t);
        if (p->property == 77) {
            EXPECT_EQ(Text(*p->value), "TL1");
        }
        if (p->property == 134) {
            EXPECT_EQ(p->value->value.unsigned_value, 900u);
        }
        if (p->property == 10010) {
            EXPECT_EQ(p->value->value.unsigned_value, 128u);
        }
        if (p->property == 132) {
            EXPECT_TRUE(p->value->context_specific);
            EXPECT_EQ(p->value->value.object_id.type, 0u);  // analog-input 1
            EXPECT_EQ(p->value->value.object_id.instance, 1u);
            ASSERT_NE(p->value->next, nullptr);
            EXPECT_EQ(p->value->next->value.enumerated, 85u);  // present-value
        }
    }
    bacnet::FreePropertyReferences(access.properties);
    // The first spec's properties and any further specs the decoder chained after it are freed.
    bacnet::FreeReadAccessSpecs(access.next);
    // Thirteen standard properties come first, then 10000 to 10015, all in this exact order.
    std::vector<uint32_t> expected = {75, 77, 79, 28, 133, 142, 143, 197, 132, 134, 193, 195, 144};
    for (uint32_t p = 10000; p <= 10015; ++p) expected.push_back(p);
    ASSERT_EQ(order, expected);
    const std::vector<std::pair<uint32_t, std::vector<uint8_t>>> kinds = {
        {133, {bacnet::kTagBoolean}},           {142, {bacnet::kTagDate, bacnet::kTagTime}},
        {197, {bacnet::kTagEnumerated}},        {132, {bacnet::kTagObjectId, bacnet::kTagEnumerated}},
        {10001, {bacnet::kTagCharacterString}}, {10006, {bacnet::kTagUnsigned}},
        {10011, {bacnet::kTagBoolean}},  // typed by DataType 128: Boolean
        {10014, {bacnet::kTagBoolean}},
    };
    // Every property in the table is present, because the order check above already passed.
    for (const auto& [property, kind] : kinds) {
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == property) {
                EXPECT_EQ(tags[i], kind) << property;
            }
        }
    }

    // Writes are stored; typed values follow the DataType written.
    ASSERT_TRUE(Exchange(WritePropertyApdu(1, 77, TextValue("Boiler"))));
    EXPECT_EQ(heard.reply.kind, ReplyKind::kSimpleAck);
    auto name = ReadProperty(20, 1, 77);
    ASSERT_EQ(name.size(), 1u);
    EXPECT_EQ(Text(name[0]), "Boiler");
    // Writes 0xC4 as a one-octet unsigned into property 10010, replacing the 128 read above.
    // Property 10011 then changes from boolean to real.
    ASSERT_TRUE(Exchange(WritePropertyApdu(1, 10010, {0x21, 0xC4})));  // Floating Point, low, Hysteresis
    EXPECT_EQ(heard.reply.kind, ReplyKind::kSimpleAck);
    auto limit = ReadProperty(20, 1, 10011);
    ASSERT_EQ(limit.size(), 1u);
    EXPECT_EQ(limit[0].tag, bacnet::kTagReal);

    // Each wrong write must give its own error class and code: wrong value type, a read-only
    // property, an object that does not exist (only trend logs 0 and 1 do), and an index on a
    // non-array.
    ExpectError(WritePropertyApdu(1, 77, {0x21, 0x05}), 2, 9, "object-name written as a number");
    ExpectError(WritePropertyApdu(1, 75, {0xC4, 0x05, 0x00, 0x00, 0x01}), 2, 40, "object-identifier written");
    ExpectError(WritePropertyApdu(2, 77, TextValue("x")), 1, 31, "trend log 2 of 2");
    ExpectError(ReadPropertyApdu(20, 0, 77, 1), 2, 50, "index on object-name");
}

TEST_F(SimTest, FaultSwitchesAnswerLikeRealControllers) {
    StartSim({"--device", std::string("1201@") + kSimAddress, "--reject-rpm", "--reject-object-list",
              "--error-property", "vendor-name", "--no-local-date"},
             {1201});
    // --reject-rpm rejects every ReadPropertyMultiple.
    ASSERT_TRUE(Exchange(ReadAllApdu(20, 0)));
    EXPECT_EQ(heard.reply.kind, ReplyKind::kReject);
    EXPECT_EQ(heard.reply.reason, 9);  // unrecognized-service
    // --reject-object-list aborts the whole object-list, yet its length element is still answered.
    ASSERT_TRUE(Exchange(ReadPropertyApdu(8, 1201, 76)));
    EXPECT_EQ(heard.reply.kind, ReplyKind::kAbort);
    EXPECT_EQ(heard.reply.reason, 4);  // segmentation-not-supported
    auto count = ReadProperty(8, 1201, 76, 0);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].value.unsigned_value, 9u);
    // --error-property vendor-name and --no-local-date each turn one property into an
    // unknown-property error. The local time is still answered.
    ExpectError(ReadPropertyApdu(8, 1201, 121), 2, 32, "vendor-name");
    ExpectError(ReadPropertyApdu(8, 1201, 56), 2, 32, "local-date");
    EXPECT_EQ(ReadProperty(8, 1201, 57).size(), 1u);
}

TEST_F(SimTest, ConfigFileIsPreloaded) {
    // The golden image's first line is the general block write, the block a preloaded
    // configuration must reproduce.
    const std::string golden = test::ReadFile(test::SourcePath("tests/golden/qtr5100mm.hex"));
    std::string first_line = golden.substr(0, golden.find('\n'));
    ASSERT_FALSE(first_line.empty());
    StartSim({"--device", std::string("1201@") + kSimAddress, "--config", test::SourcePath("examples/qtr5100mm.txt")},
             {1201});
    EXPECT_NE(sim_.Output().find("(QTR-5100MM)"), std::string::npos);
    // The general block the simulator loaded from the text file equals the block Make HEX writes
    // for the same file.
    EXPECT_EQ(ReadBlock(0, 0), BlockOfImageLine(test::ImageLineBytes(first_line)));
    auto count = ReadProperty(8, 1201, 76, 0);
    ASSERT_EQ(count.size(), 1u);
    EXPECT_EQ(count[0].value.unsigned_value, 13u);  // the file's 12 trend logs and the device
}

// Set Config's requests replayed into a simulator: its dump on exit is the
// Make HEX image of the same file, line for line.
struct ReplayCase {
    const char* name;
    const char* model;
    int32_t model_code;
    const char* trend_logs;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class SimReplayTest : public SimTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(SimReplayTest, DumpAfterReplayingAnImageEqualsIt) {
    const ReplayCase& c = GetParam();
    const std::string golden = test::ReadFile(test::SourcePath(std::string("tests/golden/") + c.name + ".hex"));
    ASSERT_FALSE(golden.empty());
    // The simulator writes this dump when it exits.
    const std::string dump = dir_.File("dump.hex");
    StartSim({"--device", std::string("1201@") + kSimAddress, "--model", c.model, "--trend-logs", c.trend_logs,
              "--dump", dump},
             {1201});
    // The factory general block names the model.
    Bytes general = ReadBlock(0, 0);
    ASSERT_GT(general.size(), 7u);
    EXPECT_EQ(general[7], c.model_code);

    // Each golden line is one whole request APDU. Exchange sends it unchanged except for the
    // invoke ID that Send puts into octet 2.
    std::istringstream lines(golden);
    std::string line;
    size_t count = 0;
    while (std::getline(lines, line)) {
        Bytes apdu = test::ImageLineBytes(line);
        ASSERT_TRUE(Exchange(apdu)) << "line " << count + 1;
        // Octet 3 names the service. Every private transfer must answer result 0, and every other
        // line, a WriteProperty, a SimpleACK.
        if (apdu[3] == bacnet::kServiceConfirmedPrivateTransfer) {
            ASSERT_EQ(TransferParameters(heard.reply), (Bytes{0x21, 0x00})) << "line " << count + 1;
        } else {
            ASSERT_EQ(heard.reply.kind, ReplyKind::kSimpleAck) << "line " << count + 1;
        }
        ++count;
    }
    // Guards against a golden image truncated to a few lines still passing.
    EXPECT_GT(count, 33u);
    // The simulator is stopped first because it writes the dump only on exit.
    EXPECT_EQ(sim_.Stop(), 0) << sim_.Output();
    // Compared with == inside EXPECT_TRUE so two whole images are not printed on a failure.
    EXPECT_TRUE(test::ReadFile(dump) == golden) << "the dump differs from " << c.name << ".hex";
}

// The lambda names each instance after its example, such as qtr5100mm.
INSTANTIATE_TEST_SUITE_P(Examples, SimReplayTest,
                         ::testing::Values(ReplayCase{"qtr5100", "QTR-5100", 0, "8"},
                                           ReplayCase{"qtr5100wm", "QTR-5100WM", 1, "14"},
                                           ReplayCase{"qtr5100mm", "QTR-5100MM", 2, "12"},
                                           ReplayCase{"qtr5100mb", "QTR-5100MB", 3, "10"},
                                           ReplayCase{"qtr5100spmm", "QTR-5100SPMM", 10, "63"}),
                         [](const ::testing::TestParamInfo<ReplayCase>& case_info) { return std::string(case_info.param.name); });

// The command line, without the network.
TEST(SimCommandLine, RefusesWhatItCannotRun) {
    // These cases need only the binary, not a network.
    if (test::SimBinary().empty()) GTEST_SKIP() << "tarnwick-sim is not built in " << TW_BINARY_DIR;
    test::TempDir dir;
    // Each case gives the arguments, the exit status expected and a piece of text the output must
    // contain. A bad argument exits 2, a configuration of another model exits 1, and --help exits
    // 0.
    struct {
        std::vector<std::string> args;
        int status;
        const char* says;
    } cases[] = {
        {{}, 2, "no --device given"},
        {{"--device", "1201@127.0.20.2", "--model", "QTR-9"}, 2, "--model must be"},
        {{"--device", "1201@127.0.20.2", "--trend-logs", "201"}, 2, "--trend-logs must be"},
        {{"--device", "1201@127.0.20.2", "--device", "1202@127.0.20.2"}, 2, "two devices on address 127.0.20.2"},
        {{"--device", "1201@127.0.20.2", "--error-property", "no-such-property"}, 2, "--error-property"},
        {{"--device", "1201@127.0.20.2", "--block-fault", "later"}, 2, "--block-fault must be error, reject or abort"},
        {{"--device", "1201@127.0.20.2", "--model", "QTR-5100", "--config", test::SourcePath("examples/qtr5100mm.txt")},
         1,
         "is a QTR-5100MM configuration, but --model is QTR-5100"},
        {{"--swarm", "0"}, 2, "--swarm must be a number of controllers from 1 to 2000"},
        {{"--swarm", "2001"}, 2, "--swarm must be"},
        {{"--swarm", "10", "--device", "1201@127.0.20.2"}, 2, "give no --device"},
        {{"--swarm", "10", "--first", "4194300@127.0.20.2"}, 2, "reaches past device instance 4194302"},
        {{"--swarm", "10", "--first", "127.0.20.2"}, 2, "--first needs INSTANCE@ADDRESS"},
        {{"--swarm", "10", "--answer-spread", "60001"}, 2, "--answer-spread must be"},
        {{"--swarm", "10", "--background", "-1"}, 2, "--background must be"},
        {{"--help"}, 0, "only on loopback"},
        {{"--help"}, 0, "--swarm N"},
    };
    for (const auto& c : cases) {
        // Each case runs a fresh process and waits up to 10 s for it to exit.
        test::SimProcess sim;
        ASSERT_TRUE(sim.Start(c.args, dir.File("run.log")));
        EXPECT_EQ(sim.Wait(10000), c.status) << c.says;
        EXPECT_NE(sim.Output().find(c.says), std::string::npos) << sim.Output();
    }
}

}  // namespace
}  // namespace tw
