// The log set-up wizard against the test instrument: the proposed times, Finish with what reaches the
// instrument and the stored entries, the states the instrument gives a programmed log, and the pages'
// refusals.

#include "LoggingPanelFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CCheckedTreeCtrl.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "controls/LongWait.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ILogDataHandler.h"
#include "sitedb/CLocation.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/ScopedLanguage.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"
#include "ui/logging/CDlgWizardLogSetupBasicInformation.h"
#include "ui/logging/CDlgWizardLogSetupSamplingRateGeneral.h"
#include "ui/logging/CDlgWizardLogSetupSelectParameters.h"
#include "ui/logging/CDlgWizardLogSetupStartStop.h"
#include "ui/logging/CDlgWizardLogSetupSummary.h"
#include "ui/logging/LogSetupTimes.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStackedLayout>
#include <QTest>
#include <QTreeWidgetItem>
#include <fstream>

#include <algorithm>
#include <functional>
#include <optional>

namespace {

SYSTEMTIME At(int year, int month, int day, int hour, int minute, int second)
{
    SYSTEMTIME t;
    t.wYear = static_cast<uint16_t>(year);
    t.wMonth = static_cast<uint16_t>(month);
    t.wDay = static_cast<uint16_t>(day);
    t.wHour = static_cast<uint16_t>(hour);
    t.wMinute = static_cast<uint16_t>(minute);
    t.wSecond = static_cast<uint16_t>(second);
    return t;
}

// Built in UTC so that the expected times do not depend on the time zone of the machine running
// the tests and cannot fall into a daylight-saving gap.
QDateTime Picker(int year, int month, int day, int hour, int minute)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace

// Opens the real wizard on a panel connected to a simulated instrument. A test calls ShowWith
// first, because the wizard takes the panel as its parent, then MakeWizard, then sets up a
// ModalDialogDriver and runs exec. The driver's lambda works the pages while exec blocks, so it
// has to end with the wizard closed, by Finish or by Cancel. Checking Acted afterwards keeps a
// test from passing when the lambda never ran.
class LogSetupWizardTest : public LoggingPanelTest
{
protected:
    void SetUp() override
    {
        LoggingPanelTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so without this
        // check the site would be added to a half-built fixture.
        if (HasFatalFailure()) {
            return;
        }
        AddWellFieldSite();
    }
    void ShowWith(velsim::InstrumentDescription desc)
    {
        Connect(desc);
        MakePanel();
        ASSERT_EQ(panel->RefreshLogList(), 1);
    }
    std::unique_ptr<CDlgWizardLogSetupBase> MakeWizard(uint16_t logNumber = CDlgWizardLogSetupBase::kNewLog)
    {
        // The clock lambda reads the fixture's now each time it is called, so the proposed times
        // follow from a fixed moment and not from the machine's clock. It captures the fixture,
        // which must outlive the wizard.
        return std::make_unique<CDlgWizardLogSetupBase>(services, settings, logNumber, panel.get(),
                                                        [this] { return now; });
    }
    template <class Page> Page* PageOf(CDlgWizardLogSetupBase& wizard, LogSetupStep step)
    {
        // Gives null when the page of that step is of another type than the one asked for.
        return qobject_cast<Page*>(wizard.PageOfStep(step));
    }
    // Fills the first page, checks the first two parameters of the sensor, keeps Linear and schedules
    // start and stop as proposed: the wizard then shows the summary.
    void WalkToSummary(CDlgWizardLogSetupBase& wizard)
    {
        auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(wizard, kStepBasicInformation);
        FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo)
            ->setCurrentText("Well field");
        // The spaces around the name are deliberate: the Finish test expects plain "Well7" both on
        // the instrument and in the stored entries, which shows that the name is trimmed on the
        // way.
        FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText("  Well7 ");
        wizard.OnNext();
        ASSERT_EQ(wizard.GetStep(), kStepSelectParameters);
        auto* parameters = PageOf<CDlgWizardLogSetupSelectParameters>(wizard, kStepSelectParameters);
        QTreeWidgetItem* sensor = parameters->Tree().topLevelItem(0);
        ASSERT_NE(sensor, nullptr);
        // These two checks are what the Finish test later finds as channels {1, 1} and {1, 2} and
        // as a stored parameter count of 2. Changing them here changes the expectations there.
        parameters->Tree().OnItemCheckToggled(sensor->child(0));
        parameters->Tree().OnItemCheckToggled(sensor->child(1));
        wizard.OnNext(); // logging method
        wizard.OnNext(); // sampling page of Linear
        wizard.OnNext(); // start and stop
        ASSERT_EQ(wizard.GetStep(), kStepStartStop);
        auto* startStop = PageOf<CDlgWizardLogSetupStartStop>(wizard, kStepStartStop);
        // Choosing both scheduled times without editing them keeps the wizard's own proposals. The
        // scheduled start also lies years ahead of the instrument's clock, so a programmed log
        // stays pending instead of starting during the test.
        FindControl<QRadioButton>(startStop, CDlgWizardLogSetupStartStop::kStartScheduled)->click();
        FindControl<QRadioButton>(startStop, CDlgWizardLogSetupStartStop::kStopScheduled)->click();
        wizard.OnNext();
        ASSERT_EQ(wizard.GetStep(), kStepSummary);
    }
    // The instrument's first log that is not among the described ones.
    uint16_t NewestLog()
    {
        // Takes the highest file number in the instrument's directory, deleted entries included,
        // and 0 when the directory is empty. With logs 1, 2 and 3 of which 2 and 3 are deleted it
        // gives 3, so tests can compare it before and after Finish to see whether an entry was
        // added.
        return host.With([](velsim::Instrument& i) {
            uint16_t newest = 0;
            for (const velsim::SimLog& log : i.Logs().Logs()) {
                newest = std::max(newest, log.fileNumber);
            }
            return newest;
        });
    }
    bool InstrumentHasLog(uint16_t number)
    {
        return host.With([&](velsim::Instrument& i) {
            const velsim::SimLog* log = i.Logs().Find(number);
            // A deleted log can keep its entry with status 15, so finding the number is not enough
            // to say that the instrument still has the log.
            return log != nullptr && log->status != 15;
        });
    }

