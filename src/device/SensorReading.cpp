/*
 * Gives a reading that was never made and one that was invalidated the same failed result and 1970
 * time stamp.
 */
#include "device/SensorReading.h"

#include "foundation/ResultCodes.h"

SYSTEMTIME SensorReadingEpoch()
{
    SYSTEMTIME epoch;
    epoch.wYear = 1970;
    epoch.wMonth = 1;
    epoch.wDayOfWeek = 4;
    epoch.wDay = 1;
    return epoch;
}

SensorReading::SensorReading() : timeStamp(SensorReadingEpoch()), result(kFailure) {}

void SensorReading::Invalidate()
{
    value = sentinelValue;
    timeStamp = SensorReadingEpoch();
    result = kFailure;
}
