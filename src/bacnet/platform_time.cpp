/*
 * Wraps the C library's thread-safe local-time conversion and the standard-time zone offset,
 * picking the Windows or POSIX spelling at compile time.
 */
#include "bacnet/platform_time.h"

namespace tw::bacnet {

bool LocalCalendarTime(time_t t, tm* out) {
#ifdef _WIN32
    return localtime_s(out, &t) == 0;
#else
    return localtime_r(&t, out) != nullptr;
#endif
}

long StandardSecondsWest() {
#ifdef _WIN32
    return _timezone;
#else
    return timezone;
#endif
}

}  // namespace tw::bacnet
