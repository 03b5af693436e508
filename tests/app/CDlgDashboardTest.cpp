/*
 * Drives the main view's dashboard against a simulated instrument and checks what the user sees
 * and what the instrument ends up holding. A test describes the instrument, serves it, connects
 * with queued box answers and waits for a dashboard refresh before it reads clocks or states. Site
 * tests put records into the location database, refill the combo box and then act as the user
 * would. Faults injected into the simulator make writes fail, and the recorded boxes show how the
 * failure was told.
 */
#include "MainViewTestSupport.h"

#include "app/CDlgControlPanel.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"
#include "services/ILocationMaster.h"
#include "sitedb/CLocation.h"
#include "ui/logging/CDlgControlPanelLogging.h"
#include "ui/logging/CDlgMainLogging.h"

#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"
#include "ui/mydata/CDlgPopUpSiteList.h"

#include <QComboBox>
#include <QFontMetrics>

#include <cmath>
#include <fstream>

namespace {

// The dashboard must already hold the combo box, since the pointer found is used directly.
QComboBox& SiteCombo(CVelmoraView& view)
{
    return *FindControl<QComboBox>(view.Dashboard(), kSiteComboId);
}

// Writes to the database alone; the combo box shows the site after the next
// FillDashboardSiteCombo. The fixed latitude of 47.25 differs from the 52.0907 the simulated
// instrument holds, so a test can tell which of the two it sees.
void AddSite(const char16_t* name, double elevation, uint32_t elevationUnit)
{
    CLocation site;
    site.name = name;
    site.latitude = 47.25;
    site.longitude = -122.5;
    site.elevation = elevation;
    site.elevationUnit = elevationUnit;
    ASSERT_EQ(GetLocationMasterInterface()->AddSiteRecord(site), 0);
}

TEST_F(MainViewTest, TheDeviceClockTurnsRedFromTheToleranceOnExceptOnATypeWithoutClockSync)
{
    struct Case
    {
        uint16_t type;
        int64_t offsetSeconds;
        QColor colour;
    };
    // The cases bracket the tolerance: 8 seconds is within it, 12 is beyond it in either
    // direction. Type 12 keeps the normal colour even an hour off.
    const Case cases[] = {{1, 8, QColor(0, 69, 138)},
                          {1, 12, QColor(255, 0, 0)},
                          {1, -12, QColor(255, 0, 0)},
                          {12, 3600, QColor(0, 69, 138)}};
    for (const Case& c : cases) {
        velsim::InstrumentDescription desc = Instrument(c.type);
        desc.device.clockOffsetSeconds = c.offsetSeconds;
        // The previous case's instrument has to go before the next description is served.
        m_server.Stop();
        Serve(desc);
        // Every question is answered with OK: the clock is never synchronised.
        ASSERT_TRUE(ConnectAnswering({})) << c.type;
        ASSERT_TRUE(WaitForDashboardRefresh());
        EXPECT_EQ(View().Dashboard()->DeviceClockColor(), c.colour) << c.type << " " << c.offsetSeconds;
        EXPECT_EQ(FindControl<CBitmapButtonEx>(View().Dashboard(), kTimeSyncButtonId)->isEnabled(),
                  c.type != 12);
        // Without this the next case would start with a connection to an instrument that is about
        // to be stopped.
        View().Disconnect();
    }
}

TEST_F(MainViewTest, EachClockShowsItsDateAndItsTimeOnLinesOfTheirOwnEachWhole)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    ASSERT_TRUE(WaitForDashboardRefresh());
    for (const int id : {kPcClockLabelId, kDeviceClockLabelId}) {
        auto* clock = FindControl<CLabel>(View().Dashboard(), id);
        const QStringList lines = clock->text().split(u'\n');
        ASSERT_EQ(lines.size(), 2) << clock->text().toStdString();
        // The date's digits and the time's separator, neither broken.
        EXPECT_TRUE(lines[0].contains(u'/')) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].contains(u':')) << lines[1].toStdString();
        for (const QString& line : lines) {
            // Measured in the label's own font, as a line wider than the contents rectangle would
            // not show whole.
            EXPECT_LE(QFontMetrics(clock->CurrentFont()).horizontalAdvance(line),
                      clock->contentsRect().width())
                << line.toStdString();
        }
    }
}

