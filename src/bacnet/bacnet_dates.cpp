// Unspecified date-time and the Gregorian calendar helpers.
#include "bacnet/encoding.h"

namespace tw::bacnet {

namespace {

// 1900 is not a leap year, 2000 is.
bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// Leap years from year 1 through `year`.
int64_t LeapYearsThrough(int64_t year) {
    return year / 4 - year / 100 + year / 400;
}

}  // namespace

void SetUnspecifiedDateTime(BacDate* date, BacTime* time) {
    if (date != nullptr) {
        date->year = 2155;  // 255 once the 1900 offset is taken off
        date->month = 255;
        date->day = 255;
        date->weekday = 255;
    }
    if (time != nullptr) {
        time->hour = 255;
        time->minute = 255;
        time->second = 255;
        time->hundredths = 255;
    }
}

int DaysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && IsLeapYear(year)) return 29;
    return kDays[month - 1];
}

int DayOfYear(int year, int month, int day) {
    // An invalid month makes DaysInMonth give 0, so every day fails the check.
    if (year < 1900 || day < 1 || day > DaysInMonth(year, month)) return 0;
    int days = day;
    for (int m = 1; m < month; ++m) days += DaysInMonth(year, m);
    return days;
}

// 1 March 1904: yday 61, four whole years, no leap days between (1900 is not leap), so 4*365 + 0 +
// 61 - 1 = 1520. Invalid dates also give 0.
uint32_t DaysSince1900(int year, int month, int day) {
    int yday = DayOfYear(year, month, day);
    if (yday == 0) return 0;
    int64_t whole_years = static_cast<int64_t>(year) - 1900;
    int64_t leaps = LeapYearsThrough(static_cast<int64_t>(year) - 1) - LeapYearsThrough(1899);
    int64_t days = whole_years * 365 + leaps + yday - 1;
    return days > 0xFFFFFFFFll ? 0 : static_cast<uint32_t>(days);
}

uint8_t WeekdayOf(int year, int month, int day) {
    if (DayOfYear(year, month, day) == 0) return 0;
    // 1 January 1900 was a Monday.
    return static_cast<uint8_t>(DaysSince1900(year, month, day) % 7 + 1);
}

}  // namespace tw::bacnet
