// The sampling pages of the log set-up wizard against the test instrument: what each stores and
// programs, the checks in their order, and the readings-per-day question.

#include "WizardPageFixture.h"

#include "controls/CComboBoxExt.h"
#include "controls/CListCtrlEx.h"
#include "foundation/SystemStringTable.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateEvent.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateFastLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinear.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLinearAverage.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateLogarithmic.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateStepLinear.h"
#include "support/ScopedLanguage.h"
#include "ui/logging/LogSamplingRules.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QRadioButton>
#include <QTest>

namespace {

using LinearPage = CDlgWizardLogSetupSamplingRateLinear;
using FastLinearPage = CDlgWizardLogSetupSamplingRateFastLinear;
using AveragePage = CDlgWizardLogSetupSamplingRateLinearAverage;
using EventPage = CDlgWizardLogSetupSamplingRateEvent;
using StepPage = CDlgWizardLogSetupSamplingRateStepLinear;
using IntervalFields = DaysHoursMinutesEdits;

// The count in the text is fixed, so it matches an interval of nine minutes: 1440 / 9 = 160. The
// Linear and the Event test both type nine minutes before they compare the last box with it;
// another interval there needs another text here.
constexpr const char* kSamplingReadingsQuestion =
    "The selected configuration will take 160 readings per day. This may "
    "cause excessive battery use if external power is not used. Continue?";

// Gathers the item texts in list order. A control that is not found gives an empty list, so the
// caller's comparison fails instead of the test crashing on a null pointer.
QStringList SamplingComboTexts(QWidget& page, int id)
{
    QStringList texts;
    auto* combo = FindControl<CComboBoxExt>(&page, id);
    for (int i = 0; combo && i < combo->count(); ++i) {
        texts << combo->itemText(i);
    }
    return texts;
}

// Brings a check box or radio button to the wanted state by clicking it, and leaves it alone when
// it is there already. A click, unlike setChecked, also emits clicked, so page code tied to that
// signal runs. The ASSERT ends just this helper: the calling test goes on after a missing control.
void CheckBox(QWidget& page, int id, bool on)
{
    auto* box = FindControl<QAbstractButton>(&page, id);
    ASSERT_NE(box, nullptr) << id;
    if (box->isChecked() != on) {
        box->click();
    }
}

} // namespace

// UpdatePage(0) fills the controls from the configuration; UpdatePage(1) reads them back, checks
// them, stores them and programs the instrument, and returns false when the page has to stay.
TEST_F(WizardPageTest, LinearNormalisesTheIntervalAndProgramsItInMilliseconds)
{
    ConnectTo(1);
    auto page = MakePage<LinearPage>();
    ASSERT_TRUE(page->UpdatePage(0));
    EXPECT_EQ(Text(*page, IntervalFields::kMinutesEdit), "15");
    Type(*page, IntervalFields::kDaysEdit, "0");
    Type(*page, IntervalFields::kHoursEdit, "25");
    Type(*page, IntervalFields::kMinutesEdit, "61");
    ASSERT_TRUE(page->UpdatePage(1));
    // 61 minutes carry one hour and leave 1; 25 + 1 = 26 hours carry one day and leave 2. Hence
    // one day, two hours, one minute.
    EXPECT_EQ(config.linearInterval, (WizardInterval_s{1, 2, 1}));
    ASSERT_EQ(Programmed().sampling.intervals.GetCount(), 1u);
    // 1 day 2 hours 1 minute are 1561 minutes, and 1561 * 60000 = 93660000 ms.
    EXPECT_EQ(Programmed().sampling.intervals[0].intervalMs, 93660000u);
    EXPECT_TRUE(prompts.Boxes().empty());

    // The values just outside the range: 40 days are 40 * 1440 = 57600 minutes, so 57601 is one
    // minute too many, and 0 is one too few.
    for (const char* minutes : {"0", "57601"}) {
        Type(*page, IntervalFields::kDaysEdit, "0");
        Type(*page, IntervalFields::kHoursEdit, "0");
        Type(*page, IntervalFields::kMinutesEdit, minutes);
        EXPECT_FALSE(page->UpdatePage(1)) << minutes;
        EXPECT_EQ(LastBox(), "Please enter a value for sampling rate between 1 minute and 40 days.");
        EXPECT_EQ(LastBoxStyle() & kMessageBoxIconMask, kMessageBoxIconWarning);
    }
    // The upper bound itself is accepted: exactly 40 days.
    Type(*page, IntervalFields::kDaysEdit, "40");
    Type(*page, IntervalFields::kMinutesEdit, "0");
    EXPECT_TRUE(page->UpdatePage(1));
}

