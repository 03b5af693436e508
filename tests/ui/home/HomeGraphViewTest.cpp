/*
 * Runs the graph view of the Home panel against a simulated instrument and checks what ends up in
 * the plot, the toolbar, the settings and the stored default graph template. Readings arrive in
 * two ways: through polling cycles on a fake clock, which also fill the panel's cache, or handed
 * straight to ShowReading, which bypasses that cache. Graph settings go into the template before
 * the panel is made, or are changed later and followed by a refresh. Mouse signals, clicks and key
 * events are sent by the tests themselves, so the mouse position and mode they depend on are set
 * up first.
 */
#include "HomePanelFixture.h"

#include "controls/CBitmapButtonEx.h"
#include "controls/CiPlotX.h"
#include "controls/ControlIds.h"
#include "controls/WindowMessages.h"
#include "foundation/CalendarTime.h"
#include "foundation/MessageStringTable.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "sitedb/COleDateTime.h"
#include "support/ScopedEnvironment.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/home/CDlgMainHomeGraphView.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/home/CDlgRealTimeGraphToolBar.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include <filesystem>

namespace {

using Axis = CiPlotX::Axis;

// The Home panel on the test instrument with the secondary services, whose settings hold the default
// graph template in the test's working folder.
class HomeGraphViewTest : public HomePanelTest
{
protected:
    // The base goes first because it prepares the settings and initializes the main services; the
    // secondary services come after it. TearDown releases them last, once the base has shut the
    // rest down.
    void SetUp() override
    {
        HomePanelTest::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
    }
    void TearDown() override
    {
        // The panel has to go while both sets of services still exist.
        panel.reset();
        HomePanelTest::TearDown();
        ReleaseSecondaryServices();
    }

