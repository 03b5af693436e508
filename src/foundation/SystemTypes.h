#pragma once
// Plain records that stored files and instruments carry, in their Windows layouts.

#include <cstdint>

// Calendar time broken into fields (all 16-bit, in this order on disk and on the wire).
struct SYSTEMTIME
{
    uint16_t wYear = 0;
    uint16_t wMonth = 0;
    uint16_t wDayOfWeek = 0;
    uint16_t wDay = 0;
    uint16_t wHour = 0;
    uint16_t wMinute = 0;
    uint16_t wSecond = 0;
    uint16_t wMilliseconds = 0;

    friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

// A 128-bit identifier: Data1..Data3 are integers (byte order set by the writer), Data4 raw bytes.
struct GUID
{
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend bool operator==(const GUID&, const GUID&) = default;
};

// The Windows time-zone record, as log set-ups store it. Biases are minutes with
// UTC = local + bias; a transition date with year 0 is a rule: month, weekday and occurrence in wDay
// (1 to 4, 5 for the last), at wHour:wMinute local time. Both months 0: no daylight saving.
struct TIME_ZONE_INFORMATION
{
    int32_t Bias = 0;
    char16_t StandardName[32] = {};
    SYSTEMTIME StandardDate;
    int32_t StandardBias = 0;
    char16_t DaylightName[32] = {};
    SYSTEMTIME DaylightDate;
    int32_t DaylightBias = 0;

    friend bool operator==(const TIME_ZONE_INFORMATION&, const TIME_ZONE_INFORMATION&) = default;
};
