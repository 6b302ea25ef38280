// Winsock 2, GetAdaptersAddresses and GetTickCount64 behind SocketOps.
#ifdef _WIN32

// winsock2.h must come before windows.h, which would pull in the old winsock.h.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <mswsock.h>
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "bacnet/platform_socket.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

// The last failure goes to g_stack.sockets.last_error_code: Winsock's own
// codes already use the numbering of SocketErrorText; adapter-list failures
// (Win32 codes) are kept as they are.

void NoteError() { g_stack.sockets.last_error_code = WSAGetLastError(); }

sockaddr_in MakeSockaddr(uint32_t address, uint16_t port) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    sin.sin_port = port;
    return sin;
}

SOCKET Native(SocketHandle s) { return static_cast<SOCKET>(s); }

bool Startup() {
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0) {
        g_stack.sockets.last_error_code = rc;  // WSAStartup returns its code; WSAGetLastError is not usable yet
        return false;
    }
    return true;
}

void Shutdown() { WSACleanup(); }

int LastError() { return g_stack.sockets.last_error_code; }

SocketHandle OpenUdp() {
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        NoteError();
        return kNoSocket;
    }
    // By default a datagram that meets an ICMP port-unreachable makes the next
    // recvfrom fail with WSAECONNRESET; a controller that went away must not
    // stop the node from hearing the others.
    BOOL report = FALSE;
    DWORD returned = 0;
    WSAIoctl(s, SIO_UDP_CONNRESET, &report, sizeof report, nullptr, 0, &returned, nullptr, nullptr);
    return static_cast<SocketHandle>(s);
}

bool SetFlag(SocketHandle s, int option) {
    BOOL value = TRUE;
    if (setsockopt(Native(s), SOL_SOCKET, option, reinterpret_cast<const char*>(&value), sizeof value) != 0) {
        NoteError();
        return false;
    }
    return true;
}

bool SetReuseAddress(SocketHandle s) { return SetFlag(s, SO_REUSEADDR); }
bool SetBroadcast(SocketHandle s) { return SetFlag(s, SO_BROADCAST); }

// Windows grants the size asked for where it can; the value read back says
// what the socket holds.
bool SetReceiveBuffer(SocketHandle s, uint32_t bytes) {
    int value = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
    if (setsockopt(Native(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&value), sizeof value) != 0) {
        NoteError();
        return false;
    }
    int held = 0;
    int len = sizeof held;
    if (getsockopt(Native(s), SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&held), &len) != 0) {
        NoteError();
        return false;
    }
    return held >= value;
}

