// The log commands of the Logging panel against the test instrument: refusals, confirmations and what
// reaches the instrument.

#include "LoggingPanelFixture.h"

#include "app/QtPromptSink.h"
#include "controls/CListCtrlEx.h"
#include "controls/LongWait.h"
#include "foundation/TimeZone.h"
#include "support/SimMemoryLine.h"
#include "support/qt/ModalDialogDriver.h"
#include "texts/ProgramTexts.h"
#include "ui/logging/CDlgWizardLogSetupBase.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include <vector>

namespace {

// Command word that starts a log when given to the simulated instrument directly, without the
// panel knowing.
constexpr uint16_t kStartWord = 0xF010;

} // namespace

// A single box proves that the refusal came in place of the confirmation, not after it; the
// instrument's status shows that nothing was deleted.
TEST_F(LoggingPanelTest, DeleteKeyOnARunningLogIsRefusedBeforeAnyQuestion)
{
    ShowPanelWith({Log(2, u"Live", 12)});
    Select(2);
    QTest::keyClick(&panel->List(), Qt::Key_Delete);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_TRUE(ShowedMessage(1361));
    // The mask leaves only the icon bits, so the box's buttons are not part of this check.
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_EQ(InstrumentStatusOf(2), 12);
}

// Runs the deletion twice on the same log: Cancel must leave status 14, OK must bring 15. Each
// answer is queued before the command because the box takes it while the command is still running.
TEST_F(LoggingPanelTest, DeleteAsksOkCancelAndOnlyOkDeletes)
{
    ShowPanelWith({Log(1, u"Old", 14, {kT1})});
    Select(1);
    prompts.QueueAnswers({kMessageBoxIdCancel});
    panel->DeleteLog();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_TRUE(ShowedMessage(81));
    EXPECT_EQ(prompts.Boxes()[0].style, kMessageBoxOkCancel | kMessageBoxIconQuestion);
    EXPECT_EQ(InstrumentStatusOf(1), 14);

    prompts.QueueAnswers({kMessageBoxIdOk});
    // The second attempt goes through the Delete key, so both the key and the direct call are seen
    // to reach the deletion.
    QTest::keyClick(&panel->List(), Qt::Key_Delete);
    EXPECT_EQ(InstrumentStatusOf(1), 15);
    EXPECT_EQ(Cell(1, kStatusColumn), "Deleted");
    // The list is updated to show the new status, and the selection must still be on the same log
    // afterwards.
    EXPECT_EQ(panel->GetSelectedLogNumber(), 1);
}

// Status 11 makes StartLog ask first. No returns kStartDeclined and leaves 11; Yes returns 0 and
// leaves 12.
TEST_F(LoggingPanelTest, StartOfAPendingLogAnsweredNoLeavesItPending)
{
    velsim::LogDescription pending = Log(3, u"Later", 11);
    // A start time this far ahead keeps the log from becoming due while the test runs.
    pending.start = velsim::DeviceTime{4102444800, 0}; // 2100-01-01
    ShowPanelWith({pending});
    Select(3);
    prompts.QueueAnswers({kMessageBoxIdNo});
    EXPECT_EQ(panel->StartLog(), CDlgMainLogging::kStartDeclined);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_TRUE(ShowedMessage(84));
    EXPECT_EQ(prompts.Boxes()[0].style, kMessageBoxYesNo | kMessageBoxIconQuestion);
    EXPECT_EQ(InstrumentStatusOf(3), 11);

    // Yes starts it at once.
    prompts.QueueAnswers({kMessageBoxIdYes});
    EXPECT_EQ(panel->StartLog(), 0u);
    EXPECT_EQ(InstrumentStatusOf(3), 12);
}