// The question about many readings comes after the range check has passed, and a No makes
// UpdatePage(1) return false just as a failed check does.
TEST_F(WizardPageTest, LinearOnASondeAsksAboutManyReadingsAndNoKeepsTheFieldsAsTyped)
{
    ConnectTo(5);
    auto page = MakePage<LinearPage>();
    page->UpdatePage(0);
    Type(*page, IntervalFields::kDaysEdit, "0");
    Type(*page, IntervalFields::kHoursEdit, "0");
    Type(*page, IntervalFields::kMinutesEdit, "9");
    // The answer has to be queued before UpdatePage(1), because the box is answered while that
    // call is still running.
    prompts.QueueAnswers({kMessageBoxIdNo});
    EXPECT_FALSE(page->UpdatePage(1));
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(LastBox(), kSamplingReadingsQuestion);
    EXPECT_EQ(LastBoxStyle(), kMessageBoxYesNo | kMessageBoxIconQuestion);
    // The interval is stored before the question is put, so the configuration holds the nine
    // minutes although the page was not left.
    EXPECT_EQ(config.linearInterval, (WizardInterval_s{0, 0, 9}));

    // 1440 / 10 = 144 readings a day. The count of boxes stays at the one from the first attempt,
    // which shows that this pass asked nothing.
    Type(*page, IntervalFields::kMinutesEdit, "10");
    EXPECT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(prompts.Boxes().size(), 1u) << "144 readings a day ask nothing";
}

// Two separate rules for the interval fields: an empty one is turned into 0 when the focus leaves
// it, while a text that cannot be read as an integer stays until Next and is then prompted for.
TEST_F(WizardPageTest, AnEmptyFieldShowsZeroWhenLeftAndANonNumberIsPromptedFor)
{
    ConnectTo(1);
    auto page = MakePage<CDlgWizardLogSetupSamplingRateLogarithmic>();
    page->show();
    page->UpdatePage(0);
    QLineEdit* hours = FindControl<QLineEdit>(page.get(), IntervalFields::kHoursEdit);
    hours->setFocus();
    hours->clear();
    FindControl<QLineEdit>(page.get(), IntervalFields::kMinutesEdit)->setFocus();
    // Qt delivers focus events from setFocus only in an active window, which a test run may not
    // have. Sending the event by hand makes the field see the loss of focus either way.
    QFocusEvent leave(QEvent::FocusOut);
    QCoreApplication::sendEvent(hours, &leave);
    EXPECT_EQ(hours->text(), "0");

    // With the hours already at 0, all three fields are now zero. That total is below one minute
    // and gives the range prompt with this page's own name for the value.
    Type(*page, IntervalFields::kMinutesEdit, "0");
    Type(*page, IntervalFields::kDaysEdit, "0");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Please enter a value for linear cutoff interval between 1 minute and 40 days.");
    // Eleven digits do not fit a 32-bit integer, whose largest value is 2147483647. The text is
    // therefore prompted for as not being an integer, before any range is looked at.
    Type(*page, IntervalFields::kDaysEdit, "99999999999");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Please enter an integer.");
}

TEST_F(WizardPageTest, FastLinearOffersMillisecondsOnlyOnAFastInstrument)
{
    // The second argument is the instrument's fastest interval in milliseconds. It decides whether
    // the page offers milliseconds and where its ranges begin.
    ConnectTo(1, 250);
    config.logType = 3;
    auto page = MakePage<FastLinearPage>();
    EXPECT_EQ(SamplingComboTexts(*page, FastLinearPage::kUnitList), (QStringList{"Milliseconds", "Seconds"}));
    // The unit list is filled when the page is made, but unit and value are read from the
    // configuration by UpdatePage(0), so setting them between the two is early enough.
    config.fastLinearUnit = FastLinearPage::kMilliseconds;
    // One below the fastest interval of 250 ms, so the unchanged page is refused; 250 itself is
    // then accepted.
    config.fastLinearValue = 249;
    page->UpdatePage(0);
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(),
              "Please enter a value for log interval either between\n1 and 60 seconds\n Or\n250 and "
              "999 milliseconds.");
    EXPECT_EQ(LastBoxStyle() & kMessageBoxIconMask, kMessageBoxIconWarning);
    Type(*page, FastLinearPage::kIntervalEdit, "250");
    EXPECT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(Programmed().sampling.intervals[0].intervalMs, 250u);
}

