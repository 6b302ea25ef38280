// Reads a sequence of BACnet tagged values back into readable tokens, written
// apart from the library's decoders so that tests check the octets themselves.
//
// Application values: "U5", "S-1", "R1.5", "B1", "E85", "N", "C'AB'" (encoding
// 0; "C?" otherwise), "O:FD3A", "D255.255.255.255" and "T14.0.0.0" (raw
// octets), "OID20:3". Context values: "[n]" then the content as hexadecimal;
// opening and closing tags "{n" and "}n". A sequence that breaks off ends
// with "?".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

std::vector<std::string> WalkTags(const uint8_t* data, size_t length);
inline std::vector<std::string> WalkTags(const std::vector<uint8_t>& octets) {
    return WalkTags(octets.data(), octets.size());
}

// "21 03 21 02" (blanks optional) to octets; "2103" works as well.
std::vector<uint8_t> Octets(const std::string& hex);
// Octets to upper-case hexadecimal without separators.
std::string Hex(const uint8_t* data, size_t length);

}  // namespace tw::test
