/*
 * Checks the main view from outside: where its strips and panels lie at given sizes, when device
 * panels come into being, and which commands are open in which state. The fixture supplies the
 * view, a simulated instrument and a recorder of message boxes, so a test acts on the view and
 * then reads geometry, flags or the recorded boxes. Tests that need the device's panels first
 * serve an instrument, connect, and switch to each panel in turn. Commands that open modal dialogs
 * hold up the test, so a timer or driver is set up before the command to answer them.
 */
#include "MainViewTestSupport.h"

#include "app/CDlgControlPanel.h"
#include "app/CDlgPanelMainTabBar.h"
#include "app/CMainFrame.h"
#include "app/WorkingFolderTextTableHost.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CStaticProgressBarEx.h"
#include "controls/WindowMessages.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/calibration/CDlgControlPanelCalibrate.h"
#include "ui/home/CDlgControlPanelHome.h"
#include "ui/logging/CDlgControlPanelLogging.h"
#include "ui/mydata/CDlgControlPanelMyData.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Connects to the test instrument and shows each device panel once, so that all are made.
class MadePanelsTest : public MainViewTest
{
protected:
    // The instrument must be served before connecting, and the connection must stand before any
    // switch, since the device panels cannot be shown without it. Home is last in the list, so it
    // is the current panel when the tests go on. The method returns void because the ASSERT macros
    // leave the enclosing function with a plain return.
    void ConnectAndShowEveryPanel()
    {
        Serve(Instrument(1));
        ASSERT_TRUE(ConnectAnswering({}));
        for (int index : {kLoggingPanelIndex, kSensorPanelIndex, kDeviceSetupPanelIndex, kHomePanelIndex}) {
            ASSERT_TRUE(View().SwitchMainPanel(index)) << index;
        }
    }
};

// The places of a window's widgets in its tab chain.
std::map<QWidget*, int> FocusChainPlaces(QWidget* window)
{
    // Qt's focus chain is a ring, so the walk ends when it comes back to the window. The window
    // itself gets no place: looking it up with at() would throw. The first widget after it has
    // place 0.
    std::map<QWidget*, int> places;
    int place = 0;
    for (QWidget* next = window->nextInFocusChain(); next != window; next = next->nextInFocusChain()) {
        places[next] = place++;
    }
    return places;
}

// The tab bar and the dashboard are as high as their bitmaps; the control panel as its 60-pixel buttons
// with their margins.
TEST_F(MainViewTest, StripsTakeTheirBitmapHeightsAndPanelsTheRestInsideSevenPixelMargins)
{
    // The expected rectangles tile the view without gaps: 40 for the tab bar, 60 for the
    // dashboard, 536 for the panel and 64 for the control panel add up to 700. The width is 1000
    // less a margin of 7 on both sides, 986.
    CVelmoraView& view = View();
    EXPECT_EQ(view.TabBar()->geometry(), QRect(7, 0, 986, 40));
    EXPECT_EQ(view.Dashboard()->geometry(), QRect(7, 40, 986, 60));
    EXPECT_EQ(view.ControlPanel()->geometry(), QRect(7, 636, 986, 64));
    EXPECT_EQ(view.Panel(kMyDataPanelIndex)->geometry(), QRect(7, 100, 986, 536));
    // Only the panel takes up the added height: the control panel moves to 800 - 64 = 736, and the
    // panel grows to 736 - 100 = 636.
    view.resize(1200, 800);
    EXPECT_EQ(view.ControlPanel()->geometry(), QRect(7, 736, 1186, 64));
    EXPECT_EQ(view.Panel(kMyDataPanelIndex)->geometry(), QRect(7, 100, 1186, 636));
    // The frame pictures follow the corners and edges.
    EXPECT_EQ(FindControl<QLabel>(&view, 1638)->geometry().topRight(), QPoint(1199, 0));
    // QRect counts its right and bottom edges inclusively, so in a view of 1200 x 800 the last
    // column is 1199 and the last row 799.
    EXPECT_EQ(FindControl<QLabel>(&view, 1632)->geometry().bottomLeft(), QPoint(0, 799));
    // The right edge picture fills the gap between corners: it begins in the row just under
    // picture 1638 and ends as far above the bottom as picture 1632 is high. The + 1 turns the
    // inclusive bottom into the first row after it.
    const QRect rightEdge = FindControl<QLabel>(&view, 1637)->geometry();
    EXPECT_EQ(rightEdge.top(), FindControl<QLabel>(&view, 1638)->height());
    EXPECT_EQ(rightEdge.bottom() + 1, 800 - FindControl<QLabel>(&view, 1632)->height());
}