    // Years ahead of the instrument's clock, so that a scheduled log waits for its start.
    SYSTEMTIME now = At(2030, 3, 10, 10, 52, 30);
};

// The first page refuses Next: its box says why, and Back stays off on the first page. With the site
// database kept damaged the list is empty, and the box names the damage and the copy, not a missing name.
TEST_F(LogSetupWizardTest, TheFirstPageRefusesNextWithTheBoxThatSaysWhyAndNoBack)
{
    ShowWith(Instrument({}));
    // The test damages the very file the site list is read from, in the configuration folder of
    // the current settings, and the expected box has to name that same path.
    const std::filesystem::path database =
        std::filesystem::path(GetSettingsInterface()->GetConfigurationFolderPath().ToUtf8()) /
        "Locations.dat";
    const std::string damagedText =
        "The site database \"" + database.string() +
        "\" is damaged and is left as it is, so no site can be added or changed. A copy of it is kept as \"" +
        database.string() + ".damaged\". The help says how to get the sites back.";
    struct Case
    {
        bool damaged;
        const char* logName;
        QString box;
    };
    // The damaged case comes last, because the file stays damaged once it has been overwritten.
    // Its log name is filled in so that a missing name cannot be the reason for the refusal.
    const Case cases[] = {
        {false, "", MessageText(204)},
        {true, "Well7", QString::fromStdString(damagedText)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damaged);
        if (c.damaged) {
            // The stream is a temporary, so it is flushed and closed at the end of this statement,
            // before the wizard is made and looks for the sites.
            std::ofstream(database, std::ios::binary | std::ios::trunc) << "damaged";
        }
        auto wizard = MakeWizard();
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(w, kStepBasicInformation);
            auto* sites = FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo);
            if (c.damaged) {
                EXPECT_EQ(sites->count(), 0);
            }
            FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText(c.logName);
            // Boxes of the earlier case are still in the list, so the check is for exactly one
            // more than before and for the text of the last one.
            const size_t before = BoxTexts().size();
            w.OnNext();
            EXPECT_EQ(w.GetStep(), kStepBasicInformation);
            const std::vector<QString> shown = BoxTexts();
            EXPECT_EQ(shown.size(), before + 1);
            EXPECT_EQ(shown.back(), c.box);
            EXPECT_FALSE(FindControl<QWidget>(&w, CDlgWizardLogSetupBase::kBackButton)->isEnabled());
            EXPECT_TRUE(FindControl<QWidget>(&w, CDlgWizardLogSetupBase::kNextButton)->isEnabled());
            // Next was refused and the wizard is still open. Without this Cancel, exec below would
            // not return.
            w.OnCancelWizard();
        });
        wizard->exec();
        EXPECT_TRUE(driver.Acted());
    }
}

TEST_F(LogSetupWizardTest, ProposesTheNextWholeHourTenMinutesAheadAndAStopAYearLater)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        COleDateTime start, stop;
        w.Configuration().GetStartTime(start);
        w.Configuration().GetStopTime(stop);
        // Ten minutes after 10:52:30 is 11:02:30, and the next whole hour from there is 12:00.
        // Rounding the clock up without the ten minutes would give 11:00, so this moment tells the
        // two rules apart. The stop is the same hour and day one year on.
        EXPECT_EQ(OleDateToPickerTime(start), Picker(2030, 3, 10, 12, 0));
        EXPECT_EQ(OleDateToPickerTime(stop), Picker(2031, 3, 10, 12, 0));
        w.OnCancelWizard();
    });
    EXPECT_EQ(wizard->exec(), QDialog::Rejected);
    EXPECT_TRUE(driver.Acted());
}

TEST_F(LogSetupWizardTest, FinishProgramsTheSiteInMetresAndTheLogAndKeepsTheEntries)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        WalkToSummary(w);
        w.OnFinish();
    });
    ASSERT_EQ(wizard->exec(), QDialog::Accepted);
    ASSERT_TRUE(driver.Acted());

    const uint16_t number = wizard->GetLogNumber();
    ASSERT_NE(number, CDlgWizardLogSetupBase::kNewLog);
    EXPECT_NEAR(services.GetAltitude(), 30.48, 1e-3);
    EXPECT_EQ(services.GetSiteName(), u"Well field");
    // The lambda returns the settings by value, so the checks below work on a copy and hold no
    // pointer into the instrument's logs.
    const velsim::LogSettings programmed =
        host.With([&](velsim::Instrument& i) { return i.Logs().Find(number)->settings; });
    EXPECT_EQ(programmed.name, u"Well7");
    EXPECT_EQ(programmed.channels, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 1}, {1, 2}}));
    // 15 minutes, that is 900000 ms. The walk passes the sampling page without touching it, so
    // this is the interval the wizard offers by itself.
    EXPECT_EQ(programmed.intervalMs, 15u * 60 * 1000);
    // The wizard shows its times as display time while the instrument keeps UTC, so the expected
    // 12:00 is converted before the seconds are compared.
    CDeviceTime expectedStart(DisplayTimeToUtc(At(2030, 3, 10, 12, 0, 0)));
    EXPECT_EQ(programmed.start.seconds, expectedStart.GetSeconds());

    CLogConfigurationData_s stored;
    // Reads the entries back from the store and not from the wizard, which shows that Finish saved
    // them for a later set-up.
    ASSERT_EQ(GetLogDataHandlerInterface()->LoadLogSetupWizardData(1, stored), 0);
    EXPECT_EQ(stored.logName, u"Well7");
    EXPECT_EQ(stored.GetParameterCount(), 2);
    EXPECT_EQ(stored.scheduledStart, 1u);
}

