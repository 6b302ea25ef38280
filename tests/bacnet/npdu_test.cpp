/*
 * Checks EncodeNpdu and DecodeNpdu against a table of header forms, encoding each, comparing the
 * octets and decoding them back to the same fields. Other tests hold the encoder to its buffer
 * size and to remote addresses of at most seven octets, and the decoder to DLEN and SLEN limits
 * and truncated input, where it must return -1 and leave the caller's outputs untouched.
 * DecodeExact copies input into an exact-size heap buffer so sanitizers flag any read past the
 * end.
 */
#include "bacnet/npdu.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

// Sets only net and the remote address; the MAC part stays default.
BacAddress Remote(uint16_t net, Bytes adr) {
    BacAddress a;
    a.net = net;
    a.len = static_cast<uint8_t>(adr.size());
    for (size_t i = 0; i < adr.size(); ++i) a.adr[i] = adr[i];
    return a;
}

// Priority lands in the low bits of the control octet, so Info(false, 3) encodes as 01 03.
NpduInfo Info(bool expecting_reply, uint8_t priority = 0) {
    NpduInfo info;
    info.data_expecting_reply = expecting_reply;
    info.priority = priority;
    return info;
}

// Vendor IDs only go on the wire for message types of 0x80 and above, so the vendor is ignored for
// type 0x01.
NpduInfo NetworkMessage(uint8_t type, uint16_t vendor) {
    NpduInfo info;
    info.network_layer_message = true;
    info.network_message_type = type;
    info.vendor_id = vendor;
    return info;
}

// Decoding into an exact-size heap copy lets the sanitizers catch a read past
// the end.
int DecodeExact(const Bytes& bytes, BacAddress* dest, BacAddress* src, NpduInfo* info) {
    // A vector's capacity may exceed its size; this copy has no spare room, so any overread hits
    // unowned memory.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return DecodeNpdu(copy.get(), bytes.size(), dest, src, info);
}

struct EncodeCase {
    const char* name;
    bool has_dest;
    BacAddress dest;
    bool has_src;
    BacAddress src;
    NpduInfo info;
    Bytes expected;
};

// Network 0 means a local destination and adds nothing; 0xFFFF with DLEN 0 is the global
// broadcast, still followed by hop count 255.
const EncodeCase kEncodeCases[] = {
    {"local, no reply", true, Remote(0, {}), false, {}, Info(false), {0x01, 0x00}},
    {"no addresses, expecting reply", false, {}, false, {}, Info(true), {0x01, 0x04}},
    {"priority in the low bits", false, {}, false, {}, Info(false, 3), {0x01, 0x03}},
    {"global broadcast: DNET, DLEN 0, hop count",
     true, Remote(0xFFFF, {}), false, {}, Info(false), {0x01, 0x20, 0xFF, 0xFF, 0x00, 0xFF}},
    {"remote station and routed source",
     true, Remote(5, {0xAA, 0xBB}), true, Remote(7, {0xCC}), Info(true),
     {0x01, 0x2C, 0x00, 0x05, 0x02, 0xAA, 0xBB, 0x00, 0x07, 0x01, 0xCC, 0xFF}},
    {"source network without address is not sent",
     false, {}, true, Remote(7, {}), Info(false), {0x01, 0x00}},
    {"network message", false, {}, false, {}, NetworkMessage(0x01, 0), {0x01, 0x80, 0x01}},
    {"proprietary network message with vendor",
     false, {}, false, {}, NetworkMessage(0x80, 935), {0x01, 0x80, 0x80, 0x03, 0xA7}},
};

TEST(Npdu, EncodesEachFormAndDecodesItBack) {
    for (const EncodeCase& c : kEncodeCases) {
        SCOPED_TRACE(c.name);
        uint8_t out[64] = {};
        size_t n = EncodeNpdu(out, sizeof out, c.has_dest ? &c.dest : nullptr, c.has_src ? &c.src : nullptr, c.info);
        ASSERT_EQ(Bytes(out, out + n), c.expected);

        BacAddress dest;
        BacAddress src;
        NpduInfo info;
        // The decoder reports how many header octets it consumed, which must equal what the
        // encoder wrote.
        ASSERT_EQ(DecodeExact(c.expected, &dest, &src, &info), static_cast<int>(n));
        EXPECT_EQ(info.data_expecting_reply, c.info.data_expecting_reply);
        EXPECT_EQ(info.priority, c.info.priority);
        EXPECT_EQ(info.network_layer_message, c.info.network_layer_message);
        EXPECT_EQ(info.network_message_type,
                  c.info.network_layer_message ? c.info.network_message_type : kNoNetworkMessage);
        // A destination with network 0 is not encoded, so its fields must decode as zero.
        bool dnet = c.has_dest && c.dest.net != 0;
        EXPECT_EQ(dest.net, dnet ? c.dest.net : 0);
        EXPECT_EQ(dest.len, dnet ? c.dest.len : 0);
        // A hop count is present only with a DNET; the encoder always writes 255 there.
        EXPECT_EQ(info.hop_count, dnet ? 255 : 0);
        // The vendor field is checked only where it was encoded.
        if (c.info.network_message_type >= 0x80 && c.info.network_layer_message) {
            EXPECT_EQ(info.vendor_id, c.info.vendor_id);
        }
        if (dnet) {
            EXPECT_EQ(Bytes(dest.adr, dest.adr + dest.len), Bytes(c.dest.adr, c.dest.adr + c.dest.len));
        }
        // A source with a network but no address is not sent, as in the fifth table case, so it
        // must decode as network 0.
        bool snet = c.has_src && c.src.net != 0 && c.src.len != 0;
        EXPECT_EQ(src.net, snet ? c.src.net : 0);
        if (snet) {
            EXPECT_EQ(Bytes(src.adr, src.adr + src.len), Bytes(c.src.adr, c.src.adr + c.src.len));
        }
    }
}