TEST_F(MainViewTest, TheDashboardPlacesItsRightHandGroupFromTheWidth)
{
    CDlgDashboard& dashboard = *View().Dashboard();
    dashboard.resize(1000, dashboard.height());
    // Each place is a fixed distance from the right edge. The battery bar, for one, starts 1000 -
    // 879 = 121 pixels from it.
    EXPECT_EQ(FindControl<QWidget>(&dashboard, kBatteryBarId)->pos(), QPoint(879, 8));
    EXPECT_EQ(FindControl<QWidget>(&dashboard, kMemoryBarId)->pos(), QPoint(794, 8));
    EXPECT_EQ(FindControl<QWidget>(&dashboard, kPcClockLabelId)->pos(), QPoint(795, 30));
    EXPECT_EQ(FindControl<QWidget>(&dashboard, kDeviceClockLabelId)->pos(), QPoint(875, 30));
    // Below 650 the group keeps its place.
    dashboard.resize(500, dashboard.height());
    // The width counts as at least 650 here: 650 - 121 = 529, although the dashboard is now only
    // 500 wide.
    EXPECT_EQ(FindControl<QWidget>(&dashboard, kBatteryBarId)->pos(), QPoint(529, 8));
}

TEST_F(MainViewTest, TheMyDataTabFollowsTheRightEdgeAndTheConnectButtonKeepsItsMinimum)
{
    CVelmoraView& view = View();
    CBitmapButtonEx* myData = view.TabBar()->Tab(kMyDataPanelIndex);
    // right() is x + width - 1, so the + 1 gives the edge that is compared with the width.
    EXPECT_EQ(myData->geometry().right() + 1, view.TabBar()->width());
    view.TabBar()->resize(300, view.TabBar()->height());
    // In a bar of 300 pixels the tab stops at its minimum instead of moving further left over the
    // other tabs.
    EXPECT_EQ(myData->x(), kMyDataTabMinimumX);

    CBitmapButtonEx* connect = view.ControlPanel()->ConnectButton();
    EXPECT_EQ(connect->geometry().right() + 1, view.ControlPanel()->width() - 10);
    EXPECT_EQ(connect->y(), (view.ControlPanel()->height() - connect->height()) / 2);
    view.ControlPanel()->resize(600, view.ControlPanel()->height());
    // The minimum wins over the right edge: in a strip of 600 the button starts at 680, outside
    // the visible part. The picture is placed from the button and not from the strip, so it ends
    // at 670.
    EXPECT_EQ(connect->x(), 680);
    QWidget* picture = FindControl<QWidget>(view.ControlPanel(), kControlPanelPictureId);
    EXPECT_EQ(picture->geometry().right() + 1, connect->x() - 10);
}

