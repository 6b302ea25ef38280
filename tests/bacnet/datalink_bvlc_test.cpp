// The BACnet/IP datalink over the in-memory socket layer: start-up, the
// BVLC functions of the receive path, BBMD duties and the choice of
// function and target when sending. Every address is a loopback one.
#include <algorithm>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/debug_trace.h"
#include "support/fake_socket.h"
#include "bacnet/limits.h"
#include "bacnet/socket_error_text.h"
#include "bacnet/stack_state.h"
#include "bacnet/wait_hook.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

// Ip and Port turn readable values into the network-order forms that the datalink and the fake
// socket layer store, so expectations can be written as plain text and host port numbers.
uint32_t Ip(const char* text) { return ParseDottedAddress(text); }
uint16_t Port(uint16_t host_port) { return PortToNetwork(host_port); }

std::string Where(uint32_t address, uint16_t port) {
    char text[16];
    FormatDottedAddress(address, text, sizeof text);
    return std::string(text) + ":" + std::to_string(PortToHost(port));
}

// Builds a BVLL message: type octet 0x81, the function, a two-octet big-endian length that counts
// the four header octets, then the payload.
Bytes Bvll(uint8_t function, const Bytes& payload) {
    // Sized up front: GCC 12 at -O3 takes an insert after a short
    // initializer list for an out-of-bounds copy (-Warray-bounds).
    Bytes m(4 + payload.size());
    m[0] = 0x81;
    m[1] = function;
    std::copy(payload.begin(), payload.end(), m.begin() + 4);
    // The length is written last because it is taken from the finished vector; kWhoIs as payload
    // gives 8 octets, so m[2] is 0 and m[3] is 8.
    m[2] = static_cast<uint8_t>(m.size() >> 8);
    m[3] = static_cast<uint8_t>(m.size());
    return m;
}

// Six octets of a B/IP address, optionally followed by a mask.
Bytes Bip(const char* address, uint16_t port, const char* mask = nullptr) {
    // PutBipAddress fills the six octets (four of address, two of port); with a mask, the parsed
    // mask's four octets are appended in their in-memory order, giving a ten-octet BDT record.
    Bytes b(6);
    PutBipAddress(b.data(), Ip(address), Port(port));
    if (mask != nullptr) {
        uint32_t m = Ip(mask);
        const auto* p = reinterpret_cast<const uint8_t*>(&m);
        b.insert(b.end(), p, p + 4);
    }
    return b;
}

// Joins the parts in the order given, as a BDT, an FDT or a Forwarded-NPDU payload is laid out.
Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// A BVLC-Result is always six octets long, with the result code big-endian in the last two; 0x0030
// becomes 0x00, 0x30, and 0 means success.
Bytes Result(uint16_t code) { return {0x81, 0x00, 0x00, 0x06, static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)}; }

const Bytes kWhoIs = {0x01, 0x00, 0x10, 0x08};  // NPDU of an unranged Who-Is

// One outgoing datagram as destination text plus octets; the defaulted equality lets whole vectors
// of them be checked with a single EXPECT_EQ.
struct Sent {
    std::string to;
    Bytes data;
    bool operator==(const Sent&) const = default;
};

// gtest calls this overload to print a Sent when an expectation fails, so a mismatch shows the
// target and every octet in hex.
void PrintTo(const Sent& s, std::ostream* os) {
    *os << s.to << " [";
    for (uint8_t b : s.data) *os << ' ' << std::hex << static_cast<int>(b);
    *os << " ]";
}

// Lines handed to the debug trace sink, in order; SetUp and BbmdTest clear it, so each test sees
// only the lines of its own steps.
std::vector<std::string> traces;
void CollectTrace(const char* line) { traces.emplace_back(line); }

constexpr const char* kOwn = "127.0.20.10";
constexpr const char* kPeer = "127.0.21.5";
constexpr const char* kOther = "127.0.21.6";

class DatalinkTest : public ::testing::Test {
protected:
    // Fakes go in before the datalink state is reset, so every test starts with no sockets and an
    // empty sent list. The loopback entry covers all of 127/8 and comes first, and the own /24
    // entry follows it; the BACnet/IP port is set before any DatalinkInit reads it.
    void SetUp() override {
        InstallFakeSockets();
        ResetDatalink();
        traces.clear();
        SetDebugTraceSink(CollectTrace);
        FakeSockets().adapters = {{Ip("127.0.0.1"), Ip("255.0.0.0"), true, true},
                                  {Ip(kOwn), Ip("255.255.255.0"), true, false}};
        g_stack.datalink.port = Port(47808);
    }
    // The trace sink is dropped so that tests run later do not keep appending to traces.
    void TearDown() override {
        ResetDatalink();
        RemoveFakeSockets();
        SetDebugTraceSink(nullptr);
    }

    // Duties are set after init succeeds. An ASSERT failure here returns only from this helper,
    // not from the calling test.
    void Start(bool duties) {
        ASSERT_TRUE(DatalinkInit(kOwn));
        g_stack.datalink.bbmd_duties = duties;
    }

    // Feeds one datagram and runs one receive; returns the delivered length.
    uint16_t Receive(const Bytes& datagram, const char* from, uint16_t from_port, bool on_broadcast = false) {
        FakeQueueDatagram(Ip(from), Port(from_port), datagram.data(), datagram.size(), on_broadcast);
        return DatalinkReceive(&source, buf, 0);
    }