    // Stores graph 1 of the default template after the change.
    template <typename Change> void ChangeDefaultGraph(Change change)
    {
        // The whole stack is loaded, changed and saved, so what the callback leaves alone is
        // written back as it was loaded. Index 0 is graph 1. A panel that already exists needs a
        // refresh before it shows the change.
        CGraphStackProperties graphs;
        LoadDefaultGraphTemplate(&graphs);
        change(*graphs.GetGraphAt(0));
        ASSERT_EQ(SaveDefaultGraphTemplate(graphs), 1);
    }
    // Reads the template back from storage instead of asking the view, so a test sees what was
    // really written. The result is a copy because the loaded stack is local, and EXPECT is used
    // since ASSERT cannot stand in a function that returns a value.
    CGraphProperties StoredDefaultGraph()
    {
        CGraphStackProperties graphs;
        EXPECT_TRUE(LoadDefaultGraphTemplate(&graphs));
        return *graphs.GetGraphAt(0);
    }
    // Deleting this file lets a test find out whether a later command writes the template.
    std::filesystem::path TemplatePath() const
    {
        return WorkingFolder() / "Templates" / "Default Graph Settings.vmgt";
    }
    // Polls n cycles and shows their readings.
    void Poll(size_t cycles)
    {
        // RunCycles returns when the thread sits in the wait after the last cycle, so the number
        // of readings is exact. Polling stops before delivery, which then brings the readings to
        // the plot on the test's own thread. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_EQ(panel->StartPolling(), 0u);
        RunCycles(cycles);
        panel->StopPolling();
        DeliverHandOvers();
    }
    // This accessor and those below dereference the panel or its children at each call, so
    // MakePanel has to run first.
    CDlgMainHomeGraphView& View() { return panel->GraphView(); }
    CiPlotX& Plot() { return *View().Plot(); }
    CDlgRealTimeGraphToolBar& ToolBar() { return *View().ToolBar(); }
    CBitmapButtonEx& ToolButton(int id) { return *FindControl<CBitmapButtonEx>(&ToolBar(), id); }
    // Gives the mode buttons in the order cursor, pan, zoom in, zoom out; a button counts as on
    // while it shows its alternate image. {false, false, true, false} therefore means that zoom in
    // alone is on.
    std::vector<bool> ModeButtonsOn()
    {
        std::vector<bool> on;
        for (int id : {CDlgRealTimeGraphToolBar::kCursor, CDlgRealTimeGraphToolBar::kPan,
                       CDlgRealTimeGraphToolBar::kZoomIn, CDlgRealTimeGraphToolBar::kZoomOut}) {
            on.push_back(ToolButton(id).GetAlternateImage());
        }
        return on;
    }
    // Moves the mouse over the middle of the plot's data area.
    void MouseOverDataArea()
    {
        // The replot brings the layout up to date, so the centre is taken from the axis rectangle
        // as it is drawn.
        Plot().CustomPlot()->replot();
        const QPoint centre = Plot().CustomPlot()->axisRect()->rect().center();
        emit Plot().MouseMove(0, centre.x(), centre.y());
        ASSERT_TRUE(Plot().IsPointInDataArea(centre.x(), centre.y()));
    }
    // Each tuple is sensor port, parameter id and value. The cycle time is not set here, so a test
    // that looks at dates has to fill it in itself.
    static CSensorReadingForAnInstance
    Reading(uint32_t sequence, double elapsed,
            const std::vector<std::tuple<uint16_t, uint16_t, float>>& values)
    {
        CSensorReadingForAnInstance reading;
        reading.sequenceNumber = sequence;
        reading.elapsedSeconds = elapsed;
        for (const auto& [sensor, parameter, value] : values) {
            SensorReading_s record;
            record.Init();
            record.sensorPort = sensor;
            record.parameterId = parameter;
            record.value = value;
            reading.AddReading(record);
        }
        return reading;
    }
};

TEST_F(HomeGraphViewTest, ReadingsOfTwoParametersFillTheIndexChannelAndOneChannelEach)
{
    ConnectInstrument();
    MakePanel();
    Poll(5);
    // A map entry ties a parameter to its channel and, in secondIndex, to its Y axis. The index
    // channel has no entry, which is why two entries go with three channels.
    const auto& map = View().ChannelMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[0].parameterId, 1);
    EXPECT_EQ(map[1].parameterId, 2);
    ASSERT_EQ(Plot().GetChannelCount(), 3);
    EXPECT_EQ(Plot().GetYAxisCount(), 2);
    EXPECT_FALSE(Plot().IsChannelVisible(0));
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(Plot().GetPointCount(channel), 5) << channel;
    }
    EXPECT_DOUBLE_EQ(Plot().GetPointY(0, 4), 5.0); // sequence numbers
    EXPECT_NEAR(Plot().GetPointY(map[0].channel, 0), 21.5, 1e-4);
    EXPECT_TRUE(Plot().GetAxisTitle(Axis::Y, map[1].secondIndex).startsWith("Pressure ("))
        << Plot().GetAxisTitle(Axis::Y, map[1].secondIndex).toStdString();
    // Date and time: the first reading of the run starts the X axis.
    std::vector<CSensorReadingForAnInstance> cache;
    panel->CopyCache(cache);
    ASSERT_EQ(cache.size(), 5u);
    // X values are OLE dates, counted in days. The fixture selects UTC, so the cycle time is
    // compared without a zone offset.
    EXPECT_DOUBLE_EQ(Plot().GetPointX(0, 0), COleDateTime(cache[0].cycleTime).GetDate());
    EXPECT_NEAR(Plot().GetAxisMin(Axis::X, 0), COleDateTime(cache[0].cycleTime).GetDate(), 1e-9);
}

TEST_F(HomeGraphViewTest, AChannelHiddenInTheSettingsKeepsNoMoreThanTheCacheSize)
{
    // The cache size and the template are both set before the panel exists, so it starts out with
    // them.
    settings.SetCacheSize(3);
    ChangeDefaultGraph([](CGraphProperties& graph) {
        if (CGraphChannelProperties* pressure = graph.FindChannelByParameter(2)) {
            pressure->visible = false;
        }
    });
    ConnectInstrument();
    MakePanel();
    Poll(6);
    const auto& map = View().ChannelMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_FALSE(Plot().IsChannelVisible(map[1].channel));
    // Six readings against a cache of three: the hidden index channel, the visible temperature and
    // the hidden pressure must all end with three points.
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_EQ(Plot().GetPointCount(channel), 3) << channel;
    }
}