// A fastest interval of 2000 ms leaves no room for milliseconds below one second, so the unit is
// missing from the list and the lower bound in seconds becomes 2000 / 1000 = 2.
TEST_F(WizardPageTest, FastLinearOnASlowInstrumentTakesWholeSecondsFromTheFastest)
{
    ConnectTo(1, 2000);
    config.logType = 3;
    // A saved choice this instrument cannot carry out. Filling the page replaces it with the
    // fastest interval in seconds, in the field and, for the unit, in the configuration too.
    config.fastLinearUnit = FastLinearPage::kMilliseconds;
    config.fastLinearValue = 500;
    auto page = MakePage<FastLinearPage>();
    EXPECT_EQ(SamplingComboTexts(*page, FastLinearPage::kUnitList), (QStringList{"Seconds"}));
    page->UpdatePage(0);
    EXPECT_EQ(Text(*page, FastLinearPage::kIntervalEdit), "2") << "milliseconds saved for another instrument";
    EXPECT_EQ(config.fastLinearUnit, FastLinearPage::kSeconds);
    Type(*page, FastLinearPage::kIntervalEdit, "1");
    EXPECT_FALSE(page->UpdatePage(1));
    // The prompt keeps its line break after the seconds, but the part about milliseconds is left
    // out.
    EXPECT_EQ(LastBox(), "Please enter a value for log interval either between\n2 and 60 seconds\n");
    Type(*page, FastLinearPage::kIntervalEdit, "60");
    EXPECT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(Programmed().sampling.intervals[0].intervalMs, 60000u);
}

// The largest sample count depends on the version of log type 2 the instrument reports: 20 at
// version 1, 600 at version 2. Each pass tries one above the limit, then the limit itself.
TEST_F(WizardPageTest, LinearAverageSamplesFollowTheVersionOfLogType2)
{
    for (const auto& [version, most] : {std::pair<uint16_t, int>{1, 20}, std::pair<uint16_t, int>{2, 600}}) {
        // The third argument lists the log types the instrument supports; a pair gives the type
        // and its version.
        ConnectTo(1, 1000, {1, {2, version}});
        auto page = MakePage<AveragePage>();
        page->UpdatePage(0);
        Type(*page, AveragePage::kMeasurementMinutesEdit, "0");
        Type(*page, AveragePage::kMeasurementSecondsEdit, "1");
        // One day is far longer than 600 measurements one second apart, so the check that the
        // interval holds the measurements cannot get in before the count's range.
        Type(*page, IntervalFields::kDaysEdit, "1");
        Type(*page, AveragePage::kSamplesEdit, QString::number(most + 1));
        EXPECT_FALSE(page->UpdatePage(1));
        EXPECT_EQ(LastBox(),
                  QStringLiteral("Please enter a value for number of samples to average between 2 and %1.")
                      .arg(most));
        Type(*page, AveragePage::kSamplesEdit, QString::number(most));
        EXPECT_TRUE(page->UpdatePage(1)) << LastBox().toStdString();
        // The next pass connects an instrument with another version, so this one is let go first.
        services.Disconnect();
    }
}