    // What went out since the last call.
    std::vector<Sent> TakeSent() {
        // Clearing the fake's list afterwards is what makes each call report only what was sent
        // since the previous one.
        std::vector<Sent> out;
        for (const FakeDatagram& d : FakeSockets().sent) out.push_back({Where(d.address, d.port), d.data});
        FakeSockets().sent.clear();
        return out;
    }

    // Copies the first len octets of the receive buffer, the NPDU that DatalinkReceive delivered.
    Bytes Delivered(uint16_t len) const { return Bytes(buf, buf + len); }

    // Counts valid entries anywhere in the table, so gaps left by deletions are not counted.
    int ValidBdtEntries() const {
        int n = 0;
        for (const BdtEntry& e : g_stack.datalink.bdt) n += e.valid ? 1 : 0;
        return n;
    }
    int ValidFdtEntries() const {
        int n = 0;
        for (const FdtEntry& e : g_stack.datalink.fdt) n += e.valid ? 1 : 0;
        return n;
    }

    // Registers a foreign device through the receive path.
    void RegisterFrom(const char* address, uint16_t port, uint16_t ttl) {
        Receive(Bvll(kBvlcRegisterForeignDevice, {static_cast<uint8_t>(ttl >> 8), static_cast<uint8_t>(ttl)}),
                address, port);
    }

    // source receives the sender DatalinkReceive reports; buf is one MPDU long, the largest NPDU a
    // receive can deliver.
    BacAddress source;
    uint8_t buf[kMaxMpdu] = {};
};

// ---- Waits with a face's hook ----

std::vector<uint64_t> hook_times;
// The hook asks to stop on the call whose count equals this value; the count is at least 1 after
// the push, so 0 never matches.
size_t hook_stop_at = 0;  // 0: never asks to end the wait

// Records the fake clock at each call, so the test can check the spacing of calls over a wait.
bool RecordingHook(void*) {
    hook_times.push_back(FakeSockets().now_ms);
    return hook_times.size() == hook_stop_at;
}

// A window stays alive through the longest wait only when the hook runs all
// along it; a stop let in by the hook ends the wait there.
TEST_F(DatalinkTest, WaitHookRunsAllThroughAWaitAndCanEndIt) {
    // With advance_clock_on_idle_wait, an idle wait moves the fake clock forward instead of
    // blocking.
    Start(false);
    FakeSockets().advance_clock_on_idle_wait = true;
    FakeSockets().now_ms = 5000;
    SetWaitHook(RecordingHook);
    struct Case {
        size_t stop_at;
        uint64_t elapsed;
    };
    // With no stop the whole 1000 ms wait passes. Stopping at the third call ends it after two
    // intervals: the calls run at start, start plus one interval and start plus two intervals, and
    // the third asks to end.
    for (const Case c : {Case{0, 1000}, Case{3, 2 * kWaitHookIntervalMs}}) {
        hook_times.clear();
        hook_stop_at = c.stop_at;
        FakeSockets().now_ms += 1000;  // the hook last ran long ago
        const uint64_t start = FakeSockets().now_ms;
        EXPECT_EQ(DatalinkReceive(&source, buf, 1000), 0);
        EXPECT_EQ(FakeSockets().now_ms - start, c.elapsed) << "stop at " << c.stop_at;
        ASSERT_FALSE(hook_times.empty());
        // The first call comes at the very start of the wait, because the clock was moved well
        // past the hook's last run.
        EXPECT_EQ(hook_times.front(), start);
        // No gap between calls exceeds one interval, and the last call plus one interval reaches
        // the end of the wait, so no stretch of the wait goes without the hook.
        for (size_t i = 1; i < hook_times.size(); ++i) EXPECT_LE(hook_times[i] - hook_times[i - 1], kWaitHookIntervalMs);
        EXPECT_GE(hook_times.back() + kWaitHookIntervalMs, start + c.elapsed);
    }
    // A datagram that is there is still delivered at once.
    hook_stop_at = 0;
    // The hook is still installed here, so this shows it does not delay a datagram that is already
    // queued.
    EXPECT_EQ(Receive(Bvll(kBvlcOriginalUnicastNpdu, kWhoIs), kPeer, 47808), kWhoIs.size());
    // Cleared so the hook does not run during later tests.
    SetWaitHook(nullptr);
}

// ---- Start-up ----

TEST_F(DatalinkTest, BindsOwnAndBroadcastSockets) {
    ASSERT_TRUE(DatalinkInit(kOwn));
    EXPECT_EQ(g_stack.datalink.own_address, Ip(kOwn));
    EXPECT_EQ(g_stack.datalink.broadcast_address, Ip("127.0.20.255"));
    const auto& sockets = FakeSockets().sockets;
    ASSERT_EQ(sockets.size(), 2u);
    EXPECT_EQ(Where(sockets[0].address, sockets[0].port), "127.0.20.10:47808");
    // The own socket shares its address and port with no one; the
    // broadcast socket shares them with every other program there.
    EXPECT_FALSE(sockets[0].reuse_address);
    // The own socket also has broadcast enabled, since broadcasts are sent through it.
    EXPECT_TRUE(sockets[0].broadcast);
    EXPECT_EQ(Where(sockets[1].address, sockets[1].port), "127.0.20.255:47808");
    EXPECT_TRUE(sockets[1].reuse_address);

    BacAddress a;
    DatalinkGetMyAddress(&a);
    // The own MAC is the six-octet B/IP form of address and port, with net 0 for the local
    // network; the broadcast address carries kGlobalBroadcastNet instead.
    EXPECT_EQ(a.mac_len, 6);
    EXPECT_EQ(Bytes(a.mac, a.mac + 6), Bip(kOwn, 47808));
    EXPECT_EQ(a.net, 0);
    DatalinkGetBroadcastAddress(&a);
    EXPECT_EQ(Bytes(a.mac, a.mac + 6), Bip("127.0.20.255", 47808));
    EXPECT_EQ(a.net, kGlobalBroadcastNet);

    // After cleanup the own socket handle is kNoSocket and no fake socket is left open.
    DatalinkCleanup();
    EXPECT_EQ(g_stack.datalink.socket, kNoSocket);
    for (const FakeSocketRecord& r : FakeSockets().sockets) EXPECT_FALSE(r.open);
}