TEST_F(HomeGraphViewTest, AParameterUntickedInGraphConfigurationLeavesTheLiveGraphAtOnce)
{
    ConnectInstrument();
    MakePanel();
    Poll(3);
    // The map is copied, not referenced, so the indexes from before the refresh stay usable after
    // it.
    const auto map = View().ChannelMap();
    ASSERT_EQ(map.size(), 2u);
    ASSERT_TRUE(Plot().IsChannelVisible(map[1].channel));
    // The range of the remaining axis is kept for comparison: hiding pressure must not rescale
    // temperature.
    const double min = Plot().GetAxisMin(Axis::Y, map[0].secondIndex);
    const double span = Plot().GetAxisSpan(Axis::Y, map[0].secondIndex);
    ChangeDefaultGraph([](CGraphProperties& graph) {
        if (CGraphChannelProperties* pressure = graph.FindChannelByParameter(2)) {
            pressure->visible = false;
        }
    });
    // The request is only posted, so the panel's queue has to be emptied by hand before the result
    // can be checked.
    ASSERT_TRUE(PostRegisteredMessage(panel.get(), WindowMessage::HomeGraphViewRefreshRequest));
    QCoreApplication::sendPostedEvents(panel.get());
    EXPECT_FALSE(Plot().IsChannelVisible(map[1].channel));
    EXPECT_FALSE(Plot().IsAxisVisible(Axis::Y, map[1].secondIndex));
    EXPECT_TRUE(Plot().IsChannelVisible(map[0].channel));
    EXPECT_DOUBLE_EQ(Plot().GetAxisMin(Axis::Y, map[0].secondIndex), min);
    EXPECT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::Y, map[0].secondIndex), span);
    // What the screen shows: the hidden channel's graph is out of the drawn plot.
    Plot().CustomPlot()->replot();
    int drawnGraphs = 0;
    for (int i = 0; i < Plot().CustomPlot()->graphCount(); ++i) {
        // A graph counts when its own flag is set and its real visibility, which also depends on
        // its layer and parents, agrees. With the index channel and pressure hidden, temperature
        // alone is left.
        drawnGraphs += Plot().CustomPlot()->graph(i)->visible() && Plot().CustomPlot()->graph(i)->realVisibility() ? 1 : 0;
    }
    EXPECT_EQ(drawnGraphs, 1);
}

TEST_F(HomeGraphViewTest, AutoscaleWidensTheAxisByATenthOfTheRangeOnEachSide)
{
    ConnectInstrument();
    MakePanel();
    // The reset gives the axis its starting range of 0 to 100, which the next two assertions
    // confirm before any value is shown.
    View().ResetGraph();
    const ParamChannelMap_s temperature = View().ChannelMap().at(0);
    ASSERT_DOUBLE_EQ(Plot().GetAxisMin(Axis::Y, temperature.secondIndex), 0);
    ASSERT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::Y, temperature.secondIndex), 100);
    uint32_t sequence = 1;
    for (const float value : {10.f, 12.f, 14.f, 16.f, 20.f}) {
        // The sequence number also serves as the elapsed seconds, so the points lie one second
        // apart.
        CSensorReadingForAnInstance reading = Reading(sequence, sequence, {{temperature.sensor, 1, value}});
        EXPECT_EQ(View().ShowReading(&reading), 1);
        ++sequence;
    }
    // The data runs from 10 to 20, a range of 10, so a tenth is 1 on each side: the axis starts at
    // 10 - 1 = 9 and spans 10 + 2 = 12, ending at 21.
    EXPECT_NEAR(Plot().GetAxisMin(Axis::Y, temperature.secondIndex), 9.0, 1e-9);
    EXPECT_NEAR(Plot().GetAxisSpan(Axis::Y, temperature.secondIndex), 12.0, 1e-9);

    // Data 10 to 50 on 0 to 100 fills enough of the axis to leave it.
    Plot().SetAxisMin(Axis::Y, temperature.secondIndex, 0);
    Plot().SetAxisSpan(Axis::Y, temperature.secondIndex, 100);
    CSensorReadingForAnInstance wide = Reading(sequence, sequence, {{temperature.sensor, 1, 50.f}});
    View().ShowReading(&wide);
    EXPECT_DOUBLE_EQ(Plot().GetAxisMin(Axis::Y, temperature.secondIndex), 0);
    EXPECT_DOUBLE_EQ(Plot().GetAxisSpan(Axis::Y, temperature.secondIndex), 100);

    // A reading without records, and a parameter the graph has no channel for, add nothing.
    CSensorReadingForAnInstance empty;
    EXPECT_EQ(View().ShowReading(&empty), 0);
    CSensorReadingForAnInstance unknown = Reading(99, 99, {{temperature.sensor, 7, 1.f}});
    View().ShowReading(&unknown);
    // Five values and the 50 make six points; neither the empty reading nor parameter 7 has added
    // one to this channel.
    EXPECT_EQ(Plot().GetPointCount(temperature.channel), 6);
}

