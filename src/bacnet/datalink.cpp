// Start-up, sending and the addresses of the BACnet/IP datalink.
#include "bacnet/datalink.h"

#include <cstdio>
#include <cstdlib>

#include "bacnet/bvlc.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "bacnet/socket_error_text.h"

namespace tw::bacnet {

DatalinkState datalink;

namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;
bool cleanup_registered = false;
bool socket_library_started = false;  // so that every startup meets one shutdown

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
    uint32_t mask = SubnetMaskOf(datalink.own_address);
    datalink.broadcast_address = (datalink.own_address & mask) | ~mask;
}

void PrintStartupFailure(const char* what) {
    int code = Sockets().last_error();
    printf("%s\n error code: %i %s\n", what, code, SocketErrorText(code));
    fflush(stdout);
}

// Opens one socket bound to address and the own port. The send socket also
// gets SO_BROADCAST; the receive-only broadcast socket does not need it.
SocketHandle OpenBoundSocket(uint32_t address, bool for_sending) {
    const SocketOps& ops = Sockets();
    SocketHandle s = ops.open_udp();
    if (s == kNoSocket) {
        fprintf(stderr, "bip: failed to allocate a socket.\n");
        return kNoSocket;
    }
    if (!ops.set_reuse_address(s)) {
        fprintf(stderr, "bip: failed to set REUSEADDR socket option.\n");
        CloseSocket(&s);
        return kNoSocket;
    }
    if (for_sending && !ops.set_broadcast(s)) {
        fprintf(stderr, "bip: failed to set BROADCAST socket option.\n");
        CloseSocket(&s);
        return kNoSocket;
    }
    if (!ops.bind(s, address, datalink.port)) {
        char text[16];
        FormatDottedAddress(address, text, sizeof text);
        fprintf(stderr, "bip: failed to bind to %s port %hu\n", text,
                static_cast<unsigned short>(PortToHost(datalink.port)));
        CloseSocket(&s);
        return kNoSocket;
    }
    return s;
}

}  // namespace

void ResetDatalink() {
    DatalinkCleanup();
    datalink = DatalinkState{};
}

bool DatalinkInit(const char* iface) {
    const SocketOps& ops = Sockets();
    if (!socket_library_started) {
        if (!ops.startup()) {
            PrintStartupFailure("TCP/IP stack initialization failed");
            return false;
        }
        socket_library_started = true;
    }
    if (!cleanup_registered) {
        cleanup_registered = true;
        atexit(DatalinkCleanup);
    }
    CloseSocket(&datalink.socket);
    CloseSocket(&datalink.broadcast_socket);

    if (iface != nullptr) {
        if (datalink.own_address == 0) {
            // Text that is no address would read as 255.255.255.255, which
            // Linux lets a socket bind to: refuse it rather than run on it.
            uint32_t address = ParseDottedAddress(iface);
            if (address == kAllOnes) {
                fprintf(stderr, "bip: failed to bind to %s port %hu\n", iface,
                        static_cast<unsigned short>(PortToHost(datalink.port)));
                return false;
            }
            datalink.own_address = address;
        }
        if (datalink.broadcast_address == 0) ComputeBroadcastAddress();
    }
    if (datalink.own_address == 0) {
        uint32_t address = 0;
        if (!FirstInterfaceAddress(&address) && !ops.host_address(&address)) {
            PrintStartupFailure("Get host address failed");
            return false;
        }
        datalink.own_address = address;
    }
    if (datalink.broadcast_address == 0) ComputeBroadcastAddress();

    datalink.socket = OpenBoundSocket(datalink.own_address, true);
    if (datalink.socket == kNoSocket) return false;
    // With a host mask the broadcast address is the own address; a second
    // socket on it would take unicasts away from the first. Where the bound
    // socket hears broadcasts itself (Windows, which also refuses a bind to a
    // broadcast address), one socket serves.
    if (datalink.broadcast_address != datalink.own_address && !ops.bound_socket_hears_broadcasts()) {
        datalink.broadcast_socket = OpenBoundSocket(datalink.broadcast_address, false);
        if (datalink.broadcast_socket == kNoSocket) {
            CloseSocket(&datalink.socket);
            return false;
        }
    }
    return true;
}

void DatalinkCleanup() {
    CloseSocket(&datalink.socket);
    CloseSocket(&datalink.broadcast_socket);
    if (socket_library_started) {
        socket_library_started = false;
        Sockets().shutdown();
    }
}

int DatalinkSendRaw(const uint8_t* message, size_t len, uint32_t address, uint16_t port) {
    if (datalink.socket == kNoSocket) return 0;
    return Sockets().send_to(datalink.socket, message, len, address, port);
}

int DatalinkSend(const BacAddress& dest, const uint8_t* pdu, size_t pdu_len) {
    if (datalink.send_hook != nullptr) return datalink.send_hook(dest, pdu, pdu_len);
    if (datalink.socket == kNoSocket) return 0;

    uint8_t function = kBvlcOriginalBroadcastNpdu;
    uint32_t address = datalink.broadcast_address;
    uint16_t port = datalink.port;
    if (dest.net < kGlobalBroadcastNet && dest.mac_len != 0) {
        if (dest.net == 0 || dest.len != 0) {
            if (dest.mac_len != 6) return -1;
            function = kBvlcOriginalUnicastNpdu;
            GetBipAddress(dest.mac, &address, &port);
        } else if (dest.mac_len == 6) {
            // A remote broadcast goes to the router whose MAC is given.
            GetBipAddress(dest.mac, &address, &port);
        }
    } else if (datalink.bbmd_port != 0) {
        function = kBvlcDistributeBroadcastToNetwork;
        address = datalink.bbmd_address;
        port = datalink.bbmd_port;
    }

    uint8_t message[kMaxMpdu];
    size_t len = EncodeBvlcNpdu(message, sizeof message, function, pdu, pdu_len);
    if (len == 0) return -1;
    return DatalinkSendRaw(message, len, address, port);
}

void SetBbmdAddress(uint32_t address, uint16_t port) {
    datalink.configured_bbmd_address = address;
    datalink.configured_bbmd_port = port;
}

int RegisterForeignDevice(uint16_t time_to_live) {
    datalink.bbmd_address = datalink.configured_bbmd_address;
    datalink.bbmd_port = datalink.configured_bbmd_port;
    uint8_t message[6];
    size_t len = EncodeRegisterForeignDevice(message, sizeof message, time_to_live);
    return DatalinkSendRaw(message, len, datalink.bbmd_address, datalink.bbmd_port);
}

void DatalinkGetMyAddress(BacAddress* address) { *address = MakeBipAddress(datalink.own_address, datalink.port); }

void DatalinkGetBroadcastAddress(BacAddress* address) {
    *address = MakeBipAddress(datalink.broadcast_address, datalink.port);
    address->net = kGlobalBroadcastNet;
}

void SetDatalinkSendHook(DatalinkSendHook hook) { datalink.send_hook = hook; }

}  // namespace tw::bacnet
