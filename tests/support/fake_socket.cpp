/*
 * Backs the socket layer with one file-scope FakeSocketState, and each SocketOps entry is a
 * function that reads or changes it. InstallFakeSockets resets that state and registers the table;
 * RemoveFakeSockets unregisters it. Between the two, a test fills the inbox, sets the adapters,
 * host address, clock and failure switches, and reads back what was sent. Time moves only through
 * the clock settings, never by real waiting.
 */
#include "support/fake_socket.h"

namespace tw::bacnet {

namespace {

FakeSocketState fake;

FakeSocketRecord* FindSocket(SocketHandle s) {
    for (FakeSocketRecord& r : fake.sockets) {
        // A closed record is skipped, so every operation on a closed handle fails.
        if (r.handle == s && r.open) return &r;
    }
    return nullptr;
}

bool Startup() {
    if (fake.fail_startup) return false;
    fake.started = true;
    return true;
}

void Shutdown() { fake.started = false; }

int LastError() { return fake.error_code; }

SocketHandle OpenUdp() {
    // The call count is compared before it rises: fail_open_at 1 fails only the second call, which
    // adds no record.
    if (fake.open_calls++ == fake.fail_open_at) return kNoSocket;
    FakeSocketRecord r;
    // Handles follow the record count from 100, and closed records stay, so a handle is never
    // reused: the first socket is 100, the second 101.
    r.handle = static_cast<SocketHandle>(100 + fake.sockets.size());
    r.open = true;
    fake.sockets.push_back(r);
    return r.handle;
}

bool SetReuseAddress(SocketHandle s) {
    FakeSocketRecord* r = FindSocket(s);
    if (r == nullptr || fake.fail_reuse_address) return false;
    r->reuse_address = true;
    return true;
}

bool SetBroadcast(SocketHandle s) {
    FakeSocketRecord* r = FindSocket(s);
    if (r == nullptr || fake.fail_broadcast) return false;
    r->broadcast = true;
    return true;
}

bool Bind(SocketHandle s, uint32_t address, uint16_t port) {
    FakeSocketRecord* r = FindSocket(s);
    // The bind counter rises on every call, including one on an unknown handle.
    if (fake.bind_calls++ == fake.fail_bind_at || r == nullptr) return false;
    // As the system does: an address and port held by another open socket
    // is shared only when both asked for it; port 0 takes a free port.
    if (port == 0) {
        // A port-0 bind takes next_free_port and skips the conflict check.
        port = fake.next_free_port++;
    } else {
        for (const FakeSocketRecord& other : fake.sockets) {
            if (other.open && other.bound && other.handle != s && other.address == address && other.port == port &&
                !(other.reuse_address && r->reuse_address)) {
                // error_code keeps this value until something else sets it, and LastError reports
                // it.
                fake.error_code = 10048;
                return false;
            }
        }
    }
    r->bound = true;
    r->address = address;
    r->port = port;
    return true;
}

bool LocalPort(SocketHandle s, uint16_t* port) {
    FakeSocketRecord* r = FindSocket(s);
    if (r == nullptr || !r->bound) return false;
    *port = r->port;
    return true;
}

int WaitReadable(const SocketHandle* sockets, size_t count, uint32_t timeout_ms) {
    if (fake.inbox.empty() || count == 0) {
        if (fake.advance_clock_on_idle_wait) fake.now_ms += timeout_ms;
        return -1;
    }
    // A datagram for the broadcast socket goes to index 1 only when two sockets were passed. An
    // empty slot there gives -1 and leaves the datagram queued.
    int index = (fake.inbox.front().to_broadcast_socket && count > 1) ? 1 : 0;
    return sockets[index] == kNoSocket ? -1 : index;
}

int ReceiveFrom(SocketHandle, uint8_t* buf, size_t cap, uint32_t* address, uint16_t* port) {
    if (fake.inbox.empty()) return -1;
    FakeDatagram d = std::move(fake.inbox.front());
    fake.inbox.pop_front();
    fake.now_ms += fake.ms_per_datagram;
    // The copy is cut to cap, but the full length is returned: a 600-octet datagram with cap 512
    // copies 512 octets and returns 600.
    size_t n = d.data.size() < cap ? d.data.size() : cap;
    for (size_t i = 0; i < n; ++i) buf[i] = d.data[i];
    *address = d.address;
    *port = d.port;
    return static_cast<int>(d.data.size());
}

int SendTo(SocketHandle s, const uint8_t* data, size_t len, uint32_t address, uint16_t port) {
    if (fake.fail_send || FindSocket(s) == nullptr) return -1;
    // Past kFakeSentLimit the send still succeeds and on_send still runs; only the capture stops.
    if (fake.sent.size() < kFakeSentLimit) {
        FakeDatagram d;
        d.address = address;
        d.port = port;
        d.socket = s;
        d.data.assign(data, data + len);
        fake.sent.push_back(d);
    }
    if (fake.on_send != nullptr) {
        FakeDatagram d;
        d.address = address;
        d.port = port;
        d.socket = s;
        d.data.assign(data, data + len);
        // This copy is separate from the captured one, and the handler may queue replies into the
        // inbox.
        fake.on_send(d);
    }
    return static_cast<int>(len);
}

void Close(SocketHandle s) {
    // The record stays in the list, marked closed.
    if (FakeSocketRecord* r = FindSocket(s)) r->open = false;
}

size_t ListAdapters(AdapterAddress* out, size_t cap) {
    size_t n = 0;
    for (const AdapterAddress& a : fake.adapters) {
        if (n == cap) break;
        out[n++] = a;
    }
    return n;
}

bool HostAddress(uint32_t* address) {
    if (!fake.has_host_address) {
        fake.error_code = 11001;
        return false;
    }
    *address = fake.host_address;
    return true;
}

// Dotted text only: the fake never asks a name service.
bool Resolve(const char* name, uint32_t* address) {
    uint32_t a = ParseDottedAddress(name);
    // An all-ones result counts as failure.
    if (a == 0xFFFFFFFFu) {
        fake.error_code = 11001;
        return false;
    }
    *address = a;
    return true;
}

uint64_t NowMs() { return fake.now_ms; }

constexpr SocketOps kFakeOps = {
    .startup = Startup,
    .shutdown = Shutdown,
    .last_error = LastError,
    .open_udp = OpenUdp,
    .set_reuse_address = SetReuseAddress,
    .set_broadcast = SetBroadcast,
    .set_receive_buffer = nullptr,
    .bind = Bind,
    .local_port = LocalPort,
    .wait_readable = WaitReadable,
    .receive_from = ReceiveFrom,
    .send_to = SendTo,
    .close = Close,
    .list_adapters = ListAdapters,
    .host_address = HostAddress,
    .resolve = Resolve,
    .now_ms = NowMs,
};

}  // namespace

FakeSocketState& FakeSockets() { return fake; }

void InstallFakeSockets() {
    // The reset comes first, so each test starts with empty lists, zero counters and handles from
    // 100.
    fake = FakeSocketState{};
    SetSocketOps(&kFakeOps);
}

void RemoveFakeSockets() { SetSocketOps(nullptr); }

void FakeQueueDatagram(uint32_t from_address, uint16_t from_port, const uint8_t* data, size_t len,
                       bool to_broadcast_socket) {
    FakeDatagram d;
    d.address = from_address;
    d.port = from_port;
    d.to_broadcast_socket = to_broadcast_socket;
    // With len 0 the payload stays empty and data is not read.
    if (len > 0) d.data.assign(data, data + len);
    fake.inbox.push_back(std::move(d));
}

}  // namespace tw::bacnet