TEST_F(MainViewTest, ARunningLogLocksTheSiteAndRefusesTheTimeSync)
{
    velsim::InstrumentDescription desc = Instrument(1);
    // 12 is the state a log takes when it is started; the logging command test below checks the
    // same number.
    desc.logs.front().status = 12;
    // A minute is beyond the tolerance, so the clock is red from the start and would lose the red
    // if the sync went through.
    desc.device.clockOffsetSeconds = 60;
    Serve(desc);
    ASSERT_TRUE(ConnectAnswering({}));
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_FALSE(SiteCombo(View()).isEnabled());

    FindControl<CBitmapButtonEx>(View().Dashboard(), kTimeSyncButtonId)->click();
    EXPECT_EQ(m_boxes.Requests().back().text.ToUtf8(), "Time Sync is disabled while a log is running");
    // The colour must come from a reading made after the click; the one before it proves nothing.
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_EQ(View().Dashboard()->DeviceClockColor(), QColor(255, 0, 0));
}

TEST_F(MainViewTest, ASiteChosenInTheListGoesToTheDeviceInMetres)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    // The record is added after the connection, so the combo box has to be refilled before the
    // name can be found.
    AddSite(u"River Gauge", 100.0, 38);
    ASSERT_TRUE(View().FillDashboardSiteCombo());
    QComboBox& combo = SiteCombo(View());
    const int index = combo.findText(QStringLiteral("River Gauge"));
    ASSERT_GE(index, 0);
    combo.setCurrentIndex(index);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so the test sends it
    // itself.
    emit combo.activated(index);

    EXPECT_EQ(ToQString(m_vesk.GetSiteName()), QStringLiteral("River Gauge"));
    // 100 in unit 38 arrives as 30.48 metres, a factor of 0.3048.
    EXPECT_NEAR(m_vesk.GetAltitude(), 30.48, 0.01);
    EXPECT_NEAR(m_vesk.GetLatitude(), 47.25, 1e-4);
}

// A site the instrument refuses to take: one box names the refusal and the site it holds, read back.
TEST_F(MainViewTest, ASiteTheInstrumentRefusesIsToldWithTheSiteItHolds)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    AddSite(u"River Gauge", 100.0, 38);
    ASSERT_TRUE(View().FillDashboardSiteCombo());
    QComboBox& combo = SiteCombo(View());
    const int index = combo.findText(QStringLiteral("River Gauge"));
    ASSERT_GE(index, 0);
    // Function 16 is the Modbus write of several registers and exception 4 a device failure. Reads
    // use other functions and still get answers, which is what lets the site be read back. The
    // fault is set after the connection so that it meets the site write.
    AddFaultFromNow(m_host, "exception:4,fn=16");
    const size_t boxesBefore = m_boxes.Requests().size();
    combo.setCurrentIndex(index);
    emit combo.activated(index);
    // The signal has run the whole write and read-back by now, so the fault can go before the
    // checks.
    m_host.Faults().Clear();

    // Exactly one more box: refusal and read-back share it.
    ASSERT_EQ(m_boxes.Requests().size(), boxesBefore + 1);
    EXPECT_EQ(BoxTexts().back(), "Unable to set site name.\nError: 81010004\nModbus Exception - Slave device "
                                 "failure.\n\nThe instrument's site is now \"Test site\" at latitude 52.0907, "
                                 "longitude 5.1214 and elevation 2.5 m.");
    // The services object must report the held site as well, not the one that was chosen.
    EXPECT_EQ(ToQString(m_vesk.GetSiteName()), QStringLiteral("Test site"));
}

