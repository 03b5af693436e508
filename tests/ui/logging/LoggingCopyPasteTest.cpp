// Copy of a log's set-up into "VelmoraCopyLog.vml" and paste of it as a new log, against the test
// instrument.

#include "LoggingPanelFixture.h"

#include "FaultPlan.h"
#include "controls/CListCtrlEx.h"
#include "controls/ControlIds.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QAction>
#include <QMenu>

#include <cstring>
#include <filesystem>

namespace {

// The lookup goes by control id and not by the item's text, so it holds in any language. It gives
// null when no action carries the Paste id; a test that uses the pointer directly first asserts
// PasteItemEnabled.
QAction* PasteItem(const CDlgMainLogging& panel)
{
    for (QAction* action : panel.ContextMenu().actions()) {
        if (GetControlId(action) == kLogCommandPaste) {
            return action;
        }
    }
    return nullptr;
}

// A missing item counts as disabled. A false result therefore does not prove that the menu has a
// Paste item, while a true one does.
bool PasteItemEnabled(const CDlgMainLogging& panel)
{
    const QAction* paste = PasteItem(panel);
    return paste && paste->isEnabled();
}

} // namespace

class LoggingCopyPasteTest : public LoggingPanelTest
{
protected:
    std::filesystem::path CopiedPath()
    {
        // The settings store is asked on each call, so the tests look for the file under the name
        // the store gives out and not under a path spelled out here.
        CWideString path;
        settings.GetCopiedLogPath(path);
        return std::filesystem::path(path.ToUtf8());
    }
    // Shows a stopped log and copies its set-up.
    void CopyStoppedLog()
    {
        ShowPanelWith({Log(1, u"Spring survey", 14, {kT1})});
        Select(1);
        panel->CopyLogConfiguration();
        // An ASSERT in a helper leaves the helper but not the test that called it. A test whose
        // copy failed still runs on, with this failure already recorded.
        ASSERT_TRUE(std::filesystem::exists(CopiedPath()));
    }
};

TEST_F(LoggingCopyPasteTest, CopyWritesTheSetUpFileAndEnablesPaste)
{
    ShowPanelWith({Log(1, u"Spring survey", 14, {kT1})});
    Select(1);
    // The flag is an optional, so this fails both when the panel enabled Paste and when it never
    // set the flag at all.
    EXPECT_EQ(view.paste, false);
    EXPECT_FALSE(PasteItemEnabled(*panel));
    panel->CopyLogConfiguration();
    EXPECT_EQ(CopiedPath().filename(), "VelmoraCopyLog.vml");
    EXPECT_TRUE(std::filesystem::exists(CopiedPath()));
    EXPECT_GT(std::filesystem::file_size(CopiedPath()), 0u);
    EXPECT_EQ(view.paste, true);
    EXPECT_TRUE(PasteItemEnabled(*panel));
    EXPECT_TRUE(prompts.Boxes().empty());
}

TEST_F(LoggingCopyPasteTest, PasteMakesANewLogWithItsOwnIdentityAndAManualStart)
{
    CopyStoppedLog();
    // Taken by value: after the paste, row 0 is the new log, and a reference would no longer give
    // the source.
    const TWDirectoryRecord_s source = panel->Directory()[0];
    panel->PasteLogConfiguration();
    EXPECT_TRUE(prompts.Boxes().empty()) << (prompts.Boxes().empty() ? "" : ToQString(prompts.Boxes()[0].text).toStdString());
    ASSERT_EQ(panel->Directory().GetCount(), 2u);
    // The new log is in state 10, which sorts ahead of the stopped source in state 14, so it is
    // found at index 0.
    const TWDirectoryRecord_s& pasted = panel->Directory()[0];
    EXPECT_NE(pasted.fileNumber, source.fileNumber);
    EXPECT_EQ(pasted.status, 10u);
    EXPECT_EQ(ToQString(pasted.logName), "Spring survey");
    EXPECT_EQ(ToQString(pasted.siteName), "North field");
    // One differing byte is enough here: the pasted log must not carry the id of the log it was
    // copied from.
    EXPECT_NE(std::memcmp(&pasted.logId, &source.logId, sizeof(GUID)), 0);
    // The source does have a start, one hour before its row at kT1 (1709294400 - 3600 =
    // 1709290800). A zero start shows that the paste drops it, and the list then shows "Manual".
    EXPECT_TRUE(pasted.startTime.IsZero());
    EXPECT_EQ(panel->List().GetItemText(0, 4), "Manual");
    // The freshly programmed log shows the site the instrument holds for it.
    EXPECT_EQ(panel->List().GetItemText(0, 1), "North field");
    EXPECT_EQ(ToQString(services.GetSiteName()), "North field");
    // An active log now blocks a second paste.
    EXPECT_FALSE(panel->CanPasteLogConfiguration());
}

