/*
 * Checks frames with Wireshark's command-line tools, run through the shell. DecodeNpdusWithTshark
 * writes each NPDU behind a BVLC header as a hex dump in a temporary folder. text2pcap turns the
 * dump into a capture, and each tab-separated line of tshark fields becomes one FrameVerdict.
 * DecodeApdusWithTshark first puts a local NPDU header in front of each APDU. A tool that is
 * missing or fails gives an empty result, not an error.
 */
#include "support/tshark_check.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/config_fixture.h"

namespace tw::test {

bool TsharkAvailable() {
    // Both tools must be on the PATH; output is discarded and only the exit status counts.
    return system("command -v tshark >/dev/null 2>&1 && command -v text2pcap >/dev/null 2>&1") == 0;
}

std::vector<FrameVerdict> DecodeNpdusWithTshark(const std::vector<std::vector<uint8_t>>& npdus) {
    std::vector<FrameVerdict> out;
    if (!TsharkAvailable()) return out;
    TempDir dir;
    std::string dump = dir.File("frames.txt");
    std::string pcap = dir.File("frames.pcap");
    {
        std::ofstream f(dump);
        for (const auto& npdu : npdus) {
            // BVLC type 81, function 0A, then the length of the whole frame including these four
            // octets, big-endian; e.g. a 6-octet NPDU gives 00 0A.
            std::vector<uint8_t> frame = {0x81, 0x0A, 0, 0};
            size_t len = npdu.size() + 4;
            frame[2] = static_cast<uint8_t>(len >> 8);
            frame[3] = static_cast<uint8_t>(len & 0xFF);
            frame.insert(frame.end(), npdu.begin(), npdu.end());
            // text2pcap reads a hex offset and then up to 16 octets per line; an offset of 0
            // starts a new packet, so each frame becomes its own packet.
            for (size_t i = 0; i < frame.size(); i += 16) {
                char offset[32];
                snprintf(offset, sizeof offset, "%06zx", i);
                f << offset;
                for (size_t j = i; j < frame.size() && j < i + 16; ++j) {
                    char byte[4];
                    snprintf(byte, sizeof byte, " %02x", frame[j]);
                    f << byte;
                }
                f << "\n";
            }
        }
    }
    // -u wraps each packet in UDP with source and destination port 47808; the paths are quoted for
    // the shell.
    std::string cmd = "text2pcap -q -u 47808,47808 '" + dump + "' '" + pcap + "' >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return out;
    std::string fields = dir.File("fields.txt");
    // occurrence=f keeps the first occurrence of each field; the columns are frame number, APDU
    // type, malformed marker and the Info column.
    cmd = "tshark -n -r '" + pcap +
          "' -T fields -E separator=/t -E occurrence=f -e frame.number -e bacapp.type -e _ws.malformed "
          "-e _ws.col.Info > '" + fields + "' 2>/dev/null";
    if (system(cmd.c_str()) != 0) return out;
    std::istringstream lines(ReadFile(fields));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> cols;
        std::stringstream ls(line);
        std::string col;
        while (std::getline(ls, col, '\t')) cols.push_back(col);
        // getline yields no field for a trailing empty column, so the row is padded to four before
        // indexing.
        cols.resize(4);
        FrameVerdict v;
        v.frame = atoi(cols[0].c_str());
        v.bacapp = !cols[1].empty();
        // Malformed when tshark's malformed field is present or its Info column says so.
        v.malformed = !cols[2].empty() || cols[3].find("Malformed") != std::string::npos;
        v.info = cols[3];
        out.push_back(v);
    }
    return out;
}

std::vector<FrameVerdict> DecodeApdusWithTshark(const std::vector<std::vector<uint8_t>>& apdus) {
    std::vector<std::vector<uint8_t>> npdus;
    for (const auto& apdu : apdus) {
        // A confirmed request has PDU type 0 in the high nibble of the first octet.
        bool confirmed = !apdu.empty() && (apdu[0] & 0xF0) == 0x00;
        // NPDU version 1; control 04 sets only the expecting-reply bit and carries no network
        // addresses, so the message stays local.
        std::vector<uint8_t> npdu = {0x01, static_cast<uint8_t>(confirmed ? 0x04 : 0x00)};
        npdu.insert(npdu.end(), apdu.begin(), apdu.end());
        npdus.push_back(npdu);
    }
    return DecodeNpdusWithTshark(npdus);
}

std::vector<uint8_t> ImageLineBytes(const std::string& line) {
    std::vector<uint8_t> bytes;
    // Skips the four length characters and reads two hex digits per octet until a line end; e.g.
    // "00022103\r\n" gives 21 03.
    for (size_t i = 4; i + 1 < line.size() && line[i] != '\r' && line[i] != '\n'; i += 2) {
        bytes.push_back(static_cast<uint8_t>(strtoul(line.substr(i, 2).c_str(), nullptr, 16)));
    }
    return bytes;
}

}  // namespace tw::test
