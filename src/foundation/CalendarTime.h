#pragma once
// Calendar arithmetic on SYSTEMTIME values and FILETIME counts (100-ns units since 1601-01-01 UTC).
// Conversions cover the whole FILETIME calendar (years 1601 to 30827), so every device time
// (1970-01-01 .. 2106-02-07 06:28:15 UTC) and every day of week comes out right.

#include "foundation/SystemTypes.h"

#include <cstdint>

inline constexpr int64_t kSecondsPerDay = 86400;

// 100-ns units from 1601-01-01 to 1970-01-01.
inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;
inline constexpr uint64_t kFileTimeTicksPerSecond = 10000000ULL;
inline constexpr uint64_t kFileTimeTicksPerMillisecond = 10000ULL;

// Stored data uses 2020-01-01 00:00:00 UTC as "no time" / "end of log"; readers still recognise it.
inline constexpr uint32_t kNoTimeSentinelUnixSeconds = 1577836800U;

bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int GetDaysInMonth(int year, int month);
// 0 (Sunday) to 6 for any date of the Gregorian calendar (note the order: year, day, month);
// 0 for a month or day that does not exist.
int GetDayOfWeek(int year, int day, int month);

// True when every field lies in its range (day of week not checked), as FILETIME conversion requires.
bool IsValidSystemTime(const SYSTEMTIME& time);
// 0 when the time cannot be converted.
uint64_t SystemTimeToFileTime64(const SYSTEMTIME& time);
// All fields zero when the value cannot be converted (at or above 2^63).
SYSTEMTIME FileTimeToSystemTimeValue(uint64_t fileTime);

// Seconds since 1970-01-01 UTC <-> SYSTEMTIME (UTC). Times before 1601 cannot be represented.
SYSTEMTIME UnixTimeToSystemTime(int64_t seconds, uint16_t milliseconds = 0);
// Whole seconds of an UTC SYSTEMTIME (milliseconds dropped); 0 for a time that cannot be converted.
int64_t SystemTimeToUnixTime(const SYSTEMTIME& time);

// Order of the two times as FILETIME values; a time that cannot be converted counts as 0.
bool SystemTimeLess(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool SystemTimeLessOrEqual(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool SystemTimeGreater(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool SystemTimeGreaterOrEqual(const SYSTEMTIME& a, const SYSTEMTIME& b);
// Every field identical, day of week included.
bool SystemTimeEqual(const SYSTEMTIME& a, const SYSTEMTIME& b);
bool SystemTimeNotEqual(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The current UTC time as FILETIME.
uint64_t GetSystemTimeAsFileTime64();
// The current UTC / local time; also written to out when it is given.
SYSTEMTIME GetSystemTimeNow(SYSTEMTIME* out = nullptr);
SYSTEMTIME GetLocalTimeNow(SYSTEMTIME* out = nullptr);
