// POSIX sockets, getifaddrs and the monotonic clock behind SocketOps.
#ifndef _WIN32

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

#include "bacnet/platform_socket.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

namespace {

// errno values that have a counterpart in the socket-error texts; any other
// value is kept as it is and shows as "unknown".
int TranslateErrno(int error) {
    // Maps each listed errno to the numbering that the socket-error texts use, which the Winsock
    // build stores directly, so the same failure leaves the same code on both platforms.
    switch (error) {
        case EINTR: return 10004;
        case EBADF: return 10009;
        case EACCES: return 10013;
        case EFAULT: return 10014;
        case EINVAL: return 10022;
        case EMFILE: return 10024;
        case EWOULDBLOCK: return 10035;
        case EINPROGRESS: return 10036;
        case ENOTSOCK: return 10038;
        case EDESTADDRREQ: return 10039;
        case EMSGSIZE: return 10040;
        case EPROTOTYPE: return 10041;
        case ENOPROTOOPT: return 10042;
        case EPROTONOSUPPORT: return 10043;
        case ESOCKTNOSUPPORT: return 10044;
        case EOPNOTSUPP: return 10045;
        case EPFNOSUPPORT: return 10046;
        case EAFNOSUPPORT: return 10047;
        case EADDRINUSE: return 10048;
        case EADDRNOTAVAIL: return 10049;
        case ENETDOWN: return 10050;
        case ENETUNREACH: return 10051;
        case ENETRESET: return 10052;
        case ECONNABORTED: return 10053;
        case ECONNRESET: return 10054;
        case ENOBUFS: return 10055;
        case EISCONN: return 10056;
        case ENOTCONN: return 10057;
        case ESHUTDOWN: return 10058;
        case ETOOMANYREFS: return 10059;
        case ETIMEDOUT: return 10060;
        case ECONNREFUSED: return 10061;
        case ELOOP: return 10062;
        case ENAMETOOLONG: return 10063;
        case EHOSTDOWN: return 10064;
        case EHOSTUNREACH: return 10065;
        default: return error;
    }
}

// getaddrinfo reports its failures as EAI_* codes rather than through errno, so they are mapped
// separately into the same numbering.
int TranslateResolverError(int error) {
    switch (error) {
        case EAI_NONAME: return 11001;
        case EAI_AGAIN: return 11002;
        case EAI_FAIL: return 11003;
#ifdef EAI_NODATA
        case EAI_NODATA: return 11004;
#endif
        // EAI_SYSTEM means the real cause is in errno, so that value is mapped instead.
        case EAI_SYSTEM: return TranslateErrno(errno);
        default: return error;
    }
}

// Must run right after the failing call, before any other call can overwrite errno.
void NoteErrno() { g_stack.sockets.last_error_code = TranslateErrno(errno); }

// Address and port are stored unchanged, so callers pass them in network byte order; LocalPort and
// ReceiveFrom hand them back in that order too.
sockaddr_in MakeSockaddr(uint32_t address, uint16_t port) {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_addr.s_addr = address;
    sin.sin_port = port;
    return sin;
}

// POSIX sockets need no library setup or teardown; these exist so the table has the same entries
// as the Winsock one.
bool Startup() { return true; }
void Shutdown() {}
// Returns the last code stored by a failing call here; a later success does not clear it.
int LastError() { return g_stack.sockets.last_error_code; }

SocketHandle OpenUdp() {
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (fd < 0) {
        NoteErrno();
        return kNoSocket;
    }
    return fd;
}

// Turns on a boolean SOL_SOCKET option; the error is noted before returning false.
bool SetFlag(SocketHandle s, int option) {
    int value = 1;
    if (setsockopt(static_cast<int>(s), SOL_SOCKET, option, &value, sizeof value) != 0) {
        NoteErrno();
        return false;
    }
    return true;
}

bool SetReuseAddress(SocketHandle s) { return SetFlag(s, SO_REUSEADDR); }
bool SetBroadcast(SocketHandle s) { return SetFlag(s, SO_BROADCAST); }

// SO_RCVBUFFORCE passes net.core.rmem_max where the process may (it needs
// CAP_NET_ADMIN); SO_RCVBUF is clamped to that limit. Either way the kernel
// doubles the value for its bookkeeping, so the value read back is compared
// with the request, not with the doubled figure.
bool SetReceiveBuffer(SocketHandle s, uint32_t bytes) {
    const int fd = static_cast<int>(s);
    // Requests above INT_MAX are clamped because setsockopt takes an int, e.g. 3000000000 becomes
    // 2147483647.
    const int value = bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
#ifdef SO_RCVBUFFORCE
    // A successful forced size is accepted without reading it back.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &value, sizeof value) == 0) return true;
#endif
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &value, sizeof value) != 0) {
        NoteErrno();
        return false;
    }
    int held = 0;
    socklen_t len = sizeof held;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &held, &len) != 0) return false;
    // Example: a request of 100000 with a limit of 212992 reads back 200000, so true; a request of
    // 500000 is clamped to 212992 and reads back 425984, so false.
    return held >= value;
}

// Reads the port the socket is bound to, which is how a caller learns the port picked when it
// bound to port 0.
bool LocalPort(SocketHandle s, uint16_t* port) {
    sockaddr_in sin{};
    socklen_t len = sizeof sin;
    if (getsockname(static_cast<int>(s), reinterpret_cast<sockaddr*>(&sin), &len) != 0) {
        NoteErrno();
        return false;
    }
    *port = sin.sin_port;
    return true;
}

bool Bind(SocketHandle s, uint32_t address, uint16_t port) {
    sockaddr_in sin = MakeSockaddr(address, port);
    if (bind(static_cast<int>(s), reinterpret_cast<const sockaddr*>(&sin), sizeof sin) != 0) {
        NoteErrno();
        return false;
    }
    return true;
}

