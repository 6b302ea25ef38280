/*
 * Builds and parses the NPDU header in front of every APDU: protocol version, control octet,
 * optional destination and source network addresses, hop count, and for network-layer messages the
 * message type and vendor id. EncodeNpdu sets the control bits from which addresses are present
 * and from NpduInfo, then writes the fields in a fixed order: version, control, DNET/DLEN/DADR,
 * SNET/SLEN/SADR, hop count, message type. DecodeNpdu reads them back in that same order and
 * returns where the APDU starts. Both use the helpers for the NET, LEN, ADR triple, which cap LEN
 * at 7.
 */
#include "bacnet/npdu.h"

#include <cstring>

namespace tw::bacnet {

namespace {

// Control-octet bit masks; the low two bits (0x03) carry the priority.
constexpr uint8_t kControlNetworkMessage = 0x80;
constexpr uint8_t kControlDestination = 0x20;
constexpr uint8_t kControlSource = 0x08;
constexpr uint8_t kControlExpectingReply = 0x04;
constexpr uint8_t kMaxRemoteAddress = 7;

void ClearRemote(BacAddress* address) {
    address->net = 0;
    address->len = 0;
    memset(address->adr, 0, sizeof address->adr);
}

// NET (16-bit), LEN, ADR; false when it does not fit.
bool PutNetworkAddress(uint8_t* out, size_t cap, size_t* pos, const BacAddress& address) {
    // Needs 3 + LEN octets left, so a 6-octet address needs 9. A LEN above 7 is refused before
    // anything is written.
    if (address.len > kMaxRemoteAddress || cap - *pos < 3u + address.len) return false;
    out[(*pos)++] = static_cast<uint8_t>(address.net >> 8);
    out[(*pos)++] = static_cast<uint8_t>(address.net);
    out[(*pos)++] = address.len;
    memcpy(out + *pos, address.adr, address.len);
    *pos += address.len;
    return true;
}

// Reads NET, LEN, ADR into `address`; false when truncated or LEN is above 7.
bool GetNetworkAddress(const uint8_t* in, size_t len, size_t* pos, BacAddress* address) {
    // NET (two octets, high first) and LEN must all be present before any of them is read.
    if (len - *pos < 3) return false;
    uint16_t net = static_cast<uint16_t>(in[*pos] << 8 | in[*pos + 1]);
    uint8_t adr_len = in[*pos + 2];
    *pos += 3;
    // Pos has already moved past LEN here. The caller drops everything on false, so the moved pos
    // does no harm.
    if (adr_len > kMaxRemoteAddress || len - *pos < adr_len) return false;
    address->net = net;
    address->len = adr_len;
    memcpy(address->adr, in + *pos, adr_len);
    *pos += adr_len;
    return true;
}

}  // namespace

size_t EncodeNpdu(uint8_t* out, size_t cap, const BacAddress* dest, const BacAddress* src,
                  const NpduInfo& info) {
    // Two octets are the least a header takes: version and control.
    if (out == nullptr || cap < 2) return 0;
    // A destination counts only with a nonzero network number. A source also needs a nonzero
    // address length, so a local source is never written.
    bool has_dest = dest != nullptr && dest->net != 0;
    bool has_src = src != nullptr && src->net != 0 && src->len != 0;
    // Only the low two bits are kept. For example, a priority of 5 is sent as 1.
    uint8_t control = static_cast<uint8_t>(info.priority & 0x03);
    if (info.network_layer_message) control |= kControlNetworkMessage;
    if (has_dest) control |= kControlDestination;
    if (has_src) control |= kControlSource;
    if (info.data_expecting_reply) control |= kControlExpectingReply;

    size_t pos = 0;
    out[pos++] = info.protocol_version;
    out[pos++] = control;
    if (has_dest && !PutNetworkAddress(out, cap, &pos, *dest)) return 0;
    if (has_src && !PutNetworkAddress(out, cap, &pos, *src)) return 0;
    // The hop count follows the addresses and appears only when a destination is present.
    if (has_dest) {
        if (pos >= cap) return 0;
        out[pos++] = info.hop_count;
    }
    if (info.network_layer_message) {
        // The message type is one octet, so a value of 256 or more, including kNoNetworkMessage,
        // cannot be encoded.
        if (info.network_message_type > 0xFF || pos >= cap) return 0;
        out[pos++] = static_cast<uint8_t>(info.network_message_type);
        // Types 0x80 and up are followed by a two-octet vendor id, high octet first.
        if (info.network_message_type >= 0x80) {
            if (cap - pos < 2) return 0;
            out[pos++] = static_cast<uint8_t>(info.vendor_id >> 8);
            out[pos++] = static_cast<uint8_t>(info.vendor_id);
        }
    }
    // Pos is the header length; the caller appends the APDU at out + pos.
    return pos;
}

int DecodeNpdu(const uint8_t* in, size_t len, BacAddress* dest, BacAddress* src, NpduInfo* info) {
    // Shorter than the version and control octets, so there is no header to read.
    if (in == nullptr || len < 2) return -1;
    // Work on copies so that a malformed header leaves the outputs untouched.
    BacAddress d = dest != nullptr ? *dest : BacAddress{};
    // Starting from the caller's values keeps their MAC fields, which ClearRemote does not touch.
    BacAddress s = src != nullptr ? *src : BacAddress{};
    NpduInfo decoded;
    decoded.protocol_version = in[0];
    uint8_t control = in[1];
    decoded.network_layer_message = (control & kControlNetworkMessage) != 0;
    decoded.data_expecting_reply = (control & kControlExpectingReply) != 0;
    decoded.priority = control & 0x03;
    size_t pos = 2;

    bool has_dest = (control & kControlDestination) != 0;
    // Both copies are cleared first, so an absent address comes back as net 0 and len 0.
    ClearRemote(&d);
    ClearRemote(&s);
    if (has_dest && !GetNetworkAddress(in, len, &pos, &d)) return -1;
    if ((control & kControlSource) != 0 && !GetNetworkAddress(in, len, &pos, &s)) return -1;
    // Without a destination the hop count is 0, not NpduInfo's default of 255.
    decoded.hop_count = 0;
    if (has_dest) {
        if (pos >= len) return -1;
        decoded.hop_count = in[pos++];
    }
    // For an APDU-carrying NPDU, network_message_type keeps its default kNoNetworkMessage.
    if (decoded.network_layer_message) {
        if (pos >= len) return -1;
        decoded.network_message_type = in[pos++];
        if (decoded.network_message_type >= 0x80) {
            if (len - pos < 2) return -1;
            decoded.vendor_id = static_cast<uint16_t>(in[pos] << 8 | in[pos + 1]);
            pos += 2;
        }
    }
    // The outputs are written only here, after every field has been read, which keeps the
    // all-or-nothing promise.
    if (dest != nullptr) *dest = d;
    if (src != nullptr) *src = s;
    if (info != nullptr) *info = decoded;
    return static_cast<int>(pos);
}

}  // namespace tw::bacnet
