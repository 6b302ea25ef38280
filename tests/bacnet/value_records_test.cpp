// String and bit-string records, and the calendar helpers.
#include <gtest/gtest.h>

#include <string>

#include "bacnet/encoding.h"

namespace tw::bacnet {
namespace {

// CharStringSet zeros every byte from the new length up to kMaxStringLen, so the longer earlier
// text leaves nothing behind. CharStringSetText uses encoding 0. A null record, or null text with
// a nonzero length, fails.
TEST(CharStringRecord, SetZeroFillsPastTheLength) {
    CharString s;
    ASSERT_TRUE(CharStringSetText(&s, "a longer text"));
    ASSERT_TRUE(CharStringSet(&s, "xy", 2, 4));
    EXPECT_EQ(s.length, 2u);
    EXPECT_EQ(s.encoding, 4u);
    for (size_t i = 2; i < kMaxStringLen; ++i) ASSERT_EQ(s.value[i], 0) << i;
    ASSERT_TRUE(CharStringSetText(&s, ""));
    EXPECT_EQ(s.length, 0u);
    EXPECT_EQ(s.encoding, 0u);
    EXPECT_FALSE(CharStringSet(nullptr, "x", 1, 0));
    EXPECT_FALSE(CharStringSet(&s, nullptr, 3, 0));
}

// Two strings are equal when their length, encoding and bytes all match. A null pointer equals
// only an empty string.
TEST(CharStringRecord, Equality) {
    CharString a, b, empty;
    CharStringSetText(&a, "abc");
    CharStringSetText(&b, "abc");
    EXPECT_TRUE(CharStringEqual(&a, &b));
    b.value[2] = 'd';
    EXPECT_FALSE(CharStringEqual(&a, &b));
    CharStringSet(&b, "abc", 3, 1);
    EXPECT_FALSE(CharStringEqual(&a, &b));  // encoding differs
    CharStringSetText(&b, "ab");
    EXPECT_FALSE(CharStringEqual(&a, &b));
    EXPECT_TRUE(CharStringEqual(nullptr, nullptr));
    EXPECT_TRUE(CharStringEqual(nullptr, &empty));
    EXPECT_TRUE(CharStringEqual(&empty, nullptr));
    EXPECT_FALSE(CharStringEqual(nullptr, &a));
}

// Under encoding 0, octets below 0x20 and the octet 0x7F make text unprintable, while octets of
// 0x80 and above pass. Text in encoding 4 counts as printable whatever its octets are.
TEST(CharStringRecord, Printable) {
    struct Case {
        std::string text;
        uint8_t encoding;
        bool printable;
    } cases[] = {
        {"Room 12 ~", 0, true}, {"", 0, true},         {"tab\there", 0, false}, {"del\x7f", 0, false},
        {"\x1f", 0, false},     {"caf\xc3\xa9", 0, true}, {"\x01\x02", 4, true},
    };
    for (const Case& c : cases) {
        CharString s;
        ASSERT_TRUE(CharStringSet(&s, c.text.data(), c.text.size(), c.encoding));
        EXPECT_EQ(CharStringPrintable(s), c.printable) << c.text;
    }
}

// Up to kMaxStringLen octets are accepted. A longer set fails and keeps the old value. A shorter
// set zeros the octets past its length. Null data clears the value whatever length is passed.
TEST(OctetStringRecord, SetLimitsAndClear) {
    std::string data(kMaxStringLen + 1, 'z');
    auto bytes = reinterpret_cast<const uint8_t*>(data.data());
    OctetString o;
    EXPECT_TRUE(OctetStringSet(&o, bytes, kMaxStringLen));
    EXPECT_EQ(o.length, kMaxStringLen);
    EXPECT_FALSE(OctetStringSet(&o, bytes, kMaxStringLen + 1));
    EXPECT_EQ(o.length, kMaxStringLen);
    EXPECT_TRUE(OctetStringSet(&o, bytes, 3));
    EXPECT_EQ(o.value[3], 0);
    EXPECT_TRUE(OctetStringSet(&o, nullptr, 99));  // nothing clears the whole value
    EXPECT_EQ(o.length, 0u);
    EXPECT_EQ(o.value[0], 0);
}

// Setting bit i past the used bits raises bits_used to i + 1. Bits fill each octet from its low
// end, so bit 9 is mask 0x02 of octet 1. The record holds 120 bits, and any higher index is
// ignored.
TEST(BitStringRecord, SettingABitExtendsTheUsedBits) {
    BitString b;
    BitStringSetBit(&b, 9, true);
    EXPECT_EQ(b.bits_used, 10u);
    EXPECT_TRUE(BitStringBit(b, 9));
    EXPECT_FALSE(BitStringBit(b, 8));
    EXPECT_EQ(b.value[1], 0x02);
    BitStringSetBit(&b, 3, false);  // below the used bits: no change in length
    EXPECT_EQ(b.bits_used, 10u);
    BitStringSetBit(&b, 9, false);
    EXPECT_FALSE(BitStringBit(b, 9));
    BitStringSetBit(&b, 119, true);
    EXPECT_EQ(b.bits_used, 120u);
    BitStringSetBit(&b, 120, true);  // past the record: ignored
    BitStringSetBit(&b, 255, true);
    EXPECT_EQ(b.bits_used, 120u);
    EXPECT_FALSE(BitStringBit(b, 120));
}

// Every fourth year is a leap year, but a century year only when it divides by 400. A month
// outside 1 to 12 gives 0.
TEST(Calendar, LeapYearsAndMonthLengths) {
    struct Case {
        int year, month, days;
    } cases[] = {
        {1900, 2, 28}, {2000, 2, 29}, {2004, 2, 29}, {2023, 2, 28}, {2100, 2, 28}, {2400, 2, 29},
        {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0},   {2023, 13, 0},  {2023, -1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
    }
}

// DaysSince1900 counts the first day of 1900 as 0, so the first day of 2000 is 100 × 365 plus 24
// leap days: 36524 (1900 is not a leap year). Weekdays run from 1 for Monday to 7, and 1900 began
// on a Monday.
TEST(Calendar, DayCountsAndWeekdays) {
    struct Case {
        int year, month, day;
        int day_of_year;
        uint32_t since_1900;
        uint8_t weekday;  // 1 = Monday
    } cases[] = {
        {1900, 1, 1, 1, 0, 1},          {1900, 12, 31, 365, 364, 1},    {1901, 1, 1, 1, 365, 2},
        {1991, 1, 24, 24, 33260, 4},    {2000, 1, 1, 1, 36524, 6},      {2000, 12, 31, 366, 36889, 7},
        {2015, 1, 1, 1, 42003, 4},      {2024, 2, 29, 60, 45349, 4},    {2155, 12, 31, 365, 93501, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.day_of_year);
        EXPECT_EQ(DaysSince1900(c.year, c.month, c.day), c.since_1900);
        EXPECT_EQ(WeekdayOf(c.year, c.month, c.day), c.weekday);
    }
    struct Bad {
        int year, month, day;
    } bad[] = {{1899, 12, 31}, {2023, 2, 29}, {2023, 0, 1}, {2023, 13, 1}, {2023, 4, 31}, {2023, 1, 0}};
    for (const Bad& b : bad) {
        EXPECT_EQ(DayOfYear(b.year, b.month, b.day), 0);
        EXPECT_EQ(DaysSince1900(b.year, b.month, b.day), 0u);
        EXPECT_EQ(WeekdayOf(b.year, b.month, b.day), 0u);
    }
}

// Every field becomes 255 except the year, which becomes 2155. Null pointers are tolerated.
TEST(Calendar, UnspecifiedDateTime) {
    BacDate d{2015, 1, 2, 3};
    BacTime t{1, 2, 3, 4};
    SetUnspecifiedDateTime(&d, &t);
    EXPECT_EQ(d.year, 2155u);
    EXPECT_EQ(d.month, 255u);
    EXPECT_EQ(d.day, 255u);
    EXPECT_EQ(d.weekday, 255u);
    EXPECT_EQ(t.hour, 255u);
    EXPECT_EQ(t.minute, 255u);
    EXPECT_EQ(t.second, 255u);
    EXPECT_EQ(t.hundredths, 255u);
    SetUnspecifiedDateTime(nullptr, nullptr);
}

}  // namespace
}  // namespace tw::bacnet