TEST(Npdu, EncoderNeverWritesPastItsRoom) {
    BacAddress dest = Remote(5, {1, 2, 3, 4, 5, 6, 7});
    BacAddress src = Remote(7, {1, 2, 3, 4, 5, 6, 7});
    // A null buffer yields 0 even with the room claimed.
    EXPECT_EQ(EncodeNpdu(nullptr, 64, &dest, &src, Info(true)), 0u);
    uint8_t out[64];
    size_t full = EncodeNpdu(out, sizeof out, &dest, &src, Info(true));
    // 23 octets: version and control, then DNET (2) + DLEN (1) + seven-octet DADR, the same ten
    // for the source, then the hop count.
    ASSERT_EQ(full, 2u + 10u + 10u + 1u);  // the longest data header
    for (size_t cap = 0; cap < full; ++cap) {
        // Exact heap buffers of each smaller size make any write past cap visible to sanitizers;
        // every one must be refused with 0.
        std::unique_ptr<uint8_t[]> small(new uint8_t[cap]);
        EXPECT_EQ(EncodeNpdu(small.get(), cap, &dest, &src, Info(true)), 0u) << "cap " << cap;
    }
}

TEST(Npdu, EncoderRefusesRemoteAddressAboveSeven) {
    BacAddress dest = Remote(5, {});
    // Length 8 is set after Remote to exceed the seven-octet limit without a longer address
    // vector.
    dest.len = 8;
    uint8_t out[64];
    EXPECT_EQ(EncodeNpdu(out, sizeof out, &dest, nullptr, Info(false)), 0u);
}

TEST(Npdu, DecoderRefusesDlenOrSlenAboveSeven) {
    Bytes dlen8 = {0x01, 0x20, 0x00, 0x05, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF};
    Bytes slen8 = {0x01, 0x08, 0x00, 0x07, 0x08, 1, 2, 3, 4, 5, 6, 7, 8};
    // Null outputs are allowed; the result alone shows the refusal.
    EXPECT_EQ(DecodeExact(dlen8, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(DecodeExact(slen8, nullptr, nullptr, nullptr), -1);
}

TEST(Npdu, TruncatedHeadersAreMalformedAndLeaveOutputsAlone) {
    const Bytes headers[] = {
        {0x01, 0x2C, 0x00, 0x05, 0x02, 0xAA, 0xBB, 0x00, 0x07, 0x01, 0xCC, 0xFF},
        {0x01, 0xA0, 0xFF, 0xFF, 0x00, 0x10, 0x80, 0x03, 0xA7},  // DNET, hop, proprietary message
        {0x01, 0x80, 0x01},
    };
    for (const Bytes& full : headers) {
        ASSERT_EQ(DecodeExact(full, nullptr, nullptr, nullptr), static_cast<int>(full.size()));
        // Every strict prefix, including the empty one, must fail.
        for (size_t len = 0; len < full.size(); ++len) {
            // Sentinel values that must survive a failed decode, so outputs are written only once
            // the whole header has been read.
            BacAddress dest = Remote(99, {9});
            BacAddress src = Remote(98, {8});
            NpduInfo info = Info(true, 2);
            EXPECT_EQ(DecodeExact(Bytes(full.begin(), full.begin() + len), &dest, &src, &info), -1) << len;
            EXPECT_EQ(dest.net, 99);
            EXPECT_EQ(src.net, 98);
            EXPECT_EQ(info.priority, 2);
        }
    }
}

TEST(Npdu, DecodeWithoutNetworksClearsRemotePartsAndKeepsTheMac) {
    BacAddress dest = Remote(5, {1, 2});
    BacAddress src = Remote(7, {3});
    src.mac_len = 6;
    src.mac[0] = 127;
    NpduInfo info;
    // An APDU follows the two header octets.
    ASSERT_EQ(DecodeExact({0x01, 0x04, 0x10, 0x08}, &dest, &src, &info), 2);
    // Net, length and remote address are cleared even though the caller passed routed values.
    EXPECT_EQ(dest.net, 0);
    EXPECT_EQ(dest.len, 0);
    EXPECT_EQ(dest.adr[0], 0);
    EXPECT_EQ(src.net, 0);
    EXPECT_EQ(src.len, 0);
    // The MAC is left untouched, since it comes from the datalink, not the NPDU.
    EXPECT_EQ(src.mac_len, 6);
    EXPECT_EQ(src.mac[0], 127);
    EXPECT_EQ(info.hop_count, 0);
    EXPECT_EQ(info.network_message_type, kNoNetworkMessage);
    EXPECT_TRUE(info.data_expecting_reply);
}

}  // namespace
}  // namespace tw::bacnet
