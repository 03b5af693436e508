// The logging summary of a directory record and the note dialog that writes into the active log.

#include "LoggingPanelFixture.h"

#include "controls/ControlIds.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/CDlgPopupLoggingSummary.h"

#include "LogBlocks.h"

#include <QPlainTextEdit>
#include <QTest>

namespace {

using Summary = CDlgPopupLoggingSummary;

// No times are set after Reset, so the summary has to show its texts for a missing start,
// scheduled stop and stop. The used size of 5000 bytes is not a multiple of 1024, which brings out
// the rounding: 5000 / 1024 gives 4.
TWDirectoryRecord_s ReadyRecord()
{
    TWDirectoryRecord_s record;
    record.Reset();
    record.fileNumber = 5;
    record.status = 10;
    record.logType = 1;
    record.logName = u"Waiting";
    record.siteName = u"Pond";
    record.fileUsedSize = 5000;
    record.fileUsedDataRecords = 12;
    return record;
}

// The notes of a log of the instrument, each as its record's bytes.
std::vector<velsim::Bytes> NotesOf(velsim::InstrumentHost& host, uint16_t logNumber)
{
    // The notes are returned as a copy, so a test can keep an earlier count or list while the
    // instrument goes on. logNumber must be a log the instrument holds.
    return host.With([&](velsim::Instrument& i) { return i.Logs().Find(logNumber)->notes; });
}

bool RecordEndsWith(const velsim::Bytes& record, const velsim::Bytes& tail)
{
    // The size is compared first, because the iterator for the tail would otherwise lie before the
    // start of a shorter record. With 10 bytes and a tail of 8, the comparison begins at byte 2.
    return record.size() >= tail.size() && std::equal(tail.begin(), tail.end(), record.end() - tail.size());
}

} // namespace

TEST(LoggingSummary, ReadyLogWithoutTimes)
{
    Summary summary(ReadyRecord());
    // The values carry a leading space, which belongs to the expected text. A log that has not
    // stopped shows that space alone as its stop time.
    EXPECT_EQ(summary.ValueText(Summary::kStartTimeValue), " Manual");
    EXPECT_EQ(summary.ValueText(Summary::kScheduledStopValue), " None");
    EXPECT_EQ(summary.ValueText(Summary::kStopTimeValue), " ");
    EXPECT_EQ(summary.ValueText(Summary::kStatusValue), " Ready");
    EXPECT_EQ(summary.ValueText(Summary::kSiteNameValue), " Pond");
    EXPECT_EQ(summary.ValueText(Summary::kLogNameValue), " Waiting");
    EXPECT_EQ(summary.ValueText(Summary::kDataPointsValue), " 12");
    EXPECT_EQ(summary.ValueText(Summary::kLogSizeValue), " 4");
    EXPECT_EQ(summary.windowTitle(), MessageText(1301));
}

TEST(LoggingSummary, StatusTextsAsTheList)
{
    for (const auto& [state, text] : std::vector<std::pair<uint32_t, const char*>>{
             {7, " Invalid"}, {2, " Invalid 2"}, {5, " Exceeds Mem"}, {15, " Deleted"}, {13, " Suspended"}}) {
        // Each pass starts from a fresh record and gives it a start time, so the start field must
        // now show a date in place of "Manual".
        TWDirectoryRecord_s record = ReadyRecord();
        record.status = state;
        record.startTime = CDeviceTime(1709294400, 0);
        Summary summary(record);
        EXPECT_EQ(summary.ValueText(Summary::kStatusValue), text) << state;
        EXPECT_EQ(summary.ValueText(Summary::kStartTimeValue),
                  " " + ToQString(FormatDateText(UtcToDisplayTime(record.startTime.ToSystemTime()), false, true)));
    }
}

TEST_F(LoggingPanelTest, DoubleClickOpensTheSummaryOfTheRow)
{
    ShowPanelWith({Log(1, u"Old", 14, {kT1})});
    Select(1);
    QString shownName;
    // The driver has to exist before the command runs, since a modal dialog holds up the caller
    // until it closes. The handler therefore reads the name while the dialog is open and then ends
    // it with Escape.
    ModalDialogDriver<Summary> driver([&](Summary& summary) {
        shownName = summary.ValueText(Summary::kLogNameValue);
        QTest::keyClick(&summary, Qt::Key_Escape);
    });
    // The command is run directly; no mouse event is sent.
    panel->RunCommand(1046);
    EXPECT_TRUE(driver.Acted());
    EXPECT_EQ(shownName, " Old");
}

