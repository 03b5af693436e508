/*
 * Checks the calibration parts that need no instrument: the reading history, the cycle wait, the
 * standard names, number formatting, the pH and ORP buffer values and the saturation run counter.
 * Every test builds its own objects and feeds them numbers small enough to work out by hand. The
 * decimal separator is the one setting changed outside those objects, and its test puts the point
 * back before it ends.
 */
#include "services/CCalData.h"
#include "services/CCalDataHistory.h"
#include "services/CCalDataOlvar.h"
#include "services/CCalDataPHORP.h"
#include "services/CalStandardNameTable.h"

#include "foundation/DecimalSign.h"
#include "foundation/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <stdexcept>

namespace {

// Appends one reading per value, the temperature triple first and the value triple second.
// Temperature is the value plus 20, so a statistic taken from the wrong triple shows as an offset
// of 20.
void Fill(CCalDataHistory& history, std::initializer_list<float> values)
{
    for (float v : values) {
        history.Append({v + 20.0f, 0, 1, v, 6, 65});
    }
}

// An empty history gives 0 for both figures, and a single reading of 5 gives a delta of 5. With 1
// to 10 the mean covers 6 to 10, 40 / 5 = 8, where a mean over all ten would be 5.5.
TEST(CalDataHistoryTest, MeanOfTheLastFiveAndDeltaOfTheLastTwo)
{
    CCalDataHistory history;
    EXPECT_EQ(history.GetMean(kCalDataValue), 0.0f);
    EXPECT_EQ(history.GetDelta(kCalDataValue), 0.0f);
    Fill(history, {5.0f});
    EXPECT_EQ(history.GetDelta(kCalDataValue), 5.0f);
    history.RemoveAll();
    Fill(history, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    EXPECT_EQ(history.GetMean(kCalDataValue), 8.0f);
    EXPECT_EQ(history.GetMean(kCalDataTemperature), 28.0f);
    EXPECT_EQ(history.GetDelta(kCalDataValue), 1.0f);
    EXPECT_EQ(history.GetCount(), 10);
}

// Spread is the highest minus the lowest of the newest readings asked for. Seven readings cannot
// answer for eight; once the 6 is added, all eight give 9 - 1 = 8 and the last two give 6 - 2 = 4.
TEST(CalDataHistoryTest, SpreadNeedsAsManyReadingsAsAskedAndAKnownKind)
{
    CCalDataHistory history;
    Fill(history, {3, 1, 4, 1, 5, 9, 2});
    EXPECT_EQ(history.GetSpread(kCalDataValue, 8), kCalNoValue);
    EXPECT_EQ(history.GetSpread(kCalDataValue, 8), 3.4028235e38f);
    Fill(history, {6});
    EXPECT_EQ(history.GetSpread(kCalDataValue, 8), 8.0f);
    EXPECT_EQ(history.GetSpread(kCalDataValue, 2), 4.0f);
    // There are readings enough here, so it is the kind 2 alone that yields no value.
    EXPECT_EQ(history.GetSpread(2, 2), kCalNoValue);
    float value = 0;
    uint16_t status = 0;
    uint16_t unit = 0;
    EXPECT_EQ(history.GetLast(kCalDataValue, value, status, unit), 7);
    EXPECT_EQ(value, 6.0f);
    EXPECT_EQ(history.GetLast(5, value, status, unit), -1);
    // Indexes start at 0, so with eight readings 7 is the newest and 8 already throws, whereas
    // GetLast answers an unknown kind with -1.
    EXPECT_THROW(history.GetAt(8), std::invalid_argument);
    EXPECT_EQ(history.GetAt(7).value, 6.0f);
}

TEST(CalDataHistoryTest, TheLastReadingGivesBothTriplesOfTheNewestAndNothingWhenEmpty)
{
    CCalDataHistory history;
    // Start values that no reading below holds, so the checks after the empty call can tell an
    // untouched output from one set to zero.
    float value = -1.0f;
    uint16_t status = 99;
    uint16_t unit = 99;
    float temperature = -1.0f;
    uint16_t temperatureStatus = 99;
    uint16_t temperatureUnit = 99;
    EXPECT_FALSE(history.GetLastReading(value, status, unit, temperature, temperatureStatus, temperatureUnit));
    EXPECT_EQ(value, -1.0f);
    EXPECT_EQ(temperature, -1.0f);
    EXPECT_EQ(temperatureStatus, 99u);
    history.Append({21.5f, 3, 1, 140.0f, 6, 65});
    // Differs from the reading before it in all six fields, so an older reading or two swapped
    // outputs cannot pass.
    history.Append({22.5f, 4, 2, 141.0f, 7, 66});
    ASSERT_TRUE(history.GetLastReading(value, status, unit, temperature, temperatureStatus, temperatureUnit));
    EXPECT_EQ(value, 141.0f);
    EXPECT_EQ(status, 7u);
    EXPECT_EQ(unit, 66u);
    EXPECT_EQ(temperature, 22.5f);
    EXPECT_EQ(temperatureStatus, 4u);
    EXPECT_EQ(temperatureUnit, 2u);
}

// The wait is the period less the remainder of the elapsed time: 9500 is 1500 into its third
// period of 4000, which leaves 2500. Exactly on a multiple, as at 8000, a whole period is waited
// and not 0.
TEST(CalDataTest, TheWaitKeepsCyclesOnMultiplesOfThePeriod)
{
    EXPECT_EQ(CCalData::WaitBeforeNextCycle(4000, 9500), 2500u);
    EXPECT_EQ(CCalData::WaitBeforeNextCycle(4000, 8000), 4000u);
    EXPECT_EQ(CCalData::WaitBeforeNextCycle(3000, 100), 2900u);
}

TEST(CalDataTest, StandardNamesComeFromTheTable)
{
    CWideString name;
    EXPECT_TRUE(CCalData::GetCalibrationStandardName(kCalStandardCond1413, name));
    EXPECT_EQ(name, CWideString(u"1413 \u00b5S/cm @25C"));
    EXPECT_TRUE(CCalData::GetCalibrationStandardName(kCalStandardSaturation100, name));
    EXPECT_EQ(name, CWideString(u"100% saturation"));
    // The name still holds the text of the lookup before, so this also shows that an unknown id
    // empties it.
    EXPECT_FALSE(CCalData::GetCalibrationStandardName(99, name));
    EXPECT_TRUE(name.IsEmpty());
}

TEST(CalStandardNameTest, GivesTheFirstNameOfAnIdAndNothingForAnUnknownOne)
{
    EXPECT_STREQ(CalStandardName(20), "100% saturation");
    EXPECT_STREQ(CalStandardName(34), "Brisolve");
    EXPECT_STREQ(CalStandardName(31), "1413 \xC2\xB5S/cm @25C");
    EXPECT_STREQ(CalStandardName(5), "");
    EXPECT_EQ(CalStandardNameTable().size(), 15u);
}

// FormatTextOf follows the separator that is set, while FormatDataTextOf keeps the point whatever
// it is.
TEST(PeopleNumbersTest, OnlyTheTextsForPeopleTakeTheLanguagesDecimalSign)
{
    SetCrtDecimalSeparator(u',');
    EXPECT_EQ(FormatTextOf(u"%0.2f mV %d", 229.11f, 3), u"229,11 mV 3");
    EXPECT_EQ(FormatDataTextOf(u"%0.2f", 229.11f), u"229.11");
    SetCrtDecimalSeparator(u'.');
    EXPECT_EQ(FormatTextOf(u"%.4f", -0.0169014f), u"-0.0169");
}

struct BufferCase
{
    int32_t code;
    float temperature;
    float expected;
};

class PHBufferTest : public testing::TestWithParam<BufferCase>
{
};

// A breakpoint's own temperature belongs to the next value: Brisolve gives 6.98 at 29.9 degrees
// and 6.97 at 30.0. ZoBell is the one case run in ORP mode, where the expected value is in
// millivolts.
TEST_P(PHBufferTest, TakesTheValueOfTheFirstBreakpointAboveTheTemperature)
{
    const BufferCase c = GetParam();
    CCalDataPHORP engine;
    if (c.code == kCalStandardZoBell) {
        engine.SetMode(CCalDataPHORP::kModeORP);
    } else {
        engine.SetMode(CCalDataPHORP::kModePH);
    }
    engine.SetBufferCount(1);
    engine.SetBufferCodes(c.code, kCalStandardNone, kCalStandardNone);
    EXPECT_FLOAT_EQ(engine.GetBufferValue(0, c.temperature), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Buffers, PHBufferTest,
                         testing::Values(BufferCase{kCalStandardPH7, 25.0f, 7.00f},
                                         BufferCase{kCalStandardPH7, 27.5f, 6.99f},
                                         BufferCase{kCalStandardPH10, 70.0f, 9.80f},
                                         BufferCase{kCalStandardPH4, 25.0f, 4.00f},
                                         BufferCase{kCalStandardBrisolvePH, 30.0f, 6.97f},
                                         BufferCase{kCalStandardBrisolvePH, 29.9f, 6.98f},
                                         BufferCase{kCalStandardBrisolvePH, 4.0f, 7.10f},
                                         BufferCase{kCalStandardZoBell, 25.0f, 229.11f}));

TEST(PHBufferTest, NoBufferAndStepsPastTheCountHaveNoValue)
{
    CCalDataPHORP engine;
    engine.SetMode(CCalDataPHORP::kModePH);
    engine.SetBufferCount(2);
    engine.SetBufferCodes(kCalStandardNone, kCalStandardUserDefined, kCalStandardPH4);
    engine.SetBufferTexts(u"", u"6.5", u"");
    EXPECT_EQ(engine.GetBufferValue(0, 25.0f), kCalNoValue);
    EXPECT_EQ(engine.GetBufferValue(1, 25.0f), 6.5f);
    // The third step has the pH 4 code, but the count of 2 leaves it out.
    EXPECT_EQ(engine.GetBufferValue(2, 25.0f), kCalNoValue);
    EXPECT_EQ(CCalDataPHORP::StandardBufferValue(12.0f, 25.0f), 12.0f);
}

// The grades need six changes in a row below 0.2 for nominal and twelve below 0.1 for full.
// Changes of 0.15 count for the first run only; those of 0.05 count for both, and the twelfth
// returns the higher grade.
TEST(SaturationRunCounterTest, RunsOfSmallChangesGradeAndALargeOneRestarts)
{
    CCalDataOlvar::SaturationRunCounter counter{6, 0.2f, 12, 0.1f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(counter.CountSaturationRun(0.15f), kCalStabilityNone);
    }
    EXPECT_EQ(counter.CountSaturationRun(0.15f), kCalStabilityNominal);
    EXPECT_EQ(counter.CountSaturationRun(0.2f), kCalStabilityNone); // exactly the threshold restarts
    EXPECT_EQ(counter.run1, 0);
    for (int i = 0; i < 11; ++i) {
        counter.CountSaturationRun(0.05f);
    }
    EXPECT_EQ(counter.CountSaturationRun(0.05f), kCalStabilityFull);
    EXPECT_EQ(counter.CountSaturationRun(std::nanf("")), kCalStabilityNone);
}

} // namespace
