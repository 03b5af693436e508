/*
 * Checks the conversions between UTC and local time, the zone descriptions and the zone names
 * against fixed dates. A test that needs a zone puts it in TZ through a ScopedEnvironment before
 * its first call, and the functions take the zone from there, so TZ is the state they share.
 * Expected times come from MakeSystemTime and are compared as text through TimeText. Where a
 * conversion takes a flag, false follows daylight saving and true keeps standard time all year.
 */
#include "foundation/TimeZone.h"
#include "foundation/CalendarTime.h"
#include "foundation/TextFormat.h"
#include "support/ScopedEnvironment.h"

#include "support/SystemTimes.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <atomic>
#include <string>
#include <thread>

namespace {

// The weekday is not part of the text, so two times that differ only in wDayOfWeek compare equal;
// a test that cares about it must compare the field itself.
std::string TimeText(const SYSTEMTIME& t)
{
    return FormatNarrowTextOf("%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                              t.wMinute, t.wSecond, t.wMilliseconds);
}

struct ZoneCase
{
    const char* zone;
    SYSTEMTIME utc;
    SYSTEMTIME local;         // with daylight saving
    SYSTEMTIME localIgnoring; // standard time all year
};

void PrintTo(const ZoneCase& c, std::ostream* out)
{
    *out << c.zone << "@" << TimeText(c.utc);
}

class TimeZoneConversion : public testing::TestWithParam<ZoneCase>
{
};

} // namespace

TEST_P(TimeZoneConversion, BothDirections)
{
    const ZoneCase& c = GetParam();
    ScopedEnvironment tz("TZ", c.zone);
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(c.utc, false)), TimeText(c.local));
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(c.utc, true)), TimeText(c.localIgnoring));
    EXPECT_EQ(TimeText(LocalToUtcSystemTime(c.local, false)), TimeText(c.utc));
    EXPECT_EQ(TimeText(LocalToUtcSystemTime(c.localIgnoring, true)), TimeText(c.utc));
    EXPECT_EQ(UtcToLocalSystemTime(c.utc, false).wDayOfWeek, c.local.wDayOfWeek);
}

// Summer and winter of 2030, and dates past 2038 up to the last device time.
INSTANTIATE_TEST_SUITE_P(
    Zones, TimeZoneConversion,
    testing::Values(
        ZoneCase{"Europe/Berlin", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 14), MakeSystemTime(2030, 7, 1, 13)},
        ZoneCase{"Europe/Berlin", MakeSystemTime(2030, 1, 15, 12), MakeSystemTime(2030, 1, 15, 13), MakeSystemTime(2030, 1, 15, 13)},
        ZoneCase{"Europe/Berlin", MakeSystemTime(2040, 7, 1, 12, 0, 0, 250), MakeSystemTime(2040, 7, 1, 14, 0, 0, 250),
                 MakeSystemTime(2040, 7, 1, 13, 0, 0, 250)},
        ZoneCase{"Europe/Berlin", MakeSystemTime(2106, 2, 7, 6, 28, 15), MakeSystemTime(2106, 2, 7, 7, 28, 15),
                 MakeSystemTime(2106, 2, 7, 7, 28, 15)},
        ZoneCase{"America/New_York", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 8), MakeSystemTime(2030, 7, 1, 7)},
        ZoneCase{"America/New_York", MakeSystemTime(2030, 7, 1, 16), MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 11)},
        ZoneCase{"America/New_York", MakeSystemTime(2030, 1, 15, 12), MakeSystemTime(2030, 1, 15, 7), MakeSystemTime(2030, 1, 15, 7)},
        ZoneCase{"America/New_York", MakeSystemTime(2100, 7, 1, 12), MakeSystemTime(2100, 7, 1, 8), MakeSystemTime(2100, 7, 1, 7)},
        ZoneCase{"Australia/Sydney", MakeSystemTime(2030, 1, 15, 12), MakeSystemTime(2030, 1, 15, 23), MakeSystemTime(2030, 1, 15, 22)},
        ZoneCase{"Australia/Sydney", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 22), MakeSystemTime(2030, 7, 1, 22)},
        ZoneCase{"Australia/Sydney", MakeSystemTime(2106, 2, 7, 6, 28, 15), MakeSystemTime(2106, 2, 7, 17, 28, 15),
                 MakeSystemTime(2106, 2, 7, 16, 28, 15)},
        ZoneCase{"UTC", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 12)}),
    [](const testing::TestParamInfo<ZoneCase>& info) {
        // GoogleTest accepts only letters, digits and underscores here and wants each name once.
        // Zone and year repeat, so the index tells the cases apart: the first two become
        // Europe_Berlin_2030_0 and Europe_Berlin_2030_1.
        std::string name = info.param.zone;
        for (char& c : name) {
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name + "_" + std::to_string(info.param.utc.wYear) + "_" + std::to_string(info.index);
    });

