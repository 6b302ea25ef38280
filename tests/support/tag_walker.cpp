/*
 * Turns BACnet tagged octets into short text tokens without using the library's decoders. WalkTags
 * calls ReadOne at each position; ReadOne parses the tag octet, an extended tag number and an
 * extended length. It then emits a bracket token for opening and closing tags, hexadecimal content
 * for context tags, or an Application token. The walk appends "?" and stops at the first value
 * whose header or content runs past the end. Octets and Hex convert between hexadecimal text and
 * octets for the tests' expectations.
 */
#include "support/tag_walker.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace tw::test {

namespace {

// Big-endian unsigned value of n octets; zero octets give 0, and for n over 4 only the last four
// octets remain.
uint32_t BigEndian(const uint8_t* p, size_t n) {
    uint32_t v = 0;
    for (size_t i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

std::string Dotted(const uint8_t* p) {
    char text[32];
    snprintf(text, sizeof text, "%u.%u.%u.%u", p[0], p[1], p[2], p[3]);
    return text;
}

// head followed by rest. Built by appending: GCC 12 at -O3 takes
// `"literal" + std::string` (an insert at the front) for an overlapping copy
// and raises a false -Wrestrict.
std::string Joined(const char* head, const std::string& rest) {
    std::string s(head);
    s += rest;
    return s;
}

// Token for one application value; lvt is the length, except for tag 1 where it is the Boolean
// from the header, and p and n are the content.
std::string Application(uint8_t tag, uint32_t lvt, const uint8_t* p, size_t n) {
    char text[64];
    switch (tag) {
        case 0:
            return "N";
        case 1:
            return lvt != 0 ? "B1" : "B0";
        case 2:
            snprintf(text, sizeof text, "U%u", static_cast<unsigned>(BigEndian(p, n)));
            return text;
        case 3: {
            uint32_t raw = BigEndian(p, n);
            // E.g. n = 1 and octet FF: the sign bit is set, so bits 8 to 31 are filled with ones,
            // raw becomes 0xFFFFFFFF and the token is S-1.
            if (n > 0 && n < 4 && (p[0] & 0x80) != 0) raw |= ~0u << (8 * n);  // sign-extend
            snprintf(text, sizeof text, "S%d", static_cast<int>(static_cast<int32_t>(raw)));
            return text;
        }
        case 4: {
            if (n != 4) return "R?";
            uint32_t raw = BigEndian(p, 4);
            float f;
            // The big-endian octets become a host integer whose bits are copied into the float,
            // e.g. 3F C0 00 00 gives R1.5.
            memcpy(&f, &raw, sizeof f);
            snprintf(text, sizeof text, "R%g", static_cast<double>(f));
            return text;
        }
        case 6:
            return Joined("O:", Hex(p, n));
        case 7:
            // The first content octet is the character set; only set 0 is shown, and its text
            // starts one octet in.
            if (n < 1 || p[0] != 0) return "C?";
            return Joined("C'", std::string(reinterpret_cast<const char*>(p + 1), n - 1)) + "'";
        case 9:
            snprintf(text, sizeof text, "E%u", static_cast<unsigned>(BigEndian(p, n)));
            return text;
        case 10:
            return n == 4 ? Joined("D", Dotted(p)) : "D?";
        case 11:
            return n == 4 ? Joined("T", Dotted(p)) : "T?";
        case 12: {
            if (n != 4) return "OID?";
            uint32_t raw = BigEndian(p, 4);
            // The top 10 bits are the object type and the low 22 bits the instance, e.g.
            // 0x05000003 gives OID20:3.
            snprintf(text, sizeof text, "OID%u:%u", static_cast<unsigned>(raw >> 22), static_cast<unsigned>(raw & 0x3FFFFF));
            return text;
        }
        default:
            // Tags not listed above print as A, the tag number, a colon and the content in
            // hexadecimal.
            snprintf(text, sizeof text, "A%u:", static_cast<unsigned>(tag));
            return Joined(text, Hex(p, n));
    }
}

// Reads the value at *pos into a token; false when it breaks off.
bool ReadOne(const uint8_t* data, size_t length, size_t* pos, std::vector<std::string>* tokens) {
    // Needs *pos < length, which WalkTags ensures; *pos moves only once a whole value has been
    // read.
    size_t p = *pos;
    const uint8_t first = data[p++];
    uint8_t tag = first >> 4;
    const bool context = (first & 0x08) != 0;
    uint32_t lvt = first & 0x07;
    // Tag number 15 in the first octet means the real tag number is in the next octet.
    if (tag == 0x0F) {
        if (p >= length) return false;
        tag = data[p++];
    }
    // In a context tag, length values 6 and 7 mark opening and closing tags, which have no
    // content.
    if (context && (lvt == 6 || lvt == 7)) {
        char text[8];
        snprintf(text, sizeof text, "%c%u", lvt == 6 ? '{' : '}', static_cast<unsigned>(tag));
        tokens->push_back(text);
        *pos = p;
        return true;
    }
    // Length 5 means the length follows: one octet, or 254 and then two octets, or 255 and then
    // four; e.g. 25 FE 01 00 is an application unsigned of 256 octets.
    if (lvt == 5) {
        if (p >= length) return false;
        lvt = data[p++];
        const size_t extra = lvt == 254 ? 2 : lvt == 255 ? 4 : 0;
        // Written as extra > length - p so that the check cannot overflow, since p <= length holds
        // here.
        if (extra > length - p) return false;
        if (extra > 0) lvt = BigEndian(data + p, extra);
        p += extra;
    }
    // An application Boolean carries its value in the header.
    const size_t content = (!context && tag == 1) ? 0 : lvt;
    // The same form of check: content running past the end stops the walk.
    if (content > length - p) return false;
    if (context) {
        char text[8];
        snprintf(text, sizeof text, "[%u]", static_cast<unsigned>(tag));
        tokens->push_back(Joined(text, Hex(data + p, content)));
    } else {
        tokens->push_back(Application(tag, lvt, data + p, content));
    }
    *pos = p + content;
    return true;
}

}  // namespace

// Stops at the first value that breaks off, so when "?" appears it is always the last token.
std::vector<std::string> WalkTags(const uint8_t* data, size_t length) {
    std::vector<std::string> tokens;
    size_t pos = 0;
    while (pos < length) {
        if (!ReadOne(data, length, &pos, &tokens)) {
            tokens.push_back("?");
            break;
        }
    }
    return tokens;
}

std::vector<uint8_t> Octets(const std::string& hex) {
    std::vector<uint8_t> out;
    int high = -1;
    for (char c : hex) {
        if (isspace(static_cast<unsigned char>(c))) continue;
        // Any non-digit is taken as a letter; digits pair up high nibble first, so "21 03" and
        // "2103" both give 21 03.
        int v = isdigit(static_cast<unsigned char>(c)) ? c - '0' : toupper(static_cast<unsigned char>(c)) - 'A' + 10;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | v));
            high = -1;
        }
    }
    return out;
}

// Two upper-case digits per octet, high nibble first; a length of zero gives an empty string.
std::string Hex(const uint8_t* data, size_t length) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < length; ++i) {
        s.push_back(kDigits[data[i] >> 4]);
        s.push_back(kDigits[data[i] & 0x0F]);
    }
    return s;
}

}  // namespace tw::test
