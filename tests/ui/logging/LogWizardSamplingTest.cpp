// Each logging method set up through the wizard on the test instrument: the values typed on the
// method's page, Finish, and the log set-up read back from the instrument, as a log file and as the
// wizard's record, with the entries kept.

#include "LogWizardFixture.h"

#include "ui/logging/CDlgWizardLogSetupSamplingRateEvent.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateFastLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateStepLinear.h"
#include "ui/logging/LogSamplingRules.h"
#include "ui/logging/SamplingPageControls.h"

namespace log_wizard_sampling_test {

using namespace log_wizard;

using EventPage = CDlgWizardLogSetupSamplingRateEvent;
using StepPage = CDlgWizardLogSetupSamplingRateStepLinear;
using AveragePage = CDlgWizardLogSetupSamplingRateLinearAverage;
using FastLinearPage = CDlgWizardLogSetupSamplingRateFastLinear;
using Interval = DaysHoursMinutesEdits;

// One logging method's row in the table: fill runs inside the modal wizard, on the sampling page,
// and check runs after Finish. The test calls check twice with the same log file but a different
// record, so a check may compare only fields that hold the same value in the kept entries and in
// the read-back set-up.
struct MethodCase
{
    const char* name;
    // Also picks the radio on the method page, at index logType - 1, so it starts at 1; the kept
    // entries are looked up by it too.
    uint16_t logType;
    // Written to every sensor of the test instrument before the connection; 250 in the fast linear
    // case, 1000 in the others.
    uint16_t fastestMs;
    // Types the values on the method's page.
    std::function<void(QWidget& page)> fill;
    // What the instrument holds, with the wizard's record: the entries kept, then the set-up read back.
    std::function<void(const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& record)> check;
};

// Takes text rather than numbers, so a case can type values beyond a field's usual range, such as
// 25 hours or 61 minutes.
void FillInterval(QWidget& page, const char* days, const char* hours, const char* minutes)
{
    SetText(page, Interval::kDaysEdit, days);
    SetText(page, Interval::kHoursEdit, hours);
    SetText(page, Interval::kMinutesEdit, minutes);
}

const MethodCase kMethodCases[] = {
    {"Linear", 1, 1000, [](QWidget& page) { FillInterval(page, "0", "25", "61"); },
     [](const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& stored) {
         LogIntervalSetting linear;
         ASSERT_EQ(log.GetLinearSettings(linear), 0u);
         // 61 minutes carry over to 1 hour 1 minute and 26 hours to 1 day 2 hours: 86400 + 7200 +
         // 60 = 93660 s. The record below holds the same span in carried form, not as typed.
         EXPECT_EQ(linear.intervalMs, 93660000u);
         EXPECT_EQ(stored.linearInterval, (WizardInterval_s{1, 2, 1}));
     }},
    {"TrueLogarithmic", 5, 1000, [](QWidget& page) { FillInterval(page, "0", "25", "61"); },
     [](const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& stored) {
         LogIntervalSetting cutoff;
         // Only the top bit counts as failure here, so another non-zero result passes, whereas the
         // linear settings must return exactly 0.
         ASSERT_EQ(log.GetLogarithmicSettings(cutoff) & 0x80000000u, 0u);
         EXPECT_EQ(cutoff.intervalMs, 93660000u);
         EXPECT_EQ(stored.logarithmicInterval, (WizardInterval_s{1, 2, 1}));
     }},
    {"FastLinearInSecondsOnAFastInstrument", 3, 250,
     [](QWidget& page) {
         Choose(page, FastLinearPage::kUnitList, FastLinearPage::kSeconds);
         SetText(page, FastLinearPage::kIntervalEdit, "5");
     },
     [](const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& stored) {
         LogIntervalSetting fast;
         ASSERT_EQ(log.GetLinearSettings(fast), 0u);
         EXPECT_EQ(fast.intervalMs, 5000u);
         // The record keeps the unit and the number as entered, while the log file holds their
         // product in milliseconds, 5 s as 5000.
         EXPECT_EQ(stored.fastLinearUnit, FastLinearPage::kSeconds);
         EXPECT_EQ(stored.fastLinearValue, 5u);
     }},
    {"LinearAverage", 2, 1000,
     [](QWidget& page) {
         SetText(page, AveragePage::kSamplesEdit, "10");
         SetText(page, AveragePage::kMeasurementMinutesEdit, "0");
         SetText(page, AveragePage::kMeasurementSecondsEdit, "30");
         FillInterval(page, "0", "0", "5");
     },
     [](const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& stored) {
         LinearAverageSetting average;
         ASSERT_EQ(log.GetLinearAverageSettings(average), 0u);
         // The log interval is in milliseconds, 5 minutes being 300000, but the sample interval
         // below is in seconds. Ten samples at 30 s fill the 300 s exactly, and 288 logs a day of
         // ten samples give the 2880 readings.
         EXPECT_EQ(average.logIntervalMs, 300000u);
         EXPECT_EQ(average.samplesAveraged, 10);
         EXPECT_EQ(average.sampleIntervalS, 30);
         EXPECT_EQ(stored.averagingSampleCount, 10u);
     }},
    {"StepLinearOneStep", 4, 1000,
     [](QWidget& page) {
         SetText(page, StepPage::kDaysEdit, "1");
         SetText(page, StepPage::kHoursEdit, "2");
         SetText(page, StepPage::kMinutesEdit, "3");
         Choose(page, StepPage::kUnitList, kStepSeconds);
         SetText(page, StepPage::kIntervalEdit, "90");
         // Clicked last, when every field of the step has its value, since the check expects a
         // single step holding all of them.
         FindControl<QAbstractButton>(&page, StepPage::kUpdateButton)->click();
     },
     [](const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& stored) {
         CDynArray<LogIntervalSetting> steps;
         // Starts at 1 so that the 0 expected below must have been written by GetSteps.
         uint32_t logarithmic = 1;
         ASSERT_EQ(log.GetSteps(steps, logarithmic), 0u);
         ASSERT_EQ(steps.GetCount(), 1u);
         // The interval is in milliseconds, 90 s being 90000, and the duration in seconds: 86400 +
         // 7200 + 180 = 93780.
         EXPECT_EQ(steps[0], (LogIntervalSetting{90000, 93780}));
         EXPECT_EQ(logarithmic, 0u);
         EXPECT_EQ(stored.GetStepCount(), 1);
     }},
    {"EventAboveTenOrChangedByHalf", 6, 1000,
     [](QWidget& page) {
         SetText(page, EventPage::kDaysEdit, "0");
         SetText(page, EventPage::kHoursEdit, "0");
         SetText(page, EventPage::kMinutesEdit, "0");
         SetText(page, EventPage::kSecondsEdit, "90");
         SetChecked(page, EventPage::kGreaterThanBox, true);
         SetText(page, EventPage::kGreaterThanEdit, "10");
         SetChecked(page, EventPage::kChangesByBox, true);
         SetText(page, EventPage::kChangesByEdit, "0.5");
     },
     [](const TWSystem::CTWLogFile& log, const CLogConfigurationData_s& stored) {
         EventLogSetting event;
         ASSERT_EQ(log.GetEventSettings(event), 0u);
         EXPECT_EQ(event.sampleIntervalMs, 90000u);
         EXPECT_EQ(event.flags, 5);
         // No field typed above gives this number; it pins a value that the set-up supplies
         // itself.
         EXPECT_EQ(event.samplesPerDefaultLog, 60);
         // 10 and 0.5 are exact in binary floating point, so plain equality holds; a trigger such
         // as 0.1 would need a float literal to compare.
         EXPECT_EQ(event.highTrigger, 10.0f);
         EXPECT_EQ(event.changeTrigger, 0.5f);
         // The 90 seconds typed are split in the record into 1 minute here and the 30 seconds left
         // over below.
         EXPECT_EQ(stored.eventMonitorInterval, (WizardInterval_s{0, 0, 1}));
         EXPECT_EQ(stored.eventMonitorSeconds, 30u);
     }},
};

class LogWizardMethods : public LogWizardTest, public ::testing::WithParamInterface<MethodCase>
{
};

TEST_P(LogWizardMethods, TheInstrumentHoldsWhatTheMethodsPageTook)
{
    const MethodCase& c = GetParam();
    velsim::InstrumentDescription desc = Instrument({});
    // The description must be complete before ShowWith, which connects to the instrument it
    // describes.
    for (velsim::SensorDescription& sensor : desc.sensors) {
        sensor.fastestMs = c.fastestMs;
    }
    desc.device.logTypes = {1, {2, 2}, 3, {4, 2}, 5, {6, 2}};
    ShowWith(desc);
    // Linear Average takes 2880 readings a day: the question is answered Yes.
    prompts.QueueAnswers({kMessageBoxIdYes});
    const int result = RunWizard([&](CDlgWizardLogSetupBase& w) {
        WalkToSampling(w, c.logType, {1, 2});
        // A failed assertion leaves only this lambda; RunWizard then cancels the wizard if it is
        // still showing, and the result check after it stops the test.
        ASSERT_EQ(w.Configuration().logType, c.logType);
        c.fill(*w.PageOfStep(kStepSampling));
        NextToSummaryAndFinish(w);
    });
    // The last box's text goes into the failure message; the empty test is needed because back()
    // on an empty list is undefined.
    ASSERT_EQ(result, QDialog::Accepted) << (BoxTexts().empty() ? "" : BoxTexts().back().toStdString());
    TWSystem::CTWLogFile log;
    ReadBack(log);
    EXPECT_EQ(log.GetLogType(), c.logType);
    {
        // The inner block ends this trace before the second check, so a failure names the record
        // it came from.
        SCOPED_TRACE("the entries kept");
        c.check(log, StoredEntries(c.logType));
    }
    CLogConfigurationData_s programmed;
    ASSERT_EQ(services.GetLogConfiguration(wizard->GetLogNumber(), programmed), 0u);
    EXPECT_EQ(programmed.logType, c.logType);
    SCOPED_TRACE("the set-up read back");
    c.check(log, programmed);
}

INSTANTIATE_TEST_SUITE_P(Methods, LogWizardMethods, ::testing::ValuesIn(kMethodCases),
                         [](const ::testing::TestParamInfo<MethodCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here, and
                             // each name must be unique within the suite.
                             return std::string(info.param.name);
                         });

TEST_F(LogWizardTest, OpensAndCancelsWithoutABox)
{
    ShowWith(Instrument({}));
    const int result = RunWizard([](CDlgWizardLogSetupBase& w) { w.OnCancelWizard(); });
    EXPECT_EQ(result, QDialog::Rejected);
    // Gathers the box texts so that a failure says what was shown, not just how many.
    std::string shown;
    for (const QString& text : BoxTexts()) {
        shown += "\n  " + text.toStdString();
    }
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().size() << " boxes:" << shown;
}

} // namespace log_wizard_sampling_test