// Checks that the row is up to date as soon as StartLog returns, with no refresh by the test.
TEST_F(LoggingPanelTest, StartShowsTheStartTimeTheInstrumentGaveTheLogAtOnce)
{
    constexpr int kStartColumn = 4;
    ShowPanelWith({Log(2, u"Fresh", 10)});
    Select(2);
    // Establishes the text shown before the start; without it, the later check that the text has
    // changed would prove nothing.
    ASSERT_EQ(Cell(2, kStartColumn), MessageText(39));
    EXPECT_EQ(panel->StartLog(), 0u);
    EXPECT_EQ(Cell(2, kStatusColumn), "Running");
    EXPECT_NE(Cell(2, kStartColumn), MessageText(39));
    // The time itself is not compared, only that the cell holds something other than the earlier
    // text.
    EXPECT_FALSE(Cell(2, kStartColumn).isEmpty());
    EXPECT_EQ(panel->GetSelectedLogNumber(), 2);
}

// StartLog doubles as resume: a log in status 13 goes to 12 without any question.
TEST_F(LoggingPanelTest, StartOfASuspendedLogResumesIt)
{
    ShowPanelWith({Log(4, u"Paused", 13)});
    Select(4);
    EXPECT_EQ(panel->StartLog(), 0u);
    EXPECT_TRUE(prompts.Boxes().empty());
    EXPECT_EQ(InstrumentStatusOf(4), 12);
    EXPECT_EQ(panel->GetSelectedLogNumber(), 4);
}

// Gives nine commands with no row selected. Each must show its own message and leave the list
// alone.
TEST_F(LoggingPanelTest, CommandsWithoutSelectionAreRefusedWithoutARefresh)
{
    ShowPanelWith({Log(1, u"Old", 14, {kT1})});
    // A row the instrument does not have: a refresh would drop it.
    TWDirectoryRecord_s extra;
    extra.Reset();
    extra.status = 14;
    // The row goes into the list only, so the list has two rows while the instrument has one log.
    panel->FillLogListRows(extra, LocalTimeConversion(false));
    ASSERT_EQ(panel->GetSelectedLogNumber(), CDlgMainLogging::kNoLog);
    EXPECT_EQ(panel->StartLog(), CDlgMainLogging::kStartNoSelection);
    panel->EditLog();
    panel->PauseLog();
    panel->ResumeLog();
    panel->RestartLog();
    panel->DeleteLog();
    panel->UndeleteLog();
    panel->StopLog();
    panel->CopyLogConfiguration();
    // Nine different messages found among exactly nine boxes means that each was shown once. The
    // order is not checked.
    for (uint32_t id : {83u, 80u, 86u, 87u, 89u, 1360u, 82u, 88u, 92u}) {
        EXPECT_TRUE(ShowedMessage(id)) << id;
    }
    EXPECT_EQ(prompts.Boxes().size(), 9u);
    // Had any command refreshed the list, the added row would be gone and the count would be 1.
    EXPECT_EQ(panel->List().GetItemCount(), 2);
}

// Lets the list and the instrument disagree: the list still says ready while the log already runs.
// The pause is refused on the list's state, and the refusal must then bring the list up to date.
TEST_F(LoggingPanelTest, PauseOfAReadyLogIsRefusedAndTheListReadAgain)
{
    ShowPanelWith({Log(5, u"Waiting", 10)});
    QTest::keyRelease(&panel->List(), Qt::Key_F5);
    Select(5);
    host.With([](velsim::Instrument& i) {
        // Started behind the panel's back, so only a new read of the directory can make the row
        // say Running.
        i.Logs().Command(kStartWord, 5);
        return 0;
    });
    panel->PauseLog();
    EXPECT_TRUE(ShowedMessage(85));
    EXPECT_EQ(Cell(5, kStatusColumn), "Running") << "the refusal re-read the directory";
}