// Typed key by key: a count with a decimal sign, or none at all, is refused with the count's range in the
// language; what is typed whole is what the instrument gets.
TEST_F(WizardPageTest, LinearAverageRefusesAnEmptyOrDecimalCountWithItsRangeAndTakesTheTypedOne)
{
    // One connection serves all languages; the page is made anew in each pass, while its language
    // is in force.
    ConnectTo(1, 1000, {1, {2, 2}});
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        auto page = MakePage<AveragePage>();
        page->show();
        page->UpdatePage(0);
        Type(*page, AveragePage::kMeasurementMinutesEdit, "0");
        Type(*page, AveragePage::kMeasurementSecondsEdit, "1");
        Type(*page, IntervalFields::kDaysEdit, "1");
        QLineEdit* samples = FindControl<QLineEdit>(page.get(), AveragePage::kSamplesEdit);
        // Sends real key events, so whatever the field does with single keys takes part. Backspace
        // on the selected text empties the field first; with an empty string nothing follows, and
        // the field stays empty.
        auto typeKeys = [samples](const QString& keys) {
            samples->setFocus();
            samples->selectAll();
            QTest::keyClick(samples, Qt::Key_Backspace);
            QTest::keyClicks(samples, keys);
        };
        // 601 is one above the limit of version 2. Its box gives the range prompt in the current
        // language, so the texts below can be compared with it without a table of translations.
        typeKeys("601");
        EXPECT_FALSE(page->UpdatePage(1));
        const QString rangeBox = LastBox();
        // One decimal sign of the language, a point, two signs, and nothing at all.
        for (const QString& refused :
             {"1" + sign + "5", QString("1.5"), QString("1") + sign + "0" + sign + "1", QString()}) {
            // A marker value that none of the refused texts could yield. If it is still there
            // after UpdatePage(1), the count was not stored, unlike the intervals, which are
            // stored before their checks.
            config.averagingSampleCount = 7;
            typeKeys(refused);
            // The focus leaves the empty field as a click on Next takes it.
            FindControl<QLineEdit>(page.get(), IntervalFields::kDaysEdit)->setFocus();
            // The field shows what was typed: no key was swallowed, and an empty count stays
            // empty, whereas an empty interval field turns into 0 when it is left.
            EXPECT_EQ(samples->text(), refused);
            // The expected text equals that of the box before it, so LastBox alone could not tell
            // a new box from none; the count must rise by one.
            const std::size_t boxes = BoxTexts().size();
            EXPECT_FALSE(page->UpdatePage(1)) << refused.toStdString();
            EXPECT_EQ(BoxTexts().size(), boxes + 1) << refused.toStdString();
            EXPECT_EQ(LastBox(), rangeBox) << refused.toStdString();
            EXPECT_EQ(config.averagingSampleCount, 7u) << refused.toStdString();
        }
        // 15 is also what 1.5 would become if the sign were dropped. Here it is typed as such and
        // must arrive.
        typeKeys("15");
        ASSERT_TRUE(page->UpdatePage(1)) << LastBox().toStdString();
        EXPECT_EQ(config.averagingSampleCount, 15u);
    }
}

// The logging interval has to be at least samples times measurement interval: 10 * 30 s = 300 s.
// Four minutes (240 s) are refused and five (300 s) accepted, so equality is allowed.
TEST_F(WizardPageTest, LinearAverageNeedsTheLoggingIntervalToHoldTheMeasurements)
{
    ConnectTo(1, 1000, {{2, 2}});
    config.logType = 2;
    auto page = MakePage<AveragePage>();
    page->UpdatePage(0);
    Type(*page, AveragePage::kSamplesEdit, "10");
    Type(*page, AveragePage::kMeasurementMinutesEdit, "0");
    Type(*page, AveragePage::kMeasurementSecondsEdit, "30");
    Type(*page, IntervalFields::kDaysEdit, "0");
    Type(*page, IntervalFields::kHoursEdit, "0");
    Type(*page, IntervalFields::kMinutesEdit, "4");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(),
              "The averaging interval must be greater or equal to the measurement interval \nmultiplied "
              "by the number of measurements to average");
    Type(*page, IntervalFields::kMinutesEdit, "5");
    // 1440 / 5 = 288 logged values a day, times 10 measurements for each, gives the 2880. The Yes
    // lets the page go on if the question comes up.
    prompts.QueueAnswers({kMessageBoxIdYes}); // 2880 readings a day
    EXPECT_TRUE(page->UpdatePage(1));
    const CDataLogConfiguration programmed = Programmed();
    // The interval reaches the instrument in milliseconds (5 * 60000), the time between
    // measurements in seconds.
    EXPECT_EQ(programmed.sampling.intervals[0].intervalMs, 300000u);
    EXPECT_EQ(programmed.sampling.linearAverageSampleCount, 10);
    EXPECT_EQ(programmed.sampling.linearAverageSecondCount, 30);

    // 90 seconds become 1 minute 30 seconds in the configuration, even though the 700 samples,
    // above the limit of 600, keep the page from being left.
    Type(*page, AveragePage::kMeasurementSecondsEdit, "90");
    Type(*page, AveragePage::kSamplesEdit, "700");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(config.averagingMinutes, 1u) << "stored normalised before the checks";
    EXPECT_EQ(config.averagingSeconds, 30u);
}