TEST(TimeZone, RoundTripsInEveryZone)
{
    // The outer two are the ends of an unsigned 32-bit count of seconds since 1970. In New York
    // the first is 1969-12-31 19:00 local, so the way back starts from a date before 1970.
    const SYSTEMTIME times[] = {MakeSystemTime(1970, 1, 1), MakeSystemTime(2019, 12, 31, 23, 59, 59, 999),
                                MakeSystemTime(2026, 12, 16, 14, 5, 9, 7), MakeSystemTime(2106, 2, 7, 6, 28, 15)};
    for (const char* zone : {"Europe/Berlin", "America/New_York", "Australia/Sydney", "Asia/Kolkata"}) {
        ScopedEnvironment tz("TZ", zone);
        for (const SYSTEMTIME& utc : times) {
            // No time here falls in a repeated hour, where false cannot always round-trip:
            // 2030-10-27 01:30 UTC is 02:30 in Berlin, which converts back to 00:30 UTC.
            for (const bool ignore : {false, true}) {
                const SYSTEMTIME local = UtcToLocalSystemTime(utc, ignore);
                EXPECT_EQ(TimeText(LocalToUtcSystemTime(local, ignore)), TimeText(utc))
                    << zone << " ignore " << ignore;
            }
        }
    }
}

TEST(TimeZone, TransitionHoursOf2030)
{
    ScopedEnvironment tz("TZ", "Europe/Berlin");
    // Daylight saving starts 2030-03-31 01:00 UTC and ends 2030-10-27 01:00 UTC.
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(MakeSystemTime(2030, 3, 31, 0, 59, 59), false)),
              TimeText(MakeSystemTime(2030, 3, 31, 1, 59, 59)));
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(MakeSystemTime(2030, 3, 31, 1), false)), TimeText(MakeSystemTime(2030, 3, 31, 3)));
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(MakeSystemTime(2030, 10, 27, 0, 59, 59), false)),
              TimeText(MakeSystemTime(2030, 10, 27, 2, 59, 59)));
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(MakeSystemTime(2030, 10, 27, 1), false)), TimeText(MakeSystemTime(2030, 10, 27, 2)));
    // The skipped hour counts as daylight time, the repeated one as its first (daylight) pass.
    EXPECT_EQ(TimeText(LocalToUtcSystemTime(MakeSystemTime(2030, 3, 31, 2, 30), false)), TimeText(MakeSystemTime(2030, 3, 31, 0, 30)));
    // Both 00:30 and 01:30 UTC read 02:30 local, and the earlier one is the answer: 02:30 less two
    // hours.
    EXPECT_EQ(TimeText(LocalToUtcSystemTime(MakeSystemTime(2030, 10, 27, 2, 30), false)), TimeText(MakeSystemTime(2030, 10, 27, 0, 30)));
    // The argument is local time: as UTC, 02:30 would already lie after the change at 01:00 and
    // give false.
    EXPECT_TRUE(IsDaylightSavingTime(MakeSystemTime(2030, 10, 27, 2, 30)));
    EXPECT_FALSE(IsDaylightSavingTime(MakeSystemTime(2030, 10, 27, 3, 0)));
    EXPECT_TRUE(IsDaylightSavingTime(MakeSystemTime(2050, 7, 1, 12)));
    EXPECT_TRUE(HasDaylightSaving());
}