// Deleted logs do not count against the limit. With one kept and two deleted logs, a limit of 2
// leaves room for one more (1 + 1 = 2), while a limit of 1 is already used up by the kept log.
TEST_F(LoggingPanelTest, NewLogNeedsRoomBesidesTheDeletedLogs)
{
    // The refusing case has to come last: ShowedMessage looks through the boxes gathered so far,
    // so message 79 from an earlier pass would fail the accepting case.
    for (const auto& [maxLogs, reachesWizard] : {std::pair{2, true}, std::pair{1, false}}) {
        velsim::InstrumentDescription desc =
            Instrument({Log(1, u"Kept", 14, {kT1}), Log(2, u"Gone", 15, {kT2}), Log(3, u"Gone too", 15, {kT3})});
        desc.device.maxLogs = static_cast<uint16_t>(maxLogs);
        Connect(desc);
        MakePanel();
        ASSERT_EQ(panel->RefreshLogList(), 1);
        // Boxes add up over the passes, so the count is taken here and only the difference is
        // checked.
        const size_t boxes = prompts.Boxes().size();
        // A wizard that opens is cancelled at once.
        ModalDialogDriver<CDlgWizardLogSetupBase> cancel([](CDlgWizardLogSetupBase& w) { w.OnCancelWizard(); });
        // A return of 1 means that the wizard was reached, even though it was cancelled.
        EXPECT_EQ(panel->NewLog(), reachesWizard ? 1 : 0) << maxLogs;
        if (!reachesWizard) {
            EXPECT_EQ(prompts.Boxes().size() - boxes, 1u) << maxLogs;
        }
        EXPECT_EQ(ShowedMessage(79), !reachesWizard) << maxLogs;
        // The panel and the page go before the disconnect, so that the next pass builds both anew
        // on its own connection.
        panel.reset();
        page.reset();
        services.Disconnect();
    }
}

// A log in status 12 blocks a new one whatever room is left; the refusal is an information box,
// not an error.
TEST_F(LoggingPanelTest, NewLogIsRefusedWhileALogIsActive)
{
    ShowPanelWith({Log(2, u"Live", 12)});
    EXPECT_EQ(panel->NewLog(), 0);
    EXPECT_TRUE(ShowedMessage(78));
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconInformation);
}

TEST_F(LoggingPanelTest, ContextKeyOpensTheMenuBesideTheSelectedRow)
{
    ShowPanelWith({Log(1, u"Old", 14, {kT1})});
    // The menu's place is worked out from the row's position on the screen, so the panel has to be
    // shown first.
    panel->show();
    Select(1);
    QTest::keyClick(&panel->List(), Qt::Key_Menu);
    EXPECT_TRUE(panel->ContextMenu().isVisible());
    const QRect row = panel->List().visualRect(panel->List().model()->index(0, 0));
    // The row's rectangle is in viewport coordinates and the menu's position in screen
    // coordinates, hence the mapping. The menu belongs 10 pixels right of and 10 below the row's
    // top left corner.
    const QPoint expected = panel->List().viewport()->mapToGlobal(row.topLeft() + QPoint(10, 10));
    EXPECT_EQ(panel->ContextMenu().pos(), expected);
    // Closes the popup so that it does not stay open past the test.
    panel->ContextMenu().hide();
}

TEST_F(LoggingPanelTest, EditOfAReadyLogInRussianOpensTheWizardWithoutALoadFailure)
{
    constexpr int kRussian = 14;
    // The language is chosen before the panel is built, so that the panel and the wizard both take
    // their texts from these tables.
    SelectTextTables(kRussian);
    ShowPanelWith({Log(5, u"Waiting", 10)});
    Select(5);
    ModalDialogDriver<CDlgWizardLogSetupBase> cancel([](CDlgWizardLogSetupBase& w) { w.OnCancelWizard(); });
    EXPECT_EQ(panel->EditLog(), 1);
    // Shows that the wizard really opened; the loop below would also pass with no boxes at all.
    EXPECT_TRUE(cancel.Acted());
    for (const QString& text : BoxTexts()) {
        EXPECT_NE(text, QStringLiteral("Unable to load string from string table."));
        EXPECT_FALSE(text.isEmpty());
    }
}

// Stop and Delete with the program's own boxes, on the line in memory: the question the user answered is
// off the screen before the command's first request, and the notice that names the command is up over
// the panel while the instrument is asked.
class QuestionBeforeTheWaitTest : public LoggingPanelTest
{
protected:
    // Puts the fixture's connection on the line in memory, whose hook lets the test look at the
    // screen at each request.
    bool OnMemoryLine() const override { return true; }
};

