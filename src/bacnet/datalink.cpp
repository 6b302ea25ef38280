// Start-up, sending and the addresses of the BACnet/IP datalink.
#include "bacnet/datalink.h"

#include <cstdio>
#include <cstdlib>

#include "bacnet/bvlc.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "bacnet/socket_error_text.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
constexpr int kAddressInUse = 10048;

void NoteProblem(const char* what, uint32_t address, int code) {
    char text[16];
    FormatDottedAddress(address, text, sizeof text);
    DatalinkStartup& startup = g_stack.datalink_startup;
    snprintf(startup.problem, sizeof startup.problem, "%s %s port %u: %s (error code %d)", what, text,
             static_cast<unsigned>(PortToHost(g_stack.datalink.port)), SocketErrorText(code), code);
}

void CloseSocket(SocketHandle* s) {
    if (*s != kNoSocket) Sockets().close(*s);
    *s = kNoSocket;
}

// The first IPv4 address of an adapter that is up and not loopback: on Linux
// the host name usually resolves to a loopback address, which would leave
// the node deaf to the site.
bool FirstInterfaceAddress(uint32_t* address) {
    AdapterAddress list[kMaxAdapterAddresses];
    size_t n = Sockets().list_adapters(list, kMaxAdapterAddresses);
    for (size_t i = 0; i < n; ++i) {
        if (list[i].up && !list[i].loopback && list[i].address != 0) {
            *address = list[i].address;
            return true;
        }
    }
    return false;
}

// The mask of the adapter entry holding the address; failing that, of the
// first entry whose subnet contains it (Linux holds all of 127.0.0.0/8 on
// one entry); failing that, all ones.
uint32_t SubnetMaskOf(uint32_t address) {
    AdapterAddress list[kMaxAdapterAddresses];
    size_t n = Sockets().list_adapters(list, kMaxAdapterAddresses);
    for (size_t i = 0; i < n; ++i) {
        if (list[i].address == address) return list[i].mask;
    }
    for (size_t i = 0; i < n; ++i) {
        if ((list[i].address & list[i].mask) == (address & list[i].mask)) return list[i].mask;
    }
    return kAllOnes;
}

void ComputeBroadcastAddress() {
    g_stack.datalink.broadcast_address = BroadcastAddressOf(g_stack.datalink.own_address);
}

void PrintStartupFailure(const char* what) {
    int code = Sockets().last_error();
    DatalinkStartup& startup = g_stack.datalink_startup;
    snprintf(startup.problem, sizeof startup.problem, "%s: %s (error code %d)", what, SocketErrorText(code), code);
    printf("%s\n error code: %i %s\n", what, code, SocketErrorText(code));
    fflush(stdout);
}

// Closes the socket after saying that it could not be bound; kNoSocket.
SocketHandle BindFailed(SocketHandle* s, uint32_t address) {
    NoteProblem("Cannot bind to", address, Sockets().last_error());
    char text[16];
    FormatDottedAddress(address, text, sizeof text);
    fprintf(stderr, "bip: failed to bind to %s port %hu\n", text,
            static_cast<unsigned short>(PortToHost(g_stack.datalink.port)));
    CloseSocket(s);
    return kNoSocket;
}

// A UDP socket with one option set (`refused` is said when the system
// refuses it) and the large receive buffer. kNoSocket after saying why.
SocketHandle OpenWithOption(bool (*set_option)(SocketHandle), const char* refused) {
    const SocketOps& ops = Sockets();
    SocketHandle s = ops.open_udp();
    if (s == kNoSocket) {
        NoteProblem("Cannot open a UDP socket for", g_stack.datalink.own_address, ops.last_error());
        fprintf(stderr, "bip: failed to allocate a socket.\n");
        return kNoSocket;
    }
    if (!set_option(s)) {
        NoteProblem("Cannot set a socket option for", g_stack.datalink.own_address, ops.last_error());
        fputs(refused, stderr);
        CloseSocket(&s);
        return kNoSocket;
    }
    if (ops.set_receive_buffer != nullptr) ops.set_receive_buffer(s, kReceiveBufferBytes);
    return s;
}

