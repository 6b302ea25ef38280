/*
 * Turns one request APDU into a line of the HEX image and appends it to ImageFile, flushing at
 * once so that a write error is reported by the call that caused it. On any failure, including
 * having no open file, the command is failed with the image's name and false is returned.
 */
#include "transfer/image_file.h"

#include <cstdio>
#include <vector>

#include "command/command_state.h"

namespace tw::transfer {

bool WriteImageLine(command::CommandState& ctx, const uint8_t* apdu, size_t length) {
    FILE* f = ctx.ImageFile;
    static const char kHex[] = "0123456789ABCDEF";
    uint16_t l = static_cast<uint16_t>(length);
    std::vector<char> line;
    line.reserve(4 + 2 * length + 2);
    // The length goes high octet first as four hex digits, so an APDU of 300 octets (0x012C)
    // starts its line with "012C".
    const uint8_t head[2] = {static_cast<uint8_t>(l >> 8), static_cast<uint8_t>(l & 0xFF)};
    for (uint8_t b : head) {
        line.push_back(kHex[b >> 4]);
        line.push_back(kHex[b & 0x0F]);
    }
    for (size_t i = 0; i < length; ++i) {
        line.push_back(kHex[apdu[i] >> 4]);
        line.push_back(kHex[apdu[i] & 0x0F]);
    }
    line.push_back('\r');
    line.push_back('\n');
    bool ok = f != nullptr && fwrite(line.data(), 1, line.size(), f) == line.size();
    ok = ok && fflush(f) == 0;
    if (!ok) {
        command::FailCommand(ctx, "Unable to write file %s.", ctx.ImageFileName);
        return false;
    }
    return true;
}

}  // namespace tw::transfer