TEST_F(LogSetupWizardTest, AnInvalidProgrammedLogIsDeletedAfterMessage95)
{
    velsim::InstrumentDescription desc = Instrument({});
    // Set in the description before connecting, so that the log Finish programs is the one that
    // gets this state.
    desc.device.uploadState = 3;
    ShowWith(desc);
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        WalkToSummary(w);
        w.OnFinish();
    });
    // The wizard closes as accepted although the log is gone again. It also keeps the number it
    // was given, which the last check needs to ask the instrument about that log.
    EXPECT_EQ(wizard->exec(), QDialog::Accepted);
    EXPECT_TRUE(ShowedMessage(95) || BoxTexts().back().startsWith("An unexpected error occurred."));
    EXPECT_FALSE(InstrumentHasLog(wizard->GetLogNumber()));
}

TEST_F(LogSetupWizardTest, OverMemoryAnsweredYesStaysAndASecondFinishReprogramsThatLog)
{
    velsim::InstrumentDescription desc = Instrument({});
    desc.device.uploadState = 5;
    ShowWith(desc);
    auto wizard = MakeWizard();
    uint16_t first = 0;
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        WalkToSummary(w);
        // The answer has to wait in the queue before Finish is pressed, because the question comes
        // up inside OnFinish and is answered there.
        prompts.QueueAnswers({kMessageBoxIdYes});
        w.OnFinish();
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(ShowedMessage(200));
        EXPECT_TRUE(w.IsEditMode());
        first = w.GetLogNumber();
        EXPECT_TRUE(InstrumentHasLog(first));
        // Lifts the over-memory state so that the second Finish can succeed with the same entries.
        // The first one has already put the wizard into edit mode, with the number of the log it
        // wrote.
        host.With([](velsim::Instrument& i) { i.Logs().SetUploadState(0); });
        w.OnFinish();
    });
    EXPECT_EQ(wizard->exec(), QDialog::Accepted);
    EXPECT_EQ(wizard->GetLogNumber(), first);
    // The highest number on the instrument is still that of the first attempt, so the second
    // Finish wrote over the log and did not add another beside it.
    EXPECT_EQ(NewestLog(), first);
    EXPECT_EQ(InstrumentStatusOf(first), 11); // pending: waits for its scheduled start
}

TEST_F(LogSetupWizardTest, AFailedSiteWriteProgramsNothingAndKeepsTheWizardOpen)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    // Counts every entry in the directory. Comparing the count after the failed Finish shows that
    // not even a deleted entry was left behind.
    const size_t logsBefore = host.With([](velsim::Instrument& i) { return i.Logs().Logs().size(); });
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        WalkToSummary(w);
        velsim::FaultRule rule;
        std::string error;
        // Function 16 is the Modbus write of multiple registers. The fault is added after the walk
        // and holds for one request, so it is used up by the first such write of Finish. That
        // write belongs to the site, which goes to the instrument ahead of the log, and a failure
        // there must stop the log from being programmed at all.
        ASSERT_TRUE(velsim::FaultPlan::Parse("exception:4,fn=16,times=1", rule, error)) << error;
        host.Faults().Add(rule);
        w.OnFinish();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Logs().Logs().size(); }), logsBefore);
        w.OnCancelWizard();
    });
    EXPECT_EQ(wizard->exec(), QDialog::Rejected);
}

TEST_F(LogSetupWizardTest, TheLogNameRefusesForbiddenCharactersAndTheStartTheLastDay)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(w, kStepBasicInformation);
        FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo)
            ->setCurrentText("Well field");
        // The site is valid and the name is not empty, so the slash is the one thing left for the
        // page to refuse.
        FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText("a/b");
        w.OnNext();
        EXPECT_EQ(w.GetStep(), kStepBasicInformation);
        ASSERT_FALSE(prompts.Boxes().empty());
        EXPECT_EQ(ToQString(prompts.Boxes().back().caption), "Invalid Name");
        // The second line of the box is indented by 15 spaces and lists nine characters. The
        // comparison is exact, so the spacing between them counts as well.
        EXPECT_EQ(ToQString(prompts.Boxes().back().text),
                  QString("The name cannot contain any of the following characters:\n") + QString(15, ' ') +
                      "\\ / : * ? \" < > |");
        w.OnCancelWizard();
    });
    wizard->exec();
    EXPECT_TRUE(driver.Acted());
}

