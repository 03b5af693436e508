/*
 * Checks calendar arithmetic on SYSTEMTIME values: month lengths, weekdays, conversion to FILETIME
 * and Unix seconds, comparisons and millisecond spans. FILETIME counts from 1601-01-01, and a time
 * that cannot be converted also gives 0; in the other direction a bad count gives an all-zero
 * SYSTEMTIME. The dates reach up to 2106-02-07 06:28:15, the last second an unsigned 32-bit count
 * from 1970 can hold, so results must not pass through signed 32-bit seconds.
 */
#include "foundation/CalendarTime.h"
#include "foundation/CTimeSpanMs.h"

#include "support/SystemTimes.h"

#include <gtest/gtest.h>

TEST(CalendarTime, DaysInMonth)
{
    // A year divisible by 100 is a leap year only if 400 divides it too: 2000 is one, 1900 and
    // 2100 are not.
    EXPECT_EQ(GetDaysInMonth(2000, 2), 29);
    EXPECT_EQ(GetDaysInMonth(1900, 2), 28);
    EXPECT_EQ(GetDaysInMonth(2012, 2), 29);
    EXPECT_EQ(GetDaysInMonth(2100, 2), 28);
    EXPECT_EQ(GetDaysInMonth(2104, 2), 29);
    EXPECT_EQ(GetDaysInMonth(2030, 4), 30);
    EXPECT_EQ(GetDaysInMonth(2030, 13), 0);
    EXPECT_EQ(GetDaysInMonth(2030, 0), 0);
}

TEST(CalendarTime, DayOfWeekIsRightInEveryYear)
{
    struct Case
    {
        int year, month, day, weekday;
    };
    // Weekdays count from 0 for Sunday, so 1970-01-01, a Thursday, is 4.
    const Case cases[] = {
        {1601, 1, 1, 1},  {1969, 12, 31, 3}, {1970, 1, 1, 4}, {2000, 2, 29, 2},
        {2013, 3, 31, 0}, {2020, 1, 1, 3},   {2021, 1, 1, 5}, {2030, 3, 31, 0},
        {2038, 1, 19, 2}, {2050, 6, 15, 3},  {2100, 3, 1, 1}, {2106, 2, 7, 0},
    };
    for (const Case& c : cases) {
        // The function takes the day before the month, unlike the order of the table's fields.
        EXPECT_EQ(GetDayOfWeek(c.year, c.day, c.month), c.weekday)
            << c.year << "-" << c.month << "-" << c.day;
    }
    // 0 is also Sunday, so the result alone does not tell an invalid date from a Sunday.
    EXPECT_EQ(GetDayOfWeek(2030, 30, 2), 0); // no such day
}

TEST(CalendarTime, FileTimeRoundTripsOverTheDeviceTimeRange)
{
    EXPECT_EQ(SystemTimeToFileTime64(MakeSystemTime(1970, 1, 1)), kFileTimeUnixEpoch);
    const SYSTEMTIME times[] = {MakeSystemTime(1601, 1, 1),
                                MakeSystemTime(1970, 1, 1),
                                MakeSystemTime(2019, 12, 31, 23, 59, 59, 999),
                                MakeSystemTime(2026, 12, 16, 14, 5, 9, 7),
                                MakeSystemTime(2038, 1, 19, 3, 14, 8),
                                MakeSystemTime(2106, 2, 7, 6, 28, 15)};
    for (const SYSTEMTIME& t : times) {
        const SYSTEMTIME back = FileTimeToSystemTimeValue(SystemTimeToFileTime64(t));
        EXPECT_TRUE(SystemTimeEqual(back, t)) << t.wYear;
    }
    // The last device time is u32 seconds after 1970.
    EXPECT_EQ(SystemTimeToUnixTime(MakeSystemTime(2106, 2, 7, 6, 28, 15)), 4294967295LL);
    EXPECT_TRUE(SystemTimeEqual(UnixTimeToSystemTime(4294967295LL), MakeSystemTime(2106, 2, 7, 6, 28, 15)));
}

TEST(CalendarTime, InvalidTimesConvertToZero)
{
    EXPECT_EQ(SystemTimeToFileTime64(MakeSystemTime(2030, 2, 30)), 0u);
    EXPECT_EQ(SystemTimeToFileTime64(MakeSystemTime(2030, 1, 1, 24)), 0u);
    EXPECT_EQ(SystemTimeToFileTime64(SYSTEMTIME{}), 0u);
    // A count with the top bit set is outside the range FILETIME conversion accepts.
    EXPECT_TRUE(SystemTimeEqual(FileTimeToSystemTimeValue(0x8000000000000000ULL), SYSTEMTIME{}));
    // An unconvertible time sorts as FILETIME 0.
    EXPECT_TRUE(SystemTimeLess(MakeSystemTime(2030, 2, 30), MakeSystemTime(1601, 1, 1, 0, 0, 0, 1)));
}

