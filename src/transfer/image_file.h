// HEX image: one request APDU per line, "LLLL" length then the octets, all as
// upper-case hexadecimal, CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tw::command {
struct CommandState;
}

namespace tw::transfer {

// Writes one line to ImageFile and flushes it. On a write error
// reports "Unable to write file %s." with the image name, sets CommandError
// and returns false.
bool WriteImageLine(command::CommandState& ctx, const uint8_t* apdu, size_t length);

}  // namespace tw::transfer