// The duration of a scheduled stop, typed as a German user types it: the one reader of typed numbers
// takes the decimal comma and full-width digits; a part the user is still typing ("7,") keeps its text.
TEST_F(LogSetupWizardTest, ADurationTypedWithTheDecimalCommaOrFullWidthDigitsMovesTheStop)
{
    const ScopedLanguage german(kTestLanguages[2]);
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        auto* page = PageOf<CDlgWizardLogSetupStartStop>(w, kStepStartStop);
        // Readies the start and stop page directly, without walking the wizard to it.
        // UpdatePage(1), used by the test of the last allowed day, is the other direction: it
        // checks the entries and returns false when it refuses them.
        page->UpdatePage(0);
        FindControl<QRadioButton>(page, CDlgWizardLogSetupStartStop::kStartScheduled)->click();
        FindControl<QRadioButton>(page, CDlgWizardLogSetupStartStop::kStopScheduled)->click();
        auto* start = FindControl<QDateTimeEdit>(page, CDlgWizardLogSetupStartStop::kStartPicker);
        auto* stop = FindControl<QDateTimeEdit>(page, CDlgWizardLogSetupStartStop::kStopPicker);
        start->setDateTime(Picker(2030, 3, 10, 12, 0));
        auto* days = FindControl<QLineEdit>(page, CDlgWizardLogSetupStartStop::kDaysEdit);
        auto* hours = FindControl<QLineEdit>(page, CDlgWizardLogSetupStartStop::kHoursEdit);
        auto* minutes = FindControl<QLineEdit>(page, CDlgWizardLogSetupStartStop::kMinutesEdit);
        // With hours and minutes at zero the stop depends on the days alone, so each expected stop
        // is the start plus the typed number.
        hours->setText("0");
        minutes->setText("0");
        struct Case
        {
            const char16_t* typed;
            QDateTime stop;
        };
        // From 10 March 12:00, "7,25" days are 7 days and 6 hours and give 17 March 18:00. "7.5"
        // are 7 days and 12 hours and give 18 March 0:00, so the point is read as a decimal sign
        // in German too. The full-width seven is a plain 7 and gives 17 March 12:00.
        for (const Case& c :
             {Case{u"7,25", Picker(2030, 3, 17, 18, 0)}, Case{u"7.5", Picker(2030, 3, 18, 0, 0)},
              Case{u"\uFF17", Picker(2030, 3, 17, 12, 0)}}) {
            SCOPED_TRACE(QString::fromStdU16String(c.typed).toStdString());
            // The committed text replaces the selection. Without selecting first it would be added
            // to the number of the case before.
            days->selectAll();
            // As an input method commits its text (full-width digits are no keys).
            QInputMethodEvent commit;
            commit.setCommitString(QString::fromStdU16String(c.typed));
            QApplication::sendEvent(days, &commit);
            // The field must keep the text as typed. Writing the number back in a normal form
            // would disturb a user who is still in the middle of typing it.
            EXPECT_EQ(days->text(), QString::fromStdU16String(c.typed));
            EXPECT_EQ(stop->dateTime(), c.stop);
        }
        w.OnCancelWizard();
    });
    wizard->exec();
    EXPECT_TRUE(driver.Acted());
}

TEST_F(LogSetupWizardTest, AScheduledStartOnTheLastAllowedDayPassesAndTheNextDayGivesMessage17)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        auto* page = PageOf<CDlgWizardLogSetupStartStop>(w, kStepStartStop);
        page->UpdatePage(0);
        FindControl<QRadioButton>(page, CDlgWizardLogSetupStartStop::kStartScheduled)->click();
        auto* start = FindControl<QDateTimeEdit>(page, CDlgWizardLogSetupStartStop::kStartPicker);
        // The limit is tested from both sides, one minute apart: 31 December 2105 23:59 is
        // accepted, 1 January 2106 0:00 is refused. Only the start is scheduled here, so no stop
        // time can cause the refusal.
        start->setDateTime(Picker(2105, 12, 31, 23, 59));
        EXPECT_TRUE(page->UpdatePage(1));
        start->setDateTime(Picker(2106, 1, 1, 0, 0));
        const size_t before = prompts.Boxes().size();
        EXPECT_FALSE(page->UpdatePage(1));
        ASSERT_EQ(prompts.Boxes().size(), before + 1);
        EXPECT_TRUE(ShowedMessage(17) ||
                    ToQString(prompts.Boxes().back().text).startsWith("Start date must be between"));
        w.OnCancelWizard();
    });
    wizard->exec();
    EXPECT_TRUE(driver.Acted());
}

TEST_F(LogSetupWizardTest, CheckingASensorsFirstTwoParametersGivesTheirRowsInTreeOrder)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        auto* page = PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters);
        QTreeWidgetItem* sensor = page->Tree().topLevelItem(0);
        // The second parameter is checked before the first, and the rows follow the order of
        // checking: parameter 2 comes first and parameter 1 after it.
        page->Tree().OnItemCheckToggled(sensor->child(1));
        page->Tree().OnItemCheckToggled(sensor->child(0));
        ASSERT_EQ(page->Rows().size(), 2u);
        EXPECT_EQ(page->Rows()[0].parameterNumber, 2);
        EXPECT_EQ(page->Rows()[1].parameterNumber, 1);
        // Unchecking one drops only its row; checking the sensor appends the rest in tree order.
        page->Tree().OnItemCheckToggled(sensor->child(1));
        ASSERT_EQ(page->Rows().size(), 1u);
        // One of the sensor's three parameters is still checked at this point. Toggling the sensor
        // then checks the other two and does not uncheck the first: parameter 1 keeps its row, and
        // 2 and 3 are added behind it.
        page->Tree().OnItemCheckToggled(sensor);
        std::vector<int> numbers;
        for (const auto& row : page->Rows()) {
            numbers.push_back(row.parameterNumber);
        }
        EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
        // The row added last, index 2, is the selected one. OnUp works on the selection, so the
        // step below moves parameter 3 from index 2 to index 1 and the order becomes 1, 3, 2.
        EXPECT_EQ(page->List().GetFirstSelectedItem(), 2);
        // Up moves the selected row and keeps it selected.
        page->OnUp();
        EXPECT_EQ(page->Rows()[1].parameterNumber, 3);
        EXPECT_EQ(page->List().GetFirstSelectedItem(), 1);
        w.OnCancelWizard();
    });
    wizard->exec();
    EXPECT_TRUE(driver.Acted());
}

