// The datalink where a socket bound to the own address also hears the
// subnet's broadcasts (Windows), over the in-memory socket layer: one socket
// serves, broadcasts arrive on it and go out of it, and the adapter list in
// Windows' form (prefix lengths) gives the broadcast address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "support/fake_socket.h"
#include "bacnet/limits.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

uint32_t Ip(const char* text) { return ParseDottedAddress(text); }

std::string Dotted(uint32_t address) {
    char text[16];
    FormatDottedAddress(address, text, sizeof text);
    return text;
}

// The adapter list as GetAdaptersAddresses reports it: a prefix length per
// address, the loopback adapter first.
std::vector<AdapterAddress> WindowsAdapters() {
    return {{Ip("127.0.0.1"), MaskFromPrefixLength(8), true, true},
            {Ip("127.0.30.7"), MaskFromPrefixLength(20), false, false},  // a cable unplugged
            {Ip("127.0.40.9"), MaskFromPrefixLength(24), true, false}};
}

class OneSocketDatalinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallFakeSockets();
        ResetDatalink();
        FakeSockets().bound_socket_hears_broadcasts = true;
        FakeSockets().adapters = WindowsAdapters();
        g_stack.datalink.port = PortToNetwork(47808);
    }
    void TearDown() override {
        ResetDatalink();
        RemoveFakeSockets();
    }
};

TEST(MaskFromPrefixLength, GivesTheMaskOfEachLength) {
    struct Case {
        unsigned length;
        const char* mask;
    } cases[] = {{0, "0.0.0.0"},         {1, "128.0.0.0"},         {8, "255.0.0.0"},
                 {12, "255.240.0.0"},    {20, "255.255.240.0"},    {24, "255.255.255.0"},
                 {31, "255.255.255.254"}, {32, "255.255.255.255"}, {33, "255.255.255.255"}};
    for (const Case& c : cases) EXPECT_EQ(Dotted(MaskFromPrefixLength(c.length)), c.mask) << c.length;
}

TEST_F(OneSocketDatalinkTest, OneSocketOnTheOwnAddressCarriesBroadcastsBothWays) {
    ASSERT_TRUE(DatalinkInit("127.0.40.9"));
    EXPECT_EQ(Dotted(g_stack.datalink.broadcast_address), "127.0.40.255");
    const auto& sockets = FakeSockets().sockets;
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(Dotted(sockets[0].address), "127.0.40.9");
    EXPECT_EQ(PortToHost(sockets[0].port), 47808);
    EXPECT_TRUE(sockets[0].broadcast);
    EXPECT_EQ(g_stack.datalink.broadcast_socket, kNoSocket);

    // An I-Am broadcast by a controller arrives on the one socket.
    const Bytes i_am = {0x81, 0x0B, 0x00, 0x08, 0x01, 0x00, 0x10, 0x00};
    FakeQueueDatagram(Ip("127.0.40.20"), PortToNetwork(47808), i_am.data(), i_am.size());
    BacAddress source;
    uint8_t buf[kMaxMpdu] = {};
    ASSERT_EQ(DatalinkReceive(&source, buf, 0), 4);
    EXPECT_EQ(Bytes(buf, buf + 4), Bytes(i_am.begin() + 4, i_am.end()));
    uint32_t from = 0;
    uint16_t from_port = 0;
    GetBipAddress(source.mac, &from, &from_port);
    EXPECT_EQ(Dotted(from), "127.0.40.20");

    // A Who-Is goes out of it to the subnet's broadcast address.
    BacAddress everyone;
    DatalinkGetBroadcastAddress(&everyone);
    const uint8_t who_is[] = {0x01, 0x00, 0x10, 0x08};
    ASSERT_EQ(DatalinkSend(everyone, who_is, sizeof who_is), 8);
    ASSERT_EQ(FakeSockets().sent.size(), 1u);
    EXPECT_EQ(FakeSockets().sent[0].socket, sockets[0].handle);
    EXPECT_EQ(Dotted(FakeSockets().sent[0].address), "127.0.40.255");
    EXPECT_EQ(FakeSockets().sent[0].data[1], kBvlcOriginalBroadcastNpdu);
}

TEST_F(OneSocketDatalinkTest, DefaultAddressAndMaskComeFromTheAdapterList) {
    // Without an interface: the first adapter that is up and not loopback.
    ASSERT_TRUE(DatalinkInit(nullptr));
    EXPECT_EQ(Dotted(g_stack.datalink.own_address), "127.0.40.9");
    EXPECT_EQ(Dotted(g_stack.datalink.broadcast_address), "127.0.40.255");
    EXPECT_EQ(FakeSockets().sockets.size(), 1u);

    // An address on the adapter that is down still takes that adapter's mask.
    ResetDatalink();
    InstallFakeSockets();
    FakeSockets().bound_socket_hears_broadcasts = true;
    FakeSockets().adapters = WindowsAdapters();
    g_stack.datalink.port = PortToNetwork(47808);
    ASSERT_TRUE(DatalinkInit("127.0.30.7"));
    EXPECT_EQ(Dotted(g_stack.datalink.broadcast_address), "127.0.31.255");
}

}  // namespace
}  // namespace tw::bacnet
