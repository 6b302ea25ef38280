/*
 * Turns character-string octets from devices into terminated UTF-8 text. Convert walks the octets
 * by character set, one character or unit per step, and hands each code point or raw octet to a
 * Sink, which writes UTF-8 or an escape into the caller's buffer and gathers the kText* flags.
 * Once an item does not fit, the cut flag stops all later output and ends the walk.
 * DeviceTextExact turns control escaping off and accepts only a conversion that raised no flag.
 */
#include "bacnet/device_text.h"

#include <cstdio>

namespace tw::bacnet {

namespace {

// Marks a malformed sequence; it lies above 0x10FFFF, so no valid code point can equal it.
constexpr uint32_t kNoCodePoint = 0xFFFFFFFFu;

struct Sink {
    char* out;
    size_t cap;
    // n counts the bytes written so far; flags collects the kText* bits raised.
    size_t n = 0;
    uint32_t flags = 0;
    bool escape_controls = true;

    // Appends `k` bytes whole, or sets the cut flag and nothing more.
    bool Put(const char* bytes, size_t k) {
        // One byte is kept back for the terminator: cap 4 with n 2 refuses k 2, since 2+2+1 > 4.
        // After a cut even a short piece is refused, so nothing appears after a gap.
        if ((flags & kTextCut) != 0 || n + k + 1 > cap) {
            flags |= kTextCut;
            return false;
        }
        for (size_t i = 0; i < k; ++i) out[n++] = bytes[i];
        return true;
    }

    void Escape(uint32_t value, uint32_t why) {
        char e[8];
        size_t k = 2;
        e[0] = '\\';
        switch (value) {
            case '\r': e[1] = 'r'; break;
            case '\n': e[1] = 'n'; break;
            case '\t': e[1] = 't'; break;
            // Any other value is shown by its low octet as \xNN, four bytes; for a C1 code point
            // that low octet equals the code point.
            default: k = static_cast<size_t>(snprintf(e, sizeof e, "\\x%02x", static_cast<unsigned>(value & 0xFF)));
        }
        // The reason flag is raised only when the escape was actually written.
        if (Put(e, k)) flags |= why;
    }

    void CodePoint(uint32_t c) {
        // C0, DEL and C1 controls.
        if (escape_controls && (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F))) {
            Escape(c, kTextEscapedControl);
            return;
        }
        char u[4];
        size_t k = 0;
        // Standard UTF-8 encoding, for example 0xE9 gives C3 A9; callers pass only scalar values,
        // so surrogates never reach here.
        if (c < 0x80) {
            u[k++] = static_cast<char>(c);
        } else if (c < 0x800) {
            u[k++] = static_cast<char>(0xC0 | (c >> 6));
            u[k++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            u[k++] = static_cast<char>(0xE0 | (c >> 12));
            u[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            u[k++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            u[k++] = static_cast<char>(0xF0 | (c >> 18));
            u[k++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            u[k++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            u[k++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        Put(u, k);
    }

    void RawOctets(const uint8_t* p, size_t k) {
        for (size_t i = 0; i < k; ++i) Escape(p[i], kTextUndecodable);
    }
};

bool IsScalar(uint32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

// The code point of the UTF-8 sequence at `p` and its length in *k, or
// kNoCodePoint for a sequence that is not well formed (overlong forms and
// surrogates included).
uint32_t Utf8At(const uint8_t* p, size_t left, size_t* k) {
    const uint8_t b = p[0];
    size_t need = 0;
    uint32_t c = 0;
    uint32_t least = 0;
    if (b < 0x80) {
        *k = 1;
        return b;
    }
    // Continuation octets, 0xC0, 0xC1 and leads above 0xF4 can only start overlong forms or values
    // past 0x10FFFF, so they fail at once.
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        c = b & 0x1F;
        least = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        c = b & 0x0F;
        least = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        c = b & 0x07;
        least = 0x10000;
    } else {
        return kNoCodePoint;
    }
    // A sequence cut off by the end of the input is malformed.
    if (left < need + 1) return kNoCodePoint;
    for (size_t i = 1; i <= need; ++i) {
        if ((p[i] & 0xC0) != 0x80) return kNoCodePoint;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Rejects overlong forms and surrogates; example E2 82 AC gives 0x20AC. On failure *k is left
    // as the caller set it.
    if (c < least || !IsScalar(c)) return kNoCodePoint;
    *k = need + 1;
    return c;
}

uint32_t BigEndian(const uint8_t* p, size_t k) {
    uint32_t v = 0;
    for (size_t i = 0; i < k; ++i) v = (v << 8) | p[i];
    return v;
}

}  // namespace

namespace {

uint32_t Convert(uint8_t charset, const uint8_t* octets, size_t len, char* out, size_t cap, size_t* written,
                 bool escape_controls) {
    if (written != nullptr) *written = 0;
    // Without room even for the terminator nothing is written, not even an empty string.
    if (out == nullptr || cap == 0) return kTextCut;
    Sink sink{out, cap};
    sink.escape_controls = escape_controls;
    if (octets == nullptr) len = 0;
    size_t pos = 0;
    while (pos < len && (sink.flags & kTextCut) == 0) {
        const uint8_t* p = octets + pos;
        const size_t left = len - pos;
        switch (charset) {
            case kCharsetUtf8: {
                // k starts at 1 so a malformed sequence is stepped over one octet at a time and
                // decoding resumes at the next octet.
                size_t k = 1;
                uint32_t c = Utf8At(p, left, &k);
                if (c == kNoCodePoint) {
                    sink.RawOctets(p, 1);
                } else {
                    sink.CodePoint(c);
                }
                pos += k;
                break;
            }
            case kCharsetLatin1:
                sink.CodePoint(p[0]);
                ++pos;
                break;
            case kCharsetUcs2:
            case kCharsetUcs4: {
                const size_t unit = charset == kCharsetUcs2 ? 2 : 4;
                if (left < unit) {
                    // A trailing partial unit is shown raw and ends the walk.
                    sink.RawOctets(p, left);
                    pos = len;
                    break;
                }
                uint32_t c = BigEndian(p, unit);
                if (IsScalar(c)) {
                    sink.CodePoint(c);
                } else {
                    sink.RawOctets(p, unit);
                }
                pos += unit;
                break;
            }
            default:
                // DBCS, JIS and unknown sets: no mapping here, every octet shown.
                sink.RawOctets(p, 1);
                ++pos;
                break;
        }
    }
    // Put kept n + 1 <= cap, so the terminator always fits.
    out[sink.n] = '\0';
    if (written != nullptr) *written = sink.n;
    return sink.flags;
}

}  // namespace

uint32_t DeviceTextToUtf8(uint8_t charset, const uint8_t* octets, size_t len, char* out, size_t cap,
                          size_t* written) {
    return Convert(charset, octets, len, out, cap, written, true);
}

bool DeviceTextExact(const CharString& s, char* out, size_t cap) {
    // The length is clamped to the buffer, so a record whose length field is larger is never read
    // past its storage.
    const size_t len = s.length < sizeof s.value ? s.length : sizeof s.value;
    return Convert(s.encoding, reinterpret_cast<const uint8_t*>(s.value), len, out, cap, nullptr, false) == 0;
}

uint32_t DeviceTextToUtf8(const CharString& s, char* out, size_t cap, size_t* written) {
    const size_t len = s.length < sizeof s.value ? s.length : sizeof s.value;
    return DeviceTextToUtf8(s.encoding, reinterpret_cast<const uint8_t*>(s.value), len, out, cap, written);
}

}  // namespace tw::bacnet
