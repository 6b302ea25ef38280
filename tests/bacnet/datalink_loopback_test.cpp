// Two datalink nodes on real sockets, 127.0.0.1 and 127.0.0.2 on one port,
// exchanging a unicast and a broadcast. The test process moves into a
// private network namespace of its own first (as root), so that nothing
// another test does on loopback can reach it, and it can reach nothing else.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_state.h"
#include "support/private_network.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kWhoIs = {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF, 0x10, 0x08};
const Bytes kIAm = {0x01, 0x00, 0x10, 0x00, 0xC4, 0x02, 0x00, 0x00, 0x07};

// The datalink state is process-wide; each node keeps its own copy and is
// swapped in to act.
class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string& problem = test::PrivateNetworkProblem();
        if (!problem.empty()) GTEST_SKIP() << "no private network namespace (needs root): " << problem;
        SetSocketOps(nullptr);
        ResetDatalink();
        ASSERT_TRUE(StartNode("127.0.0.1", &a_));
        ASSERT_TRUE(StartNode("127.0.0.2", &b_));
    }
    void TearDown() override {
        for (DatalinkState* node : {&a_, &b_}) {
            g_stack.datalink = *node;
            DatalinkCleanup();
        }
        ResetDatalink();
    }

    static bool StartNode(const char* iface, DatalinkState* node) {
        g_stack.datalink = DatalinkState{};
        g_stack.datalink.port = PortToNetwork(47808);
        bool ok = DatalinkInit(iface);
        *node = g_stack.datalink;
        g_stack.datalink = DatalinkState{};
        return ok;
    }

    static int Send(DatalinkState* node, const BacAddress& dest, const Bytes& npdu) {
        g_stack.datalink = *node;
        int n = DatalinkSend(dest, npdu.data(), npdu.size());
        *node = g_stack.datalink;
        return n;
    }

    // Waits a bounded time for the datagram already sent.
    uint16_t Receive(DatalinkState* node, uint32_t timeout_ms = 2000) {
        g_stack.datalink = *node;
        uint16_t n = DatalinkReceive(&source_, buf_, timeout_ms);
        *node = g_stack.datalink;
        return n;
    }

    static BacAddress AddressOf(DatalinkState* node) {
        g_stack.datalink = *node;
        BacAddress a;
        DatalinkGetMyAddress(&a);
        return a;
    }

    Bytes Delivered(uint16_t len) const { return Bytes(buf_, buf_ + len); }

    DatalinkState a_;
    DatalinkState b_;
    BacAddress source_;
    uint8_t buf_[kMaxMpdu] = {};
};

TEST_F(LoopbackTest, NodesShareOnePortForUnicastAndBroadcast) {
    EXPECT_EQ(a_.broadcast_address, ParseDottedAddress("127.255.255.255"));
    EXPECT_NE(a_.broadcast_socket, kNoSocket);

    // Unicast A -> B: reaches B only, from A's address and port.
    ASSERT_EQ(Send(&a_, AddressOf(&b_), kIAm), static_cast<int>(kIAm.size() + 4));
    ASSERT_EQ(Receive(&b_), kIAm.size());
    EXPECT_EQ(Delivered(static_cast<uint16_t>(kIAm.size())), kIAm);
    BacAddress from_a = AddressOf(&a_);
    EXPECT_EQ(Bytes(source_.mac, source_.mac + 6), Bytes(from_a.mac, from_a.mac + 6));
    EXPECT_EQ(Receive(&a_, 10), 0);

    // Global broadcast from B: both nodes hear it on their broadcast sockets.
    BacAddress broadcast;
    g_stack.datalink = b_;
    DatalinkGetBroadcastAddress(&broadcast);
    ASSERT_EQ(Send(&b_, broadcast, kWhoIs), static_cast<int>(kWhoIs.size() + 4));
    BacAddress from_b = AddressOf(&b_);
    for (DatalinkState* node : {&a_, &b_}) {
        ASSERT_EQ(Receive(node), kWhoIs.size());
        EXPECT_EQ(Delivered(static_cast<uint16_t>(kWhoIs.size())), kWhoIs);
        EXPECT_EQ(Bytes(source_.mac, source_.mac + 6), Bytes(from_b.mac, from_b.mac + 6));
    }
}

TEST_F(LoopbackTest, UnicastToItselfIsNotDelivered) {
    // Loopback keeps the order: the own datagram is read and dropped first.
    ASSERT_GT(Send(&a_, AddressOf(&a_), kIAm), 0);
    ASSERT_GT(Send(&b_, AddressOf(&a_), kWhoIs), 0);
    EXPECT_EQ(Receive(&a_), 0);
    ASSERT_EQ(Receive(&a_), kWhoIs.size());
    EXPECT_EQ(Delivered(static_cast<uint16_t>(kWhoIs.size())), kWhoIs);
}

TEST(PosixSockets, BindErrorIsTranslatedToItsSocketErrorCode) {
    const SocketOps& ops = PlatformSocketOps();
    SocketHandle s = ops.open_udp();
    ASSERT_NE(s, kNoSocket);
    // An address no interface holds (TEST-NET-1); nothing is sent.
    EXPECT_FALSE(ops.bind(s, ParseDottedAddress("192.0.2.1"), PortToNetwork(47808)));
    EXPECT_EQ(ops.last_error(), 10049);
    ops.close(s);
}

}  // namespace
}  // namespace tw::bacnet