// The device's panels and their strip pages are made when first shown: the strip is as high from the
// start as their buttons need, and each made panel takes My Data's place and its place in the tab chain.
TEST_F(MadePanelsTest, TheDevicePanelsAreMadeWhenFirstShownInMyDatasPlaceAndTabOrder)
{
    CVelmoraView& view = View();
    for (int index : {kHomePanelIndex, kLoggingPanelIndex, kSensorPanelIndex, kDeviceSetupPanelIndex}) {
        // A null panel or page is the sign of one not yet made. This must be read before
        // connecting, because the switches below make them.
        EXPECT_EQ(view.Panel(index), nullptr) << index;
        EXPECT_EQ(view.ControlPanel()->Page(index), nullptr) << index;
    }
    EXPECT_EQ(view.ControlPanel()->height(), 64);
    // These heights come from static functions, so the strip can take its height before any page
    // exists. All must agree with 64, or the strip would have to change its height when a page is
    // made.
    EXPECT_EQ(view.ControlPanel()->height(), CDlgControlPanelHome::MinimumHeight());
    EXPECT_EQ(view.ControlPanel()->height(), CDlgControlPanelLogging::MinimumHeight());
    EXPECT_EQ(view.ControlPanel()->height(), CDlgControlPanelCalibrate::MinimumHeight());

    ConnectAndShowEveryPanel();
    const QRect myDataPlace = view.Panel(kMyDataPanelIndex)->geometry();
    for (int index : {kHomePanelIndex, kLoggingPanelIndex, kSensorPanelIndex, kDeviceSetupPanelIndex}) {
        QWidget* panel = view.Panel(index);
        ASSERT_NE(panel, nullptr) << index;
        EXPECT_EQ(panel->geometry(), myDataPlace) << index;
        // Every widget of the panel that Tab reaches lies after the dashboard's and before the control
        // panel's, those a refresh made after the control panel too.
        std::map<QWidget*, int> places = FocusChainPlaces(&view);
        // Starts at the dashboard itself and moves to the last of its children in the chain,
        // whether Tab stops there or not. A widget missing from the chain makes at() throw and so
        // fails the test.
        int lastOfDashboard = places.at(view.Dashboard());
        for (QWidget* widget : view.Dashboard()->findChildren<QWidget*>()) {
            lastOfDashboard = std::max(lastOfDashboard, places.at(widget));
        }
        // Starts one past the highest place, so that the first Tab stop found lowers it. Children
        // that Tab does not reach are left out, as their place has no effect on what the user
        // sees.
        int firstOfControlPanel = static_cast<int>(places.size());
        for (QWidget* widget : view.ControlPanel()->findChildren<QWidget*>()) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                firstOfControlPanel = std::min(firstOfControlPanel, places.at(widget));
            }
        }
        // Counted so that a panel without any Tab stop fails, instead of passing because the loop
        // had nothing to compare.
        int tabStops = 0;
        for (QWidget* widget : panel->findChildren<QWidget*>()) {
            if (widget->focusPolicy() & Qt::TabFocus) {
                ++tabStops;
                EXPECT_GT(places.at(widget), lastOfDashboard) << index << " " << GetControlId(widget);
                EXPECT_LT(places.at(widget), firstOfControlPanel) << index << " " << GetControlId(widget);
            }
        }
        EXPECT_GT(tabStops, 0) << index;
        if (QWidget* page = view.ControlPanel()->Page(index)) {
            // A page's height, known before it was made, is what its layout asks for.
            EXPECT_EQ(page->minimumSizeHint().height(), view.ControlPanel()->height()) << index;
        } else {
            // Device Setup is the one panel without a page in the control panel, so a null page is
            // right for that index alone.
            EXPECT_EQ(index, kDeviceSetupPanelIndex);
        }
    }
    EXPECT_EQ(view.ControlPanel()->height(), 64);
}

TEST_F(MadePanelsTest, TheTabOfEachPanelAndItsControlPanelPage)
{
    ConnectAndShowEveryPanel();
    struct Case
    {
        int index;
        int selectedTab;
        int shownPage; // -1: none
    };
    // A panel's index normally selects its own tab and page. Device Setup has a tab but no page,
    // and index 7 has no tab of its own: it lights the sensor tab and leaves every page hidden.
    const Case cases[] = {{kHomePanelIndex, kHomePanelIndex, kHomePanelIndex},
                          {kLoggingPanelIndex, kLoggingPanelIndex, kLoggingPanelIndex},
                          {kSensorPanelIndex, kSensorPanelIndex, kSensorPanelIndex},
                          {kDeviceSetupPanelIndex, kDeviceSetupPanelIndex, -1},
                          {kMyDataPanelIndex, kMyDataPanelIndex, kMyDataPanelIndex},
                          {7, kSensorPanelIndex, -1}};
    CVelmoraView& view = View();
    for (const Case& c : cases) {
        // The tab bar and the control panel are driven directly, not through SwitchMainPanel, so
        // each mapping is tested alone.
        view.TabBar()->SelectTab(c.index);
        view.ControlPanel()->ShowPage(c.index);
        for (int tab = kHomePanelIndex; tab <= kMyDataPanelIndex; ++tab) {
            // The alternate image marks the selected tab. Looking at every tab, and not just the
            // expected one, also shows that the tab of the case before was reset.
            EXPECT_EQ(view.TabBar()->Tab(tab)->GetAlternateImage(), tab == c.selectedTab)
                << c.index << " " << tab;
            if (tab == kDeviceSetupPanelIndex) {
                EXPECT_EQ(view.ControlPanel()->Page(tab), nullptr);
            } else {
                // isVisibleTo tells whether the page would show if the control panel did, so the
                // answer does not depend on the window being on screen.
                EXPECT_EQ(view.ControlPanel()->Page(tab)->isVisibleTo(view.ControlPanel()), tab == c.shownPage)
                    << c.index << " " << tab;
            }
        }
    }
}

