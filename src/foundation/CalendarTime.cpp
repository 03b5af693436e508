/*
 * Converts between SYSTEMTIME fields, FILETIME counts and Unix seconds, using days since
 * 1970-01-01 as the link between calendar dates and plain counts. DaysFromCivil and CivilFromDays
 * turn a date into that number and back; the conversions add the time of day.
 * SystemTimeToFileTime64 checks its input and returns 0 on failure, a value that
 * SystemTimeToUnixTime and the ordering functions build on. The current-time functions read the
 * clock as FILETIME and take the same path back to fields.
 */
#include "foundation/CalendarTime.h"

#include "foundation/TimeZone.h"

#include <ctime>

namespace {

// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;
constexpr uint64_t kLargestFileTime = 0x7FFFFFFFFFFFFFFFULL;

// Days since 1970-01-01 of a Gregorian date (valid for every year).
int64_t DaysFromCivil(int64_t year, unsigned month, unsigned day)
{
    // Years are counted from 1 March here, which puts the leap day last; January and February
    // belong to the year before.
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
    // Months run from March = 0 to February = 11; the unsigned sum with -3 wraps back into range.
    // January 1970 is month 10 of 1969, so its first day is (153 * 10 + 2) / 5 + 1 - 1 = 306.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

// Inverse of DaysFromCivil. Day 0 becomes 719468, which is era 4, day 135080 of that era, year
// 369, day 306, mp 10, and so 1 January 1970.
void CivilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
    // The corrections take out the leap days before dividing by 365. Without them the last day of
    // an era, 146096, would give year 400 instead of 399.
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned mp = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * mp + 2) / 5 + 1;
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

int WeekdayOfDays(int64_t daysSince1970)
{
    // 1970-01-01 was a Thursday.
    const int64_t w = (daysSince1970 + 4) % 7;
    // The remainder is negative for earlier dates and must be lifted: 1601-01-01 is day -134774,
    // -134770 % 7 is -6, and adding 7 gives 1, a Monday.
    return static_cast<int>(w < 0 ? w + 7 : w);
}

} // namespace

bool IsLeapYear(int year)
{
    return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
}

int GetDaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

int GetDayOfWeek(int year, int day, int month)
{
    // A month out of range has 0 days, so this test rejects it too, before the casts to unsigned.
    if (day < 1 || day > GetDaysInMonth(year, month)) {
        return 0;
    }
    return WeekdayOfDays(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)));
}

bool IsValidSystemTime(const SYSTEMTIME& t)
{
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= GetDaysInMonth(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

uint64_t SystemTimeToFileTime64(const SYSTEMTIME& t)
{
    if (!IsValidSystemTime(t)) {
        return 0;
    }
    const int64_t days = DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kDays1601To1970;
    const int64_t seconds = days * kSecondsPerDay + t.wHour * 3600 + t.wMinute * 60 + t.wSecond;
    return static_cast<uint64_t>(seconds) * kFileTimeTicksPerSecond +
           static_cast<uint64_t>(t.wMilliseconds) * kFileTimeTicksPerMillisecond;
}

SYSTEMTIME FileTimeToSystemTimeValue(uint64_t fileTime)
{
    SYSTEMTIME t;
    if (fileTime > kLargestFileTime) {
        return t;
    }
    const int64_t totalSeconds = static_cast<int64_t>(fileTime / kFileTimeTicksPerSecond);
    const int64_t days = totalSeconds / kSecondsPerDay - kDays1601To1970;
    const int64_t secondOfDay = totalSeconds % kSecondsPerDay;
    int64_t year = 0;
    unsigned month = 0, day = 0;
    CivilFromDays(days, year, month, day);
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wDayOfWeek = static_cast<uint16_t>(WeekdayOfDays(days));
    t.wHour = static_cast<uint16_t>(secondOfDay / 3600);
    t.wMinute = static_cast<uint16_t>(secondOfDay / 60 % 60);
    t.wSecond = static_cast<uint16_t>(secondOfDay % 60);
    t.wMilliseconds =
        static_cast<uint16_t>(fileTime % kFileTimeTicksPerSecond / kFileTimeTicksPerMillisecond);
    return t;
}

SYSTEMTIME UnixTimeToSystemTime(int64_t seconds, uint16_t milliseconds)
{
    // Beyond FILETIME's range either way.
    constexpr int64_t kLimit = 900000000000LL;
    // The bound keeps the sum below inside int64_t: 9e18 ticks plus about 1.2e17 for the epoch is
    // less than 2^63, about 9.22e18.
    if (seconds < -kLimit || seconds > kLimit) {
        return SYSTEMTIME{};
    }
    const int64_t ticks =
        seconds * static_cast<int64_t>(kFileTimeTicksPerSecond) + static_cast<int64_t>(kFileTimeUnixEpoch) +
        static_cast<int64_t>(milliseconds % 1000) * static_cast<int64_t>(kFileTimeTicksPerMillisecond);
    // A negative count means a time before 1601; the unsigned cast would turn it into a huge
    // value.
    if (ticks < 0) {
        return SYSTEMTIME{};
    }
    return FileTimeToSystemTimeValue(static_cast<uint64_t>(ticks));
}

int64_t SystemTimeToUnixTime(const SYSTEMTIME& time)
{
    const uint64_t fileTime = SystemTimeToFileTime64(time);
    if (fileTime == 0) {
        return 0;
    }
    // Both sides are whole seconds since 1601 before the subtraction, so times before 1970 round
    // down: half a second before the epoch gives -1, not 0.
    return static_cast<int64_t>(fileTime / kFileTimeTicksPerSecond) -
           static_cast<int64_t>(kFileTimeUnixEpoch / kFileTimeTicksPerSecond);
}

// Two times that cannot be converted are neither less nor greater than each other, yet pass both
// or-equal tests even where SystemTimeEqual finds different fields.
bool SystemTimeLess(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return SystemTimeToFileTime64(a) < SystemTimeToFileTime64(b);
}

bool SystemTimeLessOrEqual(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return SystemTimeToFileTime64(a) <= SystemTimeToFileTime64(b);
}

bool SystemTimeGreater(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return SystemTimeToFileTime64(a) > SystemTimeToFileTime64(b);
}

bool SystemTimeGreaterOrEqual(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return SystemTimeToFileTime64(a) >= SystemTimeToFileTime64(b);
}

bool SystemTimeEqual(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a == b;
}

bool SystemTimeNotEqual(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return !(a == b);
}

uint64_t GetSystemTimeAsFileTime64()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * kFileTimeTicksPerSecond + kFileTimeUnixEpoch +
           static_cast<uint64_t>(now.tv_nsec) / 100;
}

SYSTEMTIME GetSystemTimeNow(SYSTEMTIME* out)
{
    const SYSTEMTIME now = FileTimeToSystemTimeValue(GetSystemTimeAsFileTime64());
    if (out) {
        *out = now;
    }
    return now;
}

SYSTEMTIME GetLocalTimeNow(SYSTEMTIME* out)
{
    const SYSTEMTIME now = UtcToLocalSystemTime(GetSystemTimeNow(), false);
    if (out) {
        *out = now;
    }
    return now;
}