TEST_F(HomeGraphViewTest, AFlatChannelGetsAnAxisOfOneAroundItsValue)
{
    ConnectInstrument();
    MakePanel();
    View().ResetGraph();
    const ParamChannelMap_s temperature = View().ChannelMap().at(0);
    for (uint32_t sequence = 1; sequence <= 3; ++sequence) {
        CSensorReadingForAnInstance reading = Reading(sequence, sequence, {{temperature.sensor, 1, 21.5f}});
        View().ShowReading(&reading);
    }
    // A flat channel has a range of 0, and a tenth of that would leave an axis without length.
    // Instead the axis reaches half a unit to each side: 21.5 - 0.5 = 21.0 with a span of 1.
    EXPECT_NEAR(Plot().GetAxisMin(Axis::Y, temperature.secondIndex), 21.0, 1e-6);
    EXPECT_NEAR(Plot().GetAxisSpan(Axis::Y, temperature.secondIndex), 1.0, 1e-6);
}

TEST_F(HomeGraphViewTest, TitleTokensTakeTheInstrumentsSiteAndSerialNumber)
{
    ChangeDefaultGraph([](CGraphProperties& graph) { graph.title = u"%sitename%-%SerialNum%"; });
    // The site and serial number have to be in the description before ConnectInstrument installs
    // it on the simulated host.
    velsim::InstrumentDescription desc = TwoParameterInstrument();
    desc.device.site = u"Lake A";
    desc.device.serial = 42;
    ConnectInstrument(desc);
    MakePanel();
    View().ResetGraph();
    // The serial number is padded with zeros to six digits, so 42 becomes 000042, and the hyphen
    // between the tokens is kept.
    EXPECT_EQ(Plot().GetTitleText(), "Lake A-000042");
    EXPECT_TRUE(Plot().IsTitleVisible());
}

TEST_F(HomeGraphViewTest, FrenchTitleTokensExpandInFrench)
{
    SelectMessageStringTable(2);
    // The two French tokens are expanded; the tail 50%%x% matches no token and has to come through
    // unchanged, percent signs included.
    ChangeDefaultGraph([](CGraphProperties& graph) { graph.title = u"%Nom de site% / %n\u00b0 de s\u00e9rie% 50%%x%"; });
    velsim::InstrumentDescription desc = TwoParameterInstrument();
    desc.device.site = u"Lac B";
    desc.device.serial = 7;
    ConnectInstrument(desc);
    MakePanel();
    View().ResetGraph();
    const QString title = Plot().GetTitleText();
    // The title is read first and the table put back before the check, so the French texts do not
    // stay selected for later tests.
    SelectMessageStringTable(0);
    EXPECT_EQ(title, QStringLiteral("Lac B / 000007 50%%x%"));
}