TEST_F(MainViewTest, WithoutAConnectionOnlyMyDataCanBeShown)
{
    CVelmoraView& view = View();
    for (int index : {kHomePanelIndex, kLoggingPanelIndex, kSensorPanelIndex, kDeviceSetupPanelIndex}) {
        // A refused switch returns false, leaves My Data current and, as checked after the loop,
        // raises no message box.
        EXPECT_FALSE(view.SwitchMainPanel(index));
        EXPECT_EQ(view.GetCurrentPanel(), kMyDataPanelIndex);
    }
    EXPECT_TRUE(m_boxes.Requests().empty());
    EXPECT_TRUE(view.SwitchMainPanel(kMyDataPanelIndex));
    EXPECT_TRUE(view.MyDataPanel()->isVisibleTo(&view));
    EXPECT_FALSE(view.IsCommandEnabled(ViewCommand::kViewHome));
    EXPECT_TRUE(view.IsCommandEnabled(ViewCommand::kPrint));
}

TEST_F(MainViewTest, EnterAndEscapeOnTheStripsTriggerNothing)
{
    // An instrument is served so that a key that did start a connection could reach one, and
    // IsConnected below would reveal it.
    Serve(Instrument(1));
    CVelmoraView& view = View();
    // The casts give the list one element type, which a braced list in a range-based for needs.
    for (QWidget* target : {static_cast<QWidget*>(view.ControlPanel()->ConnectButton()),
                            static_cast<QWidget*>(view.TabBar()->Tab(kMyDataPanelIndex)),
                            static_cast<QWidget*>(view.Dashboard())}) {
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            QTest::keyClick(target, key);
        }
    }
    EXPECT_TRUE(m_boxes.Requests().empty());
    EXPECT_FALSE(m_vesk.IsConnected());
    EXPECT_TRUE(view.isVisible());
}

TEST_F(MainViewTest, TheMenuActionsFollowTheCommandFlags)
{
    // The frame makes its own view, and the flags must be changed on that one: the fixture's view
    // has no tie to this frame's actions.
    CMainFrame frame(MainViewServices{m_vesk, Settings(), *GetLocationMasterInterface(), m_application});
    CVelmoraView& view = *frame.GetActiveView();
    EXPECT_TRUE(frame.FindCommand(ViewCommand::kConnect)->isEnabled());
    EXPECT_FALSE(frame.FindCommand(ViewCommand::kDisconnect)->isEnabled());
    EXPECT_FALSE(frame.FindCommand(ViewCommand::kCopy)->isEnabled());
    EXPECT_TRUE(frame.FindCommand(ViewCommand::kGeneralSettings)->isEnabled());
    EXPECT_FALSE(frame.FindCommand(ViewCommand::kLogNote)->isEnabled());

    view.EnableCopyCommand(true);
    // Read without running the event loop, so the action has to follow the flag within the call
    // itself.
    EXPECT_TRUE(frame.FindCommand(ViewCommand::kCopy)->isEnabled());
    // The new-item commands need My Data as well as their flag.
    view.EnableNewSiteCommand(true);
    // My Data is the current panel without a connection, so here the flag alone decides.
    EXPECT_TRUE(frame.FindCommand(ViewCommand::kNewSite)->isEnabled());
    view.EnableNewSiteCommand(false);
    EXPECT_FALSE(frame.FindCommand(ViewCommand::kNewSite)->isEnabled());
}

