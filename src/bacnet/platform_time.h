// The calendar side of the platform: the C library's thread-safe local-time
// conversion, which POSIX and Windows spell differently.
#pragma once

#include <ctime>

namespace tw::bacnet {

// The local calendar time of t; false when the C library cannot give it.
bool LocalCalendarTime(time_t t, tm* out);

// Seconds west of UTC of the local standard time (tzset must have run).
long StandardSecondsWest();

}  // namespace tw::bacnet