TEST(TimeZone, SouthernDaylightSavingSpansTheNewYear)
{
    ScopedEnvironment tz("TZ", "Australia/Sydney");
    // Sydney's daylight period runs from October to April, so its start month is later than its
    // end month; a plain check for start <= time < end would miss both this date and the next.
    EXPECT_TRUE(IsDaylightSavingTime(MakeSystemTime(2030, 1, 1, 12)));
    EXPECT_TRUE(IsDaylightSavingTime(MakeSystemTime(2030, 12, 31, 12)));
    EXPECT_FALSE(IsDaylightSavingTime(MakeSystemTime(2030, 7, 1, 12)));
    // 2030-10-06 02:00 local standard time: clocks go to 03:00.
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(MakeSystemTime(2030, 10, 5, 16), false)), TimeText(MakeSystemTime(2030, 10, 6, 3)));
}

TEST(TimeZone, InformationOfAYear)
{
    struct Expected
    {
        const char* zone;
        // Minutes to add to local time to reach UTC, so zones east of Greenwich are negative.
        // daylightBias comes on top: New York has 300 in winter and 300 - 60 = 240 in summer.
        int32_t bias, daylightBias;
        SYSTEMTIME daylightDate, standardDate; // month, weekday, occurrence, hour
        const char16_t* standardName;
        const char16_t* daylightName;
    };
    // A yearly rule, not a date: wDay holds which Sunday of the month is meant, with 5 for the
    // last. The hour is on the clock in force before the change, so Berlin's end at 03:00 is 01:00
    // UTC.
    auto rule = [](int month, int occurrence, int hour) {
        SYSTEMTIME t;
        t.wMonth = static_cast<uint16_t>(month);
        t.wDay = static_cast<uint16_t>(occurrence);
        t.wHour = static_cast<uint16_t>(hour);
        return t; // Sundays
    };
    const Expected cases[] = {
        {"Europe/Berlin", -60, -60, rule(3, 5, 2), rule(10, 5, 3), u"CET", u"CEST"},
        {"America/New_York", 300, -60, rule(3, 2, 2), rule(11, 1, 2), u"EST", u"EDT"},
        {"Australia/Sydney", -600, -60, rule(10, 1, 2), rule(4, 1, 3), u"AEST", u"AEDT"},
    };
    for (const Expected& e : cases) {
        ScopedEnvironment tz("TZ", e.zone);
        TIME_ZONE_INFORMATION info;
        ASSERT_TRUE(GetTimeZoneInformationForYear(2030, info)) << e.zone;
        EXPECT_EQ(info.Bias, e.bias) << e.zone;
        EXPECT_EQ(info.StandardBias, 0);
        EXPECT_EQ(info.DaylightBias, e.daylightBias) << e.zone;
        EXPECT_EQ(TimeText(info.DaylightDate), TimeText(e.daylightDate)) << e.zone;
        EXPECT_EQ(TimeText(info.StandardDate), TimeText(e.standardDate)) << e.zone;
        EXPECT_EQ(std::u16string(info.StandardName), e.standardName);
        EXPECT_EQ(std::u16string(info.DaylightName), e.daylightName);
    }
    ScopedEnvironment tz("TZ", "Asia/Kolkata");
    TIME_ZONE_INFORMATION india;
    // False says that the year has no daylight saving, not that the call failed: Bias is still
    // filled in, -330 for five and a half hours ahead of UTC, and month 0 marks an absent rule.
    EXPECT_FALSE(GetTimeZoneInformationForYear(2030, india));
    EXPECT_EQ(india.Bias, -330);
    EXPECT_EQ(india.DaylightDate.wMonth, 0);
    EXPECT_FALSE(HasDaylightSaving());
    EXPECT_EQ(GetTimeZoneInformation(india), kTimeZoneIdUnknown);
}