// The other program's socket is bound without address reuse, so the own bind on 47808 fails as
// taken and init falls back to another port, reporting it on stderr.
TEST_F(DatalinkTest, OwnPortHeldByAnotherProgramMovesRequestsToAFreePort) {
    const SocketOps& ops = Sockets();
    SocketHandle other = ops.open_udp();  // another copy, already running
    ASSERT_TRUE(ops.bind(other, Ip(kOwn), Port(47808)));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(DatalinkInit(kOwn));
    const std::string err = testing::internal::GetCapturedStderr();
    const uint16_t held = g_stack.datalink.local_port;
    ASSERT_NE(PortToHost(held), 47808);
    EXPECT_EQ(err, "UDP port 47808 on 127.0.20.10 is in use; using port " + std::to_string(PortToHost(held)) + "\n");
    const auto& sockets = FakeSockets().sockets;
    // Three sockets: the other program's, the own one on the free port, and the broadcast one
    // still on 47808.
    ASSERT_EQ(sockets.size(), 3u);
    EXPECT_EQ(Where(sockets[1].address, sockets[1].port), Where(Ip(kOwn), held));
    EXPECT_EQ(Where(sockets[2].address, sockets[2].port), "127.0.20.255:47808");

    // Requests carry the free port as their source, broadcasts still go to
    // the BACnet/IP port.
    BacAddress me;
    DatalinkGetMyAddress(&me);
    EXPECT_EQ(Bytes(me.mac, me.mac + 6), Bip(kOwn, PortToHost(held)));
    BacAddress all;
    DatalinkGetBroadcastAddress(&all);
    ASSERT_GT(DatalinkSend(all, kWhoIs.data(), kWhoIs.size()), 0);
    EXPECT_EQ(FakeSockets().sent.back().port, Port(47808));
    // Its own datagrams come back from the free port; the other copy's are
    // from another node.
    EXPECT_EQ(Receive(Bvll(kBvlcOriginalUnicastNpdu, kWhoIs), kOwn, PortToHost(held)), 0);
    EXPECT_EQ(Receive(Bvll(kBvlcOriginalUnicastNpdu, kWhoIs), kOwn, 47808), kWhoIs.size());
}

// Only the other socket allows reuse; the datalink's own socket does not, so its bind is still
// refused.
TEST_F(DatalinkTest, ProgramThatMustHoldItsPortFailsWhenItIsTaken) {
    const SocketOps& ops = Sockets();
    SocketHandle other = ops.open_udp();
    ops.set_reuse_address(other);  // sharing on one side only is no sharing
    ASSERT_TRUE(ops.bind(other, Ip(kOwn), Port(47808)));
    // With no other port allowed, the taken port makes init fail instead of falling back.
    g_stack.datalink.allow_other_port = false;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(DatalinkInit(kOwn));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "bip: failed to bind to 127.0.20.10 port 47808\n");
    EXPECT_EQ(g_stack.datalink.socket, kNoSocket);
    // What a window shows before the program ends: address, port, the system's word.
    EXPECT_EQ(std::string(DatalinkStartupProblem()),
              std::string("Cannot bind to 127.0.20.10 port 47808: ") + SocketErrorText(10048) + " (error code 10048)");
}

