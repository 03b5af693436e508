/*
 * Turns interval totals into fields, picks step units and their bounds, and asks before a set-up
 * with very frequent readings. The functions keep no state, so they can be called in any order.
 * Step limits are in milliseconds while the spin ranges count whole units, so the two must not be
 * mixed.
 */
#include "ui/logging/LogSamplingRules.h"

#include "device/DeviceModels.h"
#include "foundation/CWideString.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "texts/ProgramTexts.h"

#include <algorithm>

// The minutes can be taken from the whole total because a day is a multiple of 60: 1573 gives 1
// day, 2 hours and 13 minutes.
SplitInterval SplitMinutes(int64_t totalMinutes)
{
    return {totalMinutes / kMinutesPerDay, (totalMinutes % kMinutesPerDay) / 60, totalMinutes % 60, 0};
}

SplitInterval SplitSeconds(int64_t totalSeconds)
{
    return {totalSeconds / kSecondsPerDay, (totalSeconds % kSecondsPerDay) / 3600, (totalSeconds % 3600) / 60,
            totalSeconds % 60};
}

int ReadingsPerDayThreshold(uint16_t deviceType)
{
    return HasDeviceModelTrait(deviceType, kModelBatteryReadingsLimit) ? 150 : 1440;
}

bool ConfirmReadingsPerDay(double readingsPerDay, uint16_t deviceType)
{
    // Exactly the threshold asks nothing: 1440 goes on, while 1440.5 asks and shows 1440.
    if (!(readingsPerDay > ReadingsPerDayThreshold(deviceType))) {
        return true;
    }
    const CWideString question(ProgramText(u"The selected configuration will take %d readings per day. This "
                                           u"may cause excessive battery use if external power is not used. "
                                           u"Continue?"),
                               static_cast<int64_t>(readingsPerDay));
    return ShowMessageBox(question, kMessageBoxYesNo | kMessageBoxIconQuestion) == kMessageBoxIdYes;
}

int64_t FastestIntervalSeconds(uint32_t fastestMs)
{
    // Without the lower limit, a fastest interval of 250 ms would give 0 seconds.
    return std::max<int64_t>(1, fastestMs / 1000);
}

int64_t LinearAverageMaxSamples(bool typeSupported, uint16_t version)
{
    if (!typeSupported) {
        return 0;
    }
    return version == 1 ? 20 : version == 2 ? 600 : 0;
}

int64_t StepUnitMilliseconds(uint16_t unit)
{
    switch (unit) {
    case kStepHours:
        return 3600000;
    case kStepMinutes:
        return 60000;
    case kStepSeconds:
        return 1000;
    case kStepMilliseconds:
        return 1;
    default:
        return 0;
    }
}

uint16_t LargestStepUnit(int64_t intervalMs)
{
    // The order from the largest unit down decides: 5400000 ms is no whole number of hours, but is
    // 90 minutes. 0 is left out because every unit would divide it.
    for (const uint16_t unit : {kStepHours, kStepMinutes, kStepSeconds}) {
        if (intervalMs != 0 && intervalMs % StepUnitMilliseconds(unit) == 0) {
            return unit;
        }
    }
    return kStepMilliseconds;
}

// The highest values are 6 hours for hours and minutes, 1 hour for seconds and 1 second for
// milliseconds.
StepIntervalBounds StepIntervalLimits(uint16_t unit, int64_t fastestMs)
{
    switch (unit) {
    case kStepHours:
    case kStepMinutes:
        return {std::max(fastestMs, StepUnitMilliseconds(unit)), 21600000};
    case kStepSeconds:
        return {std::max<int64_t>(fastestMs, 1000), 3600000};
    default:
        return {fastestMs, 1000};
    }
}

// The hour and minute ranges do not depend on the fastest interval; only StepIntervalLimits
// applies it to them.
StepIntervalBounds StepUnitSpinRange(uint16_t unit, int64_t fastestMs)
{
    switch (unit) {
    case kStepHours:
        return {1, 6};
    case kStepMinutes:
        return {1, 360};
    case kStepSeconds:
        return {fastestMs <= 1000 ? 1 : fastestMs / 1000, 3600};
    default:
        return {fastestMs, 1000};
    }
}