TEST_F(MainViewTest, LogNoteIsAvailableOnlyForAnActiveLog)
{
    struct Case
    {
        uint16_t status;
        bool available;
    };
    // Statuses 10 to 13 count as an active log and 14 does not, which puts the limit between 13
    // and 14.
    for (const Case c : {Case{10, true}, Case{11, true}, Case{12, true}, Case{13, true}, Case{14, false}}) {
        velsim::InstrumentDescription desc = Instrument(1);
        ASSERT_FALSE(desc.logs.empty());
        desc.logs.front().status = c.status;
        // Each status needs an instrument of its own, so the server is stopped before it serves
        // the changed description.
        m_server.Stop();
        Serve(desc);
        m_boxes.QueueAnswers({kMessageBoxIdOk});
        ASSERT_TRUE(View().OnConnect()) << c.status;
        // The command flag is read only after the dashboard refresh that follows the connection
        // has come.
        ASSERT_TRUE(WaitForDashboardRefresh());
        EXPECT_EQ(View().IsCommandEnabled(ViewCommand::kLogNote), c.available) << c.status;

        // Connecting may already have left boxes in the record, so only one added after this count
        // can be the refusal.
        const size_t boxes = m_boxes.Requests().size();
        // An active log opens the note dialog, which the user closes without a note.
        ModalDialogDriver<CDlgPopupLogNotes> notes([](CDlgPopupLogNotes& dialog) { dialog.reject(); });
        // OnCommand is called whatever the flag says. For status 14 this runs the refusal, which a
        // disabled menu action would never reach.
        View().OnCommand(ViewCommand::kLogNote);
        EXPECT_EQ(notes.Acted(), c.available) << c.status;
        // The size is compared first, so back() is not called on an empty record.
        const bool refused =
            m_boxes.Requests().size() > boxes &&
            m_boxes.Requests().back().text.ToUtf8() == "Log notes can only be added to an active log";
        EXPECT_EQ(refused, !c.available) << c.status;
        // Ends the connection so that the next status is read through a fresh one.
        View().Disconnect();
    }
}

TEST_F(MainViewTest, TranslationWritesBothOverrideFilesThenTellsWhere)
{
    SetTextTableHost(std::make_shared<WorkingFolderTextTableHost>());
    const std::filesystem::path folder = WorkingFolderTextTableHost().GetTranslateFolder();
    View().OnCommand(ViewCommand::kTranslation);
    // The host is global, so it is put back before the checks: a failing ASSERT leaves the test at
    // once and would otherwise pass this host on to later tests.
    SetTextTableHost(nullptr);
    EXPECT_TRUE(std::filesystem::exists(folder / "VelmoraStringTable.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder / "SystemStringTable.txt"));
    ASSERT_FALSE(m_boxes.Requests().empty());
    // What the files change and how to go back follow the folder.
    EXPECT_EQ(
        m_boxes.Requests().back().text.ToUtf8(),
        "Translation file(s) have been created in the translation directory:\n" + folder.string() +
            "\n\nAt every later start in this language, the texts of these files are shown in place of the "
            "built-in ones; a start in another language shows that language's own texts. To go back to the "
            "built-in texts, delete VelmoraStringTable.txt and SystemStringTable.txt from this folder.");
}

TEST_F(MainViewTest, CancelledGraphSettingsLeaveTheDefaultTemplateAlone)
{
    std::filesystem::path templates = m_workingFolder / "Templates";
    // The user cancels every dialog the commands bring up, however long each takes to come up.
    QTimer cancelDialogs;
    // The timer runs in the event loop of the modal dialog, while OnCommand has yet to return.
    // With no modal widget up, the cast yields null and the tick does nothing.
    QObject::connect(&cancelDialogs, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    cancelDialogs.start(5);
    for (int command : {ViewCommand::kGraphSettings, ViewCommand::kRealTimeGraphSettings}) {
        View().OnCommand(command);
        // Checked after each command, so a failure names the command that wrote the file.
        EXPECT_FALSE(std::filesystem::exists(templates / "Default Graph Settings.vmgt")) << command;
    }
}

// The smallest main window on a 1280 x 800 screen is 800 x 400: every button of Home's strip is whole
// inside its page, the strip and the window.
TEST_F(MadePanelsTest, HomesStripShowsItsButtonsWholeInTheSmallestWindow)
{
    ConnectAndShowEveryPanel();
    CVelmoraView& view = View();
    // The view gets 400 - 24 = 376 of the window's height.
    view.resize(800, 400 - 24);
    view.ControlPanel()->ShowPage(kHomePanelIndex);
    QWidget* page = view.ControlPanel()->Page(kHomePanelIndex);
    // isVisible also requires every parent to be shown, so the layout has been applied when the
    // rectangles are compared.
    ASSERT_TRUE(page->isVisible());
    const QRect strip = view.ControlPanel()->geometry();
    EXPECT_TRUE(view.rect().contains(strip));
    int shown = 0;
    for (const CBitmapButtonEx* button : page->findChildren<CBitmapButtonEx*>()) {
        // Buttons that the page itself hides take no room and are not counted.
        if (!button->isVisibleTo(page)) {
            continue;
        }
        ++shown;
        EXPECT_TRUE(page->rect().contains(button->geometry())) << GetControlId(button);
        // A button's position is relative to the page, so it is mapped into the strip before it is
        // compared with the strip's rectangle.
        const QRect inStrip(page->mapTo(view.ControlPanel(), button->pos()), button->size());
        EXPECT_TRUE(view.ControlPanel()->rect().contains(inStrip)) << GetControlId(button);
    }
    // The exact count keeps the loop from passing when buttons are hidden or not found.
    EXPECT_EQ(shown, 6);
}

// "Templates" is a file here, so the default template cannot be written: OK on either dialog says so.
TEST_F(MainViewTest, AFailedSaveOfTheDefaultTemplateSaysUnableToWrite)
{
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // view is made.
    std::ofstream(m_workingFolder / "Templates") << "not a folder";
    // The start-up question is answered No before the commands run.
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    View();
    // Lets the start-up question come up and use the queued No now. Left pending, it could appear
    // inside the first command and mix with the boxes counted below.
    QCoreApplication::processEvents();
    for (int command : {ViewCommand::kGraphSettings, ViewCommand::kRealTimeGraphSettings}) {
        // Texts from here on belong to this command, so the message of the first command is not
        // counted again for the second.
        const size_t before = BoxTexts().size();
        // OK on the dialog; a dialog still up after that is cancelled, so that the test ends.
        int clicks = 0;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                // Counts the ticks that found a dialog. The first presses OK; if the dialog is
                // still up at the next, the count reaches 2 and the dialog is cancelled. The
                // expected 1 therefore also says that OK closed it despite the failed save.
                if (clicks++ == 0) {
                    FindControl<QPushButton>(dialog, kIdOk)->click();
                } else {
                    dialog->reject();
                }
            }
        });
        answer.start(5);
        View().OnCommand(command);
        const std::vector<std::string> texts = BoxTexts();
        std::string shown;
        // Gathers the new box texts for the failure message only.
        for (auto text = texts.begin() + before; text != texts.end(); ++text) {
            shown += "\n" + *text;
        }
        EXPECT_EQ(clicks, 1) << command << shown;
        EXPECT_EQ(std::count(texts.begin() + before, texts.end(), "Unable to write in file."), 1)
            << command << shown;
    }
}

} // namespace