// Each case starts again from reset state and freshly installed fakes holding only that case's
// adapter list.
TEST_F(DatalinkTest, BroadcastAddressFollowsTheMatchingAdapter) {
    struct Case {
        const char* iface;
        std::vector<AdapterAddress> adapters;
        const char* broadcast;
        size_t sockets;
    } cases[] = {
        // The entry holding the address wins over an earlier one containing it.
        {"127.0.20.10",
         {{Ip("127.0.0.1"), Ip("255.0.0.0"), true, true}, {Ip("127.0.20.10"), Ip("255.255.255.0"), true, false}},
         "127.0.20.255",
         2},
        // Linux holds all of 127.0.0.0/8 on one entry.
        {"127.0.0.2", {{Ip("127.0.0.1"), Ip("255.0.0.0"), true, true}}, "127.255.255.255", 2},
        // No entry: a host mask, and no second socket on the own address.
        {"127.0.60.2", {{Ip("127.0.50.1"), Ip("255.255.255.0"), true, false}}, "127.0.60.2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.iface);
        ResetDatalink();
        InstallFakeSockets();
        FakeSockets().adapters = c.adapters;
        g_stack.datalink.port = Port(47808);
        ASSERT_TRUE(DatalinkInit(c.iface));
        EXPECT_EQ(g_stack.datalink.broadcast_address, Ip(c.broadcast));
        EXPECT_EQ(FakeSockets().sockets.size(), c.sockets);
    }
}

TEST_F(DatalinkTest, DefaultOwnAddressIsFirstUpNonLoopbackThenHostName) {
    FakeSockets().adapters = {{Ip("127.0.0.1"), Ip("255.0.0.0"), true, true},
                              {Ip("127.0.20.10"), Ip("255.255.255.0"), false, false},
                              {Ip("127.0.20.11"), Ip("255.255.255.0"), true, false}};
    ASSERT_TRUE(DatalinkInit(nullptr));
    EXPECT_EQ(g_stack.datalink.own_address, Ip("127.0.20.11"));

    ResetDatalink();
    InstallFakeSockets();
    FakeSockets().has_host_address = true;
    FakeSockets().host_address = Ip("127.0.0.5");
    ASSERT_TRUE(DatalinkInit(nullptr));
    EXPECT_EQ(g_stack.datalink.own_address, Ip("127.0.0.5"));
}

// Stack start-up and address lookup failures go to stdout with the error code and its text;
// socket, option and bind failures go to stderr. Every case also checks that both handles are
// kNoSocket and that every fake socket was closed, so a failure part-way through releases what was
// already opened.
TEST_F(DatalinkTest, StartupFailuresPrintTheirText) {
    struct Case {
        const char* name;
        void (*arrange)(FakeSocketState&);
        const char* iface;
        const char* out;
        const char* err;
    } cases[] = {
        {"startup",
         [](FakeSocketState& f) {
             f.fail_startup = true;
             f.error_code = 10091;
         },
         kOwn,
         "TCP/IP stack initialization failed\n error code: 10091 Returned by WSAStartup(), indicating that the "
         "network subsystem is unusable.\n",
         ""},
        {"host address", [](FakeSocketState& f) { f.adapters.clear(); }, nullptr,
         "Get host address failed\n error code: 11001 Host not found. This message indicates that the key (name, "
         "address, and so on) was not found.\n",
         ""},
        {"socket", [](FakeSocketState& f) { f.fail_open_at = 0; }, kOwn, "", "bip: failed to allocate a socket.\n"},
        {"reuse", [](FakeSocketState& f) { f.fail_reuse_address = true; }, kOwn, "",
         "bip: failed to set REUSEADDR socket option.\n"},
        {"broadcast", [](FakeSocketState& f) { f.fail_broadcast = true; }, kOwn, "",
         "bip: failed to set BROADCAST socket option.\n"},
        // Refused for another reason than a taken port: no other port is tried.
        {"bind own",
         [](FakeSocketState& f) {
             // Bind index 0 is the own socket and index 1 the broadcast one. The own bind failing
             // with an error other than a taken port fails at once.
             f.fail_bind_at = 0;
             f.error_code = 10013;
         },
         kOwn, "", "bip: failed to bind to 127.0.20.10 port 47808\n"},
        {"bind broadcast", [](FakeSocketState& f) { f.fail_bind_at = 1; }, kOwn, "",
         "bip: failed to bind to 127.0.20.255 port 47808\n"},
        {"not an address", [](FakeSocketState&) {}, "127.0.20", "", "bip: failed to bind to 127.0.20 port 47808\n"},
    };
    // The first case runs on the fakes from SetUp; each later case runs on fakes reinstalled at
    // the end of the previous one with only the own adapter.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetDatalink();
        g_stack.datalink.port = Port(47808);
        c.arrange(FakeSockets());
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DatalinkInit(c.iface));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.err);
        EXPECT_EQ(g_stack.datalink.socket, kNoSocket);
        EXPECT_EQ(g_stack.datalink.broadcast_socket, kNoSocket);
        for (const FakeSocketRecord& r : FakeSockets().sockets) EXPECT_FALSE(r.open);
        InstallFakeSockets();
        FakeSockets().adapters = {{Ip(kOwn), Ip("255.255.255.0"), true, false}};
    }
}

// Codes without an entry, including 0 and values outside the table's range, give "unknown".
TEST(SocketErrorText, KnownCodesHaveTheirTextOthersAreUnknown) {
    EXPECT_STREQ(SocketErrorText(10048), "Address already in use.");
    EXPECT_STREQ(SocketErrorText(10101), "Disconnect.");
    EXPECT_STREQ(SocketErrorText(11004),
                 "Valid name, no data record of requested type. This error indicates that the key (name, address, "
                 "and so on) was not found.");
    EXPECT_STREQ(SocketErrorText(0), "unknown");
    EXPECT_STREQ(SocketErrorText(98), "unknown");
    EXPECT_STREQ(SocketErrorText(10000), "unknown");
}

// ---- Without a socket ----

TEST_F(DatalinkTest, NothingHappensWithoutASocket) {
    // DatalinkInit is never called: sending returns 0 and the queued datagram is not read.
    BacAddress to = MakeBipAddress(Ip(kPeer), Port(47808));
    EXPECT_EQ(DatalinkSend(to, kWhoIs.data(), kWhoIs.size()), 0);
    FakeQueueDatagram(Ip(kPeer), Port(47808), kWhoIs.data(), kWhoIs.size());
    EXPECT_EQ(DatalinkReceive(&source, buf, 0), 0);
    EXPECT_TRUE(FakeSockets().sent.empty());
}

// ---- Receive path: BBMD tables ----

