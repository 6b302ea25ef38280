// Encoders: known octet sequences, the size forms of tags and values, the
// limits at which an encoder refuses, and that nothing is written past `cap`.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bacnet/encoding.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;
using Encoder = std::function<size_t(uint8_t*, size_t)>;

// Builds a CharString from C text for a table row. If the set is refused, the running test fails
// through EXPECT_TRUE, but the record is still returned, so the row then fails on its octets.
CharString Text(const char* s) {
    CharString c;
    EXPECT_TRUE(CharStringSetText(&c, s));
    return c;
}

// Copies the vector's octets into an OctetString. The vector is taken by value, so a braced list
// like {0x12, 0x34, 0xFF} can be passed straight in.
OctetString Octets(Bytes b) {
    OctetString o;
    EXPECT_TRUE(OctetStringSet(&o, b.data(), b.size()));
    return o;
}

// Bit i takes character i of the pattern, so "10101" sets bits 0, 2 and 4. The index is a uint8_t,
// so patterns stay under 256 characters.
BitString Bits(const char* pattern) {  // "10101": bit 0 first
    BitString b;
    for (uint8_t i = 0; pattern[i] != '\0'; ++i) BitStringSetBit(&b, i, pattern[i] == '1');
    return b;
}

// One table row: a label for SCOPED_TRACE, a closure that encodes into (buffer, cap) and returns
// the octet count or 0, and the exact octets expected.
struct EncodeCase {
    const char* name;
    Encoder encode;
    Bytes expected;
};

// Each row is checked three ways: exact output with room to spare; 0 and no
// octet touched with one octet too few; 0 with no buffer.
void CheckEncodeCases(const std::vector<EncodeCase>& cases) {
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A row must expect at most 64 octets, or even the roomy first call is refused and the
        // ASSERT stops the row.
        uint8_t buf[64];
        // 0xEE marks octets nobody wrote, so a write at or past the cap shows up as a changed
        // marker below.
        memset(buf, 0xEE, sizeof buf);
        size_t n = c.encode(buf, sizeof buf);
        ASSERT_EQ(n, c.expected.size());
        EXPECT_EQ(Bytes(buf, buf + n), c.expected);

        memset(buf, 0xEE, sizeof buf);
        // With a cap one octet short the encoder must refuse the whole item and return 0, not a
        // partial count. This relies on every row expecting at least one octet, since n - 1 would
        // wrap for n = 0.
        EXPECT_EQ(c.encode(buf, n - 1), 0u);
        // Checking starts at index n - 1, the first octet outside the cap. Octets below the cap
        // may have been written before the refusal and are not checked.
        for (size_t i = n - 1; i < sizeof buf; ++i) ASSERT_EQ(buf[i], 0xEE) << "wrote past cap at " << i;
        // A null buffer is refused even with a large cap.
        EXPECT_EQ(c.encode(nullptr, sizeof buf), 0u);
    }
}

