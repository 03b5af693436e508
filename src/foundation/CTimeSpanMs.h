#pragma once
// A span of time in milliseconds, and the arithmetic of SYSTEMTIME values with such spans.

#include "foundation/SystemTypes.h"

#include <compare>
#include <cstdint>

class CTimeSpanMs
{
public:
    CTimeSpanMs() = default;
    explicit CTimeSpanMs(int64_t milliseconds) : m_milliseconds(milliseconds) {}
    CTimeSpanMs(uint32_t days, uint32_t hours, uint32_t minutes, uint32_t seconds, uint32_t milliseconds);

    void Set(int32_t days, int32_t hours, int32_t minutes, int32_t seconds, int32_t milliseconds);
    void SetMilliseconds(int64_t milliseconds) { m_milliseconds = milliseconds; }

    int64_t GetMilliseconds() const { return m_milliseconds; }
    double GetTotalSeconds() const { return static_cast<double>(m_milliseconds) / 1000.0; }

    friend bool operator==(const CTimeSpanMs&, const CTimeSpanMs&) = default;
    friend auto operator<=>(const CTimeSpanMs&, const CTimeSpanMs&) = default;

private:
    int64_t m_milliseconds = 0;
};

// a - b, truncated toward zero to whole milliseconds.
CTimeSpanMs GetSpanBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);
CTimeSpanMs GetAbsSpanBetween(const SYSTEMTIME& a, const SYSTEMTIME& b);

// Through FILETIME: a time that cannot be converted counts as 1601-01-01; a result before that is all zero.
SYSTEMTIME AddMillisecondsToSystemTime(const SYSTEMTIME& time, int64_t milliseconds);
SYSTEMTIME SubtractMillisecondsFromSystemTime(const SYSTEMTIME& time, int64_t milliseconds);

struct MillisecondParts
{
    int64_t days = 0;
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t milliseconds = 0;

    friend bool operator==(const MillisecondParts&, const MillisecondParts&) = default;
};

// Each part is what remains after removing the larger units (negative counts give negative parts).
MillisecondParts SplitMilliseconds(uint32_t milliseconds);
MillisecondParts SplitMilliseconds64(int64_t milliseconds);