TEST_F(DatalinkTest, WriteBdtTakes128RecordsAndRefusesMore) {
    // 129 records of ten octets each, 127.0.40.i with port 40000+i (r[3] sets the last address
    // octet), one more than the table holds.
    Start(true);
    Bytes records;
    for (int i = 0; i < 129; ++i) {
        Bytes r = Bip("127.0.40.0", static_cast<uint16_t>(40000 + i), "255.255.255.255");
        r[3] = static_cast<uint8_t>(i);
        records.insert(records.end(), r.begin(), r.end());
    }
    // The overlong write is refused with the Write-BDT NAK code 0x0010 to the sender, yet the
    // first 128 records are kept; entry 127 holds record 127.
    EXPECT_EQ(Receive(Bvll(kBvlcWriteBdt, records), kPeer, 47808), 0);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.5:47808", Result(0x0010)}}));
    EXPECT_EQ(ValidBdtEntries(), 128);
    EXPECT_EQ(Where(g_stack.datalink.bdt[127].address, g_stack.datalink.bdt[127].port), "127.0.40.127:40127");

    // A shorter table clears the entries past its records.
    Bytes two = Cat({Bip("127.0.30.1", 47808, "255.255.255.255"), Bip("127.0.31.0", 47809, "255.255.255.0")});
    Receive(Bvll(kBvlcWriteBdt, two), kPeer, 47808);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.5:47808", Result(0)}}));
    EXPECT_EQ(ValidBdtEntries(), 2);

    // Read-BDT answers whoever asked, on the port it asked from, with the stored records exactly
    // as written.
    Receive(Bvll(kBvlcReadBdt, {}), kOther, 47809);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.6:47809", Bvll(kBvlcReadBdtAck, two)}}));
}

// Each BBMD function answers with its own NAK code, 0x0010 through 0x0060 in the order listed,
// sent to the requester, and no table gains an entry.
TEST_F(DatalinkTest, BbmdRequestsAreRefusedWhileDutiesAreOff) {
    Start(false);
    struct Case {
        uint8_t function;
        Bytes payload;
        uint16_t nak;
    } cases[] = {
        {kBvlcWriteBdt, Bip("127.0.30.1", 47808, "255.255.255.255"), 0x0010},
        {kBvlcReadBdt, {}, 0x0020},
        {kBvlcRegisterForeignDevice, {0x00, 0x3C}, 0x0030},
        {kBvlcReadFdt, {}, 0x0040},
        {kBvlcDeleteFdtEntry, Bip(kPeer, 47808), 0x0050},
        {kBvlcDistributeBroadcastToNetwork, kWhoIs, 0x0060},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.function));
        EXPECT_EQ(Receive(Bvll(c.function, c.payload), kPeer, 47808), 0);
        EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.5:47808", Result(c.nak)}}));
    }
    EXPECT_EQ(ValidBdtEntries(), 0);
    EXPECT_EQ(ValidFdtEntries(), 0);
}

// The second registration from the same address and port replaces the first entry's time-to-live,
// so two entries result, not three.
TEST_F(DatalinkTest, RegistrationUpdatesTheSendersEntry) {
    Start(true);
    RegisterFrom(kPeer, 47808, 60);
    RegisterFrom(kPeer, 47808, 120);
    RegisterFrom(kOther, 47809, 65535);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.5:47808", Result(0)},
                                             {"127.0.21.5:47808", Result(0)},
                                             {"127.0.21.6:47809", Result(0)}}));
    EXPECT_EQ(ValidFdtEntries(), 2);

    // Seconds remaining are time-to-live + 30, sent as their low 16 bits.
    Receive(Bvll(kBvlcReadFdt, {}), kPeer, 47808);
    // Each FDT record is six octets of B/IP address, then time-to-live and seconds remaining, two
    // octets each. TTL 120 is 0x0078 with 150 (0x0096) remaining; 65535 is 0xFFFF, and 65565 keeps
    // only its low 16 bits, 29 (0x001D).
    Bytes records = Cat({Bip(kPeer, 47808), {0x00, 0x78, 0x00, 0x96}, Bip(kOther, 47809), {0xFF, 0xFF, 0x00, 0x1D}});
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.5:47808", Bvll(kBvlcReadFdtAck, records)}}));
}

TEST_F(DatalinkTest, FullForeignDeviceTableRefusesNewcomersOnly) {
    Start(true);
    // Ports 40000 to 40127 fill all 128 entries in registration order, so port 40005 sits in entry
    // 5.
    for (int i = 0; i < 128; ++i) RegisterFrom("127.0.22.1", static_cast<uint16_t>(40000 + i), 60);
    TakeSent();
    // A newcomer gets the Register NAK 0x0030, while a device already listed still renews, here to
    // a TTL of 90.
    RegisterFrom(kPeer, 47808, 60);
    RegisterFrom("127.0.22.1", 40005, 90);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.5:47808", Result(0x0030)}, {"127.0.22.1:40005", Result(0)}}));
    EXPECT_EQ(g_stack.datalink.fdt[5].time_to_live, 90);
}

