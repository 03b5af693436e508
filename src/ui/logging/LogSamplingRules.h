#pragma once
// The arithmetic behind the log wizard's sampling pages: interval totals computed wide enough for any
// field value, their split into days, hours, minutes and seconds, the bounds that depend on the
// instrument's fastest sample interval and log-type version, and the readings-per-day question.

#include "foundation/CalendarTime.h"

#include <cstdint>

struct SplitInterval
{
    int64_t days = 0;
    int64_t hours = 0;   // 0..23
    int64_t minutes = 0; // 0..59
    int64_t seconds = 0; // 0..59
};

inline constexpr int64_t kMinutesPerDay = 1440;
// Every interval of days, hours and minutes lies from 1 minute to 40 days.
inline constexpr int64_t kLongestIntervalMinutes = 40 * kMinutesPerDay;
inline constexpr int64_t kLongestIntervalSeconds = 40 * kSecondsPerDay;

constexpr int64_t IntervalMinutes(int64_t days, int64_t hours, int64_t minutes)
{
    return days * kMinutesPerDay + hours * 60 + minutes;
}
constexpr int64_t IntervalSeconds(int64_t days, int64_t hours, int64_t minutes, int64_t seconds)
{
    return days * kSecondsPerDay + hours * 3600 + minutes * 60 + seconds;
}
// Days, hours and minutes of a total of minutes (seconds 0).
SplitInterval SplitMinutes(int64_t totalMinutes);
// Days, hours, minutes and seconds of a total of seconds.
SplitInterval SplitSeconds(int64_t totalSeconds);

// More readings a day than this ask the user first: 150 on the models with the battery readings limit
// (the two multiparameter sondes), else 1440.
int ReadingsPerDayThreshold(uint16_t deviceType);
// Above the threshold (strictly), asks "The selected configuration will take N readings per day. ..."
// (N truncated) as a Yes/No question; true when the user goes on or nobody needs asking.
bool ConfirmReadingsPerDay(double readingsPerDay, uint16_t deviceType);

// Whole seconds of the fastest sample interval (milliseconds), at least 1.
int64_t FastestIntervalSeconds(uint32_t fastestMs);

// The most samples a linear average takes: 20 with log type 2 at version 1, 600 at version 2, else 0
// (none accepted), also when the instrument does not report the type.
int64_t LinearAverageMaxSamples(bool typeSupported, uint16_t version);

// The interval units of the step list: 1 hours, 2 minutes, 3 seconds, 4 milliseconds.
enum StepIntervalUnit : uint16_t
{
    kStepHours = 1,
    kStepMinutes = 2,
    kStepSeconds = 3,
    kStepMilliseconds = 4,
};
// Milliseconds of one of that unit; 0 for another value.
int64_t StepUnitMilliseconds(uint16_t unit);
// The largest unit that divides a non-zero interval exactly (milliseconds for 0).
uint16_t LargestStepUnit(int64_t intervalMs);
// The lowest and highest interval in milliseconds of the unit, with the fastest interval F (ms).
struct StepIntervalBounds
{
    int64_t lowest;
    int64_t highest;
};
StepIntervalBounds StepIntervalLimits(uint16_t unit, int64_t fastestMs);
// The range of the interval's up-down control in the unit.
StepIntervalBounds StepUnitSpinRange(uint16_t unit, int64_t fastestMs);
