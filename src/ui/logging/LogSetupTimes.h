#pragma once
// Time arithmetic of the log set-up wizard on display times.

#include "foundation/SystemTypes.h"
#include "sitedb/COleDateTime.h"

#include <cstdint>

// Whole seconds since 1899-12-30 00:00:00 of a valid time on or after that day.
int64_t OleDateToSeconds(const COleDateTime& time);
COleDateTime SecondsToOleDate(int64_t seconds);
COleDateTime AddSeconds(const COleDateTime& time, int64_t seconds);
// The proposed start of a new log: ten minutes from now, rounded up to the minute, then up to the hour.
COleDateTime DefaultLogStartTime(const SYSTEMTIME& now);

class QDateTime;
// A picker's value and back, to the second (pickers carry no time zone: the value is a display time).
QDateTime OleDateToPickerTime(const COleDateTime& time);
COleDateTime PickerTimeToOleDate(const QDateTime& time);