TEST_F(DatalinkTest, DeleteFdtEntryClearsOnlyAnExistingEntry) {
    Start(true);
    RegisterFrom(kPeer, 47808, 60);
    RegisterFrom(kOther, 47808, 60);
    TakeSent();
    // The first delete succeeds; the repeat finds no entry and gets the Delete-FDT-Entry NAK
    // 0x0050. The result goes to the node that asked, not to the deleted one.
    Receive(Bvll(kBvlcDeleteFdtEntry, Bip(kPeer, 47808)), kOther, 47808);
    Receive(Bvll(kBvlcDeleteFdtEntry, Bip(kPeer, 47808)), kOther, 47808);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.6:47808", Result(0)}, {"127.0.21.6:47808", Result(0x0050)}}));
    EXPECT_EQ(ValidFdtEntries(), 1);
    // Deletion leaves the other device in entry 1; entries are not moved up.
    EXPECT_EQ(g_stack.datalink.fdt[1].address, Ip(kOther));
}

// ---- Receive path: forwarding and delivery ----

// BDT: a peer BBMD (host mask), this node (skipped), this node's own network
// (skipped: its directed broadcast is ours), a remote network. FDT: two
// foreign devices.
class BbmdTest : public DatalinkTest {
protected:
    // The Write-BDT comes from the peer; the setup's result replies and traces are discarded so
    // tests see only their own traffic.
    void SetUp() override {
        DatalinkTest::SetUp();
        Start(true);
        Receive(Bvll(kBvlcWriteBdt, Cat({Bip("127.0.30.1", 47808, "255.255.255.255"),
                                         Bip(kOwn, 47808, "255.255.255.255"),
                                         Bip("127.0.20.0", 47808, "255.255.255.0"),
                                         Bip("127.0.31.0", 47808, "255.255.255.0")})),
                kPeer, 47808);
        RegisterFrom(kPeer, 47808, 60);
        RegisterFrom(kOther, 47808, 60);
        TakeSent();
        traces.clear();
    }
};

TEST_F(BbmdTest, DistributeBroadcastGoesEverywhereButHere) {
    EXPECT_EQ(Receive(Bvll(kBvlcDistributeBroadcastToNetwork, kWhoIs), kOther, 47808), 0);
    Bytes forwarded = Bvll(kBvlcForwardedNpdu, Cat({Bip(kOther, 47808), kWhoIs}));
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.20.255:47808", forwarded},
                                             {"127.0.30.1:47808", forwarded},
                                             {"127.0.31.255:47808", forwarded},
                                             {"127.0.21.5:47808", forwarded}}));
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "BVLC: Received Distribute-Broadcast-to-Network from 127.0.21.6:BAC0.\n",
                          "BVLC: BDT Sent Forwarded-NPDU to 127.0.30.1:BAC0\n",
                          "BVLC: BDT Sent Forwarded-NPDU to 127.0.31.255:BAC0\n",
                          "BVLC: FDT Sent Forwarded-NPDU to 127.0.21.5:BAC0\n",
                      }));
}

// The sender is a BDT peer with a host mask, so the message is rebroadcast locally and passed to
// both foreign devices unchanged. It is delivered with the originator from its payload as source,
// not the sending BBMD; BAC2 is 47810.
TEST_F(BbmdTest, ForwardedNpduFromPeerIsRebroadcastAndDeliveredFromOriginator) {
    Bytes message = Bvll(kBvlcForwardedNpdu, Cat({Bip("127.0.30.77", 47810), kWhoIs}));
    ASSERT_EQ(Receive(message, "127.0.30.1", 47808), kWhoIs.size());
    EXPECT_EQ(Delivered(4), kWhoIs);
    EXPECT_EQ(source.mac_len, 6);
    EXPECT_EQ(Bytes(source.mac, source.mac + 6), Bip("127.0.30.77", 47810));
    EXPECT_EQ(source.net, 0);
    EXPECT_EQ(source.len, 0);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.20.255:47808", message},
                                             {"127.0.21.5:47808", message},
                                             {"127.0.21.6:47808", message}}));
    EXPECT_EQ(traces, (std::vector<std::string>{
                          "BVLC: Received Forwarded-NPDU from 127.0.30.77:BAC2.\n",
                          "BVLC: Received unicast from BDT member, re-broadcasting locally to 127.0.20.255:BAC0.\n",
                          "BVLC: FDT Sent Forwarded-NPDU to 127.0.21.5:BAC0\n",
                          "BVLC: FDT Sent Forwarded-NPDU to 127.0.21.6:BAC0\n",
                          "BVLC: Received Forwarded-NPDU from 127.0.30.77:BAC2.\n",
                      }));
}

TEST_F(BbmdTest, ForwardedNpduIsNotSentBackToItsOriginator) {
    // From a BDT peer with a subnet mask (no re-broadcast), originated by a
    // registered foreign device.
    Bytes message = Bvll(kBvlcForwardedNpdu, Cat({Bip(kPeer, 47808), kWhoIs}));
    ASSERT_EQ(Receive(message, "127.0.31.1", 47808, true), kWhoIs.size());
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.21.6:47808", message}}));
}

TEST_F(BbmdTest, OriginalBroadcastIsDeliveredAndForwarded) {
    // The broadcast arrived on the local subnet, so nothing is rebroadcast there. The
    // Forwarded-NPDU names the local sender as originator and goes to the remote BDT entries and
    // both foreign devices.
    ASSERT_EQ(Receive(Bvll(kBvlcOriginalBroadcastNpdu, kWhoIs), "127.0.20.50", 47808, true), kWhoIs.size());
    EXPECT_EQ(Delivered(4), kWhoIs);
    EXPECT_EQ(Bytes(source.mac, source.mac + 6), Bip("127.0.20.50", 47808));
    Bytes forwarded = Bvll(kBvlcForwardedNpdu, Cat({Bip("127.0.20.50", 47808), kWhoIs}));
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.30.1:47808", forwarded},
                                             {"127.0.31.255:47808", forwarded},
                                             {"127.0.21.5:47808", forwarded},
                                             {"127.0.21.6:47808", forwarded}}));
}