TEST_F(LoggingPanelTest, NoteLosesItsLineBreaksAndReachesTheActiveLog)
{
    ShowPanelWith({Log(2, u"Live", 12)});
    // The note depends on the state the heartbeat last read. Without this wait, AddLogNote could
    // run before the heartbeat has seen the log running.
    ASSERT_TRUE(WaitForHeartbeatStatus(12));
    // The log may already hold notes, so the test compares counts before and after and does not
    // expect a fixed number.
    const size_t before = NotesOf(host, 2).size();

    CDlgPopupLogNotes notes(services);
    auto* edit = FindControl<QPlainTextEdit>(&notes, CDlgPopupLogNotes::kNoteEdit);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("\r\n"));
    notes.AddLogNote();
    EXPECT_EQ(NotesOf(host, 2).size(), before) << "a note of line breaks only is empty";

    edit->setPlainText(QStringLiteral("ab\r\ncd"));
    notes.AddLogNote();
    const std::vector<velsim::Bytes> after = NotesOf(host, 2);
    ASSERT_EQ(after.size(), before + 1);
    // The line break is removed and nothing takes its place: "ab", break, "cd" arrives as "abcd".
    // The end of the record is compared, as the text need not start at its first byte.
    EXPECT_TRUE(RecordEndsWith(after.back(), velsim::TextNoteBody(u"abcd")));
    EXPECT_EQ(notes.result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(LoggingPanelTest, NoteWithoutAnActiveLogIsRefused)
{
    ShowPanelWith({Log(2, u"Done", 14, {kT1})});
    // With no active log there is no particular state to wait for, so any first reading will do.
    ASSERT_TRUE(WaitForHeartbeat());
    const size_t before = NotesOf(host, 2).size();
    CDlgPopupLogNotes notes(services);
    FindControl<QPlainTextEdit>(&notes, CDlgPopupLogNotes::kNoteEdit)->setPlainText(QStringLiteral("late"));
    notes.AddLogNote();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_TRUE(ShowedMessage(664));
    // The whole style is compared, so this box must have an OK button and no icon. The failed
    // write in the next test shows the error icon.
    EXPECT_EQ(prompts.Boxes()[0].style, kMessageBoxOk);
    // The dialog ends as accepted although nothing was written; the box is what tells the user.
    EXPECT_EQ(notes.result(), QDialog::Accepted);
    EXPECT_EQ(NotesOf(host, 2).size(), before);
}

TEST_F(LoggingPanelTest, NoteWithoutTheActiveLogNumberSaysItWasNotWritten)
{
    ShowPanelWith({Log(2, u"Live", 12)});
    ASSERT_TRUE(WaitForHeartbeatStatus(12));
    panel.reset();
    page.reset();
    services.Disconnect(); // the last heartbeat reading stays; the log number can no longer be read
    CDlgPopupLogNotes notes(services);
    FindControl<QPlainTextEdit>(&notes, CDlgPopupLogNotes::kNoteEdit)->setPlainText(QStringLiteral("lost"));
    notes.AddLogNote();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // This is not message 664, the one for no active log. The last reading still reports a running
    // log, so the note passes that check and fails later, when the log number is read.
    EXPECT_TRUE(ShowedMessage(503));
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
}

TEST_F(LoggingPanelTest, NoteEditTakesAtMost121Characters)
{
    MakePanel();
    CDlgPopupLogNotes notes(services);
    auto* edit = FindControl<QPlainTextEdit>(&notes, CDlgPopupLogNotes::kNoteEdit);
    notes.show();
    // The typed keys go through the edit's own key handling, which is where the limit must hold,
    // so the dialog is shown and the edit focused first.
    edit->setFocus();
    QTest::keyClicks(edit, QString(121, QLatin1Char('a')));
    EXPECT_EQ(edit->toPlainText().size(), 121);
    QTest::keyClicks(edit, QStringLiteral("b"));
    EXPECT_EQ(edit->toPlainText(), QString(121, QLatin1Char('a')));

    // A paste into the middle keeps what fits of it and the text after it.
    edit->setPlainText(QString(116, QLatin1Char('x')) + QStringLiteral("END"));
    QTextCursor cursor = edit->textCursor();
    cursor.setPosition(10);
    edit->setTextCursor(cursor);
    // The text has 116 + 3 = 119 characters, which leaves room for 2 of the 5 inserted. "12" goes
    // in at position 10 and "345" is dropped, so the three characters from there read "12x" and
    // "END" stays at the end.
    edit->insertPlainText(QStringLiteral("12345"));
    EXPECT_EQ(edit->toPlainText().size(), 121);
    EXPECT_TRUE(edit->toPlainText().endsWith(QStringLiteral("END")));
    EXPECT_EQ(edit->toPlainText().mid(10, 3), "12x");

    // Enter in the text neither breaks the line nor closes the dialog.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_FALSE(edit->toPlainText().contains(QLatin1Char('\n')));
    EXPECT_TRUE(notes.isVisible());
}