// Returns the index in sockets of a readable socket, or -1 on timeout, on a select failure, when
// no handle is usable, or when a descriptor is at or above FD_SETSIZE. Negative handles are
// skipped.
int WaitReadable(const SocketHandle* sockets, size_t count, uint32_t timeout_ms) {
    fd_set readable;
    FD_ZERO(&readable);
    int highest = -1;
    for (size_t i = 0; i < count; ++i) {
        int fd = static_cast<int>(sockets[i]);
        if (fd < 0) continue;
        // FD_SET past FD_SETSIZE would write outside the set.
        if (fd >= FD_SETSIZE) return -1;
        FD_SET(fd, &readable);
        if (fd > highest) highest = fd;
    }
    if (highest < 0) return -1;
    // Linux refuses a microsecond field of a second or more.
    timeval tv{};
    // Example: 2500 ms gives tv_sec 2 and tv_usec 500000.
    tv.tv_sec = static_cast<time_t>(timeout_ms / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout_ms % 1000) * 1000);
    int ready = select(highest + 1, &readable, nullptr, nullptr, &tv);
    // A timeout returns -1 as an error does but leaves last_error_code alone, so the caller cannot
    // tell them apart by the result alone.
    if (ready <= 0) {
        if (ready < 0) NoteErrno();
        return -1;
    }
    // Only the first ready socket in array order is reported; the others stay readable for the
    // next call.
    for (size_t i = 0; i < count; ++i) {
        int fd = static_cast<int>(sockets[i]);
        if (fd >= 0 && FD_ISSET(fd, &readable)) return static_cast<int>(i);
    }
    return -1;
}

// Returns the datagram's full length, which can exceed cap; the caller detects truncation by
// comparing the result with cap. Example: a 1600-octet datagram into a 1476-octet buffer stores
// 1476 octets and returns 1600.
int ReceiveFrom(SocketHandle s, uint8_t* buf, size_t cap, uint32_t* address, uint16_t* port) {
    sockaddr_in sin{};
    socklen_t sin_len = sizeof sin;
    // MSG_TRUNC makes Linux report the full length of a datagram that did not fit.
    ssize_t n = recvfrom(static_cast<int>(s), buf, cap, MSG_TRUNC, reinterpret_cast<sockaddr*>(&sin), &sin_len);
    if (n < 0) {
        NoteErrno();
        return -1;
    }
    *address = sin.sin_addr.s_addr;
    *port = sin.sin_port;
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int SendTo(SocketHandle s, const uint8_t* data, size_t len, uint32_t address, uint16_t port) {
    sockaddr_in sin = MakeSockaddr(address, port);
    ssize_t n = sendto(static_cast<int>(s), data, len, 0, reinterpret_cast<const sockaddr*>(&sin), sizeof sin);
    if (n < 0) {
        NoteErrno();
        return -1;
    }
    return static_cast<int>(n);
}

// Negative handles are ignored, so closing a socket that never opened does nothing.
void Close(SocketHandle s) {
    if (s >= 0) close(static_cast<int>(s));
}

// Writes at most cap IPv4 entries to out and returns their count. Interfaces without an address,
// or with a non-IPv4 one, are skipped, and any past cap are dropped. A result of 0 can mean either
// failure or no IPv4 interface.
size_t ListAdapters(AdapterAddress* out, size_t cap) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        NoteErrno();
        return 0;
    }
    size_t count = 0;
    for (ifaddrs* entry = list; entry != nullptr && count < cap; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        AdapterAddress& a = out[count++];
        a.address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        // An interface without a netmask gets the all-ones mask, which makes it a subnet of just
        // its own address.
        a.mask = entry->ifa_netmask != nullptr
                     ? reinterpret_cast<const sockaddr_in*>(entry->ifa_netmask)->sin_addr.s_addr
                     : 0xFFFFFFFFu;
        a.up = (entry->ifa_flags & IFF_UP) != 0;
        a.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
    }
    // getifaddrs allocates the whole list, which must be released on the success path.
    freeifaddrs(list);
    return count;
}

// Stores the first IPv4 result in network byte order. The SOCK_DGRAM hint keeps getaddrinfo from
// returning one entry per socket type for the same address.
bool Resolve(const char* name, uint32_t* address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* result = nullptr;
    int rc = getaddrinfo(name, nullptr, &hints, &result);
    if (rc != 0) {
        g_stack.sockets.last_error_code = TranslateResolverError(rc);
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
    // A name that resolves with no IPv4 address gets the same code that EAI_NODATA maps to.
    if (!found) g_stack.sockets.last_error_code = 11004;
    return found;
}

bool HostAddress(uint32_t* address) {
    char name[256] = {};
    // The zeroed buffer and the length one short of it keep the name terminated even if
    // gethostname truncates it without a terminator.
    if (gethostname(name, sizeof name - 1) != 0) {
        NoteErrno();
        return false;
    }
    // The result depends on how the local resolver maps the host's own name.
    return Resolve(name, address);
}

// Milliseconds from CLOCK_MONOTONIC, which wall-clock changes do not move; only differences
// between readings mean anything. Example: 12 s and 345678901 ns give 12345.
uint64_t MonotonicMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// A Linux socket bound to a unicast address never receives broadcasts.
bool BoundSocketHearsBroadcasts() { return false; }

// C++ requires designated initializers to follow the declaration order of SocketOps' members.
constexpr SocketOps kPosixOps = {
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

// The table has static storage, so the reference stays valid for the life of the program.
const SocketOps& PlatformSocketOps() { return kPosixOps; }

}  // namespace tw::bacnet

#endif  // _WIN32
