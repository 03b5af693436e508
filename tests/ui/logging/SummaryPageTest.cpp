// The wizard's summary page against the test instrument: every row of the list, caption and value, for
// each logging method and for a level, conductivity and TDS log.

#include "WizardPageFixture.h"

#include "controls/CListCtrlEx.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/CDlgWizardLogSetupSummary.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace summary_page_test {

using Rows = std::vector<std::pair<QString, QString>>;

// The rows every summary begins with, for a log of that type without scheduled start or stop.
Rows Head(const QString& logType)
{
    // The two names must match those the tests put into the configuration before they fill the
    // page.
    Rows rows{{"Site Name:", "Well field"},
              {"Log Name:", "Well7"},
              {"Log Type:", logType},
              {"", ""},
              {"Start Time:", "Manual Start"}};
    // A step test ends with its last step, so it has neither the stop row nor the blank row after
    // it; its specifics follow the start time directly.
    if (logType != "Step Test") {
        rows.insert(rows.end(), {{"Scheduled Stop Time:", "None"}, {"", ""}});
    }
    return rows;
}

// Strings the blocks of rows together in the given order, blank rows included. Taking an
// initializer list of Rows lets a case mix named blocks with rows written in braces.
Rows Join(std::initializer_list<Rows> parts)
{
    Rows all;
    for (const Rows& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// One configuration with the rows it must give. The setUp function changes a configuration that
// already has its site and log name.
struct SummaryCase
{
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    std::function<void(CLogConfigurationData_s&)> setUp;
    Rows rows;
};

// Pressure and temperature of the level instrument's sensor, the parameter section they give.
const Rows kPressureAndTemperature{{"Logged Parameters:", ""},
                                   {"    Pres(G) 69ft", ""},
                                   {"       Pressure", "PSI"},
                                   {"       Temperature", "C"},
                                   {"", ""}};

void LogPressureAndTemperature(CLogConfigurationData_s& config)
{
    // The values are sensor connection, sensor id, parameter number, parameter id and unit id.
    // Parameter 2 in unit 17 is the pressure in PSI, parameter 1 in unit 1 the temperature in C.
    config.AddParameter({1, 4, 1, 2, 17});
    config.AddParameter({1, 4, 2, 1, 1});
}

// A Linear log of 15 minutes of the level parameter alone, of that id and unit.
void LogLevel(CLogConfigurationData_s& config, uint16_t parameterId, uint16_t unitId)
{
    config.logType = 1;
    config.linearInterval = {0, 0, 15};
    config.AddParameter({1, 4, 3, parameterId, unitId});
    config.levelSetup.levelSubCategory = parameterId;
    // The mode goes with the parameter: 3 and 4 keep their own number, and the elevation, id 5 in
    // the cases below, takes 7.
    config.levelSetup.measurementMode = parameterId == 3 ? 3 : parameterId == 4 ? 4 : 7;
}

// The rows of such a log up to the level settings' output row: the parameter's name, the output's.
Rows LevelHead(const QString& parameter, const QString& output, const QString& unit)
{
    // The output's name stands in the value column beside an empty caption. The gravity and
    // reference rows differ between the cases and are added by them.
    return Join({Head("Linear"),
                 {{"Log Type Specifics:", ""},
                  {"Log Interval", "Days: 0 Hours: 0 Minutes: 15"},
                  {"", ""},
                  {"Logged Parameters:", ""},
                  {"    Pres(G) 69ft", ""},
                  {"       " + parameter, unit},
                  {"", ""},
                  {"Level Settings:", ""},
                  {"", output}}});
}

// The rows are built during static initialisation, in the order of definition within this source
// file, so kPressureAndTemperature must stay defined above the table that copies it.
const SummaryCase kSummaryCases[] = {
    {"LinearOverwritingWhenFull",
     [](CLogConfigurationData_s& c) {
         c.logType = 1;
         // Gives the extra row with an empty caption between the head and the specifics.
         c.wrap = 1;
         c.linearInterval = {1, 2, 1};
         LogPressureAndTemperature(c);
     },
     Join({Head("Linear"),
           {{"", "Overwrite when full"},
            {"", ""},
            {"Log Type Specifics:", ""},
            {"Log Interval", "Days: 1 Hours: 2 Minutes: 1"},
            {"", ""}},
           kPressureAndTemperature})},
    {"LinearAverage",
     [](CLogConfigurationData_s& c) {
         c.logType = 2;
         c.linearAverageInterval = {0, 0, 5};
         c.averagingMinutes = 0;
         // The time between measurements gets a row of its own, in minutes and seconds, apart from
         // the logging interval.
         c.averagingSeconds = 30;
         c.averagingSampleCount = 10;
         LogPressureAndTemperature(c);
     },
     Join({Head("Linear Average"),
           {{"Log Type Specifics:", ""},
            {"Log Interval", "Days: 0 Hours: 0 Minutes: 5"},
            {"Sample Interval", "Minutes: 0 Seconds: 30"},
            {"Samples Averaged", "10"},
            {"", ""}},
           kPressureAndTemperature})},
    {"FastLinearInMilliseconds",
     [](CLogConfigurationData_s& c) {
         c.logType = 3;
         c.fastLinearValue = 250;
         // Unit 2 is milliseconds and unit 1, in the next case, seconds. The unit picks the
         // caption before the number; the number itself is not converted.
         c.fastLinearUnit = 2;
         LogPressureAndTemperature(c);
     },
     Join({Head("Fast Linear"),
           {{"Log Type Specifics:", ""}, {"Log Interval", "Milliseconds: 250"}, {"", ""}},
           kPressureAndTemperature})},
    {"FastLinearInSeconds",
     [](CLogConfigurationData_s& c) {
         c.logType = 3;
         c.fastLinearValue = 5;
         c.fastLinearUnit = 1;
         LogPressureAndTemperature(c);
     },
     Join({Head("Fast Linear"),
           {{"Log Type Specifics:", ""}, {"Log Interval", "Seconds: 5"}, {"", ""}},
           kPressureAndTemperature})},
    {"StepLinearHasNoStopRow",
     [](CLogConfigurationData_s& c) {
         c.logType = 4;
         // 93784 s are 1 day, 2 hours, 3 minutes and 4 seconds; the 4 seconds are not shown. The
         // interval of 90000 ms is no whole number of minutes and shows as 90 seconds.
         c.AddStep({90000, 93784});
         // 3600000 ms is exactly one hour and shows as such. The step page would refuse an
         // interval longer than the step's 600 s; the summary lists what it is given.
         c.AddStep({3600000, 600});
         // 1500 ms is no whole number of seconds, so it stays in milliseconds. The duration of 0,
         // a step that lasts to the end, is shown as plain zeros.
         c.AddStep({1500, 0});
         LogPressureAndTemperature(c);
     },
     Join({Head("Step Test"),
           {{"Log Type Specifics:", ""},
            {"Steps", "3"},
            {"Step: 1 Duration: ", "Days: 1 Hours: 2 Minutes: 3"},
            {"Interval", "Seconds: 90"},
            {"Step: 2 Duration: ", "Days: 0 Hours: 0 Minutes: 10"},
            {"Interval", "Hours: 1"},
            {"Step: 3 Duration: ", "Days: 0 Hours: 0 Minutes: 0"},
            {"Interval", "Milliseconds: 1500"},
            {"Step logging method: Linear", ""},
            {"", ""}},
           kPressureAndTemperature})},
    {"TrueLogarithmic",
     [](CLogConfigurationData_s& c) {
         c.logType = 5;
         c.wrap = 1; // not shown: only Linear and Linear Average overwrite
         c.logarithmicInterval = {0, 1, 30};
         LogPressureAndTemperature(c);
     },
     Join({Head("True Logarithmic"),
           {{"Log Type Specifics:", ""}, {"Max Interval", "Days: 0 Hours: 1 Minutes: 30"}, {"", ""}},
           kPressureAndTemperature})},
    {"EventWithEveryTrigger",
     [](CLogConfigurationData_s& c) {
         c.logType = 6;
         c.eventMonitorInterval = {0, 0, 1};
         // Joined with the interval above into one row, with the seconds after the minutes.
         c.eventMonitorSeconds = 30;
         // Connection, sensor, parameter number and unit together give the text of the event
         // parameter. Here the unit is spelled out, while the parameter section shows its short
         // form.
         c.eventSensorConnection = 1;
         c.eventSensorId = 4;
         c.eventParameterNumber = 1;
         c.eventUnitsId = 17;
         c.eventChecks = {1, 1, 1};
         // High, low and change, in the order of the checks above. They are shown without needless
         // zeros: 10.0 as 10.
         c.eventThresholds = {10.0f, 2.5f, 0.5f};
         // 1 compares a change with the last logged value, which the row after the triggers
         // states.
         c.eventOption = 1;
         c.eventSampleCount = 60;
         LogPressureAndTemperature(c);
     },
     Join({Head("Event"),
           {{"Log Type Specifics:", ""},
            {"Sample Interval", "Days: 0 Hours: 0 Minutes: 1 Seconds: 30"},
            {"    Record at measurement interval when:", ""},
            {"Event Parameter", "Pres(G) 69ft - Pressure (pounds per square inch)"},
            {"High Trigger", "10"},
            {"Low Trigger", "2.5"},
            {"Change Trigger", "0.5"},
            {"Change compare to last logged value.", ""},
            {"Log Data Every", "Measurements: 60"},
            {"", ""}},
           kPressureAndTemperature})},
    {"DepthToWaterSetToTheFirstReading",
     [](CLogConfigurationData_s& c) {
         LogLevel(c, 4, 38);
         c.levelSetup.specificGravity = 1.012f;
         // Mode 1 sets the first logged value to the offset, so the row shows 2.25 in the
         // parameter's unit. The reference value of 9 is there to show that it is not picked up.
         c.levelSetup.levelReferenceMode = 1;
         c.levelSetup.levelOffset = 2.25f;
         c.levelSetup.levelReferenceValue = 9.0f;
     },
     Join({LevelHead("Level Depth To Water", "Depth To Water", "ft"),
           {{"Specific Gravity", "1.012"}, {"Set first logged value to offset", "2.25 (ft)"}}})},
    {"ElevationWithADynamicFactorAndAReminder",
     [](CLogConfigurationData_s& c) {
         LogLevel(c, 5, 35);
         // A dynamic factor puts its own row in the place of the one for the fixed specific
         // gravity, and keeps its six decimals.
         c.levelSetup.dynamicSpecificGravityFactor = 0.999951f;
         // Mode 3 alone gives no reference row, as the next case shows; with remindMeLater set it
         // gives the reminder.
         c.levelSetup.levelReferenceMode = 3;
         c.levelSetup.remindMeLater = 1;
     },
     Join({LevelHead("Level Surface Elevation", "Surface Elevation", "m"),
           {{"    Dynamic Specific Gravity Factor:", "0.999951"}, {"Level reference:", "Level Reminder"}}})},
    {"DepthWithANewReferenceHasNoReferenceRow",
     [](CLogConfigurationData_s& c) {
         LogLevel(c, 3, 35);
         c.levelSetup.specificGravity = 0.999f;
         c.levelSetup.levelReferenceMode = 3;
         // Must not appear anywhere: with mode 3 and no reminder the list ends with the specific
         // gravity.
         c.levelSetup.levelReferenceValue = 4.5f;
     },
     Join({LevelHead("Depth", "Depth of Probe", "m"), {{"Specific Gravity", "0.999"}}})},
};

// Joins the wizard fixture, with its instrument and configuration, to the table of cases.
class SummaryRows : public WizardPageTest, public ::testing::WithParamInterface<SummaryCase>
{
protected:
    // Reads the list back as pairs of caption (column 0) and value (column 1), blank rows
    // included, so that spacing is compared too.
    Rows Shown(CDlgWizardLogSetupSummary& page) const
    {
        Rows rows;
        for (int i = 0; i < page.List().GetItemCount(); ++i) {
            rows.emplace_back(page.List().GetItemText(i, 0), page.List().GetItemText(i, 1));
        }
        return rows;
    }
};

// The configuration has to be complete before UpdatePage(0), which builds the rows from it.
TEST_P(SummaryRows, ListTheConfigurationRowByRow)
{
    ConnectTo(1);
    config.site.name = u"Well field";
    config.logName = u"Well7";
    GetParam().setUp(config);
    auto page = MakePage<CDlgWizardLogSetupSummary>();
    ASSERT_TRUE(page->UpdatePage(0));
    const Rows shown = Shown(*page);
    const Rows& expected = GetParam().rows;
    for (size_t i = 0; i < std::max(shown.size(), expected.size()); ++i) {
        const auto row = [](const Rows& rows, size_t at) {
            return at < rows.size() ? (rows[at].first + " | " + rows[at].second).toStdString()
                                    : std::string("<none>");
        };
        EXPECT_EQ(row(shown, i), row(expected, i)) << "row " << i;
    }
    // Filling again rebuilds the list rather than adding to it.
    ASSERT_TRUE(page->UpdatePage(0));
    EXPECT_EQ(Shown(*page).size(), shown.size());
}

// Runs the test once for each entry of the table, named after the entry instead of its index.
INSTANTIATE_TEST_SUITE_P(Configurations, SummaryRows, ::testing::ValuesIn(kSummaryCases),
                         [](const ::testing::TestParamInfo<SummaryCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace summary_page_test

namespace summary_page_test {

// On the multiparameter sonde each logged parameter stands under the name of its own sensor, in the
// logged order: DO and its temperature under the DO sensor, pH under the pH sensor, the DO sensor's
// saturation under its own sensor again after them.
class SondeSummary : public WizardPageTest
{
};

// The sensor's name is repeated whenever the sensor changes from one logged parameter to the next,
// so one sensor can head two groups.
TEST_F(SondeSummary, EachParameterStandsUnderItsOwnSensor)
{
    ConnectTo(18);
    config.site.name = u"Well field";
    config.logName = u"Well7";
    config.logType = 1;
    // Connection 1 is logged twice, then connection 4, then connection 1 again. The return to the
    // first sensor tells grouping by order from grouping by sensor.
    config.AddParameter({1, 42, 1, 20, 117});
    config.AddParameter({1, 42, 2, 1, 1});
    config.AddParameter({4, 27, 1, 17, 145});
    config.AddParameter({1, 42, 3, 21, 177});
    std::vector<CSensor_s> sensors;
    // The expected sensor names come from the connected instrument itself, so the test depends on
    // the ports and not on the names' wording.
    services.CopySensorList(sensors);
    const auto sensorRow = [&sensors](uint16_t port) {
        for (const CSensor_s& sensor : sensors) {
            if (sensor.sensorPort == port) {
                return std::pair<QString, QString>("    " + ToQString(sensor.sensorTypeText), "");
            }
        }
        // A port without a sensor gives a text that no row of the list should match, so the
        // comparison fails visibly.
        return std::pair<QString, QString>("<no sensor>", "");
    };
    // Names and units are looked up by id; what is tested is which row stands where, with its
    // indent.
    const auto parameterRow = [](uint16_t parameterId, uint16_t unitId) {
        return std::pair<QString, QString>("       " + ToQString(ParameterIdToText(parameterId)),
                                           ToQString(UnitIdToText(unitId)));
    };
    auto page = MakePage<CDlgWizardLogSetupSummary>();
    ASSERT_TRUE(page->UpdatePage(0));
    Rows shown;
    for (int i = 0; i < page->List().GetItemCount(); ++i) {
        shown.emplace_back(page->List().GetItemText(i, 0), page->List().GetItemText(i, 1));
    }
    const auto logged =
        std::find(shown.begin(), shown.end(), std::pair<QString, QString>("Logged Parameters:", ""));
    // Must hold before the iterator is advanced past the heading below.
    ASSERT_NE(logged, shown.end());
    // The second parameter follows under the same sensor without a new heading. The blank row at
    // the end shows that nothing more belongs to the section.
    const Rows expected{sensorRow(1),          parameterRow(20, 117), parameterRow(1, 1),    sensorRow(4),
                        parameterRow(17, 145), sensorRow(1),          parameterRow(21, 177), {"", ""}};
    EXPECT_EQ(
        Rows(logged + 1, std::min(logged + 1 + static_cast<std::ptrdiff_t>(expected.size()), shown.end())),
        expected);
    // If both sensors had the same name, the comparison above could not tell under which of them a
    // parameter stands.
    EXPECT_NE(sensorRow(1), sensorRow(4));
}

} // namespace summary_page_test
