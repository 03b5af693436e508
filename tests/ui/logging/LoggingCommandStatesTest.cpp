// Which commands the Logging panel offers: the tool-bar buttons, the Edit commands of the main window
// and the context menu, for the selected log's state, an offline instrument and one that logs no data.

#include "LoggingPanelFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/ControlIds.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <algorithm>
#include <set>

namespace {

using Page = CDlgControlPanelLogging;

// Gathers the control ids of the context menu's enabled actions into a set, so a comparison covers
// exactly which commands are offered but not their order in the menu.
std::set<int> EnabledMenuItems(const CDlgMainLogging& panel)
{
    std::set<int> enabled;
    for (QAction* action : panel.ContextMenu().actions()) {
        // An action with control id 0 carries no command to compare, so it is left out even when
        // enabled.
        if (GetControlId(action) != 0 && action->isEnabled()) {
            enabled.insert(GetControlId(action));
        }
    }
    return enabled;
}

// Asks each of the seven tool-bar buttons by id and keeps the enabled ones. A button missing from
// this list would never show up in the result, so a new one has to be added here for the tests to
// notice it.
std::set<int> EnabledButtons(const Page& page)
{
    std::set<int> enabled;
    for (int id : {Page::kNewButton, Page::kEditButton, Page::kDeleteButton, Page::kStartButton, Page::kRestartButton,
                   Page::kStopButton, Page::kDownloadButton}) {
        if (page.Button(id)->isEnabled()) {
            enabled.insert(id);
        }
    }
    return enabled;
}

} // namespace

// Follows one log through two states, 12 and then 15, and checks the buttons, their images, the
// menu and the Edit commands in both.
TEST_F(LoggingPanelTest, RunningLogOffersPauseStopRestartAndDownload)
{
    ShowPanelWith({Log(1, u"Old", 14, {kT1}), Log(2, u"Live", 12)});
    Select(2);
    // Edit and Delete are missing because the log is in state 12. Start stays enabled since it
    // serves as Pause here, which the alternate image and the tooltip below confirm.
    EXPECT_EQ(EnabledButtons(*page), (std::set<int>{Page::kNewButton, Page::kStartButton, Page::kRestartButton,
                                                    Page::kStopButton, Page::kDownloadButton}));
    CBitmapButtonEx* start = page->Button(Page::kStartButton);
    EXPECT_TRUE(start->GetAlternateImage());
    EXPECT_EQ(start->toolTip(), MessageText(29));
    EXPECT_FALSE(page->Button(Page::kDeleteButton)->GetAlternateImage());
    EXPECT_EQ(EnabledMenuItems(*panel),
              (std::set<int>{kLogCommandCopy, kLogCommandNew, kLogCommandPause, kLogCommandStop, kLogCommandRestart,
                             kLogCommandDownload, kLogCommandProperties, kLogCommandAddNote}));
    EXPECT_EQ(view.copy, true);
    EXPECT_EQ(view.deleteItem, false);
    EXPECT_EQ(view.paste, false);

    // A deleted log turns the Delete button into Undelete, with its tooltip; Start back to its first set.
    host.With([](velsim::Instrument& i) {
        // The commands go straight to the simulated instrument, so the panel still shows state 12
        // until its list is read again. Together they take log 2 to state 15.
        i.Logs().Command(0xF014, 2);
        i.Logs().Command(0xF015, 2);
        return 0;
    });
    // Releasing F5 is what makes the panel re-read the directory; no key press is needed before
    // it.
    QTest::keyRelease(&panel->List(), Qt::Key_F5);
    Select(2);
    // The expectations below hold for state 15 only, so the test stops here if the refresh did not
    // bring it.
    ASSERT_EQ(panel->GetSelectedLogState(), 15);
    EXPECT_TRUE(page->Button(Page::kDeleteButton)->GetAlternateImage());
    EXPECT_EQ(page->Button(Page::kDeleteButton)->toolTip(), MessageText(31));
    EXPECT_FALSE(start->GetAlternateImage());
    EXPECT_EQ(start->toolTip(), MessageText(28));
    // State 15 offers Undelete and Delete side by side, and no longer Add Note.
    EXPECT_EQ(EnabledMenuItems(*panel), (std::set<int>{kLogCommandCopy, kLogCommandNew, kLogCommandUndelete,
                                                       kLogCommandDelete, kLogCommandDownload, kLogCommandProperties}));
    EXPECT_EQ(view.deleteItem, true);
}