// In the wizard, as the user meets it, the logged parameters show every column in sight beside the up
// and down buttons, whatever the language's names: the wizard takes its size before the page shows the
// names of the parameters to log.
TEST_F(LogSetupWizardTest, TheLoggedParametersShowTheirUnitBesideTheUpAndDownButtonsInEveryLanguage)
{
    ShowWith(Instrument({}));
    for (const TestLanguage language :
         {TestLanguage{0, u'.', "English"}, TestLanguage{14, u',', "Russian"}, TestLanguage{5, u',', "German"},
          TestLanguage{1, u'.', "Japanese"}, TestLanguage{2, u',', "French"}}) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage shown(language);
        auto wizard = MakeWizard();
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(w, kStepBasicInformation);
            FindControl<QComboBox>(basic, CDlgWizardLogSetupBasicInformation::kSiteCombo)
                ->setCurrentText("Well field");
            FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)->setText("Well7");
            // The sensor's level logged as a depth to water, the longest of its names.
            w.Configuration().RemoveAllParameters();
            w.Configuration().AddParameter(
                {.sensorConnection = 1, .parameterNumber = 1, .parameterId = 2, .unitsId = 17});
            w.Configuration().AddParameter(
                {.sensorConnection = 1, .parameterNumber = 3, .parameterId = 4, .unitsId = 38});
            w.OnNext();
            ASSERT_EQ(w.GetStep(), kStepSelectParameters);
            auto* page = PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters);
            ASSERT_GT(page->Rows().size(), 1u);
            // Lets the pending layout and resize events run. Measured earlier, the list and the
            // buttons could still have the places they had before the page was shown.
            QApplication::processEvents();

            CListCtrlEx& list = page->List();
            // The list and the buttons need not share a parent, so their rectangles are converted
            // to the wizard's coordinates before they are compared.
            const QRect listArea(list.mapTo(&w, QPoint(0, 0)), list.size());
            for (const int id : {CDlgWizardLogSetupSelectParameters::kUpButton,
                                 CDlgWizardLogSetupSelectParameters::kDownButton}) {
                auto* button = FindControl<QWidget>(page, id);
                ASSERT_NE(button, nullptr);
                EXPECT_FALSE(QRect(button->mapTo(&w, QPoint(0, 0)), button->size()).intersects(listArea)) << id;
            }
            // The list and the tree lie inside the wizard.
            EXPECT_TRUE(w.rect().contains(listArea));
            EXPECT_TRUE(w.rect().contains(QRect(page->Tree().mapTo(&w, QPoint(0, 0)), page->Tree().size())));
            const QHeaderView& header = *list.header();
            // The unit is the last column, so when it ends inside the viewport the columns before
            // it fit as well. The two checks belong together: the column must be wide enough for
            // its content, and its right edge must not lie outside what the list shows.
            const int unit = list.GetColumnCount() - 1;
            EXPECT_GE(header.sectionSize(unit), list.ContentWidth(unit));
            EXPECT_LE(header.sectionViewportPosition(unit) + header.sectionSize(unit), list.viewport()->width());
            w.OnCancelWizard();
        });
        wizard->exec();
        EXPECT_TRUE(driver.Acted());
    }
}

// Cancel after keeping an over-memory log for adjustment: a log this run made is deleted, a log that was
// edited stays the user's.
class LogSetupWizardCancelTest : public LogSetupWizardTest
{
protected:
    // Finish gives the over-memory state, Yes keeps the wizard; Cancel once the heartbeat has seen it.
    void FinishOverMemoryThenCancel(CDlgWizardLogSetupBase& wizard)
    {
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            WalkToSummary(w);
            prompts.QueueAnswers({kMessageBoxIdYes});
            w.OnFinish();
            ASSERT_TRUE(w.isVisible());
            ASSERT_TRUE(InstrumentHasLog(w.GetLogNumber()));
            // Cancel is pressed only when the application itself knows the over-memory state.
            // Cancelling sooner would test a different situation, one in which the state is not
            // yet known.
            ASSERT_TRUE(WaitForHeartbeatStatus(5));
            w.OnCancelWizard();
        });
        EXPECT_EQ(wizard.exec(), QDialog::Rejected);
        EXPECT_TRUE(driver.Acted());
        EXPECT_TRUE(ShowedMessage(200));
    }
};

TEST_F(LogSetupWizardCancelTest, DeletesTheOverMemoryLogThisRunMade)
{
    velsim::InstrumentDescription desc = Instrument({});
    desc.device.uploadState = 5;
    ShowWith(desc);
    auto wizard = MakeWizard();
    FinishOverMemoryThenCancel(*wizard);
    // Makes the next check mean something: without a log number, "the instrument does not have it"
    // would be true even if nothing had ever been programmed.
    ASSERT_NE(wizard->GetLogNumber(), CDlgWizardLogSetupBase::kNewLog);
    EXPECT_FALSE(InstrumentHasLog(wizard->GetLogNumber()));
}

TEST_F(LogSetupWizardCancelTest, KeepsAnEditedLogThatWentOverMemory)
{
    // The log exists before the wizard opens and carries the name that the walk types in. Opening
    // the wizard with its number makes this an edit, and that is the one difference from the test
    // above that decides whether Cancel may delete.
    velsim::InstrumentDescription desc = Instrument({Log(3, u"Well7", 14)});
    desc.device.uploadState = 5;
    ShowWith(desc);
    auto wizard = MakeWizard(3);
    FinishOverMemoryThenCancel(*wizard);
    EXPECT_EQ(wizard->GetLogNumber(), 3);
    EXPECT_TRUE(InstrumentHasLog(3));
}

// Finish on a failing line: one box says what failed and what the instrument now holds; a log this run
// wrote is Cancel's to delete, and the instrument's site changes only with the log.
class LogSetupWizardFinishFaultTest : public LogSetupWizardTest
{
protected:
    // The wizard goes before the panel, its parent.
    void TearDown() override
    {
        wizard.reset();
        LogSetupWizardTest::TearDown();
    }
    // Records, with each box, the operation that the long-wait notice named when the box was asked.
    class StatusNotingPrompts : public RecordingPromptSink
    {
    public:
        int Show(const MessageBoxRequest& request) override
        {
            // Adds one entry for each box, so an index in statusAtBox belongs to the same index in
            // Boxes(). The notice is read before the request is passed on, so it is the one
            // standing when the question came.
            statusAtBox.push_back(LongWait::ShownOperation());
            return RecordingPromptSink::Show(request);
        }
        std::vector<QString> statusAtBox;
    };

