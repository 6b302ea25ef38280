// The datalink's process-wide state: sockets, addresses, the BBMD tables.
// Held in one record so that a test can look inside and reset it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "bacnet/datalink.h"
#include "bacnet/platform_socket.h"

namespace tw::bacnet {

constexpr size_t kBdtSize = 128;
constexpr size_t kFdtSize = 128;

// Addresses, ports and masks in network byte order.
struct BdtEntry {
    bool valid = false;
    uint32_t address = 0;
    uint16_t port = 0;
    uint32_t mask = 0;
};

struct FdtEntry {
    bool valid = false;
    uint32_t address = 0;
    uint16_t port = 0;
    uint16_t time_to_live = 0;       // seconds, as registered
    uint32_t seconds_remaining = 0;  // time-to-live + 30; nothing ages it
};

struct DatalinkState {
    SocketHandle socket = kNoSocket;            // bound to the own address; every send
    SocketHandle broadcast_socket = kNoSocket;  // bound to the broadcast address; receive only
    uint32_t own_address = 0;
    uint32_t broadcast_address = 0;
    uint16_t port = 0;  // the BACnet/IP port: broadcasts go to it
    // The port the own socket holds: the BACnet/IP port, or a free one when
    // another program held that (requests and their replies then use it).
    uint16_t local_port = 0;
    // A program that must be reached at the BACnet/IP port itself (the
    // simulator) clears this and fails instead of moving to a free port.
    bool allow_other_port = true;
    // Foreign-device target; a port other than 0 sends broadcasts to the BBMD.
    uint32_t bbmd_address = 0;
    uint16_t bbmd_port = 0;
    // The BBMD that the environment names, for RegisterForeignDevice.
    uint32_t configured_bbmd_address = 0;
    uint16_t configured_bbmd_port = 0;
    // Off unless BACNET_BBMD_ENABLE=1: then the tables may be written and
    // broadcasts are forwarded. Off, every BBMD request is refused.
    bool bbmd_duties = false;
    // The registration with the BBMD: sent and not yet answered, and which
    // troubles with the BBMD were already said (each once).
    bool registration_pending = false;
    bool registration_nak_said = false;
    bool distribute_nak_said = false;
    BdtEntry bdt[kBdtSize];
    FdtEntry fdt[kFdtSize];
    DatalinkSendHook send_hook = nullptr;
};

// What outlives ResetDatalink: the socket library's start, the exit hook,
// and why the last DatalinkInit failed.
struct DatalinkStartup {
    bool socket_library_started = false;  // so that every startup meets one shutdown
    bool cleanup_registered = false;
    char problem[256] = "";  // for a face to show
};

// Closes any open socket and returns to the state at program start.
void ResetDatalink();

// Sends a finished BVLL message from the own socket; octets accepted, or
// negative on a socket error, 0 with no socket.
int DatalinkSendRaw(const uint8_t* message, size_t len, uint32_t address, uint16_t port);

// A BVLC-Result from `address`:`port`: when it comes from the BBMD, a NAK of
// the registration or of Distribute-Broadcast-To-Network is said once on
// standard error; any result ends the wait for the registration's answer.
void NoteBvlcResult(uint16_t code, uint32_t address, uint16_t port);

// Receive buffer asked for on both sockets: a search answered by a thousand
// controllers at once must fit in it.
constexpr uint32_t kReceiveBufferBytes = 4u * 1024u * 1024u;

}  // namespace tw::bacnet
