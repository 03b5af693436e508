/*
 * Checks a time kept as unsigned 32-bit seconds since 1970 plus a 16-bit fraction in units of
 * 1/65536 second. The tests take it to SYSTEMTIME and back, through arithmetic, into local time
 * and out of its six-byte wire form. Values outside the range are expected to stop at its ends
 * instead of wrapping around.
 */
#include "foundation/CByteReader.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CalendarTime.h"
#include "support/ScopedEnvironment.h"

#include "support/SystemTimes.h"

#include <gtest/gtest.h>

TEST(CDeviceTime, RoundTripsAcrossTheWholeRange)
{
    struct Case { SYSTEMTIME time; uint32_t seconds; };
    // 2147483648 is one more than a signed 32-bit count can hold, and 0xFFFFFFFF is the last
    // unsigned one, so these rows fail if the seconds are handled as signed anywhere on the way.
    const Case cases[] = {
        {MakeSystemTime(1970, 1, 1), 0u},
        {MakeSystemTime(2019, 12, 31, 23, 59, 59), 1577836799u},
        {MakeSystemTime(2020, 1, 1), 1577836800u},
        {MakeSystemTime(2026, 12, 16, 14, 46, 2), 1797432362u},
        {MakeSystemTime(2038, 1, 19, 3, 14, 8), 2147483648u},
        {MakeSystemTime(2106, 2, 7, 6, 28, 15), 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        const CDeviceTime t(c.time);
        EXPECT_EQ(t.GetSeconds(), c.seconds) << c.time.wYear;
        EXPECT_EQ(t.GetFraction(), 0);
        EXPECT_EQ(t.ToSystemTime(), c.time) << c.time.wYear;
    }
}

TEST(CDeviceTime, OutOfRangeTimesClampToTheEnds)
{
    EXPECT_TRUE(CDeviceTime(MakeSystemTime(1969, 12, 31, 23)).IsZero());
    const CDeviceTime late(MakeSystemTime(2200, 1, 1));
    EXPECT_EQ(late.GetSeconds(), CDeviceTime::kLastSeconds);
    EXPECT_TRUE(late.IsAtUpperLimit());
    // 30 February does not exist; it must give zero and not roll over into March.
    SYSTEMTIME invalid = MakeSystemTime(2026, 2, 30);
    EXPECT_TRUE(CDeviceTime(invalid).IsZero());
}

TEST(CDeviceTime, FractionsRoundToTheNearestMillisecond)
{
    EXPECT_EQ(CDeviceTime(0, 32768).ToSystemTime().wMilliseconds, 500);
    // 65535/65536 of a second is 999.98 ms and rounds to 1000, which has to carry into the
    // seconds: 10 becomes 11 with 0 ms.
    const SYSTEMTIME almostNext = CDeviceTime(10, 65535).ToSystemTime();
    EXPECT_EQ(almostNext.wSecond, 11);
    EXPECT_EQ(almostNext.wMilliseconds, 0);
    EXPECT_EQ(CDeviceTime(MakeSystemTime(2026, 6, 1, 12, 0, 0, 500)).GetFraction(), 32768);
    CDeviceTime fromSeconds;
    fromSeconds.FromSeconds(12.75);
    // 0.75 * 65536 = 49152.
    EXPECT_EQ(fromSeconds, CDeviceTime(12, 49152));
    EXPECT_DOUBLE_EQ(fromSeconds.ToSeconds(), 12.75);
}

TEST(CDeviceTime, UpperLimitKnowsTheOldEndOfLogSentinel)
{
    // This exact second, the start of 2020, counts as the upper limit just as Last() does; one
    // second later is an ordinary time again.
    EXPECT_TRUE(CDeviceTime(1577836800u, 0).IsAtUpperLimit());
    EXPECT_FALSE(CDeviceTime(1577836801u, 0).IsAtUpperLimit());
    EXPECT_TRUE(CDeviceTime::Last().IsAtUpperLimit());
    // A time of September 2020 is an ordinary time now.
    const CDeviceTime september(1600000000u, 0);
    EXPECT_EQ(september.GetYear(), 2020);
    EXPECT_EQ(september.GetMonth(), 9);
    EXPECT_FALSE(september.IsAtUpperLimit());
}

TEST(CDeviceTime, ArithmeticAndComparison)
{
    const CDeviceTime start(MakeSystemTime(2030, 3, 31, 23, 59, 59, 500));
    // 59.5 s + 1.5 s carries through minute, hour, day and month.
    const CDeviceTime next = start.AddMilliseconds(1500);
    EXPECT_EQ(next.ToSystemTime(), MakeSystemTime(2030, 4, 1, 0, 0, 1, 0));
    EXPECT_EQ(next.Difference(start).GetMilliseconds(), 1500);
    EXPECT_EQ(start.Difference(start).GetMilliseconds(), 0);
    EXPECT_TRUE(start < next);
    EXPECT_TRUE(next > start);
    EXPECT_TRUE(start.IsEarlierThan(MakeSystemTime(2031, 1, 1)));
    // Additions past either end clamp: Last() stays at the last second, and 5 s minus 10 s gives
    // zero.
    EXPECT_EQ(CDeviceTime::Last().AddMilliseconds(5000).GetSeconds(), CDeviceTime::kLastSeconds);
    EXPECT_TRUE(CDeviceTime(5, 0).AddMilliseconds(-10000).IsZero());
    const CDeviceTime now = CDeviceTime::Now();
    // Depends on the clock of the machine running the test, which must stand at 2026 or later.
    EXPECT_GT(now.GetYear(), 2025);
}

TEST(CDeviceTime, WireFormInBothWordOrders)
{
    const uint8_t high[] = {0x6B, 0x22, 0x34, 0x2A, 0x80, 0x00};
    // Only the two words of the seconds trade places; the fraction is a single word and stays last
    // in both forms.
    const uint8_t low[] = {0x34, 0x2A, 0x6B, 0x22, 0x80, 0x00};
    CDeviceTime a, b;
    a.FromBytes(high, true);
    b.FromBytes(low, false);
    EXPECT_EQ(a, CDeviceTime(0x6B22342A, 0x8000));
    EXPECT_EQ(a, b);

    CByteReader reader(high, 6);
    CDeviceTime read;
    EXPECT_EQ(reader.ReadDeviceTime(read), 0u);
    EXPECT_EQ(read, a);
    EXPECT_EQ(reader.ReadDeviceTime(read), 0x810F0009u);

    CByteReader shortRun(high, 5);
    CDeviceTime untouched(7, 7);
    EXPECT_EQ(shortRun.ReadDeviceTime(untouched), 0x810F0009u);
    // A short read keeps both the old value and the position, although one byte more would have
    // completed the field.
    EXPECT_EQ(untouched, CDeviceTime(7, 7));
    EXPECT_EQ(shortRun.GetPosition(), 0u);
}

TEST(CDeviceTime, LocalTimeFollowsTheZoneRulesPast2038)
{
    // The zone has to be in place before the conversions below. Berlin in July is UTC+2, so 10:00
    // becomes 12; passing true leaves out the summer hour and gives 11.
    ScopedEnvironment tz("TZ", "Europe/Berlin");
    const CDeviceTime summer(MakeSystemTime(2045, 7, 1, 10, 0, 0));
    EXPECT_EQ(summer.ToLocalSystemTime(false).wHour, 12);
    EXPECT_EQ(summer.ToLocalSystemTime(true).wHour, 11);
}

TEST(CDeviceTime, SetZeroAndClearZeroBothParts)
{
    CDeviceTime time(1234, 567);
    EXPECT_EQ(&time.SetZero(), &time);
    EXPECT_EQ(time.GetSeconds(), 0u);
    EXPECT_EQ(time.GetFraction(), 0u);
    // Nonzero again, so that Clear has something to clear.
    time.Set(99, 1);
    time.Clear();
    EXPECT_EQ(time.GetSeconds(), 0u);
    EXPECT_EQ(time.GetFraction(), 0u);
}
