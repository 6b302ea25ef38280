// The stored configuration as a HEX image: the requests that would write it
// into a controller, in the order and line format of Make HEX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace tw::sim {

// One image line: four hexadecimal digits of the length, the APDU in
// upper-case hexadecimal, CR LF. False on a write error.
bool WriteHexLine(FILE* f, const uint8_t* apdu, size_t length);

// Every stored block of the model's sequence as a ConfirmedPrivateTransfer
// write request, then for each trend log the WriteProperty requests of its
// sequence (object-name to 10014, or 10015 when DataType bit 7 is set); all
// with invoke ID 0. False on a write error.
bool WriteImage(FILE* f);

// Writes the image to `path` through a temporary file beside it, so that a
// reader never sees half an image. False with a line on standard error.
bool WriteDump(const char* path);

}  // namespace tw::sim
