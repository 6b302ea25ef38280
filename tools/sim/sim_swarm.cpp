// POSIX only: the swarm listens on the broadcast address (Windows refuses
// that bind) and waits on hundreds of sockets at once (a Windows select takes
// 64). On Windows, sim_supervisor_win32.cpp refuses --swarm.
#ifndef _WIN32

#include "sim_swarm.h"

#include <arpa/inet.h>
#include <sys/resource.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "bacnet/apdu_dispatch.h"
#include "bacnet/bvlc.h"
#include "bacnet/client_services.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/limits.h"
#include "bacnet/npdu.h"
#include "bacnet/platform_socket.h"
#include "bacnet/tagged_fields.h"
#include "sim_device.h"
#include "sim_run.h"

namespace tw::sim {

namespace {

// Passed to SendDueAnswers as the cap on the wait, so wait_readable never blocks longer than this
// even with no answer or background send pending.
constexpr uint32_t kIdleWaitMs = 100;      // the stop flag is looked at this often at least
// After a stall, `due` can run far ahead of background_sent; this bound lets the loop still read
// the listener each turn, and the backlog goes out over the following turns.
constexpr uint32_t kMaxBackgroundBurst = 1000;  // background sends in one turn, at most
// The instance of the background Who-Is: a search for a device no one has.
constexpr uint32_t kNobody = bacnet::kWildcardInstance - 1;

// who_is_heard counts every Who-Is whose range held this instance, ignored ones included;
// answer_due and answer_at_ms hold at most one pending I-Am, so a Who-Is heard while one is
// pending does not move it.
struct Controller {
    uint32_t instance = 0;
    uint32_t address = 0;  // network byte order
    bacnet::SocketHandle socket = bacnet::kNoSocket;
    uint32_t who_is_heard = 0;
    bool answer_due = false;
    uint64_t answer_at_ms = 0;
};

// Only the listener is read in this loop; the controller sockets are only sent from, so that each
// I-Am and background Who-Is leaves from that controller's own address.
struct Swarm {
    std::vector<Controller> controllers;
    bacnet::SocketHandle listener = bacnet::kNoSocket;  // the broadcast address: hears every Who-Is
    uint32_t broadcast = 0;
    uint16_t port = 0;  // network byte order
    uint64_t answers_sent = 0;
};

// The view points into the caller's `text`, so two addresses in one printf need two buffers, as at
// the ready line.
std::string_view Dotted(uint32_t address, char (&text)[16]) {
    bacnet::FormatDottedAddress(address, text, sizeof text);
    return text;
}

// The next address in host order, past x.y.z.0 and x.y.z.255.
uint32_t NextAddress(uint32_t address) {
    uint32_t host = ntohl(address);
    do {
        ++host;
    } while ((host & 0xFF) == 0 || (host & 0xFF) == 0xFF);
    return htonl(host);
}

// One socket per controller, and a few for stdio and the listener.
void RaiseOpenFileLimit(uint32_t count) {
    // Only the soft limit is raised, to count + 64 and no higher than the hard limit: count 500
    // wants 564; with a hard limit of 256 the soft limit becomes 256 and later opens fail.
    // Failures here are ignored.
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return;
    const rlim_t want = static_cast<rlim_t>(count) + 64;
    if (limit.rlim_cur >= want) return;
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || limit.rlim_max >= want ? want : limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
}

bool Listen(Swarm* s, uint32_t first_address) {
    const bacnet::SocketOps& ops = bacnet::Sockets();
    // Set before anything can fail, so the error line in RunSwarm can print the address even when
    // opening or binding fails.
    s->broadcast = bacnet::BroadcastAddressOf(first_address);
    s->listener = ops.open_udp();
    // Reuse-address is set before the bind; the controller sockets bind the same port on their own
    // addresses.
    if (s->listener == bacnet::kNoSocket || !ops.set_reuse_address(s->listener)) return false;
    if (ops.set_receive_buffer != nullptr) ops.set_receive_buffer(s->listener, bacnet::kReceiveBufferBytes);
    return ops.bind(s->listener, s->broadcast, s->port);
}

// Broadcast permission is needed because every I-Am from this socket goes to the broadcast
// address; binding to s->port makes it leave from the shared port.
bool OpenController(Swarm* s, Controller* c) {
    const bacnet::SocketOps& ops = bacnet::Sockets();
    c->socket = ops.open_udp();
    if (c->socket == bacnet::kNoSocket || !ops.set_broadcast(c->socket)) return false;
    return ops.bind(c->socket, c->address, s->port);
}

// Also used on a partly opened swarm: handles still kNoSocket are skipped, and each closed one is
// reset, so a second call closes nothing twice.
void CloseAll(Swarm* s) {
    const bacnet::SocketOps& ops = bacnet::Sockets();
    for (Controller& c : s->controllers) {
        if (c.socket != bacnet::kNoSocket) ops.close(c.socket);
        c.socket = bacnet::kNoSocket;
    }
    if (s->listener != bacnet::kNoSocket) ops.close(s->listener);
    s->listener = bacnet::kNoSocket;
}

// An unconfirmed request to every node, from one controller's address.
void Broadcast(const Swarm& s, bacnet::SocketHandle from, const uint8_t* apdu, size_t apdu_len) {
    // A global-broadcast NPDU with no source address, the APDU copied behind it, wrapped as an
    // original-broadcast BVLC message to the local broadcast address. A message that does not fit
    // is dropped without a word.
    bacnet::BacAddress all;
    all.net = bacnet::kGlobalBroadcastNet;
    uint8_t npdu[bacnet::kMaxPdu];
    size_t n = bacnet::EncodeNpdu(npdu, sizeof npdu, &all, nullptr, bacnet::NpduInfo{});
    if (n == 0 || apdu_len > sizeof npdu - n) return;
    for (size_t i = 0; i < apdu_len; ++i) npdu[n + i] = apdu[i];
    uint8_t message[bacnet::kMaxMpdu];
    size_t len = bacnet::EncodeBvlcNpdu(message, sizeof message, bacnet::kBvlcOriginalBroadcastNpdu, npdu, n + apdu_len);
    if (len != 0) bacnet::Sockets().send_to(from, message, len, s.broadcast, s.port);
}

void SendIAm(Swarm* s, const Controller& c) {
    uint8_t apdu[32];
    size_t n = bacnet::EncodeIAm(apdu, sizeof apdu, c.instance, kMaxApduAccepted, kNoSegmentation, kVendorIdentifier);
    if (n == 0) return;
    Broadcast(*s, c.socket, apdu, n);
    // Counts every I-Am that encoded, not sends confirmed by the socket.
    ++s->answers_sent;
}

// The Who-Is range of an unconfirmed request, if it is one: false otherwise.
bool WhoIsRange(const uint8_t* message, size_t received, uint32_t* low, uint32_t* high) {
    bacnet::BvlcHeader h;
    if (!bacnet::DecodeBvlcHeader(message, received, &h)) return false;
    if (h.function != bacnet::kBvlcOriginalBroadcastNpdu && h.function != bacnet::kBvlcOriginalUnicastNpdu) {
        return false;
    }
    const uint8_t* npdu = message + bacnet::kBvlcHeaderLen;
    const size_t npdu_len = h.length - bacnet::kBvlcHeaderLen;
    bacnet::BacAddress dest;
    bacnet::BacAddress source;
    bacnet::NpduInfo info;
    const int offset = bacnet::DecodeNpdu(npdu, npdu_len, &dest, &source, &info);
    // The offset + 2 check makes apdu[0] and apdu[1] readable before they are compared.
    if (offset <= 0 || info.network_layer_message || static_cast<size_t>(offset) + 2 > npdu_len) return false;
    const uint8_t* apdu = npdu + offset;
    const size_t apdu_len = npdu_len - static_cast<size_t>(offset);
    if (apdu[0] != bacnet::kPduUnconfirmedRequest || apdu[1] != bacnet::kServiceWhoIs) return false;
    *low = 0;
    *high = bacnet::kWildcardInstance;
    // A bare Who-Is (two octets) asks every instance, 0 up to the wildcard.
    if (apdu_len == 2) return true;
    size_t pos = 2;
    // Otherwise both limits, context tags 0 then 1, must be there and end exactly at the APDU's
    // end; a Who-Is with only one limit is not taken.
    return bacnet::ReadContextUnsigned(apdu, apdu_len, &pos, 0, low) &&
           bacnet::ReadContextUnsigned(apdu, apdu_len, &pos, 1, high) && pos == apdu_len;
}

// Every controller in the range answers after its share of the spread.
void HearWhoIs(Swarm* s, const SwarmOptions& o, uint32_t low, uint32_t high, uint32_t sender, uint16_t sender_port) {
    const uint64_t now = bacnet::NowMs();
    const uint32_t count = static_cast<uint32_t>(s->controllers.size());
    uint32_t answering = 0;
    for (uint32_t i = 0; i < count; ++i) {
        Controller& c = s->controllers[i];
        if (c.instance < low || c.instance > high) continue;
        // Post-increment: with ignore_who_is 2, the first two Who-Is are ignored and the third is
        // answered.
        if (c.who_is_heard++ < o.ignore_who_is || c.answer_due) continue;
        c.answer_due = true;
        // Spread by position in the swarm, not by instance: 4 controllers and a 1000 ms spread
        // give offsets 0, 250, 500 and 750 ms.
        c.answer_at_ms = now + static_cast<uint64_t>(i) * o.answer_spread_ms / count;
        ++answering;
    }
    // A Who-Is that no controller answers, such as the swarm's own background ones, prints
    // nothing.
    if (answering == 0) return;
    char text[16];
    printf("sim: swarm: Who-Is from %s:%u, %u answering\n", Dotted(sender, text).data(),
           static_cast<unsigned>(bacnet::PortToHost(sender_port)), answering);
    fflush(stdout);
}

// Sends the answers that are due; the time until the next one, at most `cap`.
uint64_t SendDueAnswers(Swarm* s, uint64_t now, uint64_t cap) {
    // Returns the shortest time to a pending answer, capped: at now 1000 with answers at 1030 and
    // 1250 and cap 100, nothing is sent and 30 is returned.
    uint64_t wait = cap;
    for (Controller& c : s->controllers) {
        if (!c.answer_due) continue;
        if (c.answer_at_ms <= now) {
            c.answer_due = false;
            SendIAm(s, c);
        } else if (c.answer_at_ms - now < wait) {
            wait = c.answer_at_ms - now;
        }
    }
    return wait;
}

}  // namespace

int RunSwarm(const SwarmOptions& o, uint16_t port) {
    // Static storage keeps the swarm and the receive buffer off the stack.
    static Swarm swarm;
    Swarm* s = &swarm;
    s->port = bacnet::PortToNetwork(port);
    // Raised before the listener and controller sockets are opened, since each takes a descriptor.
    RaiseOpenFileLimit(o.count);
    const uint32_t first_address = bacnet::ParseDottedAddress(o.first_address);
    char text[16];
    if (!Listen(s, first_address)) {
        fprintf(stderr, "sim: swarm: cannot listen on %s:%u\n", Dotted(s->broadcast, text).data(), port);
        CloseAll(s);
        return kExitFailed;
    }
    // Sized before the loop, so CloseAll on a failure closes exactly the sockets opened so far.
    s->controllers.resize(o.count);
    uint32_t address = first_address;
    for (uint32_t i = 0; i < o.count; ++i) {
        Controller& c = s->controllers[i];
        c.instance = o.first_instance + i;
        c.address = address;
        address = NextAddress(address);
        if (!OpenController(s, &c)) {
            fprintf(stderr, "sim: swarm: controller %u cannot listen on %s:%u\n", c.instance,
                    Dotted(c.address, text).data(), port);
            CloseAll(s);
            return kExitFailed;
        }
    }
    char last[16];
    printf("sim: swarm of %u controllers (%u on %s to %u on %s) on port %u ready\n", o.count, o.first_instance,
           Dotted(first_address, text).data(), s->controllers.back().instance,
           Dotted(s->controllers.back().address, last).data(), port);
    fflush(stdout);

    uint8_t background[16];
    // The swarm's own listener hears these broadcasts too; their range holds only kNobody, so they
    // make no controller answer.
    const size_t background_len = bacnet::EncodeWhoIs(background, sizeof background, true, kNobody, kNobody);
    const uint64_t start = bacnet::NowMs();
    uint64_t background_sent = 0;
    static uint8_t buffer[bacnet::kMaxMpdu];
    const bacnet::SocketOps& ops = bacnet::Sockets();
    while (g_run_flags.stop == 0) {
        const uint64_t now = bacnet::NowMs();
        uint64_t wait = SendDueAnswers(s, now, kIdleWaitMs);
        if (o.background_rate != 0) {
            // Sends owed since start: at 200 per second, 2500 ms in means 500 due, each from the
            // next controller in turn.
            const uint64_t due = (now - start) * o.background_rate / 1000;
            for (uint32_t burst = 0; background_sent < due && burst < kMaxBackgroundBurst; ++burst) {
                const Controller& from = s->controllers[background_sent % o.count];
                Broadcast(*s, from.socket, background, background_len);
                ++background_sent;
            }
            // At 200 per second with 500 sent, the next send is at start + 2505 ms; at start +
            // 2500 that makes the wait 5 ms.
            const uint64_t next = start + (background_sent + 1) * 1000 / o.background_rate;
            const uint64_t until = next > now ? next - now : 0;
            if (until < wait) wait = until;
        }
        // Any other result goes back to the top, where the flags, due answers and background sends
        // are looked at again before the next wait.
        if (ops.wait_readable(&s->listener, 1, static_cast<uint32_t>(wait)) != 0) continue;
        uint32_t sender = 0;
        uint16_t sender_port = 0;
        const int received = ops.receive_from(s->listener, buffer, sizeof buffer, &sender, &sender_port);
        uint32_t low = 0;
        uint32_t high = 0;
        if (received > 0 && static_cast<size_t>(received) <= sizeof buffer &&
            WhoIsRange(buffer, static_cast<size_t>(received), &low, &high)) {
            HearWhoIs(s, o, low, high, sender, sender_port);
        }
    }
    // Reached only once the stop flag is set.
    CloseAll(s);
    printf("sim: swarm stopped after %llu I-Am(s)\n", static_cast<unsigned long long>(s->answers_sent));
    fflush(stdout);
    return kExitOk;
}

}  // namespace tw::sim

#endif  // _WIN32