// The site list opened from the dashboard finds the instrument's site stored with other coordinates; the
// user has them sent to the instrument (No), which refuses them: one box names the refusal and the site
// it holds, read back.
TEST_F(MainViewTest, StoredCoordinatesTheInstrumentRefusesFromTheSiteListAreToldWithTheSiteItHolds)
{
    // The site list's modal loop would run the start's question whether to connect.
    struct NoConnectQuestion
    {
        NoConnectQuestion() { GetSettingsInterface()->SetPromptConnectAtStart(0); }
        // Runs also when an ASSERT leaves the test early, so the changed setting does not reach
        // later tests.
        ~NoConnectQuestion() { GetSettingsInterface()->SetPromptConnectAtStart(1); }
    } noConnectQuestion;
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    CLocation stored;
    // The connection has filed the instrument's site in the database, so the record exists and
    // just its latitude needs changing.
    ASSERT_EQ(GetLocationMasterInterface()->GetSite(u"Test site", stored), 0);
    stored.latitude = 47.25;
    ASSERT_EQ(GetLocationMasterInterface()->UpdateSite(stored), 0);
    AddFaultFromNow(m_host, "exception:4,fn=16");
    const size_t boxesBefore = m_boxes.Requests().size();
    // The answer must be queued before the click, because the question is asked while the click is
    // still running.
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    // Set up before the click, which does not return until the modal list is closed; the driver
    // closes it from inside.
    ModalDialogDriver<CDlgPopUpSiteList> driver([](CDlgPopUpSiteList& list) { list.reject(); });
    FindControl<QAbstractButton>(View().Dashboard(), kSiteButtonId)->click();
    m_host.Faults().Clear();

    // Two boxes: the question about the differing coordinates, then the refusal.
    ASSERT_EQ(m_boxes.Requests().size(), boxesBefore + 2);
    EXPECT_EQ(BoxTexts()[boxesBefore], MessageText(586).toStdString());
    EXPECT_EQ(BoxTexts().back(),
              "Unable to set site name.\nError: 81010004\nModbus Exception - Slave device "
              "failure.\n\nThe instrument's site is now \"Test site\" at latitude 52.0907, "
              "longitude 5.1214 and elevation 2.5 m.");
    EXPECT_NEAR(m_vesk.GetLatitude(), 52.0907, 1e-4);
}

// The instrument's site is stored with other coordinates; at the connection the user has them sent to the
// instrument (No), which refuses them: one box names the refusal and the site it holds, read back.
TEST_F(MainViewTest, StoredCoordinatesTheInstrumentRefusesAtTheConnectionAreToldWithTheSiteItHolds)
{
    Serve(Instrument(1));
    // Stored before the connection, so the comparison made while connecting finds coordinates that
    // differ from the instrument's.
    AddSite(u"Test site", 100.0, 38);
    // The fault is already active while connecting, so the test looks for its boxes among those
    // shown instead of counting them.
    AddFaultFromNow(m_host, "exception:4,fn=16");
    ASSERT_TRUE(ConnectAnswering({kMessageBoxIdNo}));
    m_host.Faults().Clear();

    EXPECT_TRUE(BoxShown(MessageText(586).toStdString()));
    EXPECT_TRUE(BoxShown("Unable to set site name.\nError: 81010004\nModbus Exception - Slave device "
                         "failure.\n\nThe instrument's site is now \"Test site\" at latitude 52.0907, "
                         "longitude 5.1214 and elevation 2.5 m."))
        << testing::PrintToString(BoxTexts());
    EXPECT_NEAR(m_vesk.GetLatitude(), 52.0907, 1e-4);
}

TEST_F(MainViewTest, ASiteGoneFromTheDatabaseIsNotWrittenToTheDevice)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    AddSite(u"Old Well", 10.0, 35);
    ASSERT_TRUE(View().FillDashboardSiteCombo());
    // The combo box is not refilled after this, so it still offers the deleted name: the state
    // under test.
    ASSERT_EQ(GetLocationMasterInterface()->DeleteSite(u"Old Well", 0), 0);
    const QString siteBefore = ToQString(m_vesk.GetSiteName());
    QComboBox& combo = SiteCombo(View());
    const int index = combo.findText(QStringLiteral("Old Well"));
    ASSERT_GE(index, 0);
    // The index goes with the signal, so the handler looks up the deleted name and has to stop
    // when no record is found.
    emit combo.activated(index);
    EXPECT_EQ(ToQString(m_vesk.GetSiteName()), siteBefore);
}

// After the one box that named the damaged database and its copy, refills of the site list say nothing
// more and keep the sites shown.
TEST_F(MainViewTest, AfterTheDamagedDatabaseWasToldTheSiteListRefillsSayNothingMore)
{
    AddSite(u"River Gauge", 100.0, 38);
    ASSERT_TRUE(View().FillDashboardSiteCombo());
    const std::filesystem::path database = m_workingFolder / "Configuration" / "Locations.dat";
    // The temporary stream closes at the end of the statement, so the file is cut down to the one
    // word before the refill reads it.
    std::ofstream(database, std::ios::binary | std::ios::trunc) << "damaged";
    const size_t before = m_boxes.Requests().size();

    EXPECT_FALSE(View().FillDashboardSiteCombo());
    EXPECT_FALSE(View().FillDashboardSiteCombo());

    const std::vector<std::string> shown = BoxTexts();
    // Two failed refills, one box: the first one tells the damage and the second stays silent.
    ASSERT_EQ(shown.size(), before + 1);
    EXPECT_EQ(shown.back(), "The site database \"" + database.string() +
                                "\" cannot be read whole and is left as it is. A copy of it is kept as \"" +
                                database.string() + ".damaged\".");
    // A failed refill must leave the old entries standing instead of emptying the list.
    EXPECT_GE(SiteCombo(View()).findText(QStringLiteral("River Gauge")), 0);
}