TEST(TimeZone, ResolveTransitionRules)
{
    // The rules are resolved in place: wDay goes in as an occurrence and comes out as a day of the
    // month. The Sundays of March 2013 are 3, 10, 17, 24 and 31, so 5 becomes 31 and 2 becomes 10.
    TIME_ZONE_INFORMATION info;
    info.DaylightDate.wYear = 2013;
    info.DaylightDate.wMonth = 3;
    info.DaylightDate.wDay = 5; // last Sunday
    info.StandardDate.wYear = 2013;
    info.StandardDate.wMonth = 3;
    info.StandardDate.wDay = 2; // second Sunday
    info.DaylightBias = -60;
    ResolveTimeZoneTransitions(info);
    EXPECT_EQ(info.DaylightDate.wDay, 31);
    EXPECT_EQ(info.StandardDate.wDay, 10);
    EXPECT_EQ(info.DaylightBias, -60);

    // The rules resolve right after 2020 too: last Sunday of March 2030 and 2100.
    for (const auto& [year, day] : {std::pair{2030, 31}, std::pair{2100, 28}}) {
        TIME_ZONE_INFORMATION later = info;
        later.DaylightDate.wYear = later.StandardDate.wYear = static_cast<uint16_t>(year);
        // The copy carries days already resolved, 31 and 10, so both must be made occurrences
        // again. March 2100 has only four Sundays, and 5 then gives the last one, the 28th.
        later.DaylightDate.wDay = 5;
        later.StandardDate.wDay = 5;
        ResolveTimeZoneTransitions(later);
        EXPECT_EQ(later.DaylightDate.wDay, day) << year;
    }

    TIME_ZONE_INFORMATION none;
    // StandardDate gets no month, so the pair of rules is incomplete and both biases are cleared,
    // although DaylightDate has one. They start non-zero to make the clearing visible.
    none.StandardBias = 5;
    none.DaylightBias = -60;
    none.DaylightDate.wMonth = 3;
    ResolveTimeZoneTransitions(none);
    EXPECT_EQ(none.StandardBias, 0);
    EXPECT_EQ(none.DaylightBias, 0);
}

TEST(TimeZone, NamesAndLabels)
{
    ScopedEnvironment tz("TZ", "Europe/Berlin");
    const SYSTEMTIME summerUtc = MakeSystemTime(2030, 7, 1, 12);
    const SYSTEMTIME winterUtc = MakeSystemTime(2040, 1, 15, 12);
    // GetTimeZoneName takes local time, while GetTimeZoneLabel below takes UTC.
    EXPECT_EQ(GetTimeZoneName(false, MakeSystemTime(2030, 7, 1, 14)), u"CEST");
    EXPECT_EQ(GetTimeZoneName(true, MakeSystemTime(2030, 7, 1, 14)), u"CET");
    EXPECT_EQ(GetTimeZoneLabel(summerUtc, false, false, u"Ignore DST"), u"CEST");
    EXPECT_EQ(GetTimeZoneLabel(winterUtc, false, false, u"Ignore DST"), u"CET");
    EXPECT_EQ(GetTimeZoneLabel(summerUtc, false, true, u"Ignore DST"), u"CET (Ignore DST)");
    EXPECT_EQ(GetTimeZoneLabel(summerUtc, true, true, u"Ignore DST"), u"UTC");
    EXPECT_EQ(GetTimeZoneLabel(summerUtc, false, true, nullptr), u"CET ()");
}

TEST(TimeZone, ConvertsFromTwoThreadsAtOnce)
{
    // The heartbeat and the user interface convert at the same time; each gets its own right answer.
    ScopedEnvironment tz("TZ", "Europe/Berlin");
    // The offsets differ, two hours and one, so a result leaking from one thread to the other
    // would show up as a wrong text.
    const SYSTEMTIME summer = MakeSystemTime(2030, 7, 1, 12);
    const SYSTEMTIME winter = MakeSystemTime(2030, 1, 1, 12);
    const std::string summerLocal = TimeText(MakeSystemTime(2030, 7, 1, 14));
    const std::string winterLocal = TimeText(MakeSystemTime(2030, 1, 1, 13));
    std::atomic<int> wrong{0};
    const auto convert = [&](const SYSTEMTIME& utc, const std::string& expected, const char16_t* name) {
        for (int i = 0; i < 2000; ++i) {
            if (TimeText(UtcToLocalSystemTime(utc, false)) != expected ||
                GetTimeZoneName(false, UtcToLocalSystemTime(utc, false)) != CWideString(name)) {
                ++wrong;
            }
        }
    };
    // The thread gets copies of the time and text, but convert still refers to wrong, so the join
    // has to come before wrong is read or goes out of scope. TZ stays unchanged while both run.
    std::thread heartbeat(convert, summer, summerLocal, u"CEST");
    convert(winter, winterLocal, u"CET");
    heartbeat.join();
    EXPECT_EQ(wrong.load(), 0);
}

