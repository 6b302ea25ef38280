/*
 * Validates each set variable of kEnvironmentRanges, stopping at the first one that is not a whole
 * number within its range and describing that variable in the caller's buffer.
 */
#include "bacnet/environment_check.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tw::bacnet {

bool CheckEnvironment(char* why, size_t size) {
    for (const EnvironmentRange& r : kEnvironmentRanges) {
        const char* text = getenv(r.name);
        if (text == nullptr) continue;
        errno = 0;
        char* end = nullptr;
        long v = strtol(text, &end, 0);
        // The value must parse at least one character, not overflow, have nothing trailing and lie
        // within low and high.
        if (end != text && errno == 0 && *end == '\0' && v >= r.low && v <= r.high) continue;
        snprintf(why, size, "%s must be a whole number from %ld to %ld, not \"%.40s\"", r.name, r.low, r.high, text);
        return false;
    }
    return true;
}

}  // namespace tw::bacnet