// The own socket: bound to the own address and port without sharing them,
// so that no other program's socket can take the replies to our requests.
// When another program holds them, a free port on the same address carries
// our requests and their replies (a device answers a confirmed request to
// the port it came from); broadcasts still reach us on the broadcast socket.
SocketHandle OpenOwnSocket(uint32_t address) {
    const SocketOps& ops = Sockets();
    SocketHandle s = OpenWithOption(ops.set_broadcast, "bip: failed to set BROADCAST socket option.\n");
    if (s == kNoSocket) return kNoSocket;
    if (ops.bind(s, address, g_stack.datalink.port)) {
        g_stack.datalink.local_port = g_stack.datalink.port;
        return s;
    }
    const bool taken = ops.last_error() == kAddressInUse;
    uint16_t held = 0;
    if (!taken || !g_stack.datalink.allow_other_port || !ops.bind(s, address, 0) || ops.local_port == nullptr ||
        !ops.local_port(s, &held) || held == 0) {
        return BindFailed(&s, address);
    }
    g_stack.datalink.local_port = held;
    char text[16];
    FormatDottedAddress(address, text, sizeof text);
    fprintf(stderr, "UDP port %u on %s is in use; using port %u\n",
            static_cast<unsigned>(PortToHost(g_stack.datalink.port)), text, static_cast<unsigned>(PortToHost(held)));
    return s;
}

// The receive-only socket on the broadcast address and the BACnet/IP port,
// shared with every other program there: each of them hears each broadcast.
SocketHandle OpenBroadcastSocket(uint32_t address) {
    const SocketOps& ops = Sockets();
    SocketHandle s = OpenWithOption(ops.set_reuse_address, "bip: failed to set REUSEADDR socket option.\n");
    if (s == kNoSocket) return kNoSocket;
    if (!ops.bind(s, address, g_stack.datalink.port)) return BindFailed(&s, address);
    return s;
}

}  // namespace

uint32_t BroadcastAddressOf(uint32_t address) {
    uint32_t mask = SubnetMaskOf(address);
    return (address & mask) | ~mask;
}

void ResetDatalink() {
    DatalinkCleanup();
    g_stack.datalink = DatalinkState{};
}

bool DatalinkInit(const char* iface) {
    const SocketOps& ops = Sockets();
    DatalinkStartup& startup = g_stack.datalink_startup;
    if (!startup.socket_library_started) {
        if (!ops.startup()) {
            PrintStartupFailure("TCP/IP stack initialization failed");
            return false;
        }
        startup.socket_library_started = true;
    }
    if (!startup.cleanup_registered) {
        startup.cleanup_registered = true;
        atexit(DatalinkCleanup);
    }
    CloseSocket(&g_stack.datalink.socket);
    CloseSocket(&g_stack.datalink.broadcast_socket);
    startup.problem[0] = '\0';

    if (iface != nullptr) {
        if (g_stack.datalink.own_address == 0) {
            // Text that is no address would read as 255.255.255.255, which
            // Linux lets a socket bind to: refuse it rather than run on it.
            uint32_t address = ParseDottedAddress(iface);
            if (address == kAllOnes) {
                snprintf(startup.problem, sizeof startup.problem, "BACNET_IFACE is not an IPv4 address: %s", iface);
                fprintf(stderr, "bip: failed to bind to %s port %hu\n", iface,
                        static_cast<unsigned short>(PortToHost(g_stack.datalink.port)));
                return false;
            }
            g_stack.datalink.own_address = address;
        }
        if (g_stack.datalink.broadcast_address == 0) ComputeBroadcastAddress();
    }
    if (g_stack.datalink.own_address == 0) {
        uint32_t address = 0;
        if (!FirstInterfaceAddress(&address) && !ops.host_address(&address)) {
            PrintStartupFailure("Get host address failed");
            return false;
        }
        g_stack.datalink.own_address = address;
    }
    if (g_stack.datalink.broadcast_address == 0) ComputeBroadcastAddress();

    g_stack.datalink.socket = OpenOwnSocket(g_stack.datalink.own_address);
    if (g_stack.datalink.socket == kNoSocket) return false;
    // With a host mask the broadcast address is the own address; a second
    // socket on it would take unicasts away from the first. Where the bound
    // socket hears broadcasts itself (Windows, which also refuses a bind to a
    // broadcast address), one socket serves.
    if (g_stack.datalink.broadcast_address != g_stack.datalink.own_address && !ops.bound_socket_hears_broadcasts()) {
        g_stack.datalink.broadcast_socket = OpenBroadcastSocket(g_stack.datalink.broadcast_address);
        if (g_stack.datalink.broadcast_socket == kNoSocket) {
            CloseSocket(&g_stack.datalink.socket);
            return false;
        }
    }
    return true;
}

