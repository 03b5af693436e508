/*
 * Converts the device clock value to and from calendar time, seconds and wire bytes. Calendar
 * conversions go through 64-bit file times, counted in 100 ns ticks, and input is clamped to the
 * device range before it is narrowed to 32-bit seconds and a 16-bit fraction. Arithmetic,
 * differences and formatting start from ToSystemTime, so they work on rounded milliseconds rather
 * than on the raw fraction.
 */
#include "foundation/CDeviceTime.h"

#include "foundation/CByteReader.h"
#include "foundation/CalendarTime.h"
#include "foundation/LocaleFormat.h"
#include "foundation/ResultCodes.h"
#include "foundation/TimeZone.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint64_t kFirstFileTime = kFileTimeUnixEpoch;
// 2106-02-07 06:28:15.9999999 UTC: the last instant a device time can hold.
constexpr uint64_t kLastFileTime =
    kFileTimeUnixEpoch + (uint64_t{CDeviceTime::kLastSeconds} + 1) * kFileTimeTicksPerSecond - 1;

// An invalid time gives 0, which lies below kFirstFileTime, so FromSystemTime turns it into the
// zero device time.
uint64_t ClampedFileTime(const SYSTEMTIME& time)
{
    if (!IsValidSystemTime(time)) {
        return 0;
    }
    return std::clamp(SystemTimeToFileTime64(time), kFirstFileTime, kLastFileTime);
}

} // namespace

CDeviceTime& CDeviceTime::operator=(const SYSTEMTIME& time)
{
    FromSystemTime(time);
    return *this;
}

CDeviceTime CDeviceTime::Now()
{
    CDeviceTime now;
    now.FromSystemTime(GetSystemTimeNow());
    return now;
}

void CDeviceTime::Set(uint32_t seconds, uint16_t fraction)
{
    m_seconds = seconds;
    m_fraction = fraction;
}

void CDeviceTime::FromSystemTime(const SYSTEMTIME& time)
{
    const uint64_t fileTime = ClampedFileTime(time);
    // Also catches the 0 of an invalid time, for which the unsigned subtraction below would wrap.
    if (fileTime <= kFirstFileTime) {
        Set(0, 0);
        return;
    }
    const uint64_t since1970 = fileTime - kFileTimeUnixEpoch;
    const uint64_t seconds = since1970 / kFileTimeTicksPerSecond;
    const uint64_t rest = since1970 - seconds * kFileTimeTicksPerSecond;
    // The rest is below 10,000,000 ticks, so the scaled fraction stays below 65536; half a second,
    // 5,000,000 ticks, becomes 32768. The clamp has already made the seconds fit 32 bits.
    Set(static_cast<uint32_t>(seconds), static_cast<uint16_t>(rest * 65536 / kFileTimeTicksPerSecond));
}

void CDeviceTime::FromSeconds(double seconds)
{
    const double whole = std::trunc(seconds);
    // The step through int64_t keeps the low 32 bits of a larger count: 4294967297.0 becomes 1.
    m_seconds = static_cast<uint32_t>(static_cast<int64_t>(whole));
    // For 2.25 the remaining 0.25 becomes 16384.
    m_fraction = static_cast<uint16_t>((seconds - whole) * 65536.0);
}

void CDeviceTime::FromBytes(const uint8_t* bytes, bool highWordFirst)
{
    if (!bytes) {
        return;
    }
    const uint32_t w0 = (bytes[0] << 8) | bytes[1];
    const uint32_t w1 = (bytes[2] << 8) | bytes[3];
    Set(highWordFirst ? (w0 << 16) | w1 : (w1 << 16) | w0, static_cast<uint16_t>((bytes[4] << 8) | bytes[5]));
}

SYSTEMTIME CDeviceTime::ToSystemTime() const
{
    // Half a millisecond is added so that the milliseconds come out rounded.
    const auto ticks = static_cast<uint64_t>((m_fraction / 65536.0 + 0.0005) * 1e7);
    // The ticks can exceed a whole second: fraction 65535 gives about 10,004,847 of them, and the
    // sum then carries into the next second.
    return FileTimeToSystemTimeValue(kFileTimeUnixEpoch + uint64_t{m_seconds} * kFileTimeTicksPerSecond + ticks);
}

SYSTEMTIME CDeviceTime::ToLocalSystemTime(bool ignoreDst) const
{
    return UtcToLocalSystemTime(ToSystemTime(), ignoreDst);
}

bool CDeviceTime::IsAtUpperLimit() const
{
    // The last second counts with any fraction, but the older sentinel only with fraction 0, so a
    // time 1/65536 s after it is an ordinary one.
    return m_seconds == kLastSeconds || (m_seconds == kNoTimeSentinelUnixSeconds && m_fraction == 0);
}

CDeviceTime CDeviceTime::AddMilliseconds(int64_t milliseconds) const
{
    // Returning early keeps the exact fraction, which the path through calendar time would round
    // to a millisecond.
    if (milliseconds == 0) {
        return *this;
    }
    const SYSTEMTIME start = ToSystemTime();
    const int64_t startFileTime = static_cast<int64_t>(SystemTimeToFileTime64(start));
    // Signed arithmetic lets a large negative step fall below zero and still be clamped to 1970
    // instead of wrapping to a late date.
    const int64_t moved = startFileTime + milliseconds * static_cast<int64_t>(kFileTimeTicksPerMillisecond);
    const uint64_t clamped =
        std::clamp<int64_t>(moved, static_cast<int64_t>(kFirstFileTime), static_cast<int64_t>(kLastFileTime));
    return CDeviceTime(FileTimeToSystemTimeValue(clamped));
}

CTimeSpanMs CDeviceTime::Difference(const CDeviceTime& other) const
{
    if (&other == this) {
        return CTimeSpanMs(0);
    }
    return GetSpanBetween(ToSystemTime(), other.ToSystemTime());
}

CWideString CDeviceTime::Format() const
{
    return FormatDateTimeLocale(ToSystemTime());
}

uint32_t CByteReader::ReadDeviceTime(CDeviceTime& value)
{
    // Both fields or neither: a short run leaves the value and the position as they were.
    if (GetRemaining() < 6) {
        return kBufferOverrun;
    }
    uint32_t seconds = 0;
    uint16_t fraction = 0;
    // The results can be ignored because the check above covers the 4 + 2 bytes. The seconds
    // follow the reader's word order; the fraction is a single word and does not.
    ReadUInt32(seconds);
    ReadUInt16(fraction);
    value.Set(seconds, fraction);
    return kResultOk;
}