    // Walks to the summary, adds the fault, presses Finish and clears the fault; then the walk's rest.
    int FinishWithFault(const std::string& fault, const std::function<void(CDlgWizardLogSetupBase&)>& after)
    {
        wizard = MakeWizard();
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            WalkToSummary(w);
            // The fault starts after the walk, so requests made while filling in the pages neither
            // hit it nor use it up.
            AddFaultFromNow(host, fault);
            w.OnFinish();
            // The line has to work again before the rest runs, since Cancel may need it to delete
            // the log and the checks want a normal instrument.
            host.Faults().Clear();
            after(w);
            // A lost line closes the wizard within Finish, and some tests cancel it themselves.
            // Cancel is pressed here only when the wizard is still open.
            if (w.isVisible()) {
                w.OnCancelWizard();
            }
        });
        const int result = wizard->exec();
        EXPECT_TRUE(driver.Acted());
        return result;
    }
    QString OnlyBox() const
    {
        // A missing box is reported here, and the empty string then fails the caller's check of
        // the text without reading past the end of the list. The boxes come from this class's own
        // sink and not from the fixture's prompts.
        EXPECT_EQ(boxes.Boxes().size(), 1u);
        return boxes.Boxes().empty() ? QString() : ToQString(boxes.Boxes()[0].text);
    }

    // A member and not a local, so that it is still there after FinishWithFault returns and
    // TearDown can destroy it ahead of the panel.
    std::unique_ptr<CDlgWizardLogSetupBase> wizard;
    StatusNotingPrompts boxes;
};

TEST_F(LogSetupWizardFinishFaultTest, AnUnreadStateAfterTheLogWasWrittenIsSaidAndCancelDeletesTheLog)
{
    ShowWith(Instrument({}));
    uint16_t written = CDlgWizardLogSetupBase::kNewLog;
    // The log reaches the instrument, but each request with function 103 fails until the fault is
    // cleared, which leaves the state of the new log unread. The number is taken while the wizard
    // is open and used after Cancel to see that the log is gone.
    EXPECT_EQ(FinishWithFault("exception:4,fn=103",
                              [&](CDlgWizardLogSetupBase& w) {
                                  EXPECT_TRUE(w.isVisible());
                                  written = w.GetLogNumber();
                                  EXPECT_TRUE(InstrumentHasLog(written));
                                  w.OnCancelWizard();
                              }),
              QDialog::Rejected);
    const QString box = OnlyBox();
    // The box is checked in its order: the message with the original error first, then what the
    // instrument holds, and at the very end what Cancel will do. The closing sentence appears
    // because this run wrote the log.
    EXPECT_TRUE(box.startsWith(MessageText(485) + "\nOriginal Error: [81010004] ")) << box.toStdString();
    EXPECT_TRUE(box.contains("\nThe instrument now holds:\nSite Name:\tWell field\nLog Name:\tWell7 ("))
        << box.toStdString();
    EXPECT_TRUE(box.endsWith("\n\nCancel deletes the log.")) << box.toStdString();
    ASSERT_EQ(boxes.statusAtBox.size(), 1u);
    EXPECT_EQ(boxes.statusAtBox[0], "Writing the site and the log to the instrument...");
    ASSERT_NE(written, CDlgWizardLogSetupBase::kNewLog);
    EXPECT_FALSE(InstrumentHasLog(written));
}

TEST_F(LogSetupWizardFinishFaultTest, ALogThatWasNotWrittenPutsTheInstrumentsSiteBack)
{
    ShowWith(Instrument({}));
    const QString siteBefore = ToQString(services.GetSiteName());
    // The walk enters "Well field". If the instrument already had that name, the final check could
    // not tell a restored site from one that was never changed.
    ASSERT_NE(siteBefore, "Well field");
    // Here function 101 fails and no log comes into being, so NewestLog gives 0 on an instrument
    // that started empty. The site had been written by then and has to be put back, since it may
    // change only together with the log.
    EXPECT_EQ(FinishWithFault("exception:4,fn=101",
                              [&](CDlgWizardLogSetupBase& w) {
                                  EXPECT_TRUE(w.isVisible());
                                  EXPECT_EQ(NewestLog(), 0);
                              }),
              QDialog::Rejected);
    const QString box = OnlyBox();
    EXPECT_TRUE(box.contains("\nThe instrument now holds:\nSite Name:\t" + siteBefore +
                             "\nThe log is not on the instrument."))
        << box.toStdString();
    EXPECT_EQ(ToQString(services.GetSiteName()), siteBefore);
}

TEST_F(LogSetupWizardFinishFaultTest, ALostLineClosesTheWizardAfterOneBox)
{
    ShowWith(Instrument({}));
    // One dropped request is enough to end the wizard. It is already closed when Finish returns,
    // so the box must not promise that Cancel deletes the log. It tells the user to run the set-up
    // again instead.
    EXPECT_EQ(FinishWithFault("drop:5,fn=101,times=1", [](CDlgWizardLogSetupBase& w) { EXPECT_FALSE(w.isVisible()); }),
              QDialog::Rejected);
    const QString box = OnlyBox();
    EXPECT_TRUE(box.contains("could not be read back: its set-up is unknown. Run the set-up again."))
        << box.toStdString();
    EXPECT_FALSE(box.contains("Cancel deletes the log.")) << box.toStdString();
}