TEST(CalendarTime, Comparisons)
{
    const SYSTEMTIME a = MakeSystemTime(2030, 6, 1, 10, 0, 0);
    const SYSTEMTIME b = MakeSystemTime(2030, 6, 1, 10, 0, 1);
    EXPECT_TRUE(SystemTimeLess(a, b));
    EXPECT_TRUE(SystemTimeLessOrEqual(a, a));
    EXPECT_TRUE(SystemTimeGreater(b, a));
    EXPECT_TRUE(SystemTimeGreaterOrEqual(b, b));
    // Order goes by the converted instant, which leaves the weekday out, while equality looks at
    // the weekday too. So <= and >= can both hold between two times that are not equal.
    SYSTEMTIME otherWeekday = a;
    otherWeekday.wDayOfWeek = 2; // 2030-06-01 is a Saturday
    // Equal instants, but not the same record.
    EXPECT_TRUE(SystemTimeLessOrEqual(otherWeekday, a) && SystemTimeGreaterOrEqual(otherWeekday, a));
    EXPECT_TRUE(SystemTimeNotEqual(otherWeekday, a));
}

TEST(TimeSpan, ConstructionAndSpans)
{
    // One of each unit: 86400000 + 3600000 + 60000 + 1000 + 1 = 90061001.
    EXPECT_EQ(CTimeSpanMs(1, 1, 1, 1, 1).GetMilliseconds(), 90061001);
    CTimeSpanMs signedSpan;
    signedSpan.Set(0, -1, 0, 0, 0);
    EXPECT_EQ(signedSpan.GetMilliseconds(), -3600000);
    EXPECT_DOUBLE_EQ(CTimeSpanMs(1500).GetTotalSeconds(), 1.5);

    const SYSTEMTIME ten = MakeSystemTime(2030, 6, 1, 10, 0, 0);
    const SYSTEMTIME tenOne = MakeSystemTime(2030, 6, 1, 10, 0, 1);
    // The span is the first time minus the second, so it is negative when the first is earlier;
    // the Abs form drops the sign.
    EXPECT_EQ(GetSpanBetween(tenOne, ten).GetMilliseconds(), 1000);
    EXPECT_EQ(GetSpanBetween(ten, tenOne).GetMilliseconds(), -1000);
    EXPECT_EQ(GetAbsSpanBetween(ten, tenOne).GetMilliseconds(), 1000);
    // Across 2038 and up to the last device time.
    EXPECT_EQ(GetSpanBetween(MakeSystemTime(2106, 2, 7, 6, 28, 15), MakeSystemTime(1970, 1, 1)).GetMilliseconds(),
              4294967295000LL);
}

TEST(TimeSpan, AddAndSubtractMilliseconds)
{
    // 59.500 s plus 700 ms is 60.200 s, which carries through minute, hour, day and month into the
    // new year.
    const SYSTEMTIME end = AddMillisecondsToSystemTime(MakeSystemTime(2019, 12, 31, 23, 59, 59, 500), 700);
    EXPECT_TRUE(SystemTimeEqual(end, MakeSystemTime(2020, 1, 1, 0, 0, 0, 200)));
    // 2030 has 365 days, so this lands on the next 1 January. The product, 31536000000, does not
    // fit 32 bits, hence the LL.
    EXPECT_TRUE(
        SystemTimeEqual(AddMillisecondsToSystemTime(MakeSystemTime(2030, 1, 1), 86400000LL * 365), MakeSystemTime(2031, 1, 1)));
    EXPECT_TRUE(SystemTimeEqual(SubtractMillisecondsFromSystemTime(MakeSystemTime(2030, 3, 1), 1),
                                MakeSystemTime(2030, 2, 28, 23, 59, 59, 999)));
    // One millisecond before 1601 has no FILETIME, so the result is the all-zero time.
    EXPECT_TRUE(SystemTimeEqual(SubtractMillisecondsFromSystemTime(MakeSystemTime(1601, 1, 1), 1), SYSTEMTIME{}));
}

TEST(TimeSpan, SplitMilliseconds)
{
    const uint32_t all = 86400000 + 3600000 + 60000 + 1000 + 1;
    EXPECT_EQ(SplitMilliseconds(all), (MillisecondParts{1, 1, 1, 1, 1}));
    // 49 days take 4233600000 ms and leave 61367295; 17 hours leave 167295, 2 minutes leave 47295,
    // which is 47 s and 295 ms.
    EXPECT_EQ(SplitMilliseconds(0xFFFFFFFFu), (MillisecondParts{49, 17, 2, 47, 295}));
    // Each part takes the sign of the input, as with C++ division, which truncates toward zero.
    EXPECT_EQ(SplitMilliseconds64(-90061001), (MillisecondParts{-1, -1, -1, -1, -1}));
}