TEST_F(HomeGraphViewTest, AnItemThatHasItsCheckMarkWritesNothing)
{
    ChangeDefaultGraph([](CGraphProperties& graph) { graph.timeAxisScale = 1; });
    ConnectInstrument();
    MakePanel();
    View().ResetGraph();
    QMenu* menu = View().ContextMenu();
    // Looks an action up by its control id; the answer is also false when the menu has no such
    // item.
    const auto checked = [menu](int item) {
        for (QAction* action : menu->actions()) {
            if (GetControlId(action) == item) {
                return action->isChecked();
            }
        }
        return false;
    };
    EXPECT_TRUE(checked(CDlgMainHomeGraphView::kMenuElapsed));
    EXPECT_FALSE(checked(CDlgMainHomeGraphView::kMenuDateTimeStamp));
    // With the file gone, a write by the command would show as a new file, even if its content
    // were the same as before.
    std::filesystem::remove(TemplatePath());
    View().OnContextMenuCommand(CDlgMainHomeGraphView::kMenuElapsed);
    EXPECT_FALSE(std::filesystem::exists(TemplatePath()));
    EXPECT_EQ(Plot().GetAxisTitle(Axis::X, 0), "Elapsed Seconds");
}

TEST_F(HomeGraphViewTest, DataPointsToggleRewritesTheDefaultTemplate)
{
    ConnectInstrument();
    MakePanel();
    View().ResetGraph();
    // The starting value is read rather than assumed: the first toggle must store its opposite and
    // the second must bring it back.
    const uint32_t before = View().GraphSettings().dataPoints;
    View().OnContextMenuCommand(CDlgMainHomeGraphView::kMenuDataPoints);
    EXPECT_EQ(StoredDefaultGraph().dataPoints, before ? 0u : 1u);
    View().OnContextMenuCommand(CDlgMainHomeGraphView::kMenuDataPoints);
    EXPECT_EQ(StoredDefaultGraph().dataPoints, before);
}

TEST_F(HomeGraphViewTest, ASwitchToDateAndTimeMovesEveryPointToItsOwnReadingsTime)
{
    ChangeDefaultGraph([](CGraphProperties& graph) { graph.timeAxisScale = 1; });
    ConnectInstrument();
    MakePanel();
    ASSERT_EQ(panel->StartPolling(), 0u);
    // The cycles are stepped by hand from here because a fault has to be placed between two of
    // them. WaitForWaits(n) returns once cycle n is complete and the thread is waiting.
    RunCycles(1);
    const uint64_t first = host.Faults().Transactions();
    clock.ReleaseWait();
    ASSERT_TRUE(clock.WaitForWaits(2));
    // The pressure read of the third cycle (its third transaction) fails: its channel goes without that
    // reading's point.
    const uint64_t perCycle = host.Faults().Transactions() - first;
    ASSERT_EQ(perCycle, 3u);
    // With N transactions done, the next cycle uses N, N + 1 and N + 2, so N + 2 is its third. The
    // thread is in its second wait at this moment, so the count cannot move while the fault is
    // added.
    host.Faults().Add({velsim::FaultKind::Exception, 2, host.Faults().Transactions() + 2, 1, -1});
    clock.ReleaseWait();
    ASSERT_TRUE(clock.WaitForWaits(3));
    // The fault goes while the thread waits after the third cycle, so the fourth reads pressure
    // normally again.
    host.Faults().Clear();
    clock.ReleaseWait();
    ASSERT_TRUE(clock.WaitForWaits(4));
    panel->StopPolling();
    DeliverHandOvers();

    const ParamChannelMap_s pressure = View().ChannelMap().at(1);
    ASSERT_EQ(Plot().GetPointCount(0), 4);
    ASSERT_EQ(Plot().GetPointCount(pressure.channel), 3);
    // Cycles are one second apart and the first is at 0, so the fourth reading stands at 3.
    EXPECT_DOUBLE_EQ(Plot().GetPointX(0, 3), 3.0); // elapsed seconds

    View().OnContextMenuCommand(CDlgMainHomeGraphView::kMenuDateTimeStamp);
    EXPECT_EQ(StoredDefaultGraph().timeAxisScale, 2u);
    std::vector<CSensorReadingForAnInstance> cache;
    panel->CopyCache(cache);
    ASSERT_EQ(cache.size(), 4u);
    for (int point = 0; point < 4; ++point) {
        EXPECT_DOUBLE_EQ(Plot().GetPointX(0, point), COleDateTime(cache[size_t(point)].cycleTime).GetDate());
    }
    // Pressure has no point for reading 2, so its third point belongs to reading 3. Matching
    // points to readings by index alone would give that point the time of reading 2.
    const size_t pressureReadings[] = {0, 1, 3};
    for (int point = 0; point < 3; ++point) {
        EXPECT_DOUBLE_EQ(Plot().GetPointX(pressure.channel, point),
                         COleDateTime(cache[pressureReadings[point]].cycleTime).GetDate())
            << point;
    }
    EXPECT_EQ(Plot().GetAxisLabelKind(Axis::X, 0), CiPlotX::LabelKind::DateTime);
    EXPECT_EQ(Plot().GetAxisTitle(Axis::X, 0), "Time Stamps");
}

