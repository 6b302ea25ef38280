// A socket layer held in memory, for tests and fuzz targets: received
// datagrams come from an inbox the caller fills, sends are captured, and the
// adapter list, host address and clock are whatever the caller sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "bacnet/platform_socket.h"

namespace tw::bacnet {

struct FakeDatagram {
    // Inbox: the sender. Sent: the target.
    uint32_t address = 0;
    uint16_t port = 0;
    // Inbox: arrives on the second socket (the one bound to the broadcast
    // address) when there is one. Sent: unused.
    bool to_broadcast_socket = false;
    SocketHandle socket = kNoSocket;  // sent: the socket that sent it
    std::vector<uint8_t> data;
};

struct FakeSocketRecord {
    SocketHandle handle = kNoSocket;
    bool open = false;
    bool reuse_address = false;
    bool broadcast = false;
    bool bound = false;
    uint32_t address = 0;
    uint16_t port = 0;
};

constexpr size_t kFakeSentLimit = 4096;  // sends past this are accepted but not kept

struct FakeSocketState {
    std::deque<FakeDatagram> inbox;
    std::vector<FakeDatagram> sent;
    std::vector<FakeSocketRecord> sockets;  // every socket opened, in order

    // Failure switches; an index counts the calls of that kind from 0.
    bool fail_startup = false;
    int fail_open_at = -1;
    bool fail_reuse_address = false;
    bool fail_broadcast = false;
    int fail_bind_at = -1;
    bool fail_send = false;
    int error_code = 10048;  // what last_error reports

    std::vector<AdapterAddress> adapters;
    bool has_host_address = false;
    uint32_t host_address = 0;
    uint64_t now_ms = 0;
    // A wait that finds the inbox empty lets the fake clock run on by its
    // timeout, so that time-outs and retries happen without real waiting.
    bool advance_clock_on_idle_wait = false;
    // Each datagram received lets the fake clock run on by this much, as a
    // steady stream of traffic would.
    uint32_t ms_per_datagram = 0;
    // Called for every datagram sent, after it was captured: a scripted peer
    // answers here by queueing datagrams.
    void (*on_send)(const FakeDatagram& sent) = nullptr;

    int open_calls = 0;
    int bind_calls = 0;
    uint16_t next_free_port = 0xC350;  // what a bind to port 0 gets next (network order as held)
    bool started = false;
};

FakeSocketState& FakeSockets();

// Clears the fake's state and makes it the socket layer in use.
void InstallFakeSockets();
// Back to the operating system's sockets.
void RemoveFakeSockets();

// Queues a datagram for the next receive.
void FakeQueueDatagram(uint32_t from_address, uint16_t from_port, const uint8_t* data, size_t len,
                       bool to_broadcast_socket = false);

}  // namespace tw::bacnet
