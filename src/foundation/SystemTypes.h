#pragma once
// Plain records that stored files and instruments carry in the layouts of the original platform.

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

// A time zone's rules as the system describes them: biases in minutes (UTC = local + bias), names
// zero-terminated within their 32 units, and the yearly switch dates.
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
