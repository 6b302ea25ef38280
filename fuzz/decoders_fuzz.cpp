// Arbitrary octets through the tag and value decoders. Besides the sanitizers'
// checks, every result must stay within the input, and every value that
// decodes must encode again and read back to the same octets.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bacnet/encoding.h"

using namespace tw::bacnet;

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// Encode a decoded value, decode that, encode again: both encodings agree.
void CheckStable(const AppValue& v, bool context, uint32_t property) {
    static uint8_t first[kMaxApdu];
    static uint8_t second[kMaxApdu];
    size_t n = context ? EncodeContextValue(first, sizeof first, v.context_tag, v)
                       : EncodeApplicationValue(first, sizeof first, v);
    Check(n > 0);
    AppValue again;
    int r = context ? DecodeContextValue(first, n, property, &again) : DecodeApplicationValue(first, n, &again);
    Check(r == static_cast<int>(n) && again.tag == v.tag);
    size_t m = context ? EncodeContextValue(second, sizeof second, again.context_tag, again)
                       : EncodeApplicationValue(second, sizeof second, again);
    Check(m == n && memcmp(first, second, n) == 0);
}

void FeedPrimitives(const uint8_t* in, size_t avail, uint32_t len) {
    uint32_t u = 0;
    int32_t s = 0;
    float f = 0;
    double d = 0;
    uint32_t type = 0, instance = 0;
    static OctetString os;
    static CharString cs;
    BitString bs;
    BacDate date;
    BacTime time;
    Check(DecodeUnsigned(in, avail, len, &u) <= avail);
    Check(DecodeEnumerated(in, avail, len, &u) <= avail);
    Check(DecodeSigned(in, avail, len, &s) <= avail);
    Check(DecodeReal(in, avail, len, &f) <= avail);
    Check(DecodeDouble(in, avail, len, &d) <= avail);
    Check(DecodeObjectId(in, avail, len, &type, &instance) <= avail);
    Check(type < 1024 && instance < 4194304);
    Check(DecodeOctetString(in, avail, len, &os) <= avail);
    Check(os.length <= kMaxStringLen);
    Check(DecodeCharacterString(in, avail, len, &cs) <= avail);
    Check(cs.length < kMaxStringLen);
    Check(DecodeBitString(in, avail, len, &bs) <= avail);
    Check(bs.bits_used <= kMaxBitStringBytes * 8);
    Check(DecodeDate(in, avail, len, &date) <= avail);
    Check(DecodeTime(in, avail, len, &time) <= avail);
}

// Properties with context-tagged fields, and some without.
constexpr uint32_t kProperties[] = {2, 38, 53, 102, 132, 152, 211, 212, 214, 218, 85, 10000};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint32_t property = kProperties[data[0] % (sizeof kProperties / sizeof kProperties[0])];
    const uint8_t* in = data + 1;
    size_t avail = size - 1;

    TagHeader h;
    size_t hs = DecodeTagHeader(in, avail, &h);
    Check(hs <= avail && hs <= 7 && hs == h.size);
    if (hs > 0) {
        Check(!(h.opening || h.closing) || (h.context && h.lvt == 0));
        FeedPrimitives(in + hs, avail - hs, h.lvt);
        IsOpeningTagNumber(in, avail, h.number);
        IsClosingTagNumber(in, avail, h.number);
        IsContextTagNumber(in, avail, h.number);
    }

    // Walk the input as a run of values, the way a reply is read; each turn
    // consumes at least one octet, so the walk ends.
    static AppValue v;
    size_t pos = 0;
    while (pos < avail) {
        int r = DecodeApplicationValue(in + pos, avail - pos, &v);
        Check(r <= static_cast<int>(avail - pos));
        if (r > 0 && v.tag != kTagUndecodable) CheckStable(v, false, property);
        if (r <= 0) {
            r = DecodeContextValue(in + pos, avail - pos, property, &v);
            Check(r <= static_cast<int>(avail - pos));
            if (r > 0 && v.tag != kTagUndecodable) CheckStable(v, true, property);
        }
        pos += r > 0 ? static_cast<size_t>(r) : 1;
    }
    return 0;
}
