/*
 * Converts between calendar fields and an OLE date, with a day count from 1970-01-01 as the step
 * between. SetDateTime checks the fields and builds the number; the getters and GetAsSystemTime
 * take it apart again through ToFields. Serialize moves status and number unchecked, so the range
 * test in ToFields is what guards values read from an archive.
 */
#include "sitedb/COleDateTime.h"

#include "foundation/CalendarTime.h"
#include "sitedb/CArchive.h"

#include <cmath>

namespace {

// The calendar range of OLE dates: 0100-01-01 to 9999-12-31.
constexpr double kMinDate = -657434.0;
// Exclusive bound: 9999-12-31 is day 2958465, and its times of day lie between that and this
// value.
constexpr double kMaxDate = 2958466.0;

// Days from 1970-01-01 of a Gregorian date, and back.
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
{
    // Years are counted from March, which puts the leap day at the end; January and February
    // belong to the year before.
    y -= m <= 2;
    // A block of 400 years, or 146097 days. The 399 makes the division round down for negative
    // years.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day within the March-based year, 0 for 1 March; 1 January gives (153 * 10 + 2) / 5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365, so the last day of a leap year is not
    // counted into the next. For 1970-01-01, doe is 135080 and yoe 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

const int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);

struct Fields
{
    int year, month, day, hour, minute, second, dayOfWeek;
};

bool ToFields(double date, Fields& f)
{
    // Before day 0 the time counts away from zero, so noon on the first day is -657434.5 and the
    // lower bound lies one day further down. The negated test also refuses NaN, and it must
    // precede the cast to an integer.
    if (!(date > kMinDate - 1.0 && date < kMaxDate)) {
        return false;
    }
    // Whole days toward zero; the fraction is the time of day on either side of day 0.
    int64_t days = static_cast<int64_t>(std::trunc(date));
    // Rounded to the nearest second because most times have no exact binary fraction. A date of
    // -1.25 gives day -1 and 21600 seconds, 06:00 on 1899-12-29.
    int64_t seconds = std::llround(std::fabs(date - static_cast<double>(days)) * kSecondsPerDay);
    if (seconds >= kSecondsPerDay) {
        // Rounded up to midnight: the next calendar day, on either side of day 0 (before 1899-12-30
        // the day counts down while the time of day still counts up).
        seconds -= kSecondsPerDay;
        days += 1;
    }
    const int64_t civil = kOleEpochDays + days;
    CivilFromDays(civil, f.year, f.month, f.day);
    // Rounding up in the last half second of 9999-12-31 leads into year 10000, which the test on
    // the date could not see.
    if (f.year < 100 || f.year > 9999) {
        return false;
    }
    f.hour = static_cast<int>(seconds / 3600);
    f.minute = static_cast<int>(seconds / 60 % 60);
    f.second = static_cast<int>(seconds % 60);
    // The remainder is negative before 1970; adding 11 keeps the sum positive and makes day 0 a 4,
    // with Sunday as 0.
    f.dayOfWeek = static_cast<int>(((civil % 7) + 11) % 7); // 1970-01-01 was a Thursday
    return true;
}

} // namespace

COleDateTime::COleDateTime(const SYSTEMTIME& time)
{
    SetDateTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second)
{
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime()
{
    return COleDateTime(GetLocalTimeNow());
}

bool COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // The month is tested before GetDaysInMonth is called with it.
    if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > GetDaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        m_date = 0.0;
        m_status = kInvalid;
        return false;
    }
    const int64_t days = DaysFromCivil(year, month, day) - kOleEpochDays;
    const double fraction = static_cast<double>(hour * 3600 + minute * 60 + second) / kSecondsPerDay;
    // Before day 0 the time is subtracted: 1899-12-29 06:00 is day -1 and becomes -1.25, not
    // -0.75.
    m_date = days >= 0 ? static_cast<double>(days) + fraction : static_cast<double>(days) - fraction;
    m_status = kValid;
    return true;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& out) const
{
    Fields f;
    if (!IsValid() || !ToFields(m_date, f)) {
        return false;
    }
    out = SYSTEMTIME{};
    out.wYear = static_cast<uint16_t>(f.year);
    out.wMonth = static_cast<uint16_t>(f.month);
    out.wDayOfWeek = static_cast<uint16_t>(f.dayOfWeek);
    out.wDay = static_cast<uint16_t>(f.day);
    out.wHour = static_cast<uint16_t>(f.hour);
    out.wMinute = static_cast<uint16_t>(f.minute);
    out.wSecond = static_cast<uint16_t>(f.second);
    return true;
}

namespace {

// Each call converts the whole date to pick one field; GetAsSystemTime gives them all from one
// conversion.
int FieldOf(const COleDateTime& time, int Fields::*field)
{
    Fields f;
    return time.IsValid() && ToFields(time.GetDate(), f) ? f.*field : -1;
}

} // namespace

int COleDateTime::GetYear() const
{
    return FieldOf(*this, &Fields::year);
}
int COleDateTime::GetMonth() const
{
    return FieldOf(*this, &Fields::month);
}
int COleDateTime::GetDay() const
{
    return FieldOf(*this, &Fields::day);
}
int COleDateTime::GetHour() const
{
    return FieldOf(*this, &Fields::hour);
}
int COleDateTime::GetMinute() const
{
    return FieldOf(*this, &Fields::minute);
}
int COleDateTime::GetSecond() const
{
    return FieldOf(*this, &Fields::second);
}

void COleDateTime::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteLong(m_status);
        archive.WriteDouble(m_date);
    } else {
        m_status = archive.ReadLong();
        m_date = archive.ReadDouble();
    }
}