// The log is in state 10 and could be started; only the device status set below takes Start away
// from both the buttons and the menu.
TEST_F(LoggingPanelTest, OfflineInstrumentCannotStart)
{
    velsim::InstrumentDescription desc = Instrument({Log(5, u"Waiting", 10)});
    // The description has to be changed before Connect hands it over, which is why the panel is
    // built step by step here and not through ShowPanelWith.
    desc.device.status = 0x200;
    Connect(desc);
    MakePanel();
    ASSERT_EQ(panel->RefreshLogList(), 1);
    Select(5);
    EXPECT_EQ(EnabledButtons(*page), (std::set<int>{Page::kNewButton, Page::kEditButton, Page::kDeleteButton}));
    EXPECT_EQ(EnabledMenuItems(*panel), (std::set<int>{kLogCommandCopy, kLogCommandNew, kLogCommandEdit,
                                                       kLogCommandDelete, kLogCommandProperties, kLogCommandAddNote}));
}

// Uses the same running log as the first test, so the difference in the commands comes from the
// device's ioConfig alone.
TEST_F(LoggingPanelTest, InstrumentWithoutDataLoggingKeepsOnlyDownload)
{
    velsim::InstrumentDescription desc = Instrument({Log(2, u"Live", 12)});
    desc.device.ioConfig = 0x0003;
    Connect(desc);
    MakePanel();
    ASSERT_EQ(panel->RefreshLogList(), 1);
    Select(2);
    EXPECT_EQ(EnabledButtons(*page), (std::set<int>{Page::kDownloadButton}));
    // State 12 would otherwise give Start its alternate image; without data logging both dual
    // buttons keep their first set.
    EXPECT_FALSE(page->Button(Page::kStartButton)->GetAlternateImage());
    EXPECT_FALSE(page->Button(Page::kDeleteButton)->GetAlternateImage());
    EXPECT_EQ(EnabledMenuItems(*panel),
              (std::set<int>{kLogCommandDownload, kLogCommandProperties, kLogCommandAddNote}));
    EXPECT_EQ(view.copy, false);
    EXPECT_EQ(view.cut, false);
    EXPECT_EQ(view.paste, false);
    EXPECT_EQ(view.deleteItem, false);
}

// With no row there is nothing to select, so only the command that needs no log remains.
TEST_F(LoggingPanelTest, EmptyDirectoryOffersOnlyNew)
{
    ShowPanelWith({});
    EXPECT_EQ(panel->List().GetItemCount(), 0);
    EXPECT_EQ(EnabledButtons(*page), (std::set<int>{Page::kNewButton}));
    EXPECT_EQ(EnabledMenuItems(*panel), (std::set<int>{kLogCommandNew}));
    EXPECT_EQ(view.copy, false);
    EXPECT_EQ(view.deleteItem, false);
}

// Calls the state functions directly, without a panel or an instrument, so states that are awkward
// to reach on an instrument can be checked too.
TEST(LoggingCommandTables, StateTablesForEveryStateGroup)
{
    struct Case
    {
        int state;
        // Holds only what is particular to the state; New and Copy are added in the loop.
        std::set<int> menu;
        // Whether the main window's Edit menu may delete in this state.
        bool editDelete;
    };
    const Case cases[] = {
        {3, {kLogCommandEdit, kLogCommandDelete, kLogCommandProperties}, true},
        {11, {kLogCommandEdit, kLogCommandDelete, kLogCommandStart, kLogCommandProperties, kLogCommandAddNote}, true},
        {13, {kLogCommandResume, kLogCommandStop, kLogCommandDownload, kLogCommandProperties, kLogCommandAddNote},
         false},
        {14, {kLogCommandDelete, kLogCommandDownload, kLogCommandProperties}, true},
        {8, {}, false},
    };
    for (const Case& c : cases) {
        std::vector<int> items = EnabledContextCommandsFor(c.state, false, false, true);
        std::set<int> expected = c.menu;
        // New is expected in each case and Copy in all but state 8. State 13 thus expects its five
        // commands plus two, seven in all, while state 8 expects New alone.
        expected.insert(kLogCommandNew);
        if (c.state != 8) {
            expected.insert(kLogCommandCopy);
        }
        // Turning the vector into a set leaves the order and any duplicates unchecked.
        EXPECT_EQ(std::set<int>(items.begin(), items.end()), expected) << c.state;
        EXPECT_EQ(EditCommandsFor(c.state, false, true).deleteItem, c.editDelete) << c.state;
    }
    // Nothing selected leaves the dual buttons' sets as they are.
    const LoggingToolBarState none = ToolBarStateFor(kNoLogSelected, false, true);
    EXPECT_FALSE(none.deleteSet.has_value());
    EXPECT_FALSE(none.startSet.has_value());
    EXPECT_TRUE(none.newLog);
    EXPECT_FALSE(none.download);
}
