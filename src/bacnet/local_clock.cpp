// The wall clock as the local device shows it. The system clock is read here
// only, and a test can put its own clock in its place.
#include <ctime>

#include "bacnet/encoding.h"
#include "bacnet/local_device.h"
#include "bacnet/local_device_detail.h"
#include "bacnet/platform_time.h"
#include "bacnet/stack_state.h"

namespace tw::bacnet {

void SetLocalClock(LocalClockFn clock) { g_stack.local_device.read_clock = clock; }

LocalClockReading ReadSystemClock() {
    LocalClockReading r;
    SetUnspecifiedDateTime(&r.date, &r.time);
    time_t now = time(nullptr);
    if (now == static_cast<time_t>(-1)) return r;
    tzset();
    struct tm local {};
    if (!LocalCalendarTime(now, &local)) return r;
    long west = StandardSecondsWest();
    int year = local.tm_year + 1900;
    int month = local.tm_mon + 1;
    if (year < 1900 || year > 2154) return r;
    r.valid = true;
    r.date.year = static_cast<uint16_t>(year);
    r.date.month = static_cast<uint8_t>(month);
    r.date.day = static_cast<uint8_t>(local.tm_mday);
    r.date.weekday = WeekdayOf(year, month, local.tm_mday);
    r.time.hour = static_cast<uint8_t>(local.tm_hour);
    r.time.minute = static_cast<uint8_t>(local.tm_min);
    r.time.second = static_cast<uint8_t>(local.tm_sec > 59 ? 59 : local.tm_sec);  // a leap second
    r.time.hundredths = 0;
    r.utc_offset_minutes = static_cast<int32_t>(west / 60);
    r.daylight_savings = local.tm_isdst > 0;
    return r;
}

LocalClockReading TakeClockSnapshot() {
    LocalDeviceState& device = g_stack.local_device;
    device.clock = device.read_clock != nullptr ? device.read_clock() : ReadSystemClock();
    if (!device.clock.valid) SetUnspecifiedDateTime(&device.clock.date, &device.clock.time);
    return device.clock;
}

}  // namespace tw::bacnet