namespace {

// The C library's zone as tzset last read it: its standard abbreviation.
std::string CLibraryZoneName()
{
    return tzname[0] ? tzname[0] : "";
}

} // namespace

// The user-interface toolkit calls tzset on its own thread: a conversion on a worker must not use the
// C library's zone state, nor change it.
TEST(TimeZone, ConversionsLeaveTheCLibrarysZoneAlone)
{
    // The later change uses plain setenv, since another ScopedEnvironment would call tzset and
    // hide the difference. From then on TZ says Berlin while the C library still says UTC.
    ScopedEnvironment tz("TZ", "UTC"); // which, as the toolkit does, calls tzset
    ASSERT_EQ(CLibraryZoneName(), "UTC");
    // The zone changes and nobody calls tzset: the conversions follow TZ all the same.
    ASSERT_EQ(setenv("TZ", "Europe/Berlin", 1), 0);
    const SYSTEMTIME summer = MakeSystemTime(2030, 7, 1, 12);
    EXPECT_EQ(TimeText(UtcToLocalSystemTime(summer, false)), TimeText(MakeSystemTime(2030, 7, 1, 14)));
    EXPECT_EQ(TimeText(LocalToUtcSystemTime(MakeSystemTime(2030, 7, 1, 14), false)), TimeText(summer));
    EXPECT_EQ(GetTimeZoneLabel(summer, false, false, nullptr), u"CEST");
    TIME_ZONE_INFORMATION info;
    EXPECT_TRUE(GetTimeZoneInformationForYear(2030, info));
    tm fields{};
    ASSERT_TRUE(LocalTimeFields(static_cast<time_t>(SystemTimeToUnixTime(summer)), fields));
    EXPECT_EQ(fields.tm_hour, 14);
    // Days since 1 January, counted from 0: 31 + 28 + 31 + 30 + 31 + 30 = 181.
    EXPECT_EQ(fields.tm_yday, 181);
    EXPECT_EQ(fields.tm_isdst, 1);
    EXPECT_EQ(fields.tm_gmtoff, 7200);
    // A conversion through localtime would have read TZ again and left CET here.
    EXPECT_EQ(CLibraryZoneName(), "UTC");
}

// TZ may hold the rules themselves instead of a zone's name.
TEST(TimeZone, RulesWrittenInTZ)
{
    struct Case
    {
        // In the POSIX form the offset is what must be added to local time, so CET-1 is one hour
        // ahead of UTC. M3.5.0 is the last Sunday of March, at 02:00 unless a slash gives another
        // hour; J270 and J96 are 27 September and 6 April, counted without 29 February.
        const char* tz;
        SYSTEMTIME utc;
        SYSTEMTIME local;
        const char16_t* name;
    } const cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 14), u"CEST"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", MakeSystemTime(2030, 10, 27, 0, 59), MakeSystemTime(2030, 10, 27, 2, 59),
         u"CEST"},
        {"CET-1CEST,M3.5.0,M10.5.0/3", MakeSystemTime(2030, 10, 27, 1), MakeSystemTime(2030, 10, 27, 2), u"CET"},
        {"EST5EDT", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 8), u"EDT"},
        {"<+0330>-3:30", MakeSystemTime(2030, 1, 1, 12), MakeSystemTime(2030, 1, 1, 15, 30), u"+0330"},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", MakeSystemTime(2030, 1, 15, 12), MakeSystemTime(2030, 1, 15, 23),
         u"AEDT"},
        {"NZST-12NZDT-13,J270,J96", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 2, 0), u"NZST"},
        {"no zone at all", MakeSystemTime(2030, 7, 1, 12), MakeSystemTime(2030, 7, 1, 12), u"UTC"},
    };
    for (const Case& c : cases) {
        ScopedEnvironment tz("TZ", c.tz);
        EXPECT_EQ(TimeText(UtcToLocalSystemTime(c.utc, false)), TimeText(c.local)) << c.tz;
        EXPECT_EQ(GetTimeZoneLabel(c.utc, false, false, nullptr), c.name) << c.tz;
    }
}