// One command to try: the log's status before and after it, the panel method that gives it, and
// the notice expected meanwhile.
struct QuestionedCommand
{
    const char* name;
    uint16_t before;
    uint16_t after;
    void (CDlgMainLogging::*give)();
    const char* notice;
};

// Gives each command with real message boxes and a hook on the line. The driver answers the
// question, the hook then notes at each request whether a box is still visible and which notice is
// up, and the notes are checked once the command has returned.
TEST_F(QuestionBeforeTheWaitTest, TheAnsweredQuestionIsGoneAndTheNoticeNamesTheCommandWhileItIsSent)
{
    const QuestionedCommand commands[] = {
        {"Stop", 12, 14, &CDlgMainLogging::StopLog, "Stopping the log..."},
        {"Delete", 14, 15, &CDlgMainLogging::DeleteLog, "Deleting the log..."},
    };
    for (const QuestionedCommand& c : commands) {
        SCOPED_TRACE(c.name);
        // Each pass needs a log in another starting status, so the panel, the page and the
        // connection of the previous pass are dropped first.
        panel.reset();
        page.reset();
        services.Disconnect();
        // A fatal failure inside Connect would only leave Connect itself; the macro ends the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(Connect(
            Instrument({Log(3, u"Well 3", c.before,
                            c.before == 14 ? std::vector<uint32_t>{kT1} : std::vector<uint32_t>{})})));
        // Heartbeat requests would also run through the hook and be taken for the command's own.
        services.StopHeartbeat();
        MakePanel();
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        ASSERT_EQ(panel->RefreshLogList(), 1);
        Select(3);
        QtPromptSink programBoxes;
        // Swaps the recording sink for one that puts up real boxes. It is a local object, so the
        // recording sink must be back before this pass ends; an ASSERT placed between the two
        // swaps could return early and leave a dangling pointer.
        IPromptSink* const recording = SetPromptSink(&programBoxes);
        bool answered = false;
        ModalDialogDriver<QMessageBox> user([&](QMessageBox& question) {
            // Set before the click, because the click lets the command go on and send its
            // requests.
            answered = true;
            for (QAbstractButton* button : question.buttons()) {
                const QMessageBox::ButtonRole role = question.buttonRole(button);
                // The button is found by its role, not its caption, so this works for an OK button
                // as well as for a Yes button.
                if (role == QMessageBox::YesRole || role == QMessageBox::AcceptRole) {
                    button->click();
                    return;
                }
            }
        });
        // What the user sees as each of the command's requests is sent, up to the list read after it.
        struct Seen
        {
            bool boxUp;
            QString notice;
        };
        std::vector<Seen> seen;
        memoryLine->SetHook([&](const SimMemoryLine::Request&) {
            const QString notice = LongWait::ShownOperation();
            // Requests sent before the answer and those of the list read after the command say
            // nothing about the command itself, so they are skipped.
            if (!answered || notice == QString::fromUtf16(ProgramText(u"Reading the log list..."))) {
                return;
            }
            bool boxUp = false;
            // Any visible message box among the top-level windows counts as the question still
            // being up.
            for (QWidget* window : QApplication::topLevelWidgets()) {
                boxUp = boxUp || (qobject_cast<QMessageBox*>(window) && window->isVisible());
            }
            seen.push_back({boxUp, notice});
        });
        (panel.get()->*c.give)();
        // The hook refers to locals of this pass, so it is removed before they go and before the
        // test makes further requests.
        memoryLine->SetHook({});
        SetPromptSink(recording);
        ASSERT_TRUE(user.Acted());
        EXPECT_EQ(InstrumentStatusOf(3), c.after);
        // Without this, a command that sent nothing would pass the loop below unchecked.
        ASSERT_FALSE(seen.empty());
        for (const Seen& request : seen) {
            EXPECT_FALSE(request.boxUp) << "the question is still up while the command is sent";
            EXPECT_EQ(request.notice.toStdString(), c.notice);
        }
    }
}