TEST_F(MainViewTest, TheSiteListFollowsTheDeviceExceptWhileDroppedDown)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    AddSite(u"Lake Shore", 1.0, 35);
    ASSERT_TRUE(View().FillDashboardSiteCombo());
    QComboBox& combo = SiteCombo(View());
    ASSERT_TRUE(WaitForDashboardRefresh());
    // The device's site was filed in the database at the connect.
    EXPECT_EQ(combo.currentText(), ToQString(m_vesk.GetSiteName()));

    combo.showPopup();
    // Without the activated signal nothing goes to the instrument, so this choice lives in the
    // combo box alone and a refresh could overwrite it.
    combo.setCurrentIndex(combo.findText(QStringLiteral("Lake Shore")));
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Lake Shore"));
    combo.hidePopup();
    // With the list closed, the next refresh puts the instrument's site back.
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_EQ(combo.currentText(), ToQString(m_vesk.GetSiteName()));
}

TEST_F(MainViewTest, TheLogStateFollowsALoggingCommandWithoutWaitingForTheNextHeartbeat)
{
    // One heartbeat reading at the connect, the next not within the test.
    SetDword(HKEY_CURRENT_USER, u"Software\\Tarnix\\Vel-mora\\General Settings", u"DashboardInterval",
             3600000);
    velsim::InstrumentDescription desc = Instrument(1);
    desc.logs.front().status = 10;
    const uint16_t logNumber = desc.logs.front().fileNumber;
    Serve(desc);
    ASSERT_TRUE(ConnectAnswering({}));
    CDlgDashboard& dashboard = *View().Dashboard();
    // The dashboard reports kNoLogStateShown until its first reading, so the test waits for that
    // one before it sends commands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard.LogState() != kNoLogStateShown; }, 10000));
    // Were 12 shown already, the check after the first Start would pass without the command having
    // done anything.
    ASSERT_NE(dashboard.LogState(), 12);

    ASSERT_TRUE(View().SwitchMainPanel(kLoggingPanelIndex));
    auto* logging = qobject_cast<CDlgMainLogging*>(View().Panel(kLoggingPanelIndex));
    ASSERT_NE(logging, nullptr);
    logging->SelectLogByNumber(logNumber);
    QWidget* strip = View().ControlPanel()->Page(kLoggingPanelIndex);
    ASSERT_NE(strip, nullptr);
    // The Start button starts the log, then (showing its pause face) suspends it; Stop ends it.
    const std::pair<int, uint16_t> commands[] = {{CDlgControlPanelLogging::kStartButton, 12},
                                                 {CDlgControlPanelLogging::kStartButton, 13},
                                                 {CDlgControlPanelLogging::kStopButton, 0}};
    for (const auto& [button, state] : commands) {
        if (button == CDlgControlPanelLogging::kStopButton) {
            m_boxes.QueueAnswers({kMessageBoxIdYes}); // Stop asks first
        }
        logging->SelectLogByNumber(logNumber);
        FindControl<CBitmapButtonEx>(strip, button)->click();
        // Delivers what the click has posted without waiting for timers, so a state that came with
        // the next heartbeat would fail here.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(dashboard.LogState(), state) << button;
    }
}

// 0 stands for no picture. The unknown types 7, 11 and 0x8003 lie close to known ones and must not
// borrow a neighbour's picture.
TEST(DevicePictureTest, EachKnownModelHasItsPictureAndOthersNone)
{
    const std::pair<uint16_t, int> cases[] = {{1, 491},      {5, 488}, {12, 497}, {18, 539},  {31, 2116},
                                              {0x8002, 534}, {7, 0},   {11, 0},   {0x8003, 0}};
    for (const auto& [type, bitmap] : cases) {
        EXPECT_EQ(DevicePictureBitmap(type), bitmap) << type;
    }
}

} // namespace
