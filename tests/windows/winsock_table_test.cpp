// The Winsock socket table on real sockets (run under Wine in CI, on the
// loopback of a private network namespace): an address that is not shared
// cannot be taken over and a free port is found beside it, datagrams and
// their senders come through, a datagram too long for the buffer shows as
// cut, waits end by their timeout, and the adapter list and the clock answer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "bacnet/platform_socket.h"

namespace tw::bacnet {
namespace {

const uint32_t kLoopback = ParseDottedAddress("127.0.0.1");

uint16_t NetPort(uint16_t host) { return static_cast<uint16_t>((host >> 8) | (host << 8)); }

class WinsockTableTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(ops.startup()) << ops.last_error(); }
    void TearDown() override {
        for (SocketHandle s : opened) ops.close(s);
        ops.shutdown();
    }
    SocketHandle Open() {
        SocketHandle s = ops.open_udp();
        EXPECT_NE(s, kNoSocket) << ops.last_error();
        opened.push_back(s);
        return s;
    }

    const SocketOps& ops = PlatformSocketOps();
    std::vector<SocketHandle> opened;
};

TEST_F(WinsockTableTest, AnAddressThatIsNotSharedCannotBeTakenOver) {
    SocketHandle own = Open();
    ASSERT_TRUE(ops.bind(own, kLoopback, NetPort(47901))) << ops.last_error();

    // Without SO_EXCLUSIVEADDRUSE Windows would let a socket with
    // SO_REUSEADDR bind over it; with it, that bind is refused with
    // WSAEACCES, and a plain one with WSAEADDRINUSE.
    SocketHandle sharing = Open();
    ASSERT_TRUE(ops.set_reuse_address(sharing));
    EXPECT_FALSE(ops.bind(sharing, kLoopback, NetPort(47901)));
    EXPECT_EQ(ops.last_error(), 10013);

    SocketHandle plain = Open();
    EXPECT_FALSE(ops.bind(plain, kLoopback, NetPort(47901)));
    EXPECT_EQ(ops.last_error(), 10048);

    // A copy that finds its port taken binds a free one on the same address.
    ASSERT_TRUE(ops.bind(plain, kLoopback, 0)) << ops.last_error();
    uint16_t held = 0;
    ASSERT_TRUE(ops.local_port(plain, &held));
    EXPECT_NE(held, 0);
    EXPECT_NE(held, NetPort(47901));
}

TEST_F(WinsockTableTest, ReceiveBufferOfAMegabyteIsHeld) {
    SocketHandle s = Open();
    EXPECT_TRUE(ops.set_receive_buffer(s, 1024 * 1024)) << ops.last_error();
}

TEST_F(WinsockTableTest, DatagramsArriveWithTheirSenderAndLongOnesShowAsCut) {
    SocketHandle a = Open();
    SocketHandle b = Open();
    ASSERT_TRUE(ops.bind(a, kLoopback, NetPort(47902)));
    ASSERT_TRUE(ops.bind(b, kLoopback, NetPort(47903)));
    SocketHandle both[2] = {a, b};

    // Nothing there: the wait ends by its timeout.
    uint64_t before = ops.now_ms();
    EXPECT_EQ(ops.wait_readable(both, 2, 200), -1);
    uint64_t waited = ops.now_ms() - before;
    EXPECT_GE(waited, 150u);
    EXPECT_LT(waited, 5000u);

    const uint8_t message[] = {0x81, 0x0A, 0x00, 0x06, 0x01, 0x00};
    ASSERT_EQ(ops.send_to(a, message, sizeof message, kLoopback, NetPort(47903)), 6);
    ASSERT_EQ(ops.wait_readable(both, 2, 2000), 1);
    uint8_t buf[64] = {};
    uint32_t from = 0;
    uint16_t from_port = 0;
    ASSERT_EQ(ops.receive_from(b, buf, sizeof buf, &from, &from_port), 6);
    EXPECT_EQ(memcmp(buf, message, sizeof message), 0);
    EXPECT_EQ(from, kLoopback);
    EXPECT_EQ(from_port, NetPort(47902));

    uint8_t big[100];
    memset(big, 0x55, sizeof big);
    ASSERT_EQ(ops.send_to(b, big, sizeof big, kLoopback, NetPort(47902)), 100);
    ASSERT_EQ(ops.wait_readable(both, 2, 2000), 0);
    EXPECT_GT(ops.receive_from(a, buf, 10, &from, &from_port), 10);
}

TEST_F(WinsockTableTest, AdapterListHoldsTheLoopbackAdapterWithItsMask) {
    AdapterAddress list[kMaxAdapterAddresses];
    size_t n = ops.list_adapters(list, kMaxAdapterAddresses);
    ASSERT_GT(n, 0u) << ops.last_error();
    bool found = false;
    for (size_t i = 0; i < n; ++i) {
        if (list[i].address != kLoopback) continue;
        found = true;
        EXPECT_TRUE(list[i].loopback);
        EXPECT_TRUE(list[i].up);
        EXPECT_EQ(list[i].mask, ParseDottedAddress("255.0.0.0"));
    }
    EXPECT_TRUE(found);
    // A list cut short never writes past its end.
    EXPECT_LE(ops.list_adapters(list, 1), 1u);
}

TEST_F(WinsockTableTest, OneSocketServesAndNamesAreResolved) {
    EXPECT_TRUE(ops.bound_socket_hears_broadcasts());
    uint32_t address = 0;
    ASSERT_TRUE(ops.resolve("127.0.0.1", &address));
    EXPECT_EQ(address, kLoopback);
    uint64_t first = ops.now_ms();
    EXPECT_GE(ops.now_ms(), first);
}

}  // namespace
}  // namespace tw::bacnet
