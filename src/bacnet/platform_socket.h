// The datalink's window on the operating system: UDP sockets, the adapter
// list, name resolution and a clock. Every call goes through one table of
// function pointers, so that another platform can bring its own table and a
// test or fuzz target can put a fake in its place.
//
// Addresses and ports are in network byte order throughout.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::bacnet {

using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

// One IPv4 address of a network adapter.
struct AdapterAddress {
    uint32_t address = 0;
    uint32_t mask = 0;
    bool up = false;
    bool loopback = false;
};

constexpr size_t kMaxAdapterAddresses = 64;

struct SocketOps {
    // Starts and ends the use of the socket library (no-ops on POSIX).
    bool (*startup)();
    void (*shutdown)();
    // Code of the last failure, numbered as in SocketErrorText.
    int (*last_error)();

    SocketHandle (*open_udp)();
    // Lets several sockets hold one address and port, so that every copy of
    // the program hears the broadcasts. Only the receive-only broadcast
    // socket asks for it: the socket that sends requests must own its
    // address and port, or another socket would take its replies.
    bool (*set_reuse_address)(SocketHandle socket);
    bool (*set_broadcast)(SocketHandle socket);
    // Asks for a receive queue of at least `bytes`, past the ordinary limit
    // where the system allows it. False when the system refused; the socket
    // then keeps a smaller queue and works on. May be nullptr (a fake).
    bool (*set_receive_buffer)(SocketHandle socket, uint32_t bytes);
    // Port 0 takes a free port of the system's choosing; with the address
    // and port taken, bind fails and last_error reports 10048.
    bool (*bind)(SocketHandle socket, uint32_t address, uint16_t port);
    // The port a bound socket holds (network byte order). May be nullptr (a
    // fake): then the port asked for is taken as the one held.
    bool (*local_port)(SocketHandle socket, uint16_t* port);
    // Waits until one of `count` sockets is readable. Index of the first
    // readable socket, or -1 on timeout or error.
    int (*wait_readable)(const SocketHandle* sockets, size_t count, uint32_t timeout_ms);
    // Reads one datagram into buf (cap octets). Returns the datagram's full
    // length, which exceeds cap when it was cut, or -1 on error.
    int (*receive_from)(SocketHandle socket, uint8_t* buf, size_t cap, uint32_t* address, uint16_t* port);
    // Octets accepted, or -1 on error.
    int (*send_to)(SocketHandle socket, const uint8_t* data, size_t len, uint32_t address, uint16_t port);
    void (*close)(SocketHandle socket);

    // Fills at most cap entries; returns how many.
    size_t (*list_adapters)(AdapterAddress* out, size_t cap);
    // The first IPv4 address that the local host name resolves to.
    bool (*host_address)(uint32_t* address);
    // The first IPv4 address of a host name or dotted text.
    bool (*resolve)(const char* name, uint32_t* address);

    // Milliseconds from an arbitrary start, never going back.
    uint64_t (*now_ms)();

    // True where a socket bound to a unicast address also receives the
    // broadcasts of its subnet (Windows): the datalink then needs no second
    // socket bound to the broadcast address.
    bool (*bound_socket_hears_broadcasts)();
};

// What the socket layer keeps between calls.
struct SocketLayerState {
    const SocketOps* installed_ops = nullptr;  // nullptr: the platform's table
    // The platform table's last failure, in the numbering of SocketErrorText.
    int last_error_code = 0;
};

// The operating system's table.
const SocketOps& PlatformSocketOps();

// The table in use: the platform's unless a test installed another.
const SocketOps& Sockets();
// nullptr goes back to the platform's table. The table must outlive its use.
void SetSocketOps(const SocketOps* ops);

// Milliseconds from the clock of the table in use.
uint64_t NowMs();

// Dotted text to an address, as the classic inet_addr: 0xFFFFFFFF when the
// text is not an address.
uint32_t ParseDottedAddress(const char* text);
// The subnet mask of a prefix length (as Windows' adapter list gives it);
// lengths above 32 count as 32.
uint32_t MaskFromPrefixLength(unsigned length);
// "a.b.c.d" into out (at least 16 octets).
void FormatDottedAddress(uint32_t address, char* out, size_t cap);

}  // namespace tw::bacnet
