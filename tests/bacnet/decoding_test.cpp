// Decoders: read back what the encoders wrote over random values of every
// kind, refuse truncated and oversized input without reading past it, and
// decode context-tagged fields by the property's table.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bacnet/encoding.h"

namespace tw::bacnet {
namespace {

using Bytes = std::vector<uint8_t>;

// ---- Random values ----

uint32_t RandomUnsigned(std::mt19937& rng) {
    // Spread over every encoded length, not just the four-octet one.
    return static_cast<uint32_t>(rng()) >> (rng() % 32);
}

// Builds a value of the given tag with a random payload in the union member that tag selects; any
// tag without a case records a failure and returns the value with only its tag set.
AppValue RandomValue(std::mt19937& rng, uint8_t tag) {
    AppValue v;
    v.tag = tag;
    AppValue::Value& u = v.value;
    switch (tag) {
        case kTagNull: break;
        case kTagBoolean: u.boolean = (rng() & 1) != 0; break;
        case kTagUnsigned: u.unsigned_value = RandomUnsigned(rng); break;
        case kTagEnumerated: u.enumerated = RandomUnsigned(rng); break;
        case kTagSigned: {
            // Shifting right by one caps the magnitude at 0x7FFFFFFF, and negatives use -magnitude
            // - 1, so the range reaches INT32_MIN without overflow: a magnitude of 0x7FFFFFFF
            // gives -2147483648.
            int32_t magnitude = static_cast<int32_t>(RandomUnsigned(rng) >> 1);
            u.signed_value = (rng() & 1) != 0 ? -magnitude - 1 : magnitude;
            break;
        }
        case kTagReal: {
            // Random bit patterns are copied in whole, so reals include NaNs, infinities and
            // denormals; memcpy moves the bits without reading a uint32_t through a float.
            uint32_t bits = static_cast<uint32_t>(rng());
            memcpy(&u.real, &bits, sizeof bits);
            break;
        }
        case kTagDouble: {
            // std::mt19937 yields 32 bits per call, so two calls fill the high and low halves of
            // the 64-bit pattern.
            uint64_t bits = static_cast<uint64_t>(rng()) << 32 | rng();
            memcpy(&u.double_value, &bits, sizeof bits);
            break;
        }
        case kTagOctetString: {
            u.octet_string = OctetString{};
            // One string in eight draws a length up to kMaxStringLen inclusive, the others stay
            // under 40, so the long lengths are covered without making every round large.
            size_t len = rng() % 8 == 0 ? rng() % (kMaxStringLen + 1) : rng() % 40;
            Bytes data(len);
            for (auto& b : data) b = static_cast<uint8_t>(rng());
            EXPECT_TRUE(OctetStringSet(&u.octet_string, data.data(), len));
            break;
        }
        case kTagCharacterString: {
            u.character_string = CharString{};
            // The bound is one lower than for octet strings, so the text stays under
            // kMaxStringLen; the last argument is drawn from 0 to 4.
            size_t len = rng() % 8 == 0 ? rng() % kMaxStringLen : rng() % 40;
            std::vector<char> text(len);
            for (auto& c : text) c = static_cast<char>(rng());
            EXPECT_TRUE(CharStringSet(&u.character_string, text.data(), len, static_cast<uint8_t>(rng() % 5)));
            break;
        }
        case kTagBitString: {
            u.bit_string = BitString{};
            // Up to 120 bits; bits_used is assigned after the loop so the drawn count is what gets
            // compared, and the bits past it stay zero from the value-initialised BitString, which
            // matters because ExpectSameValue compares the whole array.
            uint8_t used = static_cast<uint8_t>(rng() % 121);
            for (uint8_t i = 0; i < used; ++i) BitStringSetBit(&u.bit_string, i, (rng() & 1) != 0);
            u.bit_string.bits_used = used;
            break;
        }
        case kTagDate:
            // Years run from 1900 to 2155; month, day and weekday take any octet value, including
            // ones no calendar has, so the round trip covers them too.
            u.date = BacDate{static_cast<uint16_t>(1900 + rng() % 256), static_cast<uint8_t>(rng()),
                             static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng())};
            break;
        case kTagTime:
            u.time = BacTime{static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                             static_cast<uint8_t>(rng())};
            break;
        case kTagObjectId:
            // Type below 1024 and instance below 4194304 keep them within 10 and 22 bits, which
            // together fill the four-octet identifier.
            u.object_id = ObjectId{static_cast<uint32_t>(rng() % 1024), static_cast<uint32_t>(rng() % 4194304)};
            break;
        default: ADD_FAILURE() << "no generator for tag " << int(tag);
    }
    return v;
}

// Compares only the union member that the tag selects; an ASSERT failure here returns from this
// helper alone, and the calling test goes on.
void ExpectSameValue(const AppValue& a, const AppValue& b) {
    ASSERT_EQ(a.tag, b.tag);
    const AppValue::Value& x = a.value;
    const AppValue::Value& y = b.value;
    switch (a.tag) {
        case kTagNull: break;
        case kTagBoolean: EXPECT_EQ(x.boolean, y.boolean); break;
        case kTagUnsigned: EXPECT_EQ(x.unsigned_value, y.unsigned_value); break;
        case kTagEnumerated: EXPECT_EQ(x.enumerated, y.enumerated); break;
        case kTagSigned: EXPECT_EQ(x.signed_value, y.signed_value); break;
        case kTagReal: EXPECT_EQ(memcmp(&x.real, &y.real, sizeof x.real), 0); break;  // NaNs too
        case kTagDouble: EXPECT_EQ(memcmp(&x.double_value, &y.double_value, sizeof x.double_value), 0); break;
        case kTagOctetString:
            ASSERT_EQ(x.octet_string.length, y.octet_string.length);
            // Only the first length octets are compared, so bytes past the length need not match.
            EXPECT_EQ(memcmp(x.octet_string.value, y.octet_string.value, x.octet_string.length), 0);
            break;
        case kTagCharacterString: EXPECT_TRUE(CharStringEqual(&x.character_string, &y.character_string)); break;
        case kTagBitString:
            ASSERT_EQ(x.bit_string.bits_used, y.bit_string.bits_used);
            // The whole array is compared, not just the used bits, so unused bits must agree too;
            // generated values leave them zero.
            EXPECT_EQ(memcmp(x.bit_string.value, y.bit_string.value, sizeof x.bit_string.value), 0);
            break;
        case kTagDate:
            EXPECT_EQ(x.date.year, y.date.year);
            EXPECT_EQ(x.date.month, y.date.month);
            EXPECT_EQ(x.date.day, y.date.day);
            EXPECT_EQ(x.date.weekday, y.date.weekday);
            break;
        case kTagTime:
            // Packing the four fields into vectors makes a mismatch print all of them at once.
            EXPECT_EQ(Bytes({x.time.hour, x.time.minute, x.time.second, x.time.hundredths}),
                      Bytes({y.time.hour, y.time.minute, y.time.second, y.time.hundredths}));
            break;
        case kTagObjectId:
            EXPECT_EQ(x.object_id.type, y.object_id.type);
            EXPECT_EQ(x.object_id.instance, y.object_id.instance);
            break;
        default: ADD_FAILURE();
    }
}

// Content of a context-tagged primitive, decoded with the primitive decoder of
// the kind the caller knows it to be. Returns the octets consumed or 0.
size_t DecodeContextPrimitive(const uint8_t* in, size_t avail, uint8_t tag, AppValue* v) {
    TagHeader h;
    size_t hs = DecodeTagHeader(in, avail, &h);
    // A header that cannot be read, or one with an application tag, fails here; context tags do
    // not carry their kind, which is why the caller passes it in.
    if (hs == 0 || !h.context) return 0;
    v->tag = tag;
    v->context_specific = true;
    v->context_tag = h.number;
    const uint8_t* c = in + hs;
    // The header was read from avail octets, so hs is at most avail, and each primitive decoder
    // sees only the content after it.
    size_t left = avail - hs;
    AppValue::Value& u = v->value;
    size_t got = 0;
    switch (tag) {
        // A null has no content, so only a zero length is valid and just the header is consumed.
        case kTagNull: return h.lvt == 0 ? hs : 0;
        case kTagBoolean:
            // In context form the boolean is one content octet, so the length must be exactly 1.
            if (h.lvt != 1 || left < 1) return 0;
            u.boolean = c[0] != 0;
            return hs + 1;
        case kTagUnsigned: got = DecodeUnsigned(c, left, h.lvt, &u.unsigned_value); break;
        case kTagEnumerated: got = DecodeEnumerated(c, left, h.lvt, &u.enumerated); break;
        case kTagSigned: got = DecodeSigned(c, left, h.lvt, &u.signed_value); break;
        case kTagReal: got = DecodeReal(c, left, h.lvt, &u.real); break;
        case kTagDouble: got = DecodeDouble(c, left, h.lvt, &u.double_value); break;
        case kTagOctetString:
            got = DecodeOctetString(c, left, h.lvt, &u.octet_string);
            // The primitive decoders refuse a zero length by returning 0, so an empty octet string
            // would read as a failure; it is valid and consumes the header alone.
            if (h.lvt == 0) return hs;
            break;
        case kTagCharacterString: got = DecodeCharacterString(c, left, h.lvt, &u.character_string); break;
        case kTagBitString: got = DecodeBitString(c, left, h.lvt, &u.bit_string); break;
        case kTagDate: got = DecodeDate(c, left, h.lvt, &u.date); break;
        case kTagTime: got = DecodeTime(c, left, h.lvt, &u.time); break;
        case kTagObjectId: got = DecodeObjectId(c, left, h.lvt, &u.object_id.type, &u.object_id.instance); break;
        default: return 0;
    }
    // Zero from any decoder means refusal; otherwise the total is header plus content.
    return got == 0 ? 0 : hs + got;
}

// A fixed seed keeps every run identical; each of 300 rounds covers every tag from kTagNull to
// kTagObjectId.
TEST(Decoding, ReadsBackWhatTheEncodersWrote) {
    std::mt19937 rng(20240611);
    // Static keeps the large buffer off the stack; the spare 16 octets leave room beyond kMaxApdu
    // for header octets.
    static uint8_t buf[kMaxApdu + 16];
    for (int round = 0; round < 300; ++round) {
        // The loop relies on the tags from kTagNull to kTagObjectId being contiguous; a gap would
        // reach RandomValue's failing default.
        for (uint8_t tag = kTagNull; tag <= kTagObjectId; ++tag) {
            SCOPED_TRACE(testing::Message() << "round " << round << " tag " << int(tag));
            AppValue in = RandomValue(rng, tag);

            size_t n = EncodeApplicationValue(buf, sizeof buf, in);
            ASSERT_GT(n, 0u);
            // An exact-size copy, so that any read past the item is caught.
            Bytes wire(buf, buf + n);
            AppValue out;
            // The decoder must consume exactly the octets the encoder wrote, no more and no fewer.
            ASSERT_EQ(DecodeApplicationValue(wire.data(), wire.size(), &out), static_cast<int>(n));
            EXPECT_FALSE(out.context_specific);
            ExpectSameValue(in, out);

            // Every strict prefix is refused, never decoded as something shorter.
            for (size_t cut = 0; cut < n; cut = n <= 32 ? cut + 1 : cut + n / 7 + 1) {
                // Each prefix lives in its own vector, so any read past the cut leaves the
                // allocation; the result may be 0 (needs more) or negative (refused). Items over
                // 32 octets take about seven cuts: with n = 100 the step is 15, cutting at 0, 15,
                // 30 up to 90.
                Bytes part(wire.begin(), wire.begin() + cut);
                AppValue junk;
                EXPECT_LE(DecodeApplicationValue(part.data(), part.size(), &junk), 0) << "cut " << cut;
            }

            // Context numbers run from 0 to 254; those above 14 need an extended tag octet, the
            // one case in which the encoder may return 0 below.
            uint8_t ctx = static_cast<uint8_t>(rng() % 255);
            n = EncodeContextValue(buf, sizeof buf, ctx, in);
            if (n == 0) {
                // Only a near-full string with an extended tag may not fit.
                ASSERT_TRUE(ctx > 14 && (tag == kTagCharacterString || tag == kTagOctetString));
                continue;
            }
            wire.assign(buf, buf + n);
            AppValue cout;
            ASSERT_EQ(DecodeContextPrimitive(wire.data(), wire.size(), tag, &cout), n);
            EXPECT_EQ(cout.context_tag, ctx);
            ExpectSameValue(in, cout);
            // The application decoder reports 0 for a context tag, as in the malformed-input case
            // of that name.
            EXPECT_EQ(DecodeApplicationValue(wire.data(), wire.size(), &out), 0);  // not an application tag
        }
    }
}

// Positive expected results count the octets consumed; 0 means the header could not be read or is
// not an application primitive; -1 means the header was read but the content is refused.
struct Malformed {
    const char* name;
    Bytes in;
    int expected;  // DecodeApplicationValue result
};

TEST(Decoding, ApplicationValueRefusesTruncatedAndOversizedInput) {
    // Each resize keeps the header octets and fills the content to exactly the claimed length with
    // 0x41, so a refusal comes from the size limit, not from truncation.
    Bytes big_octets = {0x65, 0xFE, 0x05, 0xBF};  // 1,471 octets: one too many
    big_octets.resize(4 + 1471, 0x41);
    // The first content octet, 0x00, precedes the text, so 1,471 content octets hold 1,470 text
    // octets.
    Bytes big_text = {0x75, 0xFE, 0x05, 0xBF, 0x00};  // 1,470 text octets
    big_text.resize(4 + 1471, 0x41);
    // One octet shorter than big_text, the longest character string accepted, and it decodes in
    // full.
    Bytes max_text = {0x75, 0xFE, 0x05, 0xBE, 0x00};  // 1,469 text octets
    max_text.resize(4 + 1470, 0x41);
    // The first content octet is 0x00, leaving 16 data octets of 0xFF after it.
    Bytes long_bits = {0x85, 0x11, 0x00};  // 16 content octets
    long_bits.resize(2 + 17, 0xFF);
    const Malformed cases[] = {
        {"empty", {}, 0},
        {"unsigned without content", {0x21}, -1},
        {"unsigned cut short", {0x22, 0x01}, -1},
        {"unsigned of zero length", {0x20}, -1},
        {"unsigned of five octets is stepped over", {0x25, 0x05, 1, 2, 3, 4, 5}, 7},
        {"real cut short", {0x44, 0x42, 0x90, 0x00}, -1},
        {"real of two octets is stepped over", {0x42, 0x42, 0x90}, 3},
        {"double cut short", {0x55, 0x08, 0x40, 0x52}, -1},
        {"extended length missing", {0x65}, 0},
        {"16-bit length cut", {0x65, 0xFE, 0x05}, 0},
        {"32-bit length cut", {0x65, 0xFF, 0x00, 0x00, 0x01}, 0},
        {"32-bit length far past the end", {0x65, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3}, -1},
        {"extended tag number missing", {0xF1}, 0},
        {"application tag 13", {0xD1, 0x00}, -1},
        {"extended application tag 20", {0xF1, 0x14, 0x00}, -1},
        {"application opening tag", {0x06}, 0},
        {"context tag", {0x09, 0x01}, 0},
        {"context opening tag", {0x0E}, 0},
        {"null with content", {0x01, 0x00}, -1},
        {"boolean with value 2", {0x12}, -1},
        {"empty octet string", {0x60}, 1},
        {"octet string too long", big_octets, -1},
        {"character string with no encoding octet", {0x70}, -1},
        {"character string of 1,469 octets", max_text, static_cast<int>(max_text.size())},
        {"character string too long", big_text, -1},
        {"bit string of zero length", {0x80}, -1},
        {"bit string with 16 octets", long_bits, -1},
        {"bit string with 8 unused bits", {0x82, 0x08, 0xFF}, -1},
        {"bit string with unused bits and no octet", {0x81, 0x03}, -1},
        {"object id of three octets", {0xC3, 0x00, 0xC0, 0x00}, -1},
        {"object id of zero length", {0xC0}, -1},
        {"date of three octets is stepped over", {0xA3, 0x5B, 0x01, 0x18}, 4},
        {"time cut short", {0xB4, 0x11, 0x23}, -1},
    };
    // Each input is copied to its exact size, and an empty one is passed as nullptr with zero
    // length.
    for (const Malformed& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in = c.in;  // exact size
        AppValue v;
        AppValue sentinel;
        // The sentinel shows that no outcome, accepted or refused, touches the next link.
        v.next = &sentinel;
        int got = DecodeApplicationValue(in.empty() ? nullptr : in.data(), in.size(), &v);
        EXPECT_EQ(got, c.expected);
        // A refusal marks the value with kTagUndecodable so callers can tell it apart.
        if (got < 0) {
            EXPECT_EQ(v.tag, kTagUndecodable);
        }
        EXPECT_EQ(v.next, &sentinel);
    }
}

// A length longer than the type holds is consumed in full, yet the value reads as zero; v is
// reused, so the date fields are checked after the second decode.
TEST(Decoding, LengthsThatAreSteppedOverLeaveZero) {
    const Bytes five = {0x25, 0x05, 1, 2, 3, 4, 5};
    AppValue v;
    ASSERT_EQ(DecodeApplicationValue(five.data(), five.size(), &v), 7);
    EXPECT_EQ(v.tag, kTagUnsigned);
    EXPECT_EQ(v.value.unsigned_value, 0u);
    const Bytes date = {0xA3, 0x5B, 0x01, 0x18};
    ASSERT_EQ(DecodeApplicationValue(date.data(), date.size(), &v), 4);
    EXPECT_EQ(v.value.date.year, 0u);
    EXPECT_EQ(v.value.date.month, 0u);
}

// Each primitive decoder with a length one past what is there.
TEST(Decoding, PrimitiveDecodersNeverReadPastAvail) {
    // The lengths in the cases are those each decoder accepts; the content octets are all 0x7F.
    const Bytes full(20, 0x7F);
    uint32_t u;
    int32_t i;
    float f;
    double d;
    uint32_t t, inst;
    OctetString os;
    CharString cs;
    BitString bs;
    BacDate date;
    BacTime time;
    struct Case {
        const char* name;
        uint32_t len;
        std::function<size_t(const uint8_t*, size_t, uint32_t)> decode;
    } cases[] = {
        {"unsigned", 4, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeUnsigned(p, a, l, &u); }},
        {"enumerated", 2, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeEnumerated(p, a, l, &u); }},
        {"signed", 3, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeSigned(p, a, l, &i); }},
        {"real", 4, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeReal(p, a, l, &f); }},
        {"double", 8, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeDouble(p, a, l, &d); }},
        {"object id", 4, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeObjectId(p, a, l, &t, &inst); }},
        {"octet string", 9, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeOctetString(p, a, l, &os); }},
        {"character string", 9,
         [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeCharacterString(p, a, l, &cs); }},
        {"bit string", 3, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeBitString(p, a, l, &bs); }},
        {"date", 4, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeDate(p, a, l, &date); }},
        {"time", 4, [&](const uint8_t* p, size_t a, uint32_t l) { return DecodeTime(p, a, l, &time); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes exact(full.begin(), full.begin() + c.len);
        // The first octet of a bit string counts unused bits, and 0x7F there would be refused, so
        // bit strings get their own bytes.
        Bytes bits = {0x01, 0x7F, 0x7F};  // bit strings need a valid unused-bits octet
        const uint8_t* p = std::string(c.name) == "bit string" ? bits.data() : exact.data();
        // With avail equal to the length, each decoder consumes everything.
        EXPECT_EQ(c.decode(p, c.len, c.len), c.len);
        Bytes shorter(p, p + c.len - 1);
        // One octet short of the claimed length must be refused, not partly read.
        EXPECT_EQ(c.decode(shorter.data(), shorter.size(), c.len), 0u);
        // Each of these calls must return 0: a zero length, a null input, or a length of
        // 0xFFFFFFFF against c.len octets.
        EXPECT_EQ(c.decode(p, c.len, 0), 0u);
        EXPECT_EQ(c.decode(nullptr, c.len, c.len), 0u);
        EXPECT_EQ(c.decode(p, c.len, 0xFFFFFFFFu), 0u);
    }
    // A null output pointer is refused too.
    EXPECT_EQ(DecodeUnsigned(full.data(), 4, 4, nullptr), 0u);
}

