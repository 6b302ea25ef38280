// The receive path of the BACnet/IP datalink: one datagram, its BVLC
// function, and the duties of a BBMD (tables and forwarding) when enabled.
#include <cstring>

#include "bacnet/bvlc.h"
#include "bacnet/datalink.h"
#include "bacnet/datalink_state.h"
#include "bacnet/debug_trace.h"
#include "bacnet/limits.h"
#include "bacnet/stack_state.h"
#include "bacnet/wait_hook.h"

namespace tw::bacnet {

namespace {

// The BDT mask that marks a peer sending Forwarded-NPDUs straight to this node, which must then
// re-broadcast them on the local network.
constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

struct Dotted {
    char text[16];
};

Dotted DottedOf(uint32_t address) {
    Dotted d;
    FormatDottedAddress(address, d.text, sizeof d.text);
    return d;
}

// Compares with local_port, not the BACnet/IP port, since the own socket may hold a free port when
// another program held the standard one.
bool IsThisNode(uint32_t address, uint16_t port) {
    return address == g_stack.datalink.own_address && port == g_stack.datalink.local_port;
}

void SendResult(uint16_t code, uint32_t address, uint16_t port) {
    uint8_t message[6];
    size_t len = EncodeBvlcResult(message, sizeof message, code);
    DatalinkSendRaw(message, len, address, port);
}

// Sends a Forwarded-NPDU to the peers of the broadcast distribution table,
// at each entry's directed broadcast address (its address with the host
// bits set by the inverted mask), never back to this node's own network.
void ForwardToBdt(const uint8_t* message, size_t len) {
    for (const BdtEntry& e : g_stack.datalink.bdt) {
        if (!e.valid) continue;
        uint32_t target = e.address | ~e.mask;
        // An entry that points at our own broadcast or own address on our port is this node;
        // sending there would echo the message back onto our own network.
        if (e.port == g_stack.datalink.port &&
            (target == g_stack.datalink.broadcast_address || target == g_stack.datalink.own_address)) {
            continue;
        }
        DatalinkSendRaw(message, len, target, e.port);
        DebugTrace("BVLC: BDT Sent Forwarded-NPDU to %s:%04X\n", DottedOf(target).text, PortToHost(e.port));
    }
}

// Sends a Forwarded-NPDU to every registered foreign device other than this
// node and the originator.
void ForwardToFdt(const uint8_t* message, size_t len, uint32_t origin_address, uint16_t origin_port) {
    for (const FdtEntry& e : g_stack.datalink.fdt) {
        if (!e.valid || e.seconds_remaining == 0) continue;
        if (IsThisNode(e.address, e.port)) continue;
        // The originator is left out, so a foreign device does not get its own broadcast back.
        if (e.address == origin_address && e.port == origin_port) continue;
        DatalinkSendRaw(message, len, e.address, e.port);
        DebugTrace("BVLC: FDT Sent Forwarded-NPDU to %s:%04X\n", DottedOf(e.address).text, PortToHost(e.port));
    }
}

// Moves the NPDU to the start of the buffer and names its source.
uint16_t Deliver(BacAddress* src, uint8_t* buf, size_t offset, size_t npdu_len, uint32_t address, uint16_t port) {
    // A zero length, or one that reaches the buffer size, is dropped and reads as no message.
    // memmove is used because source and destination overlap within buf.
    if (npdu_len == 0 || npdu_len >= kMaxMpdu) return 0;
    memmove(buf, buf + offset, npdu_len);
    *src = MakeBipAddress(address, port);
    return static_cast<uint16_t>(npdu_len);
}

uint16_t WriteBdt(const uint8_t* records, size_t len) {
    // Every entry is cleared first, so a write of zero records empties the table. A trailing
    // partial record is dropped by the division. With more records than kBdtSize, the first
    // kBdtSize are kept and the answer is the NAK code.
    size_t count = len / kBvlcTableRecordLen;
    for (size_t i = 0; i < kBdtSize; ++i) {
        BdtEntry& e = g_stack.datalink.bdt[i];
        e = BdtEntry{};
        if (i >= count) continue;
        const uint8_t* r = records + i * kBvlcTableRecordLen;
        e.valid = true;
        GetBipAddress(r, &e.address, &e.port);
        // The mask is copied as raw octets, so it stays in network byte order like the address.
        memcpy(&e.mask, r + 6, 4);
    }
    return count > kBdtSize ? kBvlcWriteBdtNak : kBvlcSuccessfulCompletion;
}

void SendBdtAck(uint32_t address, uint16_t port) {
    // Room for the header and every entry. The header is written last because its length field
    // counts only the valid records appended.
    uint8_t message[kBvlcHeaderLen + kBdtSize * kBvlcTableRecordLen];
    size_t len = kBvlcHeaderLen;
    for (const BdtEntry& e : g_stack.datalink.bdt) {
        if (!e.valid) continue;
        PutBipAddress(message + len, e.address, e.port);
        memcpy(message + len + 6, &e.mask, 4);
        len += kBvlcTableRecordLen;
    }
    EncodeBvlcHeader(message, sizeof message, kBvlcReadBdtAck, len);
    DatalinkSendRaw(message, len, address, port);
}

// A re-registration of the same address and port refreshes its entry in place. Otherwise the first
// free slot is taken, and a full table yields the NAK code.
uint16_t RegisterInFdt(uint16_t time_to_live, uint32_t address, uint16_t port) {
    FdtEntry* slot = nullptr;
    for (FdtEntry& e : g_stack.datalink.fdt) {
        if (e.valid && e.address == address && e.port == port) {
            slot = &e;
            break;
        }
    }
    if (slot == nullptr) {
        for (FdtEntry& e : g_stack.datalink.fdt) {
            if (!e.valid) {
                slot = &e;
                break;
            }
        }
    }
    if (slot == nullptr) return kBvlcRegisterForeignDeviceNak;
    slot->valid = true;
    slot->address = address;
    slot->port = port;
    slot->time_to_live = time_to_live;
    slot->seconds_remaining = static_cast<uint32_t>(time_to_live) + 30;
    return kBvlcSuccessfulCompletion;
}

void SendFdtAck(uint32_t address, uint16_t port) {
    uint8_t message[kBvlcHeaderLen + kFdtSize * kBvlcTableRecordLen];
    size_t len = kBvlcHeaderLen;
    for (const FdtEntry& e : g_stack.datalink.fdt) {
        if (!e.valid) continue;
        PutBipAddress(message + len, e.address, e.port);
        // Each record holds the six-octet B/IP address, then the two times as big-endian 16-bit
        // fields at offsets 6 and 8.
        PutBig16(message + len + 6, e.time_to_live);
        PutBig16(message + len + 8, static_cast<uint16_t>(e.seconds_remaining));
        len += kBvlcTableRecordLen;
    }
    EncodeBvlcHeader(message, sizeof message, kBvlcReadFdtAck, len);
    DatalinkSendRaw(message, len, address, port);
}

// Only an exact address and port match is removed; an unknown one yields the NAK code.
uint16_t DeleteFdtEntry(const uint8_t* record) {
    uint32_t address;
    uint16_t port;
    GetBipAddress(record, &address, &port);
    for (FdtEntry& e : g_stack.datalink.fdt) {
        if (e.valid && e.address == address && e.port == port) {
            e = FdtEntry{};
            return kBvlcSuccessfulCompletion;
        }
    }
    return kBvlcDeleteFdtEntryNak;
}

uint16_t ReceiveForwardedNpdu(BacAddress* src, uint8_t* buf, size_t message_len, uint32_t sender,
                              uint16_t sender_port) {
    // A message too short to hold the header with the originator's address has nothing to deliver.
    if (message_len < kBvlcForwardedHeaderLen) return 0;
    // Our own re-broadcast of a message already delivered and forwarded.
    if (IsThisNode(sender, sender_port)) return 0;
    uint32_t origin;
    uint16_t origin_port;
    // The originator's B/IP address follows the BVLC header. It, not the sender, becomes the
    // source of the delivered NPDU, so replies go to the device that first broadcast it.
    GetBipAddress(buf + kBvlcHeaderLen, &origin, &origin_port);
    DebugTrace("BVLC: Received Forwarded-NPDU from %s:%04X.\n", DottedOf(origin).text, PortToHost(origin_port));
    if (g_stack.datalink.bbmd_duties) {
        for (const BdtEntry& e : g_stack.datalink.bdt) {
            if (!e.valid || e.address != sender || e.port != sender_port || e.mask != kAllOnes) continue;
            if (IsThisNode(e.address, e.port)) continue;
            // A peer that sent it to us directly: our own network has not seen it yet.
            DatalinkSendRaw(buf, message_len, g_stack.datalink.broadcast_address, g_stack.datalink.port);
            DebugTrace("BVLC: Received unicast from BDT member, re-broadcasting locally to %s:%04X.\n",
                       DottedOf(g_stack.datalink.broadcast_address).text, PortToHost(g_stack.datalink.port));
            // One matching peer is enough; the break keeps the local network from getting the
            // message twice.
            break;
        }
        // Foreign devices get it too, except the originator.
        ForwardToFdt(buf, message_len, origin, origin_port);
    }
    DebugTrace("BVLC: Received Forwarded-NPDU from %s:%04X.\n", DottedOf(origin).text, PortToHost(origin_port));
    // The delivered NPDU is what follows the forwarded header, moved to buf[0].
    return Deliver(src, buf, kBvlcForwardedHeaderLen, message_len - kBvlcForwardedHeaderLen, origin, origin_port);
}

void DistributeBroadcast(const uint8_t* npdu, size_t npdu_len, uint32_t sender, uint16_t sender_port) {
    DebugTrace("BVLC: Received Distribute-Broadcast-to-Network from %s:%04X.\n", DottedOf(sender).text,
               PortToHost(sender_port));
    uint8_t message[kMaxMpdu];
    // A message that would outgrow a B/IP datagram is not forwarded: every
    // receiver would drop it.
    size_t len = EncodeForwardedNpdu(message, sizeof message, sender, sender_port, npdu, npdu_len);
    // When the encoder fails, nothing is sent, not even on the local network.
    if (len == 0) return;
    // This NPDU has not yet been on the local network, so unlike an original broadcast it is
    // broadcast here as well as to the peers and the foreign devices.
    DatalinkSendRaw(message, len, g_stack.datalink.broadcast_address, g_stack.datalink.port);
    ForwardToBdt(message, len);
    ForwardToFdt(message, len, sender, sender_port);
}

// The NPDU was already heard on the local network as an original broadcast, so only BDT peers and
// foreign devices get it, wrapped with the sender as originator.
void ForwardOriginalBroadcast(const uint8_t* npdu, size_t npdu_len, uint32_t sender, uint16_t sender_port) {
    uint8_t message[kMaxMpdu];
    size_t len = EncodeForwardedNpdu(message, sizeof message, sender, sender_port, npdu, npdu_len);
    if (len == 0) return;
    ForwardToBdt(message, len);
    ForwardToFdt(message, len, sender, sender_port);
}

// One BVLL message of `received` octets in buf, from sender.
uint16_t HandleBvll(BacAddress* src, uint8_t* buf, size_t received, uint32_t sender, uint16_t sender_port) {
    BvlcHeader h;
    // Not B/IP, or a length field that claims more than arrived.
    if (!DecodeBvlcHeader(buf, received, &h)) return 0;
    // The declared length, not `received`, bounds the payload, so octets past it are ignored.
    const size_t npdu_len = h.length - kBvlcHeaderLen;
    const uint8_t* payload = buf + kBvlcHeaderLen;
    const bool duties = g_stack.datalink.bbmd_duties;

    switch (h.function) {
        case kBvlcWriteBdt:
            // Without duties the table is not touched and the answer is the Write-BDT NAK.
            SendResult(duties ? WriteBdt(payload, npdu_len) : kBvlcWriteBdtNak, sender, sender_port);
            return 0;
        case kBvlcReadBdt:
            if (duties) {
                SendBdtAck(sender, sender_port);
            } else {
                SendResult(kBvlcReadBdtNak, sender, sender_port);
            }
            return 0;
        case kBvlcForwardedNpdu:
            return ReceiveForwardedNpdu(src, buf, h.length, sender, sender_port);
        case kBvlcRegisterForeignDevice:
            if (!duties) {
                SendResult(kBvlcRegisterForeignDeviceNak, sender, sender_port);
            } else if (npdu_len >= 2) {
                SendResult(RegisterInFdt(GetBig16(payload), sender, sender_port), sender, sender_port);
            }
            return 0;
        case kBvlcReadFdt:
            if (duties) {
                SendFdtAck(sender, sender_port);
            } else {
                SendResult(kBvlcReadFdtNak, sender, sender_port);
            }
            return 0;
        case kBvlcDeleteFdtEntry:
            if (!duties) {
                SendResult(kBvlcDeleteFdtEntryNak, sender, sender_port);
            } else if (npdu_len >= 6) {
                SendResult(DeleteFdtEntry(payload), sender, sender_port);
            }
            return 0;
        case kBvlcDistributeBroadcastToNetwork:
            if (duties) {
                DistributeBroadcast(payload, npdu_len, sender, sender_port);
            } else {
                SendResult(kBvlcDistributeBroadcastNak, sender, sender_port);
            }
            return 0;
        case kBvlcOriginalUnicastNpdu:
            // A unicast from our own address and port is this node hearing itself, and is dropped.
            if (IsThisNode(sender, sender_port)) return 0;
            return Deliver(src, buf, kBvlcHeaderLen, npdu_len, sender, sender_port);
        case kBvlcOriginalBroadcastNpdu: {
            // Delivery comes first and moves the NPDU to buf[0], which is why the forward passes
            // buf and the delivered length.
            uint16_t len = Deliver(src, buf, kBvlcHeaderLen, npdu_len, sender, sender_port);
            if (len != 0 && duties) ForwardOriginalBroadcast(buf, len, sender, sender_port);
            return len;
        }
        case kBvlcResult:
            // Results are consumed here and never delivered upward; NoteBvlcResult decides whether
            // they concern the BBMD.
            if (npdu_len >= 2) NoteBvlcResult(GetBig16(payload), sender, sender_port);
            return 0;
        default:  // the two acks, unknown functions
            return 0;
    }
}

}  // namespace

uint16_t DatalinkReceive(BacAddress* src, uint8_t* buf, uint32_t timeout_ms) {
    if (g_stack.datalink.socket == kNoSocket) return 0;
    const SocketOps& ops = Sockets();
    SocketHandle sockets[2] = {g_stack.datalink.socket, g_stack.datalink.broadcast_socket};
    // The broadcast socket is polled only when DatalinkInit opened one.
    size_t count = g_stack.datalink.broadcast_socket == kNoSocket ? 1 : 2;
    // When the wait hook returns true, nothing is received and no socket is polled.
    if (RunWaitHook()) return 0;
    // With a hook the wait goes in slices, the hook between them, so that a
    // face stays alive through the longest wait.
    int ready = -1;
    uint32_t left = timeout_ms;
    for (;;) {
        // Without a hook, or once what is left fits in one interval, a single slice covers all the
        // remaining time.
        const uint32_t slice = HasWaitHook() && left > kWaitHookIntervalMs ? kWaitHookIntervalMs : left;
        ready = ops.wait_readable(sockets, count, slice);
        // A non-negative `ready` is the index of a readable socket. A negative value with time
        // left starts another slice after running the hook.
        if (ready >= 0 || slice >= left) break;
        left -= slice;
        if (RunWaitHook()) return 0;
    }
    // An index beyond the polled sockets counts as nothing received.
    if (ready < 0 || static_cast<size_t>(ready) >= count) return 0;
    uint32_t sender = 0;
    uint16_t sender_port = 0;
    int received = ops.receive_from(sockets[ready], buf, kMaxMpdu, &sender, &sender_port);
    // A datagram longer than the buffer was cut: dropped as a receive error.
    if (received <= 0 || static_cast<size_t>(received) > kMaxMpdu) return 0;
    // Only the octets actually received are handed on; HandleBvll checks the BVLC length against
    // them.
    return HandleBvll(src, buf, static_cast<size_t>(received), sender, sender_port);
}

}  // namespace tw::bacnet