// The check interval is kept in two parts, days to minutes in one field and the seconds in
// another, and is joined again for the instrument: 90 s become 1 minute and 30 s, then 90000 ms.
TEST_F(WizardPageTest, EventStoresTheNormalisedCheckAndProgramsItsFlags)
{
    ConnectTo(1);
    config.logType = 6;
    auto page = MakePage<EventPage>();
    page->UpdatePage(0);
    Type(*page, EventPage::kDaysEdit, "0");
    Type(*page, EventPage::kHoursEdit, "0");
    Type(*page, EventPage::kMinutesEdit, "0");
    Type(*page, EventPage::kSecondsEdit, "90");
    CheckBox(*page, EventPage::kGreaterThanBox, true);
    Type(*page, EventPage::kGreaterThanEdit, "10");
    CheckBox(*page, EventPage::kChangesByBox, true);
    Type(*page, EventPage::kChangesByEdit, "0.5");
    ASSERT_TRUE(page->UpdatePage(1)) << LastBox().toStdString();
    EXPECT_EQ(config.eventMonitorInterval, (WizardInterval_s{0, 0, 1}));
    EXPECT_EQ(config.eventMonitorSeconds, 30u);
    const CDataLogConfiguration programmed = Programmed();
    EXPECT_EQ(programmed.sampling.intervals[0].intervalMs, 90000u);
    // The ticked boxes are added up as bits: 1 for greater than and 4 for changes by make 5. Less
    // than, which is off, would be the 2 between them.
    EXPECT_EQ(programmed.sampling.eventCheckBits, 5);
    // The record count is not typed in this test; 60 is what the page already held when it was
    // filled.
    EXPECT_EQ(programmed.sampling.eventSampleCount, 60);
    // The thresholds stand in the order greater than, less than, changes by, so the last has index
    // 2. 0.5 is exact in binary, so a plain comparison will do.
    EXPECT_EQ(programmed.sampling.eventThresholds[2], 0.5f);
    // One check every 90 s makes 960 a day, yet this instrument is asked nothing; on the sonde 160
    // are enough for the question.
    EXPECT_TRUE(prompts.Boxes().empty());
}

// The thresholds are shown and read in the language's decimal sign ("." taken too) and reach the
// instrument as shown; a text that is not wholly a number keeps the page with the prompt.
TEST_F(WizardPageTest, EventThresholdsAreReadInTheLanguagesSignAndEveryOtherTextIsRefused)
{
    ConnectTo(1);
    config.logType = 6;
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const QString sign(QChar(language.sign));
        // Set again for each language, since the pass before left 7.25 in the configuration.
        config.eventThresholds = {4.36f, 0.0f, 0.0f};
        auto page = MakePage<EventPage>();
        page->UpdatePage(0);
        Type(*page, EventPage::kSecondsEdit, "90");
        CheckBox(*page, EventPage::kGreaterThanBox, true);
        // The value is shown as 4.36 and not with the digits a float adds when it is widened; only
        // the sign changes with the language.
        EXPECT_EQ(Text(*page, EventPage::kGreaterThanEdit), "4" + sign + "36");
        ASSERT_TRUE(page->UpdatePage(1)) << LastBox().toStdString();
        EXPECT_FLOAT_EQ(Programmed().sampling.eventThresholds[0], 4.36f);
        // Two signs, a trailing letter and an empty field. None may be cut down to its leading 7
        // or taken as 0.
        for (const char* refused : {"7,2,5", "7x", ""}) {
            Type(*page, EventPage::kGreaterThanEdit, refused);
            EXPECT_FALSE(page->UpdatePage(1)) << refused;
            EXPECT_EQ(LastBox().toStdString(), ShownProgramText(u"Please enter a number.")) << refused;
        }
        // The language's own sign and the point must both give 7.25. Where the sign is the point,
        // the two texts are the same.
        for (const QString& typed : {"7" + sign + "25", QStringLiteral("7.25")}) {
            Type(*page, EventPage::kGreaterThanEdit, typed);
            ASSERT_TRUE(page->UpdatePage(1)) << typed.toStdString() << " " << LastBox().toStdString();
            EXPECT_FLOAT_EQ(Programmed().sampling.eventThresholds[0], 7.25f) << typed.toStdString();
        }
    }
}

