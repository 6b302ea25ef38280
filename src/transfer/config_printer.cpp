// Placeholder until the printer is built.
#include "transfer/config_printer.h"

#include <cstdio>

namespace tw::transfer {

void PrintBlock(uint8_t, uint8_t, const uint8_t*, size_t) {}

const char* ObjectTypeText(uint32_t, char* out, size_t size) {
    snprintf(out, size, "%s", "");
    return out;
}

}  // namespace tw::transfer