// Traces of the tag octet: high nibble is the tag number, 0x08 marks the context class, and the
// low three bits hold the length. For example, unsigned 72 gives 0x21 (tag 2, length 1) and then
// 0x48. Application booleans keep their value in the low bits (0x10 and 0x11), while context
// booleans put it in a separate octet (0x19 0x00).
TEST(Encoding, KnownOctetSequences) {
    // The year goes out as 1991 - 1900 = 91 = 0x5B, and the last field becomes the fourth octet as
    // it stands.
    BacDate date{1991, 1, 24, 4};
    // Each time field is one octet: 17 = 0x11, 35 = 0x23, 45 = 0x2D, 17 = 0x11.
    BacTime time{17, 35, 45, 17};
    // "BACnet" has length 7 (a character-set octet 0x00 plus six letters), which is above 4, so it
    // takes 0x75 and then a length octet 0x07. A bit string leads with its count of unused bits,
    // so five bits give 0x03 and then 10101000 = 0xA8. An object id packs type << 22 | instance,
    // so 8 and 4194303 give 0x023FFFFF. Opening and closing tags use low bits 6 and 7. Tag numbers
    // above 14 put 0xF in the nibble and add the number as an octet, as in 0xFF 0x0F.
    CheckEncodeCases({
        {"null", [](uint8_t* o, size_t c) { return EncodeApplicationNull(o, c); }, {0x00}},
        {"false", [](uint8_t* o, size_t c) { return EncodeApplicationBoolean(o, c, false); }, {0x10}},
        {"true", [](uint8_t* o, size_t c) { return EncodeApplicationBoolean(o, c, true); }, {0x11}},
        {"unsigned 72", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 72); }, {0x21, 0x48}},
        {"signed 72", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, 72); }, {0x31, 0x48}},
        {"real 72", [](uint8_t* o, size_t c) { return EncodeApplicationReal(o, c, 72.0f); },
         {0x44, 0x42, 0x90, 0x00, 0x00}},
        {"double 72", [](uint8_t* o, size_t c) { return EncodeApplicationDouble(o, c, 72.0); },
         {0x55, 0x08, 0x40, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"octet string", [](uint8_t* o, size_t c) { return EncodeApplicationOctetString(o, c, Octets({0x12, 0x34, 0xFF})); },
         {0x63, 0x12, 0x34, 0xFF}},
        {"character string", [](uint8_t* o, size_t c) { return EncodeApplicationCharacterString(o, c, Text("BACnet")); },
         {0x75, 0x07, 0x00, 'B', 'A', 'C', 'n', 'e', 't'}},
        {"empty character string", [](uint8_t* o, size_t c) { return EncodeApplicationCharacterString(o, c, Text("")); },
         {0x71, 0x00}},
        {"bit string 10101", [](uint8_t* o, size_t c) { return EncodeApplicationBitString(o, c, Bits("10101")); },
         {0x82, 0x03, 0xA8}},
        {"empty bit string", [](uint8_t* o, size_t c) { return EncodeApplicationBitString(o, c, BitString{}); },
         {0x81, 0x00}},
        {"9-bit bit string", [](uint8_t* o, size_t c) { return EncodeApplicationBitString(o, c, Bits("100000001")); },
         {0x83, 0x07, 0x80, 0x80}},
        {"enumerated 0", [](uint8_t* o, size_t c) { return EncodeApplicationEnumerated(o, c, 0); }, {0x91, 0x00}},
        {"date 24 Jan 1991", [date](uint8_t* o, size_t c) { return EncodeApplicationDate(o, c, date); },
         {0xA4, 0x5B, 0x01, 0x18, 0x04}},
        {"time 17:35:45.17", [time](uint8_t* o, size_t c) { return EncodeApplicationTime(o, c, time); },
         {0xB4, 0x11, 0x23, 0x2D, 0x11}},
        {"object id binary-input 15", [](uint8_t* o, size_t c) { return EncodeApplicationObjectId(o, c, 3, 15); },
         {0xC4, 0x00, 0xC0, 0x00, 0x0F}},
        {"object id wildcard device", [](uint8_t* o, size_t c) { return EncodeApplicationObjectId(o, c, 8, 4194303); },
         {0xC4, 0x02, 0x3F, 0xFF, 0xFF}},
        {"[0] unsigned 256", [](uint8_t* o, size_t c) { return EncodeContextUnsigned(o, c, 0, 256); },
         {0x0A, 0x01, 0x00}},
        {"[5] signed -72", [](uint8_t* o, size_t c) { return EncodeContextSigned(o, c, 5, -72); }, {0x59, 0xB8}},
        {"[0] real -33.3", [](uint8_t* o, size_t c) { return EncodeContextReal(o, c, 0, -33.3f); },
         {0x0C, 0xC2, 0x05, 0x33, 0x33}},
        {"[1] boolean false", [](uint8_t* o, size_t c) { return EncodeContextBoolean(o, c, 1, false); }, {0x19, 0x00}},
        {"[2] boolean true", [](uint8_t* o, size_t c) { return EncodeContextBoolean(o, c, 2, true); }, {0x29, 0x01}},
        {"[3] null", [](uint8_t* o, size_t c) { return EncodeContextNull(o, c, 3); }, {0x38}},
        {"[9] enumerated 85", [](uint8_t* o, size_t c) { return EncodeContextEnumerated(o, c, 9, 85); }, {0x99, 0x55}},
        {"[1] object id", [](uint8_t* o, size_t c) { return EncodeContextObjectId(o, c, 1, 20, 1); },
         {0x1C, 0x05, 0x00, 0x00, 0x01}},
        {"[4] double", [](uint8_t* o, size_t c) { return EncodeContextDouble(o, c, 4, 72.0); },
         {0x4D, 0x08, 0x40, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"[2] date", [date](uint8_t* o, size_t c) { return EncodeContextDate(o, c, 2, date); },
         {0x2C, 0x5B, 0x01, 0x18, 0x04}},
        {"[3] time", [time](uint8_t* o, size_t c) { return EncodeContextTime(o, c, 3, time); },
         {0x3C, 0x11, 0x23, 0x2D, 0x11}},
        {"[6] octet string", [](uint8_t* o, size_t c) { return EncodeContextOctetString(o, c, 6, Octets({0xAB})); },
         {0x69, 0xAB}},
        {"[7] character string", [](uint8_t* o, size_t c) { return EncodeContextCharacterString(o, c, 7, Text("x")); },
         {0x7A, 0x00, 'x'}},
        {"[8] bit string", [](uint8_t* o, size_t c) { return EncodeContextBitString(o, c, 8, Bits("1")); },
         {0x8A, 0x07, 0x80}},
        {"opening tag 0", [](uint8_t* o, size_t c) { return EncodeOpeningTag(o, c, 0); }, {0x0E}},
        {"closing tag 0", [](uint8_t* o, size_t c) { return EncodeClosingTag(o, c, 0); }, {0x0F}},
        {"opening tag 14", [](uint8_t* o, size_t c) { return EncodeOpeningTag(o, c, 14); }, {0xEE}},
        {"closing tag 15", [](uint8_t* o, size_t c) { return EncodeClosingTag(o, c, 15); }, {0xFF, 0x0F}},
        {"opening tag 254", [](uint8_t* o, size_t c) { return EncodeOpeningTag(o, c, 254); }, {0xFE, 0xFE}},
    });
}