// The top bit of the first octet gives the sign: 0xFF 0x7F reads as 0xFF7F, which is -129, while
// 128 needs the leading 0x00 to stay positive.
TEST(Decoding, SignedValuesAreSignExtended) {
    struct Case {
        Bytes in;
        int32_t expected;
    } cases[] = {
        {{0xFF}, -1}, {{0x80}, -128}, {{0x7F}, 127}, {{0xFF, 0x7F}, -129}, {{0x00, 0x80}, 128},
        {{0x80, 0x00, 0x00}, -8388608}, {{0xFF, 0x7F, 0xFF, 0xFF}, -8388609}, {{0x80, 0, 0, 0}, INT32_MIN},
    };
    for (const Case& c : cases) {
        int32_t v = 0;
        ASSERT_EQ(DecodeSigned(c.in.data(), c.in.size(), static_cast<uint32_t>(c.in.size()), &v), c.in.size());
        EXPECT_EQ(v, c.expected);
    }
}

// Each input lacks octets its header promises or has none; presetting number to 9 shows that a
// failure clears the output.
TEST(Decoding, TagHeaderRefusesWhatIsNotThere) {
    const Bytes cases[] = {{}, {0xF9}, {0x25}, {0x25, 0xFE, 0x01}, {0x2D, 0xFF, 0, 0, 0}, {0x07}, {0x26}};
    for (const Bytes& in : cases) {
        TagHeader h;
        h.number = 9;
        EXPECT_EQ(DecodeTagHeader(in.empty() ? nullptr : in.data(), in.size(), &h), 0u);
        EXPECT_EQ(h.number, 0u);  // cleared
    }
    // The longest header takes seven octets, carrying tag number 254 and the greatest length,
    // 0xFFFFFFFF.
    const Bytes longest = {0xFD, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    TagHeader h;
    EXPECT_EQ(DecodeTagHeader(longest.data(), longest.size(), &h), 7u);
    EXPECT_EQ(h.lvt, 0xFFFFFFFFu);
    EXPECT_EQ(h.number, 254u);
    // A null output is refused even for a header that would decode.
    EXPECT_EQ(DecodeTagHeader(longest.data(), longest.size(), nullptr), 0u);
}

// One call of DecodeContextValue: the property number, the expected return and the tag the value
// must carry afterwards.
struct ContextCase {
    const char* name;
    uint32_t property;
    Bytes in;
    int expected;
    uint8_t tag;  // kept in the record
};

// Three outcomes appear: 0 with kTagNull for closing tags, application tags, short headers and no
// input; -1 with kTagUndecodable for refusals; a positive count for fields decoded or, when the
// table has no entry, stepped over.
TEST(Decoding, ContextValueFollowsThePropertyTable) {
    const ContextCase cases[] = {
        {"action [0] object id", 2, {0x0C, 0x00, 0xC0, 0x00, 0x0F}, 5, kTagObjectId},
        {"action [2] enumerated", 2, {0x29, 0x55}, 2, kTagEnumerated},
        {"action [7] boolean", 2, {0x79, 0x01}, 2, kTagBoolean},
        {"action [7] boolean of no octet", 2, {0x78}, -1, kTagUndecodable},
        {"action [1] object id of 3 octets", 2, {0x1B, 0x00, 0xC0, 0x00}, -1, kTagUndecodable},
        {"action [1] object id cut short", 2, {0x1C, 0x00, 0xC0}, -1, kTagUndecodable},
        {"active-cov [4] real", 152, {0x4C, 0x42, 0x90, 0x00, 0x00}, 5, kTagReal},
        {"shed level [2] real", 214, {0x2C, 0x42, 0x90, 0x00, 0x00}, 5, kTagReal},
        {"unmapped field stepped over", 85, {0x1A, 0x01, 0x02}, 3, kTagUndecodable},
        {"unmapped field of zero length", 85, {0x18}, -1, kTagUndecodable},
        {"unmapped field past the end", 85, {0x1A, 0x01}, -1, kTagUndecodable},
        {"opening tag", 2, {0x0E}, -1, kTagUndecodable},
        {"closing tag", 2, {0x0F}, 0, kTagNull},
        {"extended closing tag", 2, {0xFF, 0x14}, 0, kTagNull},
        {"application tag", 2, {0x21, 0x05}, 0, kTagNull},
        {"header cut short", 2, {0xF9}, 0, kTagNull},
        {"nothing", 2, {}, 0, kTagNull},
    };
    for (const ContextCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes in = c.in;
        AppValue v;
        EXPECT_EQ(DecodeContextValue(in.empty() ? nullptr : in.data(), in.size(), c.property, &v), c.expected);
        EXPECT_EQ(v.tag, c.tag);
        // in[0] >> 4 gives the context number only because every case that reaches this check has
        // a number below 15 in its first octet.
        if (c.expected != 0) {
            EXPECT_TRUE(v.context_specific);
            EXPECT_EQ(v.context_tag, in[0] >> 4);
        }
    }
    // The same octets under property 132 decode as an object id: the content 0x00C0000F splits
    // into type 3 (top 10 bits) and instance 15 (low 22 bits).
    const Bytes oid = {0x0C, 0x00, 0xC0, 0x00, 0x0F};
    AppValue v;
    ASSERT_EQ(DecodeContextValue(oid.data(), oid.size(), 132, &v), 5);
    EXPECT_EQ(v.value.object_id.type, 3u);
    EXPECT_EQ(v.value.object_id.instance, 15u);
}

// Every context number from 0 to 255 is checked for each listed property, so an extra or missing
// entry in the table is caught.
TEST(Decoding, ContextTagTypeTable) {
    struct Mapping {
        uint32_t property;
        uint8_t context_tag;
        uint8_t tag;
    };
    const Mapping mapped[] = {
        {2, 0, kTagObjectId},    {2, 1, kTagObjectId},    {2, 2, kTagEnumerated},  {2, 3, kTagUnsigned},
        {2, 5, kTagUnsigned},    {2, 6, kTagUnsigned},    {2, 7, kTagBoolean},     {2, 8, kTagBoolean},
        {38, 1, kTagObjectId},   {38, 3, kTagUnsigned},   {53, 0, kTagObjectId},   {102, 0, kTagObjectId},
        {132, 0, kTagObjectId},  {132, 3, kTagObjectId},  {132, 1, kTagEnumerated}, {132, 2, kTagUnsigned},
        {152, 2, kTagBoolean},   {152, 3, kTagUnsigned},  {152, 4, kTagReal},      {211, 0, kTagObjectId},
        {211, 1, kTagObjectId},  {212, 0, kTagUnsigned},  {212, 1, kTagUnsigned},  {212, 2, kTagReal},
        {214, 0, kTagUnsigned},  {214, 1, kTagUnsigned},  {214, 2, kTagReal},      {218, 0, kTagUnsigned},
        {218, 1, kTagUnsigned},  {218, 2, kTagReal},
    };
    // Every pair not in the table is unknown, for these properties and others.
    for (uint32_t property : {0u, 1u, 2u, 38u, 53u, 85u, 102u, 132u, 152u, 211u, 212u, 213u, 214u, 218u, 10000u}) {
        // ctx is an int so the loop reaches 255 and stops; a uint8_t counter would wrap to 0 and
        // never end.
        for (int ctx = 0; ctx < 256; ++ctx) {
            uint8_t expected = kTagUndecodable;
            for (const Mapping& m : mapped) {
                // There is no break, so if a pair were listed twice the later entry would win;
                // none is.
                if (m.property == property && m.context_tag == ctx) expected = m.tag;
            }
            EXPECT_EQ(ContextTagTypeFor(property, static_cast<uint8_t>(ctx)), expected)
                << "property " << property << " [" << ctx << "]";
        }
    }
}

}  // namespace
}  // namespace tw::bacnet