TEST_F(LogSetupWizardTest, FinishStandsWhereNextStoodAndItsCancelWhereCancelStood)
{
    ShowWith(Instrument({}));
    auto wizard = MakeWizard();
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        auto place = [&w](int id) {
            // Brings the layout up to date first, so the geometry is that of the current page. A
            // hidden button gives a null rectangle, whose isValid is false. The checks use this to
            // see that Next is gone from the summary.
            w.layout()->activate();
            auto* button = FindControl<QWidget>(&w, id);
            return button->isVisible() ? QRect(button->mapTo(&w, QPoint(0, 0)), button->size()) : QRect();
        };
        const QRect next = place(CDlgWizardLogSetupBase::kNextButton);
        const QRect cancel = place(CDlgWizardLogSetupBase::kCancelButton);
        ASSERT_TRUE(next.isValid());
        ASSERT_TRUE(cancel.isValid());
        WalkToSummary(w);
        // The buttons' pictures differ in size: a click where Next or Cancel stood meets Finish or Cancel.
        const QRect finish = place(CDlgWizardLogSetupBase::kFinishButton);
        const QRect lastCancel = place(CDlgWizardLogSetupBase::kLastCancelButton);
        // Checks the centre and not equal rectangles, because the buttons differ in size. What
        // matters is that a pointer left in the middle of Next meets Finish and misses the Cancel
        // beside it.
        EXPECT_TRUE(finish.contains(next.center())) << finish.x() << " " << next.center().x();
        EXPECT_FALSE(lastCancel.contains(next.center()));
        EXPECT_TRUE(lastCancel.contains(cancel.center())) << lastCancel.x() << " " << cancel.center().x();
        EXPECT_FALSE(place(CDlgWizardLogSetupBase::kNextButton).isValid());
        w.OnCancelWizard();
    });
    EXPECT_EQ(wizard->exec(), QDialog::Rejected);
    EXPECT_TRUE(driver.Acted());
}

// The wizard keeps the size it opens with from page to page, also with a long site name entered, so
// that Next, Finish and Cancel stay under the pointer; in every language.
TEST_F(LogSetupWizardTest, TheWizardKeepsItsSizeFromPageToPage)
{
    ShowWith(Instrument({}));
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        auto wizard = MakeWizard();
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            std::vector<std::pair<int, QSize>> sizes;
            // Processes events before reading the size, since a page asking for more room would
            // make the wizard grow only once its layout request has been handled.
            const auto note = [&] {
                QCoreApplication::processEvents();
                sizes.emplace_back(w.GetStep(), w.size());
            };
            note();
            auto* basic = PageOf<CDlgWizardLogSetupBasicInformation>(w, kStepBasicInformation);
            FindControl<QLineEdit>(basic, CDlgWizardLogSetupBasicInformation::kLogNameEdit)
                ->setText(QString(40, QLatin1Char('W')));
            note();
            WalkToSummary(w);
            note();
            w.OnBack();
            note();
            for (const auto& [step, size] : sizes) {
                EXPECT_EQ(size, sizes.front().second) << "step " << step;
            }
            w.OnCancelWizard();
        });
        EXPECT_EQ(wizard->exec(), QDialog::Rejected);
        EXPECT_TRUE(driver.Acted());
    }
}

// One size for every instrument model, in every language: Next and Cancel stand where they stood with
// another model. The parameter tree shows every name whole, and the specific conductance and TDS pages
// lay their picture under all of their texts, to the wizard's right edge, as the other pages do.
TEST_F(LogSetupWizardTest, TheWizardHasOneSizeForEveryModel)
{
    for (const TestLanguage& language : kTestLanguages) {
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        // Lives for one language and is filled by the first model, so models are compared within a
        // language. The size may differ from one language to the next.
        std::optional<QSize> first;
        for (const uint16_t type : {1, 3, 5, 12, 18, 21}) {
            SCOPED_TRACE(type);
            // The former model is disconnected before the next one is connected and gets a new
            // panel, so every wizard is built for its own model.
            services.Disconnect();
            ShowWith(velsim::InstrumentDescription::Defaults(type));
            auto wizard = MakeWizard();
            ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
                QCoreApplication::processEvents();
                if (!first) {
                    first = w.size();
                }
                EXPECT_EQ(w.size(), *first);
                auto* pages = w.findChild<QStackedLayout*>();
                ASSERT_NE(pages, nullptr);

                auto* parameters = PageOf<CDlgWizardLogSetupSelectParameters>(w, kStepSelectParameters);
                // Switches the stacked layout directly. Going by Next would reach the conductance
                // and TDS pages only with the matching parameters chosen, and not every model may
                // offer them.
                pages->setCurrentWidget(parameters);
                QCoreApplication::processEvents();
                CCheckedTreeCtrl& tree = parameters->Tree();
                // QTreeView makes sizeHintForColumn protected while its base class has it public,
                // so the call goes through a reference to the base.
                const QAbstractItemView& view = tree;
                EXPECT_GE(tree.header()->sectionSize(0), view.sizeHintForColumn(0));
                EXPECT_LE(tree.header()->sectionSize(0), tree.viewport()->width());

                for (const LogSetupStep step : {kStepSpecificConductance, kStepTdsFactor}) {
                    SCOPED_TRACE(step);
                    QWidget* page = w.PageOfStep(step);
                    ASSERT_NE(page, nullptr);
                    pages->setCurrentWidget(page);
                    QCoreApplication::processEvents();
                    EXPECT_EQ(w.size(), *first);
                    // The picture is one colour along a row: its right end is where the page ends.
                    const QImage shown = page->grab().toImage();
                    // Compares a pixel near the right edge with one near the left, halfway down
                    // the page. If the picture ended early, the page's own background would show
                    // on the right and the colours would differ.
                    const int row = shown.height() / 2;
                    EXPECT_EQ(shown.pixelColor(shown.width() - 2, row), shown.pixelColor(1, row));
                    for (const QWidget* child : page->findChildren<QWidget*>()) {
                        if (child->isVisible()) {
                            EXPECT_LE(child->geometry().right(), page->rect().right())
                                << child->metaObject()->className();
                        }
                    }
                }
                w.OnCancelWizard();
            });
            wizard->exec();
            EXPECT_TRUE(driver.Acted());
        }
    }
}

