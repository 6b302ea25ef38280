// An independent decoder for the frames this program builds: the frames are
// written to a capture file with text2pcap and decoded by Wireshark's tshark.
// Nothing is sent anywhere.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tw::test {

struct FrameVerdict {
    int frame = 0;
    bool bacapp = false;     // tshark decoded a BACnet APDU
    bool malformed = false;  // tshark flagged the frame malformed
    std::string info;        // tshark's summary line
};

bool TsharkAvailable();

// Wraps each NPDU in a BVLC Original-Unicast-NPDU on UDP port 47808 and
// decodes the capture. Empty when tshark could not be run.
std::vector<FrameVerdict> DecodeNpdusWithTshark(const std::vector<std::vector<uint8_t>>& npdus);

// The same for bare APDUs: each gets a local NPDU header (expecting a reply
// when it is a confirmed request).
std::vector<FrameVerdict> DecodeApdusWithTshark(const std::vector<std::vector<uint8_t>>& apdus);

// Bytes of a HEX image line ("LLLL" then the octets).
std::vector<uint8_t> ImageLineBytes(const std::string& line);

}  // namespace tw::test
