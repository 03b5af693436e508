#pragma once
// Dates between the instrument (device time, UTC) and the callers of the services (display time).

#include "foundation/CDeviceTime.h"
#include "sitedb/COleDateTime.h"

// The device time as display time; invalid when it is not a calendar time.
COleDateTime DeviceTimeToDisplayDate(const CDeviceTime& time);
// The display date as a device time; false for an invalid date, which is refused rather than written
// as some other time.
bool DisplayDateToDeviceTime(const COleDateTime& date, CDeviceTime& time);
