#pragma once
// The instrument clock value: whole seconds since 1970-01-01 00:00:00 UTC and a fraction of a second in
// 1/65536 s. It travels as six bytes: the seconds as a 32-bit field (word order of the reader or writer),
// then the fraction high byte first. Conversions to calendar time cover the whole range, 1970-01-01
// to 2106-02-07 06:28:15 UTC; SYSTEMTIME values outside it are clamped to its ends.

#include "foundation/CTimeSpanMs.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

class CDeviceTime
{
public:
    static constexpr uint32_t kLastSeconds = 0xFFFFFFFF;

    CDeviceTime() = default;
    CDeviceTime(uint32_t seconds, uint16_t fraction) : m_seconds(seconds), m_fraction(fraction) {}
    explicit CDeviceTime(const SYSTEMTIME& time) { FromSystemTime(time); }
    CDeviceTime& operator=(const SYSTEMTIME& time);

    // The last representable device time: what "no limit" means (whole log, no scheduled stop).
    static CDeviceTime Last() { return CDeviceTime(kLastSeconds, 0); }
    static CDeviceTime Now();

    void Set(uint32_t seconds, uint16_t fraction);
    // Seconds and fraction 0.
    CDeviceTime& SetZero()
    {
        Set(0, 0);
        return *this;
    }
    void Clear() { Set(0, 0); }
    void CopyFrom(const CDeviceTime& other) { *this = other; }
    void FromSystemTime(const SYSTEMTIME& time);
    // Seconds truncated toward zero (taken as 32 bits), fraction from the rest.
    void FromSeconds(double seconds);
    // The six-byte wire form; nothing happens for null.
    void FromBytes(const uint8_t* bytes, bool highWordFirst);

    uint32_t GetSeconds() const { return m_seconds; }
    uint16_t GetFraction() const { return m_fraction; }

    // UTC, milliseconds rounded to the nearest one.
    SYSTEMTIME ToSystemTime() const;
    void GetSystemTime(SYSTEMTIME& out) const { out = ToSystemTime(); }
    SYSTEMTIME ToLocalSystemTime(bool ignoreDst) const;
    double ToSeconds() const { return m_seconds + m_fraction / 65536.0; }

    int GetYear() const { return ToSystemTime().wYear; }
    int GetMonth() const { return ToSystemTime().wMonth; }
    int GetDay() const { return ToSystemTime().wDay; }
    int GetHour() const { return ToSystemTime().wHour; }
    int GetMinute() const { return ToSystemTime().wMinute; }
    int GetSecond() const { return ToSystemTime().wSecond; }

    bool operator<(const CDeviceTime& other) const { return Ticks() < other.Ticks(); }
    bool operator>(const CDeviceTime& other) const { return Ticks() > other.Ticks(); }
    bool operator==(const CDeviceTime& other) const = default;
    bool IsEarlierThan(const SYSTEMTIME& time) const { return *this < CDeviceTime(time); }
    bool IsZero() const { return m_seconds == 0 && m_fraction == 0; }
    // True for the last device time and for the 2020-01-01 00:00:00 "end of log" that older files and
    // instruments store.
    bool IsAtUpperLimit() const;

    // Through calendar time, so the result has millisecond resolution and stays inside the range.
    CDeviceTime AddMilliseconds(int64_t milliseconds) const;
    // this - other in milliseconds, between the two calendar times.
    CTimeSpanMs Difference(const CDeviceTime& other) const;
    // The locale's date and time of the UTC value (not converted to local time).
    CWideString Format() const;

private:
    uint64_t Ticks() const { return (static_cast<uint64_t>(m_seconds) << 16) | m_fraction; }

    uint32_t m_seconds = 0;
    uint16_t m_fraction = 0;
};
