#include "sitedb/UnitsAndTimes.h"

#include "foundation/CalendarTime.h"
#include "foundation/SystemSettings.h"
#include "foundation/TimeZone.h"

SYSTEMTIME GetEpochDisplayTime()
{
    return UtcToLocalSystemTime(UnixTimeToSystemTime(0), GetIgnoreDST());
}
