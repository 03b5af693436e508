/*
 * Checks the conversion between pressure in millibars and elevation in metres, and the value type
 * that holds both sides at once. Two tables of cases drive the free formulas and SetValue, while
 * single tests cover the limits, a new value and units of the wrong kind. SetValue stores the
 * pressure in millibars whatever the unit given, keeps the elevation in step with it, and reports
 * by its result whether the value is in range; a value out of range is stored all the same.
 * DBL_MAX stands for no value when a unit does not belong to the kind asked for.
 */
#include "ui/setup/BaroElevationValue.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Must come out of both formulas as an end value; a NaN result would fail EXPECT_NEAR, since no
// comparison with NaN holds.
constexpr double kBaroTestNaN = std::numeric_limits<double>::quiet_NaN();

struct BaroFormulaCase
{
    const char* name;
    double (*formula)(double);
    double input;
    double expected;
    double tolerance;
};

class BaroFormulaTest : public ::testing::TestWithParam<BaroFormulaCase>
{
};

TEST_P(BaroFormulaTest, GivesTheStandardAtmosphereOrItsEndValue)
{
    const BaroFormulaCase& c = GetParam();
    EXPECT_NEAR(c.formula(c.input), c.expected, c.tolerance) << c.name;
}

// Beyond -1524 m and 15240 m the formulas stop at 1210 and 111 mbar, and a tolerance of 0 demands
// exactly those. NaN gives the same result as an input above the upper end.
INSTANTIATE_TEST_SUITE_P(
    Table, BaroFormulaTest,
    ::testing::Values(
        BaroFormulaCase{"pressure at sea level", PressureFromElevation, 0.0, 1013.25, 1e-9},
        BaroFormulaCase{"pressure at 300 m", PressureFromElevation, 300.0, 977.7257, 1e-4},
        BaroFormulaCase{"pressure below -1524 m", PressureFromElevation, -2000.0, 1210.0, 0.0},
        BaroFormulaCase{"pressure above 15240 m", PressureFromElevation, 20000.0, 111.0, 0.0},
        BaroFormulaCase{"pressure of NaN", PressureFromElevation, kBaroTestNaN, 111.0, 0.0},
        BaroFormulaCase{"elevation below 111 mbar", ElevationFromPressure, 50.0, 15240.0, 0.0},
        BaroFormulaCase{"elevation above 1210 mbar", ElevationFromPressure, 1300.0, -1524.0, 0.0},
        BaroFormulaCase{"elevation of NaN", ElevationFromPressure, kBaroTestNaN, -1524.0, 0.0}));

TEST(BaroElevationValue, ElevationFromPressureInvertsPressureFromElevation)
{
    EXPECT_NEAR(ElevationFromPressure(PressureFromElevation(1000.0)), 1000.0, 1e-6);
}

TEST(BaroElevationValue, LimitsAreCutToFiveSignificantDigits)
{
    EXPECT_DOUBLE_EQ(BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kElevation, 35), -811.03);
    EXPECT_DOUBLE_EQ(BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kElevation, 35), 5476.4);
    EXPECT_DOUBLE_EQ(BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kPressure, 18), 50668.0);
    EXPECT_DOUBLE_EQ(BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kPressure, 18), 111450.0);
}

TEST(BaroElevationValue, ForeignUnitsGiveTheNoValueMarker)
{
    EXPECT_EQ(BaroElevationValue_s::GetMinimum(BaroElevationValue_s::kPressure, 33), DBL_MAX);
    EXPECT_EQ(BaroElevationValue_s::GetMaximum(BaroElevationValue_s::kElevation, 21), DBL_MAX);
    BaroElevationValue_s value;
    EXPECT_EQ(value.GetValue(BaroElevationValue_s::kElevation, 21), DBL_MAX);
}

// Zero on both sides is a starting state and no matching pair, since 0 m goes with 1013.25 mbar.
TEST(BaroElevationValue, NewValueIsZeroInEveryUnit)
{
    const BaroElevationValue_s value;
    EXPECT_EQ(value.GetValue(BaroElevationValue_s::kPressure, 17), 0.0);
    EXPECT_EQ(value.GetValue(BaroElevationValue_s::kElevation, 38), 0.0);
}

struct BaroSetValueCase
{
    double value;
    // 1 for a pressure and 0 for an elevation, as the rows below pair them with their units.
    uint32_t kind;
    uint16_t unit;
    bool inRange;
    double storedMbar;
};

class BaroSetValueTest : public ::testing::TestWithParam<BaroSetValueCase>
{
};

TEST_P(BaroSetValueTest, StoresTheValueAndTellsWhetherItIsInRange)
{
    const BaroSetValueCase& c = GetParam();
    BaroElevationValue_s value;
    EXPECT_EQ(value.SetValue(c.value, c.kind, c.unit), c.inRange);
    EXPECT_NEAR(value.pressure, c.storedMbar, 1e-6);
    EXPECT_NEAR(value.GetValue(c.kind, c.unit), c.value, std::fabs(c.value) * 1e-9 + 1e-9);
    EXPECT_NEAR(value.elevation, ElevationFromPressure(value.pressure), 1e-6);
}

// Unit 18 counts a hundred to the millibar, so 111450 is the upper limit of 1114.5 mbar and still
// in range, while 111455 is not.
INSTANTIATE_TEST_SUITE_P(Table, BaroSetValueTest,
                         ::testing::Values(BaroSetValueCase{111450.0, 1, 18, true, 1114.5},
                                           BaroSetValueCase{111455.0, 1, 18, false, 1114.55},
                                           BaroSetValueCase{120000.0, 1, 18, false, 1200.0},
                                           BaroSetValueCase{100000.0, 1, 18, true, 1000.0},
                                           BaroSetValueCase{50000.0, 1, 18, false, 500.0},
                                           BaroSetValueCase{1013.25, 1, 21, true, 1013.25},
                                           BaroSetValueCase{0.0, 0, 35, true, 1013.25},
                                           BaroSetValueCase{6000.0, 0, 35, false,
                                                            PressureFromElevation(6000.0)}));

TEST(BaroElevationValue, SetValueAtSeaLevelPressureGivesNearZeroElevation)
{
    BaroElevationValue_s value;
    ASSERT_TRUE(value.SetValue(1013.25, BaroElevationValue_s::kPressure, 21));
    EXPECT_NEAR(value.elevation, 0.0, 1e-6);
}

// Starts from a valid 300 m, so that a change to either side would show. Unlike a value out of
// range, one in a foreign unit is not stored.
TEST(BaroElevationValue, SetValueWithAForeignUnitChangesNothing)
{
    BaroElevationValue_s value;
    ASSERT_TRUE(value.SetValue(300.0, BaroElevationValue_s::kElevation, 35));
    const BaroElevationValue_s before = value;
    EXPECT_FALSE(value.SetValue(5.0, BaroElevationValue_s::kElevation, 17));
    EXPECT_FALSE(value.SetValue(5.0, BaroElevationValue_s::kPressure, 35));
    EXPECT_EQ(value.pressure, before.pressure);
    EXPECT_EQ(value.elevation, before.elevation);
}

} // namespace
