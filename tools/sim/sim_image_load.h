// Preloading the simulated controller from a HEX image (the format of
// `tarnwick hex` and --dump): every block write is stored as it stands and
// every trend-log WriteProperty is applied, so that a test can make the
// controller hold any contents a controller can hold, not only what a valid
// configuration file gives.
#pragma once

#include <cstddef>
#include <cstdio>

namespace tw::sim {

// Reads `f` to its end. False with the line number and the reason in `error`
// (room for `cap` bytes) for a line that is no request of the image format
// or that the controller refuses.
bool LoadImage(FILE* f, char* error, size_t cap);

// LoadImage of the file at `path`; false with a line on standard error.
bool ApplyImageFile(const char* path);

}  // namespace tw::sim