// Paired rows sit on either side of an octet-count boundary: unsigned 255 takes one octet and 256
// takes two. Signed values use the fewest two's-complement octets that keep the sign, so 128 needs
// 0x00 0x80 and -129 needs 0xFF 0x7F.
TEST(Encoding, EdgeValuesTakeTheShortestForm) {
    // Years below 256 are written as they stand, as an offset from 1900, while larger years have
    // 1900 subtracted: 2015 gives 115 and 1900 gives 0. Context tag 15 is the first that needs the
    // extended tag octet; 14 still fits the nibble.
    CheckEncodeCases({
        {"unsigned 0", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 0); }, {0x21, 0x00}},
        {"unsigned 255", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 255); }, {0x21, 0xFF}},
        {"unsigned 256", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 256); }, {0x22, 0x01, 0x00}},
        {"unsigned 65535", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 65535); },
         {0x22, 0xFF, 0xFF}},
        {"unsigned 65536", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 65536); },
         {0x23, 0x01, 0x00, 0x00}},
        {"unsigned 16777215", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 16777215); },
         {0x23, 0xFF, 0xFF, 0xFF}},
        {"unsigned 16777216", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 16777216); },
         {0x24, 0x01, 0x00, 0x00, 0x00}},
        {"unsigned max", [](uint8_t* o, size_t c) { return EncodeApplicationUnsigned(o, c, 0xFFFFFFFFu); },
         {0x24, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"enumerated 256", [](uint8_t* o, size_t c) { return EncodeApplicationEnumerated(o, c, 256); },
         {0x92, 0x01, 0x00}},
        {"signed 0", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, 0); }, {0x31, 0x00}},
        {"signed -1", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -1); }, {0x31, 0xFF}},
        {"signed -128", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -128); }, {0x31, 0x80}},
        {"signed -129", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -129); }, {0x32, 0xFF, 0x7F}},
        {"signed 127", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, 127); }, {0x31, 0x7F}},
        {"signed 128", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, 128); }, {0x32, 0x00, 0x80}},
        {"signed -32768", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -32768); },
         {0x32, 0x80, 0x00}},
        {"signed -32769", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -32769); },
         {0x33, 0xFF, 0x7F, 0xFF}},
        {"signed 8388607", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, 8388607); },
         {0x33, 0x7F, 0xFF, 0xFF}},
        {"signed -8388608", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -8388608); },
         {0x33, 0x80, 0x00, 0x00}},
        {"signed -8388609", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, -8388609); },
         {0x34, 0xFF, 0x7F, 0xFF, 0xFF}},
        {"signed min", [](uint8_t* o, size_t c) { return EncodeApplicationSigned(o, c, INT32_MIN); },
         {0x34, 0x80, 0x00, 0x00, 0x00}},
        {"date 2015", [](uint8_t* o, size_t c) { return EncodeApplicationDate(o, c, BacDate{2015, 6, 1, 1}); },
         {0xA4, 115, 6, 1, 1}},
        {"date year 99 is an offset", [](uint8_t* o, size_t c) { return EncodeApplicationDate(o, c, BacDate{99, 6, 1, 2}); },
         {0xA4, 99, 6, 1, 2}},
        {"date 1900", [](uint8_t* o, size_t c) { return EncodeApplicationDate(o, c, BacDate{1900, 1, 1, 1}); },
         {0xA4, 0, 1, 1, 1}},
        {"[15] unsigned takes the extended tag", [](uint8_t* o, size_t c) { return EncodeContextUnsigned(o, c, 15, 1); },
         {0xF9, 0x0F, 0x01}},
        {"[14] unsigned still fits the nibble", [](uint8_t* o, size_t c) { return EncodeContextUnsigned(o, c, 14, 1); },
         {0xE9, 0x01}},
        {"[200] boolean", [](uint8_t* o, size_t c) { return EncodeContextBoolean(o, c, 200, true); },
         {0xF9, 0xC8, 0x01}},
        {"[15] null", [](uint8_t* o, size_t c) { return EncodeContextNull(o, c, 15); }, {0xF8, 0x0F}},
    });
}