TEST_F(BbmdTest, OwnRebroadcastOfAForwardedNpduIsNotDeliveredTwice) {
    Bytes message = Bvll(kBvlcForwardedNpdu, Cat({Bip("127.0.30.77", 47810), kWhoIs}));
    // The copy arrives on the broadcast socket from the own address and port; it is neither
    // delivered nor forwarded, so a rebroadcast cannot loop.
    EXPECT_EQ(Receive(message, kOwn, 47808, true), 0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(DatalinkTest, WithoutDutiesBroadcastsAreDeliveredButNeverForwarded) {
    Start(false);
    Bytes forwarded = Bvll(kBvlcForwardedNpdu, Cat({Bip("127.0.30.77", 47810), kWhoIs}));
    // Without duties, a Forwarded-NPDU is still delivered with its originator as source, but
    // nothing is sent out.
    ASSERT_EQ(Receive(forwarded, "127.0.30.1", 47808), kWhoIs.size());
    EXPECT_EQ(Bytes(source.mac, source.mac + 6), Bip("127.0.30.77", 47810));
    ASSERT_EQ(Receive(Bvll(kBvlcOriginalBroadcastNpdu, kWhoIs), kPeer, 47808, true), kWhoIs.size());
    EXPECT_EQ(Bytes(source.mac, source.mac + 6), Bip(kPeer, 47808));
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(DatalinkTest, UnicastFromThisNodeIsNotDelivered) {
    Start(false);
    Bytes message = Bvll(kBvlcOriginalUnicastNpdu, kWhoIs);
    // Only the own address with the own port counts as this node; another port on the same
    // address, 47809 here, is a different node.
    EXPECT_EQ(Receive(message, kOwn, 47808), 0);
    ASSERT_EQ(Receive(message, kOwn, 47809), kWhoIs.size());
    ASSERT_EQ(Receive(message, kPeer, 47808), kWhoIs.size());
    EXPECT_EQ(Delivered(4), kWhoIs);
    EXPECT_EQ(source.mac_len, 6);
    EXPECT_EQ(Bytes(source.mac, source.mac + 6), Bip(kPeer, 47808));
    EXPECT_EQ(source.net, 0);
    EXPECT_TRUE(TakeSent().empty());
}

TEST_F(DatalinkTest, LargestDatagramIsDeliveredWhole) {
    Start(false);
    // The NPDU plus the four-octet header makes a datagram exactly kMaxMpdu octets long.
    Bytes npdu(kMaxMpdu - 4);
    for (size_t i = 0; i < npdu.size(); ++i) npdu[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(Receive(Bvll(kBvlcOriginalUnicastNpdu, npdu), kPeer, 47808), npdu.size());
    EXPECT_EQ(Delivered(static_cast<uint16_t>(npdu.size())), npdu);
}

TEST_F(DatalinkTest, MalformedAndForeignDatagramsAreDropped) {
    Start(true);
    // kMaxMpdu-3 payload octets plus the header make the datagram one octet over kMaxMpdu.
    Bytes oversize = Bvll(kBvlcOriginalUnicastNpdu, Bytes(kMaxMpdu - 3, 0x01));
    struct Case {
        const char* name;
        Bytes datagram;
    } cases[] = {
        {"longer than 1506 octets", oversize},
        {"not BACnet/IP", {0x82, 0x0A, 0x00, 0x08, 0x01, 0x00, 0x10, 0x08}},
        {"length beyond the datagram", {0x81, 0x0A, 0x00, 0x10, 0x01, 0x00, 0x10, 0x08}},
        {"length below the header", {0x81, 0x0A, 0x00, 0x02, 0x01, 0x00}},
        {"shorter than a header", {0x81, 0x0A, 0x00}},
        {"unknown function", Bvll(0x0C, kWhoIs)},
        {"BVLC-Result", Result(0)},
        {"Read-BDT-Ack", Bvll(kBvlcReadBdtAck, Bip("127.0.30.1", 47808, "255.255.255.255"))},
        {"Read-FDT-Ack", Bvll(kBvlcReadFdtAck, Cat({Bip(kPeer, 47808), {0, 60, 0, 90}}))},
        {"Forwarded-NPDU without originator", Bvll(kBvlcForwardedNpdu, {127, 0, 30, 77})},
        {"Register-Foreign-Device without time-to-live", Bvll(kBvlcRegisterForeignDevice, {0x01})},
        {"Delete-FDT-Entry without port", Bvll(kBvlcDeleteFdtEntry, {127, 0, 21, 5})},
        {"empty unicast", Bvll(kBvlcOriginalUnicastNpdu, {})},
    };
    // Duties are on, so the BBMD requests here would be answered if well formed. Each case gets no
    // delivery and no reply, and the short registration adds no FDT entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Receive(c.datagram, kPeer, 47808), 0);
        EXPECT_TRUE(TakeSent().empty());
    }
    EXPECT_EQ(ValidFdtEntries(), 0);
}

// ---- Sending ----

BacAddress Dest(uint16_t net, uint8_t mac_len, const char* mac_address, uint16_t mac_port, uint8_t remote_len = 0) {
    BacAddress a;
    if (mac_address != nullptr) a = MakeBipAddress(Ip(mac_address), Port(mac_port));
    a.mac_len = mac_len;
    a.net = net;
    a.len = remote_len;
    if (remote_len > 0) a.adr[0] = 5;
    return a;
}

// result 8 is the four-octet header plus the four-octet kWhoIs NPDU, the length DatalinkSend
// returns when it sends.
struct SendCase {
    const char* name;
    BacAddress dest;
    int result;          // -1: refused, nothing sent
    uint8_t function;
    const char* target;  // where it goes
};

// Each case must send exactly one datagram: kWhoIs wrapped in the expected function, sent to the
// expected target.
void CheckSends(const SendCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const SendCase& c = cases[i];
        SCOPED_TRACE(c.name);
        FakeSockets().sent.clear();
        EXPECT_EQ(DatalinkSend(c.dest, kWhoIs.data(), kWhoIs.size()), c.result);
        if (c.result < 0) {
            EXPECT_TRUE(FakeSockets().sent.empty());
            continue;
        }
        ASSERT_EQ(FakeSockets().sent.size(), 1u);
        const FakeDatagram& d = FakeSockets().sent[0];
        EXPECT_EQ(Where(d.address, d.port), c.target);
        EXPECT_EQ(d.data, Bvll(c.function, kWhoIs));
    }
}

// A remote station or remote broadcast goes to the router's MAC. A six-octet MAC is required for
// unicast. A router MAC shorter than six octets falls back to the local directed broadcast, and
// global and local broadcasts go there too.
TEST_F(DatalinkTest, SendChoosesFunctionAndTargetByDestination) {
    Start(false);
    const SendCase cases[] = {
        {"local unicast", Dest(0, 6, kPeer, 47809), 8, kBvlcOriginalUnicastNpdu, "127.0.21.5:47809"},
        {"remote station through its router", Dest(7, 6, "127.0.21.1", 47808, 1), 8, kBvlcOriginalUnicastNpdu,
         "127.0.21.1:47808"},
        {"local unicast with a short MAC", Dest(0, 3, kPeer, 47808), -1, 0, ""},
        {"remote station with a short MAC", Dest(7, 2, kPeer, 47808, 1), -1, 0, ""},
        {"remote broadcast through its router", Dest(7, 6, "127.0.21.1", 47808), 8, kBvlcOriginalBroadcastNpdu,
         "127.0.21.1:47808"},
        {"remote broadcast with a short router MAC", Dest(7, 1, kPeer, 47808), 8, kBvlcOriginalBroadcastNpdu,
         "127.0.20.255:47808"},
        {"global broadcast", Dest(kGlobalBroadcastNet, 6, "127.0.20.255", 47808), 8, kBvlcOriginalBroadcastNpdu,
         "127.0.20.255:47808"},
        {"local broadcast", Dest(0, 0, nullptr, 0), 8, kBvlcOriginalBroadcastNpdu, "127.0.20.255:47808"},
    };
    CheckSends(cases, std::size(cases));

    // The NPDU plus the header is one octet over kMaxMpdu, so the send is refused with -1.
    Bytes too_long(kMaxMpdu - 3, 0x01);
    EXPECT_EQ(DatalinkSend(Dest(0, 6, kPeer, 47808), too_long.data(), too_long.size()), -1);
}

TEST_F(DatalinkTest, ForeignDeviceSendsBroadcastsToItsBbmd) {
    Start(false);
    SetBbmdAddress(Ip("127.0.30.1"), Port(47809));
    // The registration returns the six octets sent, and the TTL of 300 travels as 0x01, 0x2C.
    EXPECT_EQ(RegisterForeignDevice(300), 6);
    EXPECT_EQ(TakeSent(), (std::vector<Sent>{{"127.0.30.1:47809", {0x81, 0x05, 0x00, 0x06, 0x01, 0x2C}}}));
    // As a foreign device, global and local broadcasts become Distribute-Broadcast-to-Network sent
    // to the BBMD; unicasts and remote broadcasts are chosen as before.
    const SendCase cases[] = {
        {"global broadcast", Dest(kGlobalBroadcastNet, 6, "127.0.20.255", 47808), 8,
         kBvlcDistributeBroadcastToNetwork, "127.0.30.1:47809"},
        {"local broadcast", Dest(0, 0, nullptr, 0), 8, kBvlcDistributeBroadcastToNetwork, "127.0.30.1:47809"},
        {"local unicast", Dest(0, 6, kPeer, 47808), 8, kBvlcOriginalUnicastNpdu, "127.0.21.5:47808"},
        {"remote broadcast through its router", Dest(7, 6, "127.0.21.1", 47808), 8, kBvlcOriginalBroadcastNpdu,
         "127.0.21.1:47808"},
        {"remote broadcast with a short router MAC", Dest(7, 1, kPeer, 47808), 8, kBvlcOriginalBroadcastNpdu,
         "127.0.20.255:47808"},
    };
    CheckSends(cases, std::size(cases));
}

TEST_F(DatalinkTest, SendErrorIsNegative) {
    Start(false);
    // A failing send must come back as a negative result, not as a sent length.
    FakeSockets().fail_send = true;
    EXPECT_LT(DatalinkSend(Dest(0, 6, kPeer, 47808), kWhoIs.data(), kWhoIs.size()), 0);
}

}  // namespace
}  // namespace tw::bacnet