TEST_F(LogSetupWizardTest, NewFromTheToolBarShowsTheNormalCursorAndSelectsTheNewLogAfterFinish)
{
    ShowWith(Instrument({Log(1, u"Old", 14, {kT1})}));
    // Empty until the driver's lambda runs, so a wizard that never opened cannot be mistaken for
    // one that opened with the normal cursor.
    std::optional<bool> busyOverWizard;
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        busyOverWizard = QApplication::overrideCursor() != nullptr;
        WalkToSummary(w);
        w.OnFinish();
    });
    // The click returns only after the wizard has closed, so the driver must exist before it and
    // the checks below see the panel after Finish.
    page->Button(CDlgControlPanelLogging::kNewButton)->click();
    ASSERT_TRUE(driver.Acted());
    EXPECT_EQ(busyOverWizard, false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const uint16_t made = NewestLog();
    // Log 1 was there from the start. Without this check, a Finish that made nothing would leave 1
    // as the newest number and the comparison with the selection could pass on the old log.
    ASSERT_NE(made, 1);
    EXPECT_EQ(panel->GetSelectedLogNumber(), made);
    EXPECT_TRUE(page->Button(CDlgControlPanelLogging::kEditButton)->isEnabled());
}

// New with one stopped and two deleted logs where the instrument holds at most two: the wizard opens,
// but the instrument keeps its deleted logs' entries and refuses the set-up's commit. Finish says that
// its log directory is full, in one box, and nothing else changed on the instrument.
TEST_F(LogSetupWizardTest, FinishOnAFullLogDirectorySaysSoAndChangesNothing)
{
    velsim::InstrumentDescription desc =
        Instrument({Log(1, u"Kept", 14), Log(2, u"Gone", 15), Log(3, u"Gone too", 15)});
    desc.device.maxLogs = 2;
    ShowWith(desc);
    const QString siteBefore = ToQString(services.GetSiteName());
    // The panel makes this wizard and has closed it by the time NewLog returns, so whether it
    // stayed open after Finish has to be noted inside the lambda.
    bool stayedOpen = false;
    ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
        WalkToSummary(w);
        w.OnFinish();
        stayedOpen = w.isVisible();
        w.OnCancelWizard();
    });
    // NewLog gives 1 here even though the wizard was cancelled, so the result tells nothing about
    // whether a log was made. The instrument is asked for that below.
    EXPECT_EQ(panel->NewLog(), 1);
    ASSERT_TRUE(driver.Acted());

    const std::vector<QString> shown = BoxTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].startsWith(MessageText(460) + "\nOriginal Error: [810100A2] "))
        << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("\nThe log is not on the instrument.")) << shown[0].toStdString();
    EXPECT_TRUE(stayedOpen);
    // The highest number, the count of three entries and the site name together show that the
    // refused commit left no trace. Both figures include the two deleted logs, whose entries are
    // what fills the directory.
    EXPECT_EQ(NewestLog(), 3);
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Logs().Logs().size(); }), 3u);
    EXPECT_EQ(ToQString(services.GetSiteName()), siteBefore);
}

// The instrument's refusal inside the full directory box reads in the language of the box around it.
TEST_F(LogSetupWizardTest, TheFullLogDirectoryBoxGivesTheInstrumentsRefusalInTheLanguage)
{
    velsim::InstrumentDescription desc =
        Instrument({Log(1, u"Kept", 14), Log(2, u"Gone", 15), Log(3, u"Gone too", 15)});
    desc.device.maxLogs = 2;
    ShowWith(desc);
    // The number is the language's index as TestLanguageOf takes it, not a position in this table.
    // The code in brackets is the same in all four texts, while the words after it are translated.
    const std::pair<int, const char*> cases[] = {
        {0, "[810100A2] Modbus Exception - Data log directory is full."},
        {2, "[810100A2] Exception Modbus - Le répertoire des enregistrements est plein."},
        {5, "[810100A2] Modbus-Ausnahme - Das Daten-Log-Verzeichnis ist voll."},
        {14, "[810100A2] Исключение Modbus - Каталог журналов данных заполнен."},
    };
    for (const auto& [index, refusal] : cases) {
        const TestLanguage& language = TestLanguageOf(index);
        SCOPED_TRACE(language.name);
        const ScopedLanguage scoped(language);
        const size_t before = BoxTexts().size();
        ModalDialogDriver<CDlgWizardLogSetupBase> driver([&](CDlgWizardLogSetupBase& w) {
            WalkToSummary(w);
            w.OnFinish();
            // The refused Finish leaves the wizard open and the instrument as it was. Cancelling
            // lets the next language start from the same full directory without connecting again.
            w.OnCancelWizard();
        });
        EXPECT_EQ(panel->NewLog(), 1);
        ASSERT_TRUE(driver.Acted());
        const std::vector<QString> shown = BoxTexts();
        // The boxes of the earlier languages are still recorded, so one more than before means
        // that the refusal stands inside the directory message and does not come in a box of its
        // own.
        ASSERT_EQ(shown.size(), before + 1);
        EXPECT_TRUE(shown.back().startsWith(MessageText(460))) << shown.back().toStdString();
        EXPECT_TRUE(shown.back().contains(QString::fromUtf8(refusal))) << shown.back().toStdString();
    }
}