// No year from 256 to 1899, nor any above 2155, reduces to one offset octet, so both date encoders
// must refuse them.
TEST(Encoding, DatesOutsideTheOctetAreRefused) {
    uint8_t buf[16];
    for (uint16_t year : {256, 1000, 1899, 2156, 65535}) {
        SCOPED_TRACE(year);
        EXPECT_EQ(EncodeApplicationDate(buf, sizeof buf, BacDate{year, 1, 1, 1}), 0u);
        EXPECT_EQ(EncodeContextDate(buf, sizeof buf, 0, BacDate{year, 1, 1, 1}), 0u);
    }
    // 255 is taken as an offset and 2155 as a full year; both land on the top octet value 255, as
    // buf[1] shows after the second call.
    EXPECT_EQ(EncodeApplicationDate(buf, sizeof buf, BacDate{255, 1, 1, 1}), 5u);
    EXPECT_EQ(EncodeApplicationDate(buf, sizeof buf, BacDate{2155, 1, 1, 1}), 5u);
    EXPECT_EQ(buf[1], 255);
}

// Every field is unspecified, so each of the four value octets after the one-octet tag is 0xFF.
TEST(Encoding, UnspecifiedDateTimeEncodesAllOnes) {
    BacDate date;
    BacTime time;
    SetUnspecifiedDateTime(&date, &time);
    uint8_t buf[16];
    ASSERT_EQ(EncodeApplicationDate(buf, sizeof buf, date), 5u);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{0xA4, 0xFF, 0xFF, 0xFF, 0xFF}));
    ASSERT_EQ(EncodeApplicationTime(buf, sizeof buf, time), 5u);
    EXPECT_EQ(Bytes(buf, buf + 5), (Bytes{0xB4, 0xFF, 0xFF, 0xFF, 0xFF}));
}

