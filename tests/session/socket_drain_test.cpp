// The socket drain before Get Info reads, the trend-log readout and each
// trend-log write: over the in-memory sockets, with a stream of datagrams
// that never pauses (each one lets the fake clock run on).
#include <gtest/gtest.h>
#include <vector>

#include "app/command.h"
#include "app/device_discovery.h"
#include "bacnet/address_cache.h"
#include "bacnet/bvlc.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "support/fake_socket.h"
#include "bacnet/handler_tables.h"
#include "session/network_wait.h"
#include "bacnet/platform_socket.h"
#include "bacnet/stack_state.h"

namespace tw::session {
namespace {

constexpr uint16_t kPort = 0xC0BA;  // 47808 in network order

// Wraps the APDU in an NPDU and an original-broadcast BVLC frame and queues it in the fake inbox
// as sent from `from`.
void QueueBroadcast(uint32_t from, const std::vector<uint8_t>& apdu) {
    std::vector<uint8_t> npdu = {0x01, 0x00};
    npdu.insert(npdu.end(), apdu.begin(), apdu.end());
    uint8_t frame[64];
    // 64 bytes suffice: the APDUs queued here are at most 32 bytes.
    size_t n = bacnet::EncodeBvlcNpdu(frame, sizeof frame, bacnet::kBvlcOriginalBroadcastNpdu, npdu.data(), npdu.size());
    bacnet::FakeQueueDatagram(from, kPort, frame, n, true);
}

class SocketDrain : public ::testing::Test {
protected:
    app::Command ctx;
    // Fake sockets and a loopback adapter are installed before DatalinkInit, so the datalink opens
    // on them.
    void SetUp() override {
        bacnet::InstallFakeSockets();
        bacnet::FakeSockets().adapters.push_back(
            {bacnet::ParseDottedAddress("127.0.0.1"), bacnet::ParseDottedAddress("255.0.0.0"), true, true});
        bacnet::ResetDatalink();
        bacnet::ResetHandlerTables();
        bacnet::ClearAddressCache();
        // Installed after ResetHandlerTables, so the drained I-Ams reach the handler the test
        // expects to bind devices.
        bacnet::g_stack.handlers.UnconfirmedServiceTable[bacnet::kServiceIAm] = app::HandleIAm;
        bacnet::g_stack.datalink.port = kPort;
        ASSERT_TRUE(bacnet::DatalinkInit("127.0.0.1"));
    }
    void TearDown() override {
        // Teardown undoes SetUp in reverse, fake sockets last.
        bacnet::DatalinkCleanup();
        bacnet::ResetHandlerTables();
        bacnet::ClearAddressCache();
        bacnet::RemoveFakeSockets();
    }
};

TEST_F(SocketDrain, EndsWhenItsTimeIsUpThoughTrafficNeverPausesAndKeepsTheIAms) {
    const struct {
        uint32_t duration_ms;
        uint32_t ms_per_datagram;
    } cases[] = {{100, 1}, {10, 1}, {100, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.duration_ms);
        // Each case starts with an empty queue and cache, so nothing from the previous case is
        // counted.
        bacnet::FakeSockets().inbox.clear();
        bacnet::ClearAddressCache();
        bacnet::FakeSockets().ms_per_datagram = c.ms_per_datagram;
        // Devices 1 to 500 announce themselves, each followed by other traffic.
        for (uint32_t device = 1; device <= 500; ++device) {
            uint8_t iam[32];
            size_t n = bacnet::EncodeIAm(iam, sizeof iam, device, 1476, 3, 935);
            QueueBroadcast(bacnet::ParseDottedAddress("127.0.0.50") + (device << 24), std::vector<uint8_t>(iam, iam + n));
            QueueBroadcast(bacnet::ParseDottedAddress("127.0.0.9"), {0x10, 0x08, 0x09, 0x01, 0x19, 0x01});  // a Who-Is
        }
        // Time is read from the fake clock, which moves only as datagrams are received.
        const uint64_t start = bacnet::FakeSockets().now_ms;
        DrainSocket(ctx, c.duration_ms);
        const uint64_t took = bacnet::FakeSockets().now_ms - start;
        EXPECT_GE(took, c.duration_ms);
        // The drain stops at the first datagram that reaches its time: for 100 ms at 7 ms each, 14
        // datagrams give 98 ms and the 15th gives 105.
        EXPECT_LT(took, c.duration_ms + c.ms_per_datagram);
        // 1000 queued: an I-Am and a Who-Is for each of 500 devices.
        const size_t handled = 1000 - bacnet::FakeSockets().inbox.size();
        // The count is rounded up: (100 + 7 − 1) / 7 = 15, and 100 at 1 ms gives 100.
        EXPECT_EQ(handled, (c.duration_ms + c.ms_per_datagram - 1) / c.ms_per_datagram);
        // The I-Ams among what was drained still bound their devices.
        uint32_t max_apdu = 0;
        bacnet::BacAddress address;
        for (uint32_t device = 1; device <= 500; ++device) {
            // Device d's I-Am is datagram 2d − 1, so with 15 handled, devices 1 to 8 are bound and
            // 9 is not.
            EXPECT_EQ(bacnet::GetAddressByDevice(device, &max_apdu, &address), 2 * device - 1 <= handled) << device;
        }
    }
}

}  // namespace
}  // namespace tw::session
