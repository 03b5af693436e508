/*
 * Shifts times between UTC and display time in calendar form; a refused display date returns
 * before the caller's device time is written.
 */
#include "services/ServiceDates.h"

#include "sitedb/UnitsAndTimes.h"

COleDateTime DeviceTimeToDisplayDate(const CDeviceTime& time)
{
    return COleDateTime(UtcToDisplayTime(time.ToSystemTime()));
}

bool DisplayDateToDeviceTime(const COleDateTime& date, CDeviceTime& time)
{
    SYSTEMTIME local;
    if (!date.IsValid() || !date.GetAsSystemTime(local)) {
        return false;
    }
    time = CDeviceTime(DisplayTimeToUtc(local));
    return true;
}
