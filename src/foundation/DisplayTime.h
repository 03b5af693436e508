#pragma once
// Display and export texts of UTC times after the user's settings: UTC or local time (optionally
// without daylight saving), the locale's or the custom date and time formats, date and time in one or
// two columns.

#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

// The local display time of a UTC time (daylight saving ignored when the setting says so).
SYSTEMTIME UtcToDisplayLocalTime(const SYSTEMTIME& utc);

CWideString FormatDisplayDate(const SYSTEMTIME& utc, bool withLabel);
CWideString FormatDisplayTime(const SYSTEMTIME& utc, bool withLabel);
CWideString FormatDisplayDateTime(const SYSTEMTIME& utc, bool withLabel);

// "UTC", or the local zone's name at that time, with the "ignores daylight saving" note when it applies.
CWideString GetTimeZoneLabel(const SYSTEMTIME& utc);
CWideString GetTimeZoneLabelNow();

// The time stamp of exported rows and list columns; with milliseconds, a custom time format that has
// none gets the decimal separator and "ms" after its seconds.
CWideString FormatTimeStampForExport(const SYSTEMTIME& utc, bool withMilliseconds);
