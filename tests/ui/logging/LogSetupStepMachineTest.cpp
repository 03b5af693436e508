/*
 * Checks the order in which the log set-up wizard moves through its pages, without opening a
 * window. ForwardPath and BackwardPath follow the step machine from one end to the other by
 * feeding each move's target back in with the same facts, and a table gives the expected pages for
 * six configurations. The other tests look at single moves: whether the page being left is
 * checked, whether the target page is entered, whether the summary is prepared, and that no move
 * leads past either end.
 */
#include "ui/logging/LogSetupStepMachine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The steps Next visits from the first page to the summary.
std::vector<int> ForwardPath(const LogSetupFacts& facts)
{
    std::vector<int> path{kStepBasicInformation};
    LogSetupStep step = kStepBasicInformation;
    while (auto move = LogSetupStepMachine::Next(step, facts)) {
        step = move->target;
        path.push_back(step);
        // Steps that run in a circle would never end the loop. It stops at 21 entries, well above
        // the longest expected path of ten, so the comparison fails instead of hanging.
        if (path.size() > 20) {
            break;
        }
    }
    return path;
}

// The steps Back visits from the summary to the first page.
std::vector<int> BackwardPath(const LogSetupFacts& facts)
{
    std::vector<int> path{kStepSummary};
    LogSetupStep step = kStepSummary;
    while (auto move = LogSetupStepMachine::Back(step, facts)) {
        step = move->target;
        path.push_back(step);
        if (path.size() > 20) {
            break;
        }
    }
    return path;
}

struct PathCase
{
    // The lambda of the instantiation makes this the end of the test's name, so it must be unique
    // and made of letters and digits.
    const char* name;
    LogSetupFacts facts;
    std::vector<int> forward;
    std::vector<int> backward;
};

class LogSetupStepMachinePaths : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(LogSetupStepMachinePaths, NextAndBackVisitThePagesOfTheConfiguration)
{
    const PathCase& c = GetParam();
    EXPECT_EQ(ForwardPath(c.facts), c.forward);
    EXPECT_EQ(BackwardPath(c.facts), c.backward);
}

// The level's parameter id decides about page 8: with 4 the path runs 6, 8, 7, with 3 it goes from
// 6 straight to 7. Conductivity adds page 10 and TDS page 11, both after the level pages and
// before the summary, page 9.
INSTANTIATE_TEST_SUITE_P(
    Configurations, LogSetupStepMachinePaths,
    ::testing::Values(PathCase{"Plain", {}, {1, 2, 3, 4, 5, 9}, {9, 5, 4, 3, 2, 1}},
                      PathCase{"LevelAndConductivityDepthToWater",
                               {.level = true, .specificConductivity = true, .levelParameterId = 4},
                               {1, 2, 3, 4, 5, 6, 8, 7, 10, 9},
                               {9, 10, 7, 8, 6, 5, 4, 3, 2, 1}},
                      PathCase{"LevelAndConductivityDepth",
                               {.level = true, .specificConductivity = true, .levelParameterId = 3},
                               {1, 2, 3, 4, 5, 6, 7, 10, 9},
                               {9, 10, 7, 6, 5, 4, 3, 2, 1}},
                      PathCase{"Tds", {.tds = true}, {1, 2, 3, 4, 5, 11, 9}, {9, 11, 5, 4, 3, 2, 1}},
                      PathCase{"LevelOnly",
                               {.level = true, .levelParameterId = 4},
                               {1, 2, 3, 4, 5, 6, 8, 7, 9},
                               {9, 7, 8, 6, 5, 4, 3, 2, 1}},
                      PathCase{"ConductivityAndTds",
                               {.specificConductivity = true, .tds = true},
                               {1, 2, 3, 4, 5, 10, 11, 9},
                               {9, 11, 10, 5, 4, 3, 2, 1}}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST(LogSetupStepMachine, LeavingChecksThePageExceptBackwardsAndTheConductancePage)
{
    const LogSetupFacts facts{
        .level = true, .specificConductivity = true, .tds = true, .levelParameterId = 4};
    EXPECT_TRUE(LogSetupStepMachine::Next(kStepStartStop, facts)->leaveCurrent);
    EXPECT_FALSE(LogSetupStepMachine::Next(kStepSpecificConductance, facts)->leaveCurrent);
    EXPECT_FALSE(LogSetupStepMachine::Back(kStepStartStop, facts)->leaveCurrent);
    // Back from the TDS page checks its factor first.
    EXPECT_TRUE(LogSetupStepMachine::Back(kStepTdsFactor, facts)->leaveCurrent);
}

TEST(LogSetupStepMachine, TheConductancePageIsShownAsItIsAndTheSummaryPreparedAfterTheLevelPages)
{
    const LogSetupFacts facts{.level = true, .specificConductivity = true, .levelParameterId = 4};
    const auto toConductance = LogSetupStepMachine::Next(kStepSpecificGravity, facts);
    EXPECT_EQ(toConductance->target, kStepSpecificConductance);
    EXPECT_FALSE(toConductance->enter);
    EXPECT_TRUE(toConductance->prepareSummary);
    // With these facts Back from the summary leads to the conductance page too, so that page is
    // shown without being entered from either side.
    EXPECT_FALSE(LogSetupStepMachine::Back(kStepSummary, facts)->enter);
}

TEST(LogSetupStepMachine, NothingBeyondTheEnds)
{
    EXPECT_FALSE(LogSetupStepMachine::Next(kStepSummary, {}).has_value());
    EXPECT_FALSE(LogSetupStepMachine::Back(kStepBasicInformation, {}).has_value());
    EXPECT_EQ(LogSetupButtonMode(kStepBasicInformation), 0);
    EXPECT_EQ(LogSetupButtonMode(kStepTdsFactor), 1);
    EXPECT_EQ(LogSetupButtonMode(kStepSummary), 2);
}

} // namespace