// Each step cures the fault of the step before and brings in the next one, so each prompt shows
// which check comes first: interval, a chosen check, greater against less, change, record count.
TEST_F(WizardPageTest, EventChecksInTheirOrder)
{
    ConnectTo(1);
    auto page = MakePage<EventPage>();
    page->UpdatePage(0);
    Type(*page, EventPage::kSecondsEdit, "0");
    Type(*page, EventPage::kMinutesEdit, "0");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Please enter a value for monitor rate between 1 second and 40 days.");

    Type(*page, EventPage::kSecondsEdit, "90");
    CheckBox(*page, EventPage::kGreaterThanBox, false);
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "At least one event check must be selected.");
    EXPECT_EQ(LastBoxStyle() & kMessageBoxIconMask, kMessageBoxIconError);

    // Equal thresholds are refused as well: 10 is not larger than 10.
    CheckBox(*page, EventPage::kGreaterThanBox, true);
    CheckBox(*page, EventPage::kLessThanBox, true);
    Type(*page, EventPage::kGreaterThanEdit, "10");
    Type(*page, EventPage::kLessThanEdit, "10");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Greater Than must be larger than Less Than.");

    // Less than is switched off again, otherwise its comparison would stop the page before the
    // change value is looked at.
    CheckBox(*page, EventPage::kLessThanBox, false);
    CheckBox(*page, EventPage::kChangesByBox, true);
    Type(*page, EventPage::kChangesByEdit, "0");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Changes by value must be greater than 0");

    Type(*page, EventPage::kChangesByEdit, "1");
    // 1 is just below the smallest count of 2; all earlier checks pass now, so this one is
    // reached.
    Type(*page, EventPage::kRecordCountEdit, "1");
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Please enter a value for default log rate between 2 and 65535.");
    EXPECT_EQ(config.eventMonitorSeconds, 30u) << "normalised before the record count is checked";
    EXPECT_EQ(config.eventMonitorInterval.minutes, 1u);
}

// The sonde of the first half has log type 6 at version 1, the one of the second half at version
// 2. The version decides whether a change can be compared with the last logged value.
TEST_F(WizardPageTest, EventOnASondeWarnsAtEveryFillAndAsksAboutManyChecks)
{
    ConnectTo(10, 1000, {1, {6, 1}});
    auto page = MakePage<EventPage>();
    page->UpdatePage(0);
    EXPECT_TRUE(prompts.Boxes().empty()) << "only the Ovrin needs external power";
    CheckBox(*page, EventPage::kChangesByBox, true);
    EXPECT_FALSE(FindControl<QRadioButton>(page.get(), EventPage::kCompareToLastLogged)->isEnabled())
        << "log type 6 at version 1 has no comparison base";
    Type(*page, EventPage::kChangesByEdit, "1");
    // Checks are counted like readings: every 9 minutes makes 160 a day and asks, every 10 minutes
    // makes 144 and does not.
    Type(*page, EventPage::kMinutesEdit, "9");
    Type(*page, EventPage::kSecondsEdit, "0");
    prompts.QueueAnswers({kMessageBoxIdNo});
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), kSamplingReadingsQuestion);
    Type(*page, EventPage::kMinutesEdit, "10");
    EXPECT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    // 0 stands for comparing with the last sample, the one choice left while the other radio
    // button is disabled.
    EXPECT_EQ(config.eventOption, 0u);
    services.Disconnect();

    ConnectTo(5, 1000, {1, {6, 2}});
    auto sonde = MakePage<EventPage>();
    // Filled twice on purpose: the warning comes at each fill. With the one question from the
    // first half that makes three boxes.
    sonde->UpdatePage(0);
    sonde->UpdatePage(0);
    EXPECT_EQ(prompts.Boxes().size(), 3u);
    EXPECT_EQ(LastBox(), "The Ovrin® requires external power for the Event log type to run properly!");
    EXPECT_TRUE(FindControl<QRadioButton>(sonde.get(), EventPage::kCompareToLastLogged)->isEnabled());
}