namespace {

TEST_F(MainViewTest, AMissingWorkingFolderLocksMyDataAndOffersTheFolderOnceOnThisThread)
{
    // Cleared before the first call of View(), so that the view starts without a working folder.
    m_application.workingFolderValid = false;
    CVelmoraView& view = View();
    // The Working Directory dialog that follows the box is modal: the user cancels it.
    QTimer cancelDialog;
    QObject::connect(&cancelDialog, &QTimer::timeout, [] {
        if (auto* dialog =
                qobject_cast<CDlgPopupCreateWorkingDirectory*>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
    });
    cancelDialog.start(10);
    // A second request while the first prompt is still to come asks nothing more.
    view.SwitchMainPanel(kMyDataPanelIndex);
    // The tab is locked at once, while the box comes only later from the event loop; that is why
    // none is recorded yet.
    EXPECT_FALSE(view.TabBar()->Tab(kMyDataPanelIndex)->isEnabled());
    EXPECT_TRUE(m_boxes.Requests().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_boxes.Requests().empty(); }, 5000));
    // One more round of events gives a second prompt, had one been posted, the chance to show up
    // before the boxes are counted.
    QTest::qWait(0);
    ASSERT_EQ(m_boxes.Requests().size(), 1u);
    EXPECT_EQ(m_boxes.Requests().front().text.ToUtf8(),
              "The working directory could not be found or created.");
    // The style holds the buttons as well as the icon, so the mask leaves just the icon to
    // compare.
    EXPECT_EQ(m_boxes.Requests().front().style & kMessageBoxIconMask, kMessageBoxIconError);

    // The flag is set before the message is posted, since the view must find a valid folder when
    // it handles it. The message is handled later in the event loop, hence the wait for the tab.
    m_application.workingFolderValid = true;
    PostRegisteredMessage(&view, WindowMessage::ShowMyData);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.TabBar()->Tab(kMyDataPanelIndex)->isEnabled(); }, 5000));
}

} // namespace