TEST_F(LoggingCopyPasteTest, PasteOntoAnInstrumentWithoutTheParametersMakesNoLog)
{
    CopyStoppedLog();
    panel.reset();
    page.reset();
    services.Disconnect();
    // This instrument holds no logs and has one sensor, on port 4. The copied set-up asks for
    // parameter 1 on port 1, which it cannot offer.
    velsim::InstrumentDescription other = Instrument({});
    other.sensors.resize(1);
    other.sensors[0].port = 4;
    Connect(other);
    // MakePanel is used here and not ShowPanelWith, which would delete the copied file before it
    // could be pasted.
    MakePanel();
    ASSERT_EQ(panel->RefreshLogList(), 1);
    panel->PasteLogConfiguration();
    EXPECT_TRUE(ShowedMessage(896));
    ASSERT_EQ(panel->RefreshLogList(), 1);
    EXPECT_EQ(panel->Directory().GetCount(), 0u);
}

TEST_F(LoggingCopyPasteTest, ASiteTheInstrumentRefusesIsNotFollowedByALog)
{
    CopyStoppedLog();
    velsim::FaultRule rule;
    std::string error;
    // The rule answers one write of multiple registers (Modbus function 16) with exception 4.
    // Later writes are not touched by it, so a paste that went on after the refusal could still
    // make a log, and the counts below would show it.
    ASSERT_TRUE(velsim::FaultPlan::Parse("exception:4,fn=16,times=1", rule, error)) << error;
    host.Faults().Add(rule);
    // Read before the paste, because the box must name the site that was there before the refused
    // write.
    const QString former = ToQString(services.GetSiteName());
    panel->PasteLogConfiguration();
    EXPECT_TRUE(ShowedMessage(381));
    EXPECT_EQ(panel->Directory().GetCount(), 1u);
    // Counted in the simulated instrument itself, so the result does not depend on what the panel
    // has listed.
    EXPECT_EQ(host.With([](velsim::Instrument& i) { return i.Logs().Logs().size(); }), 1u);
    // One box, which says what the instrument holds as read back after the refusal.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_TRUE(BoxTexts()[0].contains("The instrument now holds:\nSite Name:\t" + former +
                                       "\nThe log is not on the instrument."))
        << BoxTexts()[0].toStdString();
}

TEST_F(LoggingCopyPasteTest, ShowingThePanelAgainDeletesTheCopy)
{
    CopyStoppedLog();
    ASSERT_TRUE(panel->CanPasteLogConfiguration());
    // Deleting first and refreshing afterwards is the order ShowPanelWith uses too.
    panel->DeleteCopiedLogConfiguration();
    panel->RefreshLogList();
    EXPECT_FALSE(std::filesystem::exists(CopiedPath()));
    EXPECT_FALSE(panel->CanPasteLogConfiguration());
    EXPECT_EQ(view.paste, false);
    EXPECT_FALSE(PasteItemEnabled(*panel));
}

TEST_F(LoggingCopyPasteTest, PasteGreyedByAReadyLogSaysWhyAsNewDoes)
{
    CopyStoppedLog();
    ASSERT_TRUE(PasteItemEnabled(*panel));
    // With Paste enabled there is no reason to give. The text found further down must therefore
    // have come with the greying.
    EXPECT_TRUE(PasteItem(*panel)->statusTip().isEmpty());
    panel->PasteLogConfiguration();
    ASSERT_EQ(panel->Directory()[0].status, 10u);
    Select(panel->Directory()[0].fileNumber);
    ASSERT_FALSE(PasteItemEnabled(*panel));
    const QString why = MessageText(CDlgMainLogging::kActiveLogExistsText);
    // Without this check, a missing message text would let the comparisons below pass as empty
    // against empty.
    ASSERT_FALSE(why.isEmpty());
    EXPECT_EQ(PasteItem(*panel)->toolTip(), why);
    EXPECT_EQ(PasteItem(*panel)->statusTip(), why);
    // The main window's Edit menu says the same.
    EXPECT_EQ(view.paste, false);
    EXPECT_EQ(view.pasteReason, why);
    EXPECT_TRUE(panel->ContextMenu().toolTipsVisible());
    // New, refused for the same reason, shows the same text.
    panel->NewLog();
    // The last box is the one compared, and back() needs at least one box to exist.
    ASSERT_FALSE(prompts.Boxes().empty());
    EXPECT_EQ(ToQString(prompts.Boxes().back().text), why);
}
