// The arithmetic of the log wizard's sampling pages: splits of interval totals, the bounds that follow
// the instrument, and the readings-per-day question.

#include "ui/logging/LogSamplingRules.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

// The fields are typed past their usual range on purpose, so the split has to carry: 25 h and 61
// min make 1561 minutes, which is 1 day (1440), 2 hours (120) and 1 minute.
TEST(LogSamplingRules, TotalsSplitIntoDaysHoursMinutesAndSeconds)
{
    struct Case
    {
        // Counted in seconds when the flag below is set, otherwise in minutes; the flag also picks
        // the split function.
        int64_t total;
        bool seconds;
        SplitInterval split;
    };
    const Case cases[] = {
        {IntervalMinutes(0, 25, 61), false, {1, 2, 1, 0}},
        {kLongestIntervalMinutes, false, {40, 0, 0, 0}},
        {IntervalSeconds(0, 0, 0, 90), true, {0, 0, 1, 30}},
        {IntervalSeconds(0, 23, 59, 61), true, {1, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        const SplitInterval got = c.seconds ? SplitSeconds(c.total) : SplitMinutes(c.total);
        EXPECT_EQ(got.days, c.split.days) << c.total;
        EXPECT_EQ(got.hours, c.split.hours) << c.total;
        EXPECT_EQ(got.minutes, c.split.minutes) << c.total;
        EXPECT_EQ(got.seconds, c.split.seconds) << c.total;
    }
    // Fields of any size stay exact: 40 days and a minute of 2^31 - 1 hours is far outside the bounds.
    EXPECT_GT(IntervalMinutes(0, 2147483647, 0), kLongestIntervalMinutes);
}

TEST(LogSamplingRules, ReadingsPerDayAskOnlyAboveTheThresholdOfTheModel)
{
    struct Case
    {
        double readings;
        uint16_t deviceType;
        bool asked;
    };
    // Each threshold is itself still allowed: type 5 passes 144, type 10 passes 150 and type 1
    // passes 1440. The 150.5 row shows that the fraction counts in the comparison.
    const Case cases[] = {{160.0, 5, true},   {144.0, 5, false}, {150.0, 10, false}, {150.5, 10, true},
                          {1440.0, 1, false}, {1441.0, 1, true}, {160.0, 1, false}};
    for (const Case& c : cases) {
        // The sink answers No, so a true result can only mean that no question was asked.
        RecordingPromptSink prompts(kMessageBoxIdNo);
        EXPECT_EQ(ConfirmReadingsPerDay(c.readings, c.deviceType), !c.asked) << c.readings;
        ASSERT_EQ(prompts.Boxes().size(), c.asked ? 1u : 0u) << c.readings;
    }
    RecordingPromptSink prompts(kMessageBoxIdYes);
    // The fraction is cut off in the text, not rounded: 160.9 reads as 160.
    EXPECT_TRUE(ConfirmReadingsPerDay(160.9, 10));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(
        prompts.Boxes()[0].text.ToUtf8(),
        "The selected configuration will take 160 readings per day. This may cause excessive battery use "
        "if external power is not used. Continue?");
    EXPECT_EQ(prompts.Boxes()[0].style, kMessageBoxYesNo | kMessageBoxIconQuestion);
}

TEST(LogSamplingRules, BoundsFollowTheInstrument)
{
    // 250 ms is below one second and gives 1, not the 0 of a whole-number division.
    EXPECT_EQ(FastestIntervalSeconds(250), 1);
    EXPECT_EQ(FastestIntervalSeconds(2000), 2);
    EXPECT_EQ(LinearAverageMaxSamples(true, 1), 20);
    EXPECT_EQ(LinearAverageMaxSamples(true, 2), 600);
    EXPECT_EQ(LinearAverageMaxSamples(true, 3), 0);
    EXPECT_EQ(LinearAverageMaxSamples(false, 2), 0);

    // The largest unit that divides the milliseconds evenly wins: 90000 is 1.5 minutes, so it
    // falls to 90 seconds. Zero divides by every unit, yet must give milliseconds.
    EXPECT_EQ(LargestStepUnit(7200000), kStepHours);
    EXPECT_EQ(LargestStepUnit(90000), kStepSeconds);
    EXPECT_EQ(LargestStepUnit(1500), kStepMilliseconds);
    EXPECT_EQ(LargestStepUnit(0), kStepMilliseconds);
    // One whole unit is the floor even where the instrument is faster: 250 ms becomes 1000.
    const StepIntervalBounds seconds = StepIntervalLimits(kStepSeconds, 250);
    EXPECT_EQ(seconds.lowest, 1000);
    EXPECT_EQ(seconds.highest, 3600000);
    const StepIntervalBounds minutes = StepIntervalLimits(kStepMinutes, 60000);
    EXPECT_EQ(minutes.lowest, 60000);
    EXPECT_EQ(minutes.highest, 21600000);
    EXPECT_EQ(StepIntervalLimits(kStepMilliseconds, 250).lowest, 250);
    // The spin range counts in the unit, not in milliseconds: 2000 ms gives 2.
    EXPECT_EQ(StepUnitSpinRange(kStepSeconds, 2000).lowest, 2);
    EXPECT_EQ(StepUnitSpinRange(kStepSeconds, 1000).lowest, 1);
}
