// Whole datagrams through the datalink's receive path (BVLC handling, BBMD
// tables and forwarding) over the in-memory socket layer, and every NPDU it
// delivers on through the network layer's receive step.
//
// Input: one octet of switches (bit 0: BBMD duties on), then records of
// [sender octet][length, 2 octets big-endian][datagram]. Sender octet: bit 0
// the datagram arrives on the broadcast socket, bits 1-2 pick the sender
// (this node, a peer, another peer, a BDT peer), bit 3 the sender's port.
#include <cstddef>
#include <cstdint>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "support/fake_socket.h"
#include "bacnet/handler_tables.h"
#include "bacnet/limits.h"
#include "bacnet/stack_state.h"

using namespace tw::bacnet;

namespace {

constexpr int kMaxDatagrams = 16;

void StartNode(bool duties) {
    ResetDatalink();
    InstallFakeSockets();
    FakeSockets().adapters = {{ParseDottedAddress("127.0.0.1"), ParseDottedAddress("255.0.0.0"), true, true},
                              {ParseDottedAddress("127.0.20.10"), ParseDottedAddress("255.255.255.0"), true, false}};
    g_stack.datalink.port = PortToNetwork(47808);
    DatalinkInit("127.0.20.10");
    g_stack.datalink.bbmd_duties = duties;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    StartNode((data[0] & 1) != 0);
    ResetHandlerTables();
    g_stack.handlers.UnrecognizedServiceHandler = UnrecognizedServiceHandler;

    static const char* const kSenders[] = {"127.0.20.10", "127.0.21.5", "127.0.21.6", "127.0.30.1"};
    size_t pos = 1;
    for (int i = 0; i < kMaxDatagrams && pos + 3 <= size; ++i) {
        uint8_t sender = data[pos];
        size_t len = (static_cast<size_t>(data[pos + 1]) << 8) | data[pos + 2];
        pos += 3;
        if (len > size - pos) len = size - pos;
        uint16_t port = PortToNetwork((sender & 8) != 0 ? 47809 : 47808);
        FakeQueueDatagram(ParseDottedAddress(kSenders[(sender >> 1) & 3]), port, data + pos, len, (sender & 1) != 0);
        pos += len;

        BacAddress source;
        uint8_t buf[kMaxMpdu];
        uint16_t n = DatalinkReceive(&source, buf, 0);
        if (n > 0) ProcessReceivedPdu(nullptr, source, buf, n);
        FakeSockets().sent.clear();
    }
    return 0;
}