// Length field: below 5 in the low bits, then one octet, then 254 + 16 bits,
// then 255 + 32 bits; tag numbers above 14 add an octet.
TEST(Encoding, TagLengthForms) {
    // Worked row: tag 200 with lvt 70000 gives 0xFD (extended tag, context, length marker 5), then
    // 0xC8 = 200, then 0xFF and 70000 as 0x00011170. 253 still fits the one-octet form, while 254
    // moves to 0xFE plus 16 bits.
    struct Case {
        uint8_t tag;
        bool context;
        uint32_t lvt;
        Bytes expected;
    } cases[] = {
        {6, false, 0, {0x60}},
        {6, false, 4, {0x64}},
        {6, false, 5, {0x65, 0x05}},
        {6, false, 253, {0x65, 0xFD}},
        {6, false, 254, {0x65, 0xFE, 0x00, 0xFE}},
        {6, false, 65535, {0x65, 0xFE, 0xFF, 0xFF}},
        {6, false, 65536, {0x65, 0xFF, 0x00, 0x01, 0x00, 0x00}},
        {2, true, 4, {0x2C}},
        {15, true, 0, {0xF8, 0x0F}},
        {15, true, 253, {0xFD, 0x0F, 0xFD}},
        {200, true, 70000, {0xFD, 0xC8, 0xFF, 0x00, 0x01, 0x11, 0x70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tag " << int(c.tag) << " lvt " << c.lvt);
        // The longest form, extended tag plus 32-bit length, is seven octets and fits in eight.
        uint8_t buf[8];
        size_t n = EncodeTag(buf, sizeof buf, c.tag, c.context, c.lvt);
        ASSERT_EQ(n, c.expected.size());
        EXPECT_EQ(Bytes(buf, buf + n), c.expected);
        EXPECT_EQ(EncodeTag(buf, n - 1, c.tag, c.context, c.lvt), 0u);

        // Decoding the same octets must give back every field and report the header size n, so
        // encoder and decoder agree on each form. A header cut one octet short must decode as 0.
        TagHeader h;
        ASSERT_EQ(DecodeTagHeader(buf, n, &h), n);
        EXPECT_EQ(h.number, c.tag);
        EXPECT_EQ(h.context, c.context);
        EXPECT_EQ(h.lvt, c.lvt);
        EXPECT_EQ(h.size, n);
        // None of these length values uses low bits 6 or 7, so no header reads as opening or
        // closing.
        EXPECT_FALSE(h.opening || h.closing);
        EXPECT_EQ(DecodeTagHeader(buf, n - 1, &h), 0u);
    }
}

TEST(Encoding, OpeningAndClosingTagsAreRecognised) {
    uint8_t open[2];
    uint8_t close[2];
    for (uint8_t tag : {0, 3, 14, 15, 254}) {
        SCOPED_TRACE(int(tag));
        size_t no = EncodeOpeningTag(open, sizeof open, tag);
        size_t nc = EncodeClosingTag(close, sizeof close, tag);
        // Tag numbers up to 14 fit in one octet; from 15 up the number goes into a second octet.
        ASSERT_EQ(no, tag > 14 ? 2u : 1u);
        ASSERT_EQ(nc, no);
        TagHeader h;
        ASSERT_EQ(DecodeTagHeader(open, no, &h), no);
        EXPECT_TRUE(h.opening && h.context && !h.closing);
        // An opening tag carries no length, so lvt decodes as 0.
        EXPECT_EQ(h.lvt, 0u);
        ASSERT_EQ(DecodeTagHeader(close, nc, &h), nc);
        EXPECT_TRUE(h.closing && h.context && !h.opening);

        EXPECT_TRUE(IsOpeningTagNumber(open, no, tag));
        // The number must match exactly; an opening tag does not count for the number one above
        // it.
        EXPECT_FALSE(IsOpeningTagNumber(open, no, static_cast<uint8_t>(tag + 1)));
        EXPECT_FALSE(IsOpeningTagNumber(close, nc, tag));
        EXPECT_TRUE(IsClosingTagNumber(close, nc, tag));
        EXPECT_FALSE(IsClosingTagNumber(open, no, tag));
        // IsContextTagNumber also accepts an opening tag of that number, so it checks class and
        // number, not the kind of tag.
        EXPECT_TRUE(IsContextTagNumber(open, no, tag));
        if (tag > 14) {
            EXPECT_FALSE(IsOpeningTagNumber(open, 1, tag));  // tag number octet cut off
        }
    }
    // 0x21 is application tag 2 and 0x29 is context tag 2, each with length 1. Only the context
    // one matches, and a zero-length buffer never does.
    const uint8_t app_unsigned[] = {0x21, 0x05};
    EXPECT_FALSE(IsContextTagNumber(app_unsigned, sizeof app_unsigned, 2));
    const uint8_t ctx_unsigned[] = {0x29, 0x05};
    EXPECT_TRUE(IsContextTagNumber(ctx_unsigned, sizeof ctx_unsigned, 2));
    EXPECT_FALSE(IsContextTagNumber(ctx_unsigned, 0, 2));
}

// Strings: the setter keeps a spare octet (1,469), the record holds 1,470, and
// no encoder lets an item reach a whole APDU (1,476).
TEST(Encoding, StringLimits) {
    // 1470 characters, one more than the setter accepts.
    std::string text(1470, 'a');
    CharString s;
    EXPECT_TRUE(CharStringSet(&s, text.data(), 1469, 0));
    EXPECT_FALSE(CharStringSet(&s, text.data(), 1470, 0));
    // The text setter refuses 1470 characters just as the counted setter does.
    EXPECT_FALSE(CharStringSetText(&s, text.c_str()));
    EXPECT_EQ(s.length, 1469u);  // refused set leaves the record alone

    static uint8_t buf[2000];
    // 1469 characters plus the character-set octet give a length of 1470, above 253, so the header
    // is 0x75 0xFE and two length octets: 4 + 1470 = 1474.
    EXPECT_EQ(EncodeApplicationCharacterString(buf, sizeof buf, s), 4u + 1470u);
    // The cap check is exact: a cap of 1474 fits, 1473 does not.
    EXPECT_EQ(EncodeApplicationCharacterString(buf, 1474, s), 1474u);
    EXPECT_EQ(EncodeApplicationCharacterString(buf, 1473, s), 0u);

    s.length = 1470;  // only reachable by writing the record directly
    // A length of 1471 again takes a four-octet header, giving 1475. Context tag 14 has the same
    // size, while tag 15 adds the tag-number octet.
    EXPECT_EQ(EncodeApplicationCharacterString(buf, sizeof buf, s), 1475u);
    EXPECT_EQ(EncodeContextCharacterString(buf, sizeof buf, 14, s), 1475u);
    EXPECT_EQ(EncodeContextCharacterString(buf, sizeof buf, 15, s), 0u);  // 5 + 1471 = 1476
    s.length = 1471;
    // 1471 characters is more than the record holds and is refused even with room to spare.
    EXPECT_EQ(EncodeApplicationCharacterString(buf, sizeof buf, s), 0u);

    OctetString o;
    std::vector<uint8_t> data(1471, 0x5A);
    EXPECT_TRUE(OctetStringSet(&o, data.data(), 1470));
    EXPECT_FALSE(OctetStringSet(&o, data.data(), 1471));
    // 1470 octets take 0x65 0xFE plus 16 bits: 4 + 1470 = 1474. Context tag 15 adds one octet.
    EXPECT_EQ(EncodeApplicationOctetString(buf, sizeof buf, o), 1474u);
    EXPECT_EQ(EncodeContextOctetString(buf, sizeof buf, 15, o), 1475u);
    o.length = 1471;
    EXPECT_EQ(EncodeApplicationOctetString(buf, sizeof buf, o), 0u);

    BitString b;
    b.bits_used = 121;  // more than the record holds
    EXPECT_EQ(EncodeApplicationBitString(buf, sizeof buf, b), 0u);
    b.bits_used = 120;
    EXPECT_EQ(EncodeApplicationBitString(buf, sizeof buf, b), 18u);  // 0x85 0x10, unused octet, 15 octets
}

// Builds an unsigned AppValue. The context flag and tag are honoured when the value sits in a list
// passed to EncodeValueListOctets, as the [1] element below shows.
AppValue Unsigned(uint32_t v, bool context = false, uint8_t tag = 0) {
    AppValue a;
    a.tag = kTagUnsigned;
    a.value.unsigned_value = v;
    a.context_specific = context;
    a.context_tag = tag;
    return a;
}

TEST(Encoding, WholeValuesAndLists) {
    AppValue lc;
    lc.tag = kTagLightingCommand;
    lc.value.lighting_command = LightingCommand{};
    lc.value.lighting_command.operation = 1;
    lc.value.lighting_command.present = 0x01 | 0x10;
    lc.value.lighting_command.target_level = 100.0f;
    lc.value.lighting_command.priority = 8;
    CheckEncodeCases({
        {"application unsigned", [](uint8_t* o, size_t c) { return EncodeApplicationValue(o, c, Unsigned(300)); },
         {0x22, 0x01, 0x2C}},
        {"context unsigned", [](uint8_t* o, size_t c) { return EncodeContextValue(o, c, 3, Unsigned(300)); },
         {0x3A, 0x01, 0x2C}},
        {"lighting command", [lc](uint8_t* o, size_t c) { return EncodeApplicationValue(o, c, lc); },
         {0x09, 0x01, 0x1C, 0x42, 0xC8, 0x00, 0x00, 0x59, 0x08}},
        {"lighting command in [3]", [lc](uint8_t* o, size_t c) { return EncodeContextValue(o, c, 3, lc); },
         {0x3E, 0x09, 0x01, 0x1C, 0x42, 0xC8, 0x00, 0x00, 0x59, 0x08, 0x3F}},
    });

    uint8_t buf[64];
    AppValue null_value;
    // A default-built AppValue encodes as null, so in context tag 4 it is the single octet 0x48.
    EXPECT_EQ(EncodeContextValue(buf, sizeof buf, 4, null_value), 1u);
    EXPECT_EQ(buf[0], 0x48);
    AppValue unknown;
    unknown.tag = kTagUndecodable;
    // An undecodable value has no encoding, so both encoders refuse it.
    EXPECT_EQ(EncodeApplicationValue(buf, sizeof buf, unknown), 0u);
    EXPECT_EQ(EncodeContextValue(buf, sizeof buf, 0, unknown), 0u);

    AppValue a = Unsigned(5);
    AppValue b = Unsigned(256, true, 1);
    AppValue c;
    c.tag = kTagBoolean;
    c.value.boolean = true;
    a.next = &b;
    b.next = &c;
    // Each element keeps its own class: 5 as application 0x21 0x05, 256 in context tag 1 as 0x1A
    // 0x01 0x00, and true as application 0x11, six octets in all.
    ASSERT_EQ(EncodeValueListOctets(buf, sizeof buf, &a), 6u);
    EXPECT_EQ(Bytes(buf, buf + 6), (Bytes{0x21, 0x05, 0x1A, 0x01, 0x00, 0x11}));
    // A list that does not fit whole is refused.
    EXPECT_EQ(EncodeValueListOctets(buf, 5, &a), 0u);
    EXPECT_EQ(EncodeValueListOctets(nullptr, sizeof buf, &a), 0u);
    // One undecodable element makes the whole list fail, not only that element.
    b.next = &unknown;
    EXPECT_EQ(EncodeValueListOctets(buf, sizeof buf, &a), 0u);
}

TEST(Encoding, ListMustStayBelowAWholeApdu) {
    // 1,474 octets of string plus two more octets of Unsigned reach 1,476.
    AppValue s;
    s.tag = kTagOctetString;
    std::vector<uint8_t> data(1470, 1);
    // 1470 octets behind a four-octet header make 1474.
    ASSERT_TRUE(OctetStringSet(&s.value.octet_string, data.data(), data.size()));
    AppValue tail;
    tail.tag = kTagNull;
    s.next = &tail;
    static uint8_t buf[4000];
    // The null tail adds one octet, so 1475 stays below 1476.
    EXPECT_EQ(EncodeValueListOctets(buf, sizeof buf, &s), 1475u);
    AppValue two = Unsigned(1);
    s.next = &two;
    // Unsigned 1 adds two octets and reaches 1476, so the list is refused even though the buffer
    // holds 4000.
    EXPECT_EQ(EncodeValueListOctets(buf, sizeof buf, &s), 0u);
    // A list that loops on itself ends at the limit instead of running on.
    AppValue loop = Unsigned(7);
    loop.next = &loop;
    // Each pass adds two octets, so the running size reaches the limit and the call returns 0.
    EXPECT_EQ(EncodeValueListOctets(buf, sizeof buf, &loop), 0u);
}

}  // namespace
}  // namespace tw::bacnet