// A step goes two ways: OnUpdate takes it from the fields into the configuration and the schedule
// list, and UpdatePage(1) then programs the stored steps.
TEST_F(WizardPageTest, StepLinearProgramsItsStepsInOrder)
{
    ConnectTo(1, 1000, {1, {4, 2}});
    config.logType = 4;
    auto page = MakePage<StepPage>();
    page->UpdatePage(0);
    Type(*page, StepPage::kDaysEdit, "1");
    Type(*page, StepPage::kHoursEdit, "2");
    Type(*page, StepPage::kMinutesEdit, "3");
    auto* units = FindControl<CComboBoxExt>(page.get(), StepPage::kUnitList);
    units->SelectByItemData(kStepSeconds);
    Type(*page, StepPage::kIntervalEdit, "90");
    page->OnUpdate();
    ASSERT_TRUE(prompts.Boxes().empty()) << LastBox().toStdString();
    ASSERT_TRUE(page->UpdatePage(1));
    const CDataLogConfiguration programmed = Programmed();
    ASSERT_EQ(programmed.sampling.intervals.GetCount(), 1u);
    // The interval is in milliseconds and the duration in seconds: 90 s = 90000 ms, and 86400 + 2
    // * 3600 + 3 * 60 = 93780 s.
    EXPECT_EQ(programmed.sampling.intervals[0], (LogIntervalSetting{90000, 93780}));
    auto* schedule = FindControl<CListCtrlEx>(page.get(), StepPage::kScheduleList);
    // Duration as days, hours and minutes; the next column gives the interval of 90 s as minutes,
    // seconds and milliseconds.
    EXPECT_EQ(schedule->GetItemText(0, 1), "01:02:03");
    EXPECT_EQ(schedule->GetItemText(0, 2), "001:30:000");
}