bool LocalPort(SocketHandle s, uint16_t* port) {
    sockaddr_in sin{};
    int len = sizeof sin;
    if (getsockname(Native(s), reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
        NoteError();
        return false;
    }
    *port = sin.sin_port;
    return true;
}

// Windows lets a socket with SO_REUSEADDR bind over one without it and take
// its datagrams. A socket that does not share its address is made exclusive,
// so that no other program can steal the replies meant for it.
bool Bind(SocketHandle s, uint32_t address, uint16_t port) {
    BOOL shares = FALSE;
    int len = sizeof shares;
    if (getsockopt(Native(s), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<char*>(&shares), &len) == 0 && !shares &&
        !SetFlag(s, SO_EXCLUSIVEADDRUSE)) {
        return false;
    }
    sockaddr_in sin = MakeSockaddr(address, port);
    if (bind(Native(s), reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        NoteError();
        return false;
    }
    return true;
}

int WaitReadable(const SocketHandle* sockets, size_t count, uint32_t timeout_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    size_t added = 0;
    for (size_t i = 0; i < count; ++i) {
        if (sockets[i] == kNoSocket) continue;
        // A Windows fd_set is a list of FD_SETSIZE handles, not a bit mask.
        if (added == FD_SETSIZE) return -1;
        FD_SET(Native(sockets[i]), &readable);
        ++added;
    }
    if (added == 0) return -1;
    timeval tv{};
    tv.tv_sec = static_cast<long>(timeout_ms / 1000);
    tv.tv_usec = static_cast<long>((timeout_ms % 1000) * 1000);
    int ready = select(0, &readable, nullptr, nullptr, &tv);
    if (ready <= 0) {
        if (ready < 0) NoteError();
        return -1;
    }
    for (size_t i = 0; i < count; ++i) {
        if (sockets[i] != kNoSocket && FD_ISSET(Native(sockets[i]), &readable)) return static_cast<int>(i);
    }
    return -1;
}

int ReceiveFrom(SocketHandle s, uint8_t* buf, size_t cap, uint32_t* address, uint16_t* port) {
    sockaddr_in sin{};
    int sin_len = sizeof sin;
    int limit = cap > INT_MAX ? INT_MAX : static_cast<int>(cap);
    int n = recvfrom(Native(s), reinterpret_cast<char*>(buf), limit, 0, reinterpret_cast<sockaddr*>(&sin), &sin_len);
    if (n == SOCKET_ERROR) {
        int error = WSAGetLastError();
        // A datagram that did not fit: its full length is unknown here, but
        // one more than the buffer tells the caller that it was cut.
        if (error == WSAEMSGSIZE && limit < INT_MAX) {
            *address = sin.sin_addr.s_addr;
            *port = sin.sin_port;
            return limit + 1;
        }
        g_stack.sockets.last_error_code = error;
        return -1;
    }
    *address = sin.sin_addr.s_addr;
    *port = sin.sin_port;
    return n;
}

int SendTo(SocketHandle s, const uint8_t* data, size_t len, uint32_t address, uint16_t port) {
    if (len > INT_MAX) return -1;
    sockaddr_in sin = MakeSockaddr(address, port);
    int n = sendto(Native(s), reinterpret_cast<const char*>(data), static_cast<int>(len), 0,
                   reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (n == SOCKET_ERROR) {
        NoteError();
        return -1;
    }
    return n;
}

void Close(SocketHandle s) {
    if (s != kNoSocket) closesocket(Native(s));
}

size_t ListAdapters(AdapterAddress* out, size_t cap) {
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16 * 1024;
    IP_ADAPTER_ADDRESSES* list = nullptr;
    ULONG rc = ERROR_BUFFER_OVERFLOW;
    // The list may grow between the two calls; a third try is not worth it.
    for (int attempt = 0; attempt < 2 && rc == ERROR_BUFFER_OVERFLOW; ++attempt) {
        free(list);
        list = static_cast<IP_ADAPTER_ADDRESSES*>(malloc(size));
        if (list == nullptr) {
            g_stack.sockets.last_error_code = ERROR_NOT_ENOUGH_MEMORY;
            return 0;
        }
        rc = GetAdaptersAddresses(AF_INET, kFlags, nullptr, list, &size);
    }
    if (rc != NO_ERROR) {
        free(list);
        g_stack.sockets.last_error_code = static_cast<int>(rc);
        return 0;
    }
    size_t count = 0;
    for (IP_ADAPTER_ADDRESSES* adapter = list; adapter != nullptr && count < cap; adapter = adapter->Next) {
        for (IP_ADAPTER_UNICAST_ADDRESS* u = adapter->FirstUnicastAddress; u != nullptr && count < cap; u = u->Next) {
            const sockaddr* sa = u->Address.lpSockaddr;
            if (sa == nullptr || sa->sa_family != AF_INET) continue;
            AdapterAddress& a = out[count++];
            a.address = reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr;
            a.mask = MaskFromPrefixLength(u->OnLinkPrefixLength);
            a.up = adapter->OperStatus == IfOperStatusUp;
            a.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
        }
    }
    free(list);
    return count;
}

bool Resolve(const char* name, uint32_t* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &result);
    if (rc != 0) {
        g_stack.sockets.last_error_code = rc;  // a WSA code (11001 and its kin)
        return false;
    }
    bool found = false;
    for (addrinfo* ai = result; ai != nullptr; ai = ai->ai_next) {
        if (ai->ai_family == AF_INET && ai->ai_addr != nullptr) {
            *address = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
            found = true;
            break;
        }
    }
    freeaddrinfo(result);
    if (!found) g_stack.sockets.last_error_code = WSANO_DATA;
    return found;
}

bool HostAddress(uint32_t* address) {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) {
        NoteError();
        return false;
    }
    return Resolve(name, address);
}

uint64_t MonotonicMs() { return GetTickCount64(); }

// A Windows socket bound to an interface address also receives the
// broadcasts of that interface's subnet.
bool BoundSocketHearsBroadcasts() { return true; }

constexpr SocketOps kWinsockOps = {
    .startup = Startup,
    .shutdown = Shutdown,
    .last_error = LastError,
    .open_udp = OpenUdp,
    .set_reuse_address = SetReuseAddress,
    .set_broadcast = SetBroadcast,
    .set_receive_buffer = SetReceiveBuffer,
    .bind = Bind,
    .local_port = LocalPort,
    .wait_readable = WaitReadable,
    .receive_from = ReceiveFrom,
    .send_to = SendTo,
    .close = Close,
    .list_adapters = ListAdapters,
    .host_address = HostAddress,
    .resolve = Resolve,
    .now_ms = MonotonicMs,
    .bound_socket_hears_broadcasts = BoundSocketHearsBroadcasts,
};

}  // namespace

const SocketOps& PlatformSocketOps() { return kWinsockOps; }

}  // namespace tw::bacnet

#endif  // _WIN32