const char* DatalinkStartupProblem() { return g_stack.datalink_startup.problem; }

void DatalinkCleanup() {
    CloseSocket(&g_stack.datalink.socket);
    CloseSocket(&g_stack.datalink.broadcast_socket);
    if (g_stack.datalink_startup.socket_library_started) {
        g_stack.datalink_startup.socket_library_started = false;
        Sockets().shutdown();
    }
}

int DatalinkSendRaw(const uint8_t* message, size_t len, uint32_t address, uint16_t port) {
    if (g_stack.datalink.socket == kNoSocket) return 0;
    return Sockets().send_to(g_stack.datalink.socket, message, len, address, port);
}

int DatalinkSend(const BacAddress& dest, const uint8_t* pdu, size_t pdu_len) {
    if (g_stack.datalink.send_hook != nullptr) return g_stack.datalink.send_hook(dest, pdu, pdu_len);
    if (g_stack.datalink.socket == kNoSocket) return 0;

    uint8_t function = kBvlcOriginalBroadcastNpdu;
    uint32_t address = g_stack.datalink.broadcast_address;
    uint16_t port = g_stack.datalink.port;
    if (dest.net < kGlobalBroadcastNet && dest.mac_len != 0) {
        if (dest.net == 0 || dest.len != 0) {
            if (dest.mac_len != 6) return -1;
            function = kBvlcOriginalUnicastNpdu;
            GetBipAddress(dest.mac, &address, &port);
        } else if (dest.mac_len == 6) {
            // A remote broadcast goes to the router whose MAC is given.
            GetBipAddress(dest.mac, &address, &port);
        }
    } else if (g_stack.datalink.bbmd_port != 0) {
        function = kBvlcDistributeBroadcastToNetwork;
        address = g_stack.datalink.bbmd_address;
        port = g_stack.datalink.bbmd_port;
    }

    uint8_t message[kMaxMpdu];
    size_t len = EncodeBvlcNpdu(message, sizeof message, function, pdu, pdu_len);
    if (len == 0) return -1;
    return DatalinkSendRaw(message, len, address, port);
}

void SetBbmdAddress(uint32_t address, uint16_t port) {
    g_stack.datalink.configured_bbmd_address = address;
    g_stack.datalink.configured_bbmd_port = port;
}

int RegisterForeignDevice(uint16_t time_to_live) {
    g_stack.datalink.bbmd_address = g_stack.datalink.configured_bbmd_address;
    g_stack.datalink.bbmd_port = g_stack.datalink.configured_bbmd_port;
    uint8_t message[6];
    size_t len = EncodeRegisterForeignDevice(message, sizeof message, time_to_live);
    int sent = DatalinkSendRaw(message, len, g_stack.datalink.bbmd_address, g_stack.datalink.bbmd_port);
    g_stack.datalink.registration_pending = sent > 0;
    return sent;
}

void DatalinkGetMyAddress(BacAddress* address) {
    *address = MakeBipAddress(g_stack.datalink.own_address, g_stack.datalink.local_port);
}

void DatalinkGetBroadcastAddress(BacAddress* address) {
    *address = MakeBipAddress(g_stack.datalink.broadcast_address, g_stack.datalink.port);
    address->net = kGlobalBroadcastNet;
}

void SetDatalinkSendHook(DatalinkSendHook hook) { g_stack.datalink.send_hook = hook; }

}  // namespace tw::bacnet