// The time base is read with the graph's settings: a UTC setting changed while readings come in moves
// no new point off the base of the points before it; the refresh that follows the change moves them all.
TEST_F(HomeGraphViewTest, ReadingsKeepTheTimeBaseOfTheRunUntilTheGraphIsRefreshed)
{
    // The rule puts local time one hour ahead of UTC in winter and starts summer time on the last
    // Sunday of March. The fixture's clock stands at 1 March, so the offset is one hour
    // throughout.
    const ScopedEnvironment zone("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    settings.SetUseUtc(false);
    ConnectInstrument();
    MakePanel();
    Poll(1);
    // Builds a temperature reading at a given Unix time; the caller sets the sequence number
    // afterwards.
    const auto at = [](int64_t seconds) {
        CSensorReadingForAnInstance reading = Reading(0, 0, {{1, 1, 21.5f}});
        reading.cycleTime = UnixTimeToSystemTime(seconds);
        return reading;
    };
    const double hour = 1.0 / 24.0;
    CSensorReadingForAnInstance second = at(kStartSeconds + 60);
    second.sequenceNumber = 2;
    View().ShowReading(&second);
    // The setting changes between two readings of the same run; the third one must still be placed
    // in local time.
    settings.SetUseUtc(true);
    CSensorReadingForAnInstance third = at(kStartSeconds + 120);
    third.sequenceNumber = 3;
    View().ShowReading(&third);

    ASSERT_EQ(Plot().GetPointCount(0), 3);
    const double utcSecond = COleDateTime(second.cycleTime).GetDate();
    const double utcThird = COleDateTime(third.cycleTime).GetDate();
    // X counts days, so an hour is 1/24. The second reading, at 12:01 UTC, has to stand at 13:01.
    EXPECT_NEAR(Plot().GetPointX(0, 1), utcSecond + hour, 1e-9); // CET, one hour east
    EXPECT_NEAR(Plot().GetPointX(0, 2), utcThird + hour, 1e-9);

    View().RefreshGraph();
    std::vector<CSensorReadingForAnInstance> cache;
    panel->CopyCache(cache);
    // Only the polled reading is in the cache, since the other two went directly to the view. The
    // check after the refresh therefore looks at point 0, now in UTC.
    ASSERT_EQ(cache.size(), 1u);
    EXPECT_NEAR(Plot().GetPointX(0, 0), COleDateTime(cache[0].cycleTime).GetDate(), 1e-9);
}

TEST_F(HomeGraphViewTest, ControlShiftRightClickSwitchesTheToolsAndStoresTheChoice)
{
    MakePanel();
    EXPECT_TRUE(ToolBar().AreToolsEnabled());
    // The click is sent to the toolbar widget itself, not to one of its buttons.
    QTest::mouseClick(&ToolBar(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(300, 5));
    EXPECT_FALSE(ToolBar().AreToolsEnabled());
    // The setting is stored the other way round: 1 means the tools are disabled.
    EXPECT_EQ(settings.GetDisableRealTimeGraphToolBar(), 1u);
    // Cursor, fit and configure are left out of this list because they keep working with the tools
    // off.
    for (int id : {CDlgRealTimeGraphToolBar::kPlay, CDlgRealTimeGraphToolBar::kPan,
                   CDlgRealTimeGraphToolBar::kZoomIn, CDlgRealTimeGraphToolBar::kZoomOut,
                   CDlgRealTimeGraphToolBar::kSeriesSelect, CDlgRealTimeGraphToolBar::kPrint}) {
        EXPECT_FALSE(ToolButton(id).isEnabled()) << id;
    }
    // Another modifier as well is not the gesture.
    QTest::mouseClick(&ToolBar(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier,
                      QPoint(300, 5));
    EXPECT_FALSE(ToolBar().AreToolsEnabled());
    QTest::mouseClick(&ToolBar(), Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier, QPoint(300, 5));
    EXPECT_TRUE(ToolBar().AreToolsEnabled());
    EXPECT_EQ(settings.GetDisableRealTimeGraphToolBar(), 0u);
}

TEST_F(HomeGraphViewTest, WithTheToolsOffCursorFitAndConfigureStillWork)
{
    ConnectInstrument();
    MakePanel();
    Poll(3);
    ToolBar().EnableTools(false);
    // A disabled button ignores the click, so the mode stays at cursor.
    QTest::mouseClick(&ToolButton(CDlgRealTimeGraphToolBar::kZoomIn), Qt::LeftButton);
    EXPECT_EQ(View().GetMouseMode(), CDlgMainHomeGraphView::kCursorMode);

    // Pan is set on the view directly because its button is disabled; otherwise the cursor click
    // would have no mode to change.
    View().SetMouseMode(CDlgMainHomeGraphView::kPanMode);
    QTest::mouseClick(&ToolButton(CDlgRealTimeGraphToolBar::kCursor), Qt::LeftButton);
    EXPECT_EQ(View().GetMouseMode(), CDlgMainHomeGraphView::kCursorMode);
    EXPECT_EQ(ModeButtonsOn(), (std::vector<bool>{true, false, false, false}));

    // Five days is far wider than three readings taken a second apart, so fit has real work to do:
    // the axis must then run exactly from the first point to the last.
    Plot().SetAxisSpan(Axis::X, 0, 5.0);
    QTest::mouseClick(&ToolButton(CDlgRealTimeGraphToolBar::kFit), Qt::LeftButton);
    EXPECT_NEAR(Plot().GetAxisMin(Axis::X, 0), Plot().GetPointX(0, 0), 1e-9);
    EXPECT_NEAR(Plot().GetAxisMin(Axis::X, 0) + Plot().GetAxisSpan(Axis::X, 0), Plot().GetPointX(0, 2), 1e-9);

    // The driver has to exist before the click, because the modal dialog runs inside it and
    // returns only when closed. Acted confirms that the dialog really appeared.
    ModalDialogDriver<CDlgPopupDefaultRealTimeGraphParameterSettings> cancel(
        [](QDialog& dialog) { dialog.reject(); });
    QTest::mouseClick(&ToolButton(CDlgRealTimeGraphToolBar::kConfigure), Qt::LeftButton);
    EXPECT_TRUE(cancel.Acted());
}

TEST_F(HomeGraphViewTest, SeriesSelectTwiceEndsInItsNormalImage)
{
    MakePanel();
    CBitmapButtonEx& select = ToolButton(CDlgRealTimeGraphToolBar::kSeriesSelect);
    // The button image and the plot's series selection have to change together, on the first click
    // and on the second.
    QTest::mouseClick(&select, Qt::LeftButton);
    EXPECT_TRUE(select.GetAlternateImage());
    EXPECT_TRUE(Plot().IsSeriesSelectOn());
    QTest::mouseClick(&select, Qt::LeftButton);
    EXPECT_FALSE(select.GetAlternateImage());
    EXPECT_FALSE(Plot().IsSeriesSelectOn());
}

TEST_F(HomeGraphViewTest, AKeyboardModeLeavesOnlyItsOwnButtonOn)
{
    ConnectInstrument();
    MakePanel();
    panel->resize(800, 600);
    panel->SetCurrentView(CDlgMainHome::kGraphView);
    View().ResetGraph();
    // Zoom out is chosen as the starting mode so that a return to it can be told from a fall back
    // to cursor.
    QTest::mouseClick(&ToolButton(CDlgRealTimeGraphToolBar::kZoomOut), Qt::LeftButton);
    EXPECT_EQ(ModeButtonsOn(), (std::vector<bool>{false, false, false, true}));
    MouseOverDataArea();

    // Key events carry the modifiers as they were before the key: Qt adds or drops the key's own.
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_TRUE(View().HandleKey(&altDown));
    EXPECT_EQ(View().GetMouseMode(), CDlgMainHomeGraphView::kZoomInMode);
    EXPECT_EQ(ModeButtonsOn(), (std::vector<bool>{false, false, true, false}));

    // Letting go gives back the mode the key replaced.
    QKeyEvent altUp(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(View().HandleKey(&altUp));
    EXPECT_EQ(View().GetMouseMode(), CDlgMainHomeGraphView::kZoomOutMode);
    EXPECT_EQ(ModeButtonsOn(), (std::vector<bool>{false, false, false, true}));

    // With Ctrl already held, Alt selects pan instead of zoom in.
    QKeyEvent panDown(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
    View().HandleKey(&panDown);
    EXPECT_EQ(ModeButtonsOn(), (std::vector<bool>{false, true, false, false}));
}

TEST_F(HomeGraphViewTest, SpaceOutsideTheDataAreaSwitchesTheToolsOff)
{
    MakePanel();
    // A position outside the plot decides what the space bar does here: it switches the tools off
    // and stores that, like the mouse gesture.
    emit Plot().MouseMove(0, -10, -10);
    QKeyEvent spaceDown(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    EXPECT_TRUE(View().HandleKey(&spaceDown));
    EXPECT_FALSE(ToolBar().AreToolsEnabled());
    EXPECT_EQ(settings.GetDisableRealTimeGraphToolBar(), 1u);
    QKeyEvent spaceUp(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    // HandleKey returns false for keys it does not use; here the release of space and an ordinary
    // letter are both left to others.
    EXPECT_FALSE(View().HandleKey(&spaceUp));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    EXPECT_FALSE(View().HandleKey(&letter));
}

TEST_F(HomeGraphViewTest, ZoomModeClicksZoomAboutThePoint)
{
    ConnectInstrument();
    MakePanel();
    panel->SetCurrentView(CDlgMainHome::kGraphView);
    View().ResetGraph();
    View().SetMouseMode(CDlgMainHomeGraphView::kZoomInMode);
    MouseOverDataArea();
    const double span = Plot().GetAxisSpan(Axis::X, 0);
    const QPoint centre = Plot().CustomPlot()->axisRect()->rect().center();
    // The zoom happens on the release of the left button, so no press is emitted. Zooming in
    // halves the span and zooming out doubles it again: 60 would become 30, then 60.
    emit Plot().MouseUp(CiPlotX::kLeftButton, 0, centre.x(), centre.y());
    // The tolerance is scaled with the span, so the check is equally strict for seconds and for
    // days.
    EXPECT_NEAR(Plot().GetAxisSpan(Axis::X, 0), span / 2, span * 1e-6);
    View().SetMouseMode(CDlgMainHomeGraphView::kZoomOutMode);
    emit Plot().MouseUp(CiPlotX::kLeftButton, 0, centre.x(), centre.y());
    EXPECT_NEAR(Plot().GetAxisSpan(Axis::X, 0), span, span * 1e-6);
}

} // namespace