TEST_F(WizardPageTest, StepLinearIntervalMustStayBelowTheDurationAndOnlyTheLastStepMayLastToTheEnd)
{
    ConnectTo(1);
    auto page = MakePage<StepPage>();
    page->UpdatePage(0);
    EXPECT_FALSE(page->UpdatePage(1));
    EXPECT_EQ(LastBox(), "Please enter at least one step.");
    auto* units = FindControl<CComboBoxExt>(page.get(), StepPage::kUnitList);
    auto* steps = FindControl<CComboBoxExt>(page.get(), StepPage::kStepList);
    // Updates the step of that number (the number after the last: a new step).
    auto addStep = [&](int number, const char* minutes, const char* intervalMinutes) {
        // The step is chosen before the fields are typed, so that anything the page shows for the
        // chosen step is overwritten by the new values.
        steps->SelectByItemData(number);
        Type(*page, StepPage::kDaysEdit, "0");
        Type(*page, StepPage::kHoursEdit, "0");
        Type(*page, StepPage::kMinutesEdit, minutes);
        units->SelectByItemData(kStepMinutes);
        Type(*page, StepPage::kIntervalEdit, intervalMinutes);
        page->OnUpdate();
    };
    // An interval as long as the duration is refused, and the step is not stored; 29 minutes in 30
    // are accepted next.
    addStep(1, "30", "30");
    EXPECT_EQ(LastBox(), "The log interval must be less than the duration");
    EXPECT_EQ(LastBoxStyle() & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_EQ(config.GetStepCount(), 0);
    addStep(1, "30", "29");
    addStep(2, "60", "10");
    EXPECT_EQ(config.GetStepCount(), 2);

    // Step 1 of 2 is a middle step: it cannot last to the end.
    addStep(1, "0", "10");
    EXPECT_EQ(LastBox(), "Please enter a value for step duration between 1 minutes and 100 days.");
    // The refused update left the old duration in place: 30 * 60 = 1800 s.
    EXPECT_EQ(config.GetStepAt(0)->durationS, 1800u);

    // The new step may: then no step can follow it.
    addStep(3, "0", "10");
    EXPECT_EQ(config.GetStepCount(), 3);
    // A duration of 0 means that the step lasts to the end. The rule that the interval must be
    // shorter than the duration does not apply to it: ten minutes are accepted here.
    EXPECT_EQ(config.GetStepAt(2)->durationS, 0u);
    EXPECT_EQ(steps->count(), 3) << "no new step after one that lasts to the end";
}

TEST_F(WizardPageTest, StepLinearRewritingAnEarlierStepOffersNoNewStepAfterOneLastingToTheEnd)
{
    ConnectTo(1);
    // A step is given as interval in milliseconds and duration in seconds: every minute for ten
    // minutes, then every minute to the end.
    config.AddStep({60000, 600});
    config.AddStep({60000, 0});
    auto page = MakePage<StepPage>();
    page->UpdatePage(0);
    auto* units = FindControl<CComboBoxExt>(page.get(), StepPage::kUnitList);
    auto* steps = FindControl<CComboBoxExt>(page.get(), StepPage::kStepList);
    // Just the two existing steps: the entry for a new step is missing because the last one has no
    // end.
    ASSERT_EQ(steps->count(), 2);
    steps->SelectByItemData(1);
    Type(*page, StepPage::kDaysEdit, "0");
    Type(*page, StepPage::kHoursEdit, "0");
    Type(*page, StepPage::kMinutesEdit, "20");
    units->SelectByItemData(kStepMinutes);
    Type(*page, StepPage::kIntervalEdit, "2");
    page->OnUpdate();
    ASSERT_TRUE(prompts.Boxes().empty()) << LastBox().toStdString();
    EXPECT_EQ(config.GetStepAt(0)->durationS, 1200u);
    // Updating step 1 rebuilds the choices but must look at the last step, not at the one just
    // written, to decide whether a new step is offered. Step 1 also stays selected.
    EXPECT_EQ(SamplingComboTexts(*page, StepPage::kStepList), (QStringList{"Step 1", "Step 2"}));
    EXPECT_EQ(steps->GetSelectedItemData(), 1);
}

TEST_F(WizardPageTest, StepLinearLogarithmicSamplingRemovesStepsOfPartMinutes)
{
    ConnectTo(1, 250, {1, {4, 2}});
    config.logType = 4;
    config.logTypeVersion = 2;
    // 1500 ms is not a whole number of minutes, so this step has to go; 120000 ms is two minutes
    // and stays.
    config.AddStep({1500, 600});
    config.AddStep({120000, 3600});
    auto page = MakePage<StepPage>();
    page->UpdatePage(0);
    auto* box = FindControl<QCheckBox>(page.get(), StepPage::kLogarithmicBox);
    ASSERT_TRUE(box->isEnabled());
    // The steps are removed at the click itself, before UpdatePage(1), and the user is told with a
    // plain OK box.
    box->click();
    EXPECT_EQ(LastBox(), "One or more steps were removed due to invalid linear intervals");
    EXPECT_EQ(LastBoxStyle(), kMessageBoxOk);
    ASSERT_EQ(config.GetStepCount(), 1);
    // The former second step has moved up to index 0.
    EXPECT_EQ(config.GetStepAt(0)->intervalMs, 120000u);
    EXPECT_EQ(FindControl<CListCtrlEx>(page.get(), StepPage::kScheduleList)->GetItemCount(), 1);
    EXPECT_EQ(SamplingComboTexts(*page, StepPage::kUnitList), (QStringList{"Minutes", "Hours"}));
    ASSERT_TRUE(page->UpdatePage(1));
    EXPECT_EQ(config.stepLinearOption, 1u);
}

// The Delete key acts on the last row alone. On row 0 of 2 it changes nothing; on row 1 it removes
// the step from the configuration and from the list together.
TEST_F(WizardPageTest, StepLinearDeletesOnlyTheLastRow)
{
    ConnectTo(1);
    config.AddStep({60000, 600});
    config.AddStep({60000, 1200});
    auto page = MakePage<StepPage>();
    page->show();
    page->UpdatePage(0);
    auto* schedule = FindControl<CListCtrlEx>(page.get(), StepPage::kScheduleList);
    schedule->SelectItem(0);
    QTest::keyClick(schedule, Qt::Key_Delete);
    EXPECT_EQ(config.GetStepCount(), 2);
    schedule->SelectItem(1);
    QTest::keyClick(schedule, Qt::Key_Delete);
    EXPECT_EQ(config.GetStepCount(), 1);
    EXPECT_EQ(schedule->GetItemCount(), 1);
}

// The captions are there as soon as the page is made, without UpdatePage(0). The literal at the
// end guards against both sides of the comparisons being empty or wrong alike.
TEST_F(WizardPageTest, EventComparisonRadiosShowTheirSystemTexts)
{
    ConnectTo(1);
    config.logType = 6;
    auto page = MakePage<EventPage>();
    EXPECT_EQ(FindControl<QRadioButton>(page.get(), EventPage::kCompareToLastSample)->text(),
              QString::fromUtf16(GetSystemString(10596)));
    EXPECT_EQ(FindControl<QRadioButton>(page.get(), EventPage::kCompareToLastLogged)->text(),
              QString::fromUtf16(GetSystemString(10597)));
    EXPECT_EQ(FindControl<QRadioButton>(page.get(), EventPage::kCompareToLastSample)->text(),
              QStringLiteral("Compare To Last Sample Value"));
}
