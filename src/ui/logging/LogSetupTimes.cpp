/*
 * Converts between day-fraction dates, whole seconds and picker values, with the additions and
 * rounding done on integer seconds.
 */
#include "ui/logging/LogSetupTimes.h"

#include <QDateTime>

#include <cmath>

namespace {

// Expects a value of zero or more; 3601 with step 3600 gives 7200, and 3600 stays 3600.
int64_t RoundUp(int64_t value, int64_t step)
{
    return (value + step - 1) / step * step;
}

} // namespace

int64_t OleDateToSeconds(const COleDateTime& time)
{
    // Rounds, since one second is not an exact binary fraction of a day and truncation could lose
    // it.
    return std::llround(time.GetDate() * 86400.0);
}

COleDateTime SecondsToOleDate(int64_t seconds)
{
    return COleDateTime(static_cast<double>(seconds) / 86400.0, COleDateTime::kValid);
}

COleDateTime AddSeconds(const COleDateTime& time, int64_t seconds)
{
    return SecondsToOleDate(OleDateToSeconds(time) + seconds);
}

COleDateTime DefaultLogStartTime(const SYSTEMTIME& now)
{
    const int64_t inTenMinutes = OleDateToSeconds(COleDateTime(now)) + 600;
    // From 10:05:20 this goes through 10:15:20 and 10:16:00 to 11:00:00.
    return SecondsToOleDate(RoundUp(RoundUp(inTenMinutes, 60), 3600));
}

QDateTime OleDateToPickerTime(const COleDateTime& time)
{
    SYSTEMTIME st;
    if (!time.GetAsSystemTime(st)) {
        return QDateTime();
    }
    return QDateTime(QDate(st.wYear, st.wMonth, st.wDay), QTime(st.wHour, st.wMinute, st.wSecond), Qt::UTC);
}

COleDateTime PickerTimeToOleDate(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return COleDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}
