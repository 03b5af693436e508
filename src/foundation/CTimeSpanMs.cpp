/*
 * Keeps spans as signed milliseconds and does date arithmetic by converting each SYSTEMTIME to
 * 64-bit FILETIME ticks, calculating there, and converting back.
 */
#include "foundation/CTimeSpanMs.h"

#include "foundation/CalendarTime.h"

namespace {

constexpr int64_t kTicksPerMs = static_cast<int64_t>(kFileTimeTicksPerMillisecond);

int64_t Combine(int64_t days, int64_t hours, int64_t minutes, int64_t seconds, int64_t milliseconds)
{
    // The parameters are 64-bit, so the callers' 32-bit numbers are widened before multiplying. 1
    // day, 2 h, 3 min, 4 s and 5 ms give 93784005. Parts need not be in clock range: 90 minutes is
    // simply 5400000.
    return (((days * 24 + hours) * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

SYSTEMTIME FromTicks(int64_t ticks)
{
    // Cast to unsigned, a negative count would turn into a huge date, so it is caught first.
    return ticks < 0 ? SYSTEMTIME{} : FileTimeToSystemTimeValue(static_cast<uint64_t>(ticks));
}

} // namespace

CTimeSpanMs::CTimeSpanMs(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds,
                         uint32_t milliseconds)
    : m_milliseconds(Combine(days, hours, minutes, seconds, milliseconds))
{
}

void CTimeSpanMs::Set(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds)
{
    m_milliseconds = Combine(days, hours, minutes, seconds, milliseconds);
}

CTimeSpanMs GetSpanBetween(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    // Both are made signed before subtracting, so that an earlier a gives a negative span.
    const int64_t difference =
        static_cast<int64_t>(SystemTimeToFileTime64(a)) - static_cast<int64_t>(SystemTimeToFileTime64(b));
    return CTimeSpanMs(difference / kTicksPerMs);
}

CTimeSpanMs GetAbsSpanBetween(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const int64_t span = GetSpanBetween(a, b).GetMilliseconds();
    return CTimeSpanMs(span < 0 ? -span : span);
}

SYSTEMTIME AddMillisecondsToSystemTime(const SYSTEMTIME& time, int64_t milliseconds)
{
    return FromTicks(static_cast<int64_t>(SystemTimeToFileTime64(time)) + milliseconds * kTicksPerMs);
}

SYSTEMTIME SubtractMillisecondsFromSystemTime(const SYSTEMTIME& time, int64_t milliseconds)
{
    return FromTicks(static_cast<int64_t>(SystemTimeToFileTime64(time)) - milliseconds * kTicksPerMs);
}

MillisecondParts SplitMilliseconds64(int64_t milliseconds)
{
    MillisecondParts parts;
    // Undoes Combine: 93784005 splits into 1, 2, 3, 4 and 5. Division truncates toward zero, so
    // -61000 gives -1 minute and -1 second.
    parts.days = milliseconds / 86400000;
    milliseconds -= parts.days * 86400000;
    parts.hours = milliseconds / 3600000;
    milliseconds -= parts.hours * 3600000;
    parts.minutes = milliseconds / 60000;
    milliseconds -= parts.minutes * 60000;
    parts.seconds = milliseconds / 1000;
    parts.milliseconds = milliseconds - parts.seconds * 1000;
    return parts;
}

MillisecondParts SplitMilliseconds(uint32_t milliseconds)
{
    // The largest 32-bit count gives 49 days, 17 h, 2 min, 47 s and 295 ms.
    return SplitMilliseconds64(milliseconds);
}
