/*
 * Drives the main view against a simulated instrument and checks what the user sees when a
 * connection starts, is refused, is lost or is ended. A test describes and serves the instrument,
 * queues answers for the coming message boxes and connects; the view then asks its questions and
 * updates panels, tabs, dashboard and connect button. Order matters: answers are used up in the
 * sequence queued, and faults are added once the box or dialog they should strike is open.
 * Observers record the state at the moment a box appears, which cannot be recovered afterwards.
 */
#include "MainViewTestSupport.h"

#include "app/CDlgControlPanel.h"
#include "app/CDlgPanelMainTabBar.h"
#include "controls/CBitmapButtonEx.h"
#include "controls/CListCtrlEx.h"
#include "controls/CStaticProgressBarEx.h"

#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/setup/CDlgPopupDeviceCommunicationSettings.h"
#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"
#include "ui/setup/CDlgPopupSensorSetup.h"
#include "ui/setup/CDlgPopupSetupAlarmConfiguration.h"
#include "ui/setup/CDlgPopupSetupAnalog.h"
#include "ui/setup/CDlgPopupSetupSDI12.h"
#include "ui/setup/CDlgWizardLevelSetupBase.h"

#include "support/FirmwareImageText.h"
#include "support/SimFaults.h"
#include "support/qt/ModalDialogDriver.h"

#include <QAction>
#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

constexpr char kConnectNow[] = "Connect to device now?";
constexpr char kClockQuestion[] = "Device time is not synchronized with the local system.\nSync Now?";
constexpr char kConnectionLost[] = "Connection to device is lost. Disconnected....";
// The instrument's site is not in the test's empty site database: its box comes first after a connect.
constexpr int kSiteNotFoundSeen = kMessageBoxIdOk;

// True when each of the four device tabs is enabled (or, asked for false, disabled).
bool DeviceTabsAre(CVelmoraView& view, bool enabled)
{
    // A mix of enabled and disabled tabs gives false for either question, so a false answer to one
    // does not prove the other.
    for (int index : {kHomePanelIndex, kLoggingPanelIndex, kSensorPanelIndex, kDeviceSetupPanelIndex}) {
        if (view.TabBar()->Tab(index)->isEnabled() != enabled) {
            return false;
        }
    }
    return true;
}

QString ConnectToolTip(CVelmoraView& view)
{
    return view.ControlPanel()->ConnectButton()->toolTip();
}

TEST_F(MainViewTest, TheStartUpQuestionAnsweredYesConnectsAndShowsHome)
{
    Serve(Instrument(1));
    CVelmoraView& view = View();
    EXPECT_EQ(view.GetCurrentPanel(), kMyDataPanelIndex);
    EXPECT_TRUE(DeviceTabsAre(view, false));
    EXPECT_FALSE(view.Dashboard()->IsDeviceInfoShown());
    EXPECT_EQ(ConnectToolTip(view), QStringLiteral("Not Connected to Device"));

    // The start-up question is only posted when the view is built and appears once the event loop
    // runs. Queuing the answer before the wait below, which runs that loop, is therefore early
    // enough.
    m_boxes.QueueAnswers({kMessageBoxIdYes});
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_vesk.IsConnected(); }, 10000));

    EXPECT_EQ(BoxTexts().front(), kConnectNow);
    EXPECT_EQ(view.GetCurrentPanel(), kHomePanelIndex);
    EXPECT_TRUE(view.HomePanel()->isVisibleTo(&view));
    EXPECT_TRUE(DeviceTabsAre(view, true));
    EXPECT_TRUE(view.IsCommandEnabled(ViewCommand::kDisconnect));
    EXPECT_FALSE(view.IsCommandEnabled(ViewCommand::kConnect));
    EXPECT_TRUE(view.ControlPanel()->ConnectButton()->GetAlternateImage());
    EXPECT_EQ(ConnectToolTip(view), QStringLiteral("Connected to Device"));
    EXPECT_TRUE(view.Dashboard()->IsDeviceInfoShown());
    EXPECT_EQ(FindControl<QLabel>(view.Dashboard(), kSerialNumberLabelId)->text(),
              QStringLiteral("S/N 100001"));
    EXPECT_EQ(view.Dashboard()->DevicePicture(), 491);
}

TEST_F(MainViewTest, AnotherModelShowsItsOwnPictureAndSixDigitSerialNumber)
{
    velsim::InstrumentDescription desc = Instrument(18);
    desc.device.serial = 1234;
    Serve(desc);
    ASSERT_TRUE(ConnectAnswering({}));
    EXPECT_EQ(FindControl<QLabel>(View().Dashboard(), kSerialNumberLabelId)->text(),
              QStringLiteral("S/N 001234"));
    EXPECT_EQ(View().Dashboard()->DevicePicture(), 539);
    EXPECT_TRUE(FindControl<QLabel>(View().Dashboard(), kDevicePictureId)->isVisibleTo(View().Dashboard()));
}

TEST_F(MainViewTest, ADriftingClockDeclinedTurnsTheDeviceClockRed)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.clockOffsetSeconds = 30;
    desc.device.batteryTotal = 1000000;
    // 450000 used of 1000000 is 0.45, so the bar must show 45 %.
    desc.device.batteryUsed = 450000;
    Serve(desc);
    // Answers are taken in order: OK for the site that is not found, then No for the clock.
    // Without the first entry the No would go to the site box.
    ASSERT_TRUE(ConnectAnswering({kSiteNotFoundSeen, kMessageBoxIdNo}));
    EXPECT_TRUE(BoxShown(kClockQuestion));

    ASSERT_TRUE(WaitForDashboardRefresh());
    const QString firstPcClock = PcClockText();
    EXPECT_FALSE(DeviceClockText().isEmpty());
    EXPECT_EQ(View().Dashboard()->DeviceClockColor(), QColor(255, 0, 0));
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_NE(PcClockText(), firstPcClock);

    EXPECT_EQ(View().Dashboard()->BatteryPercent(), 45);
    EXPECT_EQ(FindControl<CStaticProgressBarEx>(View().Dashboard(), kBatteryBarId)->toolTip(),
              QStringLiteral("Used Battery = 45 %"));
}

TEST_F(MainViewTest, ADriftingClockSynchronisedStaysDarkBlue)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.clockOffsetSeconds = 30;
    Serve(desc);
    ASSERT_TRUE(ConnectAnswering({kSiteNotFoundSeen, kMessageBoxIdYes}));
    EXPECT_TRUE(BoxShown(kClockQuestion));
    // A question, as every question of the program (it also follows a firmware update's reconnect).
    for (const MessageBoxRequest& box : m_boxes.Requests()) {
        if (box.text.ToUtf8() == kClockQuestion) {
            EXPECT_EQ(box.style, kMessageBoxYesNo | kMessageBoxIconQuestion);
        }
    }
    // The first reading may come from before the sync.
    ASSERT_TRUE(WaitForDashboardRefresh());
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_EQ(View().Dashboard()->DeviceClockColor(), QColor(0, 69, 138));
}

// A sync the instrument refuses: one box names the refusal and says what the clock, read back, now reads;
// the dashboard still shows it off.
TEST_F(MainViewTest, ARefusedSyncAfterTheConnectSaysWhatTheClockNowReads)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.clockOffsetSeconds = 30;
    Serve(desc);
    m_boxes.OnEachBox([this](const MessageBoxRequest& box) {
        if (box.text.ToUtf8() == kClockQuestion) {
            // Armed only once the question is on screen, so the connect before it runs
            // undisturbed. Function 16 is Modbus Write Multiple Registers and exception 4 is the
            // device failure named in the box. Since the fault strikes one write, the clock can
            // still be read back afterwards.
            AddFaultFromNow(m_host, "exception:4,fn=16,times=1");
        }
    });
    ASSERT_TRUE(ConnectAnswering({kSiteNotFoundSeen, kMessageBoxIdYes}));
    m_boxes.OnEachBox({});
    ASSERT_TRUE(BoxShown(kClockQuestion));
    const std::string box = BoxTexts().back();
    // Searching backwards from position 0 can match only at the beginning, so this is a prefix
    // test. The time that follows differs from run to run and is not compared.
    EXPECT_EQ(box.rfind("Unable to set synchronize device time.\nError: 81010004\nModbus Exception - Slave "
                        "device failure.\n\nThe instrument's clock now reads ",
                        0),
              0u)
        << box;
    ASSERT_TRUE(WaitForDashboardRefresh());
    ASSERT_TRUE(WaitForDashboardRefresh());
    EXPECT_EQ(View().Dashboard()->DeviceClockColor(), QColor(255, 0, 0));
}

TEST_F(MainViewTest, AClockInStepAsksNothing)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    EXPECT_FALSE(BoxShown(kClockQuestion));
}

TEST_F(MainViewTest, ALostLineReturnsToMyDataBeforeItsBoxAndDisablesTheDeviceTabs)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    CVelmoraView& view = View();
    // -1 stands for "no box yet"; the wait below ends when the observer replaces it with a panel
    // index.
    int panelWhenBoxShown = -1;
    bool tabsDisabledWhenBoxShown = false;
    uint32_t boxStyle = 0;
    // The view is sampled while the box is up. Checked afterwards, the panel and tabs would look
    // the same whichever had come first.
    ObservingMessageSink observer([&](const MessageBoxRequest& box) {
        if (box.text.ToUtf8() == kConnectionLost) {
            panelWhenBoxShown = view.GetCurrentPanel();
            tabsDisabledWhenBoxShown = DeviceTabsAre(view, false);
            boxStyle = box.style;
        }
    });
    m_server.Stop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panelWhenBoxShown != -1; }, 30000));

    EXPECT_EQ(panelWhenBoxShown, kMyDataPanelIndex);
    EXPECT_TRUE(tabsDisabledWhenBoxShown);
    EXPECT_EQ(boxStyle & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_TRUE(view.IsCommandEnabled(ViewCommand::kConnect));
    EXPECT_FALSE(view.IsCommandEnabled(ViewCommand::kDisconnect));
    EXPECT_EQ(ConnectToolTip(view), QStringLiteral("Not Connected to Device"));
    EXPECT_FALSE(view.Dashboard()->IsDeviceInfoShown());
}

// Holds what the lost-line tests share: the check on the sequence of boxes, and the steps that
// lead to a Sensor panel with a sensor selected, ready for its set-up dialog.
class LostLineTest : public MainViewTest
{
protected:
    // One lost-line box and nothing after it. (A heartbeat packet read just before the drop may have
    // its own box before it: the dashboard's refresh is not the dialogs' concern.)
    static bool OneLostLineBoxLast(const std::vector<std::string>& boxes)
    {
        // The count is tested first: with no boxes it is 0, and back() is not called on an empty
        // list.
        return std::count(boxes.begin(), boxes.end(), std::string(kConnectionLost)) == 1 &&
               boxes.back() == kConnectionLost;
    }
    // Connected to a level logger, the start-up question (still posted) declined, the Sensor panel shown
    // with its first sensor selected.
    void ShowLevelLoggersSensorPanel(CDlgMainCalibrate*& panel)
    {
        // The panel comes back through the argument because gtest's fatal assertions need a void
        // function. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, or the test would go on with
        // a null panel.
        Serve(Instrument(1));
        ASSERT_TRUE(ConnectAnswering({}));
        m_boxes.QueueAnswers({kMessageBoxIdNo});
        // Delivers the posted question now, while the queued No is waiting for it. Left pending,
        // it would come up later inside a dialog's event loop and add a box there.
        QCoreApplication::sendPostedEvents(&View());
        ASSERT_TRUE(View().SwitchMainPanel(kSensorPanelIndex));
        panel = qobject_cast<CDlgMainCalibrate*>(View().Panel(kSensorPanelIndex));
        ASSERT_NE(panel, nullptr);
        ASSERT_GT(panel->List().GetItemCount(), 0);
        panel->List().SelectItem(0);
    }
};

TEST_F(LostLineTest, ALostLineClosesTheOpenSensorSetupAfterItsOneBox)
{
    CDlgMainCalibrate* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowLevelLoggersSensorPanel(panel));
    CVelmoraView& view = View();

    // Becomes null when the dialog is destroyed, so the observer can still ask about it if the box
    // comes later than that.
    QPointer<CDlgPopupSensorSetup> shown;
    std::vector<std::string> boxes;
    bool setupOpenAtTheBox = false;
    ObservingMessageSink observer([&](const MessageBoxRequest& box) {
        boxes.push_back(box.text.ToUtf8());
        if (box.text.ToUtf8() == kConnectionLost) {
            setupOpenAtTheBox = shown && shown->isVisible();
        }
    });
    bool closedByTheView = false;
    // The driver has to exist before the dialog opens: the modal call below returns only when the
    // dialog has closed, so all work on the open dialog happens in this callback.
    ModalDialogDriver<CDlgPopupSensorSetup> driver([&](CDlgPopupSensorSetup& setup) {
        shown = &setup;
        AddFaultFromNow(m_host, "drop:0");
        closedByTheView = QTest::qWaitFor([&] { return !setup.isVisible(); }, 30000);
        // Closing it here lets the modal call return, so a failure is reported instead of leaving
        // the test hanging.
        if (!closedByTheView) {
            setup.reject();
        }
    });
    EXPECT_TRUE(panel->SetupSelectedSensor());
    EXPECT_TRUE(driver.Acted());
    EXPECT_TRUE(closedByTheView);
    EXPECT_TRUE(setupOpenAtTheBox);
    // The panel behind it adds no box of its own.
    EXPECT_TRUE(OneLostLineBoxLast(boxes)) << ::testing::PrintToString(boxes);
    EXPECT_EQ(panel->List().GetItemCount(), 0);
    EXPECT_EQ(view.GetCurrentPanel(), kMyDataPanelIndex);
}

TEST_F(LostLineTest, ALostLineClosesTheLevelWizardAndTheSensorSetupBelowItWithOneBox)
{
    CDlgMainCalibrate* panel = nullptr;
    ASSERT_NO_FATAL_FAILURE(ShowLevelLoggersSensorPanel(panel));

    std::vector<std::string> boxes;
    ObservingMessageSink observer([&](const MessageBoxRequest& box) { boxes.push_back(box.text.ToUtf8()); });
    bool wizardOpened = false;
    bool bothClosed = false;
    // Two nested dialogs need two drivers. The click in the set-up driver opens the wizard, and
    // this callback runs while that click is still in progress. Both drivers must be in place
    // before SetupSelectedSensor starts the chain.
    ModalDialogDriver<CDlgWizardLevelSetupBase> wizardDriver([&](CDlgWizardLevelSetupBase& wizard) {
        wizardOpened = true;
        AddFaultFromNow(m_host, "drop:0");
        auto* setup = qobject_cast<QDialog*>(wizard.parentWidget());
        bothClosed = QTest::qWaitFor([&] { return !wizard.isVisible() && setup && !setup->isVisible(); }, 30000);
        if (!bothClosed) {
            wizard.reject();
        }
    });
    ModalDialogDriver<CDlgPopupSensorSetup> setupDriver([&](CDlgPopupSensorSetup& setup) {
        // The level logger's third parameter, its level, opens the level set-up.
        auto* parameters = FindControl<QComboBox>(&setup, CDlgPopupSensorSetup::kParameterCombo);
        parameters->setCurrentIndex(2);
        // Setting the index in code does not emit activated, which Qt keeps for a choice made by
        // the user, so it is sent by hand. Index 2 is the third entry, counting from 0.
        emit parameters->activated(2);
        auto* configure = FindControl<QAbstractButton>(&setup, CDlgPopupSensorSetup::kConfigureButton);
        EXPECT_TRUE(configure->isEnabled());
        if (configure->isEnabled()) {
            configure->click();
        }
        // The view should have closed this dialog by now. If it has not, rejecting it ends the
        // modal loop, and bothClosed, still false, reports the failure.
        if (setup.isVisible()) {
            setup.reject();
        }
    });
    EXPECT_TRUE(panel->SetupSelectedSensor());
    EXPECT_TRUE(setupDriver.Acted());
    EXPECT_TRUE(wizardOpened);
    EXPECT_TRUE(bothClosed);
    EXPECT_TRUE(OneLostLineBoxLast(boxes)) << ::testing::PrintToString(boxes);
}

TEST_F(LostLineTest, ALostLineClosesTheOpenDeviceSetupDialogsAfterItsOneBox)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    m_boxes.QueueAnswers({kMessageBoxIdNo});
    QCoreApplication::sendPostedEvents(&View());

    // The view is the parent, but this list owns the dialogs. It is destroyed at the end of the
    // test, before the fixture's view, and each dialog leaves its parent as it goes, so none is
    // deleted twice.
    std::vector<std::unique_ptr<QDialog>> dialogs;
    dialogs.push_back(std::make_unique<CDlgPopupDeviceCommunicationSettings>(m_vesk, Settings(), &View()));
    dialogs.push_back(std::make_unique<CDlgPopupSetupAlarmConfiguration>(m_vesk, &View()));
    dialogs.push_back(std::make_unique<CDlgPopupSetupAnalog>(m_vesk, &View()));
    dialogs.push_back(std::make_unique<CDlgPopupSetupSDI12>(m_vesk, &View()));
    for (const auto& dialog : dialogs) {
        dialog->show();
    }
    // Earlier steps have already left boxes in the record, and this count marks where the
    // lost-line boxes begin. With 2 before and 3 after, for example, only the third is judged.
    const size_t boxesBefore = m_boxes.Requests().size();
    AddFaultFromNow(m_host, "drop:0");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::none_of(dialogs.begin(), dialogs.end(), [](const auto& d) { return d->isVisible(); });
        },
        30000));
    // The wait above tells only that some dialog stayed open; this loop names it by class and also
    // checks that none closed as accepted.
    for (const auto& dialog : dialogs) {
        EXPECT_FALSE(dialog->isVisible()) << dialog->metaObject()->className();
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << dialog->metaObject()->className();
    }
    const std::vector<std::string> all = BoxTexts();
    EXPECT_TRUE(OneLostLineBoxLast({all.begin() + static_cast<std::ptrdiff_t>(boxesBefore), all.end()}))
        << ::testing::PrintToString(all);
}

// A download pauses the heartbeat and holds the line: a packet read just before must not refresh the
// dashboard from the instrument (it would wait for the line until the download ends); the first packet
// after the pause does.
TEST_F(MainViewTest, AHeartbeatPacketWhilePollingIsPausedLeavesTheDashboardAlone)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    CVelmoraView& view = View();
    auto* pcClock = FindControl<QLabel>(view.Dashboard(), kPcClockLabelId);
    m_vesk.EnableHeartbeatPolling(false);
    // A marker that no refresh writes: if the label still shows it after the packet, the dashboard
    // was not touched. The handler is called directly, so the outcome does not hang on when real
    // packets arrive.
    pcClock->setText(QStringLiteral("paused"));
    view.OnLifelinePacketReceived();
    EXPECT_EQ(PcClockText(), QStringLiteral("paused"));
    EXPECT_TRUE(m_vesk.IsConnected());

    m_vesk.EnableHeartbeatPolling(true);
    view.OnLifelinePacketReceived();
    EXPECT_NE(PcClockText(), QStringLiteral("paused"));
}

TEST_F(MainViewTest, ADeviceWithoutLogsKeepsThePanelAndSaysSo)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.maxLogs = 0;
    Serve(desc);
    ASSERT_TRUE(ConnectAnswering({}));
    View().TabBar()->Tab(kLoggingPanelIndex)->click();
    EXPECT_TRUE(BoxShown("Logging is not supported by this device."));
    EXPECT_EQ(View().GetCurrentPanel(), kHomePanelIndex);
    EXPECT_TRUE(View().HomePanel()->isVisibleTo(&View()));
}

TEST_F(MainViewTest, AnInstrumentInBootCodeIsDisconnectedWhenTheFirmwareDialogCancels)
{
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.bootMode = true;
    // An hour's offset would bring the clock question on a normal connect, where 30 seconds is
    // enough. Its absence below therefore shows that the connect stopped before asking, not that
    // the clock was right.
    desc.device.clockOffsetSeconds = 3600;
    Serve(desc);
    ModalDialogDriver<CDlgPopupDeviceFirmwareUpdate> driver(
        [](CDlgPopupDeviceFirmwareUpdate& dialog) { dialog.reject(); });
    EXPECT_FALSE(ConnectAnswering({}));
    EXPECT_TRUE(driver.Acted());
    EXPECT_FALSE(m_vesk.IsConnected());
    EXPECT_FALSE(BoxShown(kClockQuestion));
    EXPECT_EQ(View().GetCurrentPanel(), kMyDataPanelIndex);
    EXPECT_TRUE(DeviceTabsAre(View(), false));
}

TEST_F(MainViewTest, AnInstrumentInBootCodeTakesTheListedImageAndIsReadyAgain)
{
    const std::string image = firmware_text::Image(firmware_text::DataRecords(8), 1, 220, 1, 3);
    const std::filesystem::path folder = Settings().GetFirmwareFolder().ToUtf8();
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the image is complete on disk
    // before the dialog lists the folder. Binary mode keeps the bytes unchanged for the comparison
    // at the end.
    std::ofstream(folder / "p5-220.bin", std::ios::binary) << image;
    velsim::InstrumentDescription desc = Instrument(1);
    desc.device.bootMode = true;
    Serve(desc);

    QStringList listed;
    bool connectedBoxFirst = false;
    ModalDialogDriver<CDlgPopupDeviceFirmwareUpdate> driver([&](CDlgPopupDeviceFirmwareUpdate& dialog) {
        connectedBoxFirst =
            !BoxTexts().empty() &&
            BoxTexts()[0].starts_with("Connected to device but no firmware found to be running.");
        auto* list = FindControl<QComboBox>(&dialog, CDlgPopupDeviceFirmwareUpdate::kVersionList);
        for (int i = 0; i < list->count(); ++i) {
            listed << list->itemText(i);
        }
        FindControl<QPushButton>(&dialog, CDlgPopupDeviceFirmwareUpdate::kUpdateButton)->click();
    });
    // The dialog and the whole update run inside this call. The outcome is judged by the checks
    // below on the stored image and the connection, not by the return value.
    ConnectAnswering({kMessageBoxIdOk, kMessageBoxIdOk, kMessageBoxIdOk, kMessageBoxIdNo});
    EXPECT_TRUE(driver.Acted());
    EXPECT_TRUE(connectedBoxFirst);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Pellix P5 v2.20")});
    EXPECT_TRUE(BoxShown("Firmware has been uploaded."));
    EXPECT_EQ(m_host.With([](velsim::Instrument& i) {
        return std::string(i.FirmwareImage().begin(), i.FirmwareImage().end());
    }),
              image);
    // Being connected is not enough, since an instrument in boot code can be connected with no
    // firmware running; it must also be ready.
    EXPECT_TRUE(m_vesk.IsConnected());
    EXPECT_TRUE(m_vesk.IsDeviceReady());
    EXPECT_EQ(View().GetCurrentPanel(), kHomePanelIndex);
    EXPECT_TRUE(DeviceTabsAre(View(), true));
}

TEST_F(MainViewTest, TheFirstRunFlagIsClearedBeforeTheComPortQuestion)
{
    Settings().SetFirstActivation(1);
    // 99 is neither the stored 1 nor the cleared 0, so a final 0 shows that the question came and
    // that the flag was read at that moment.
    uint32_t flagWhenAsked = 99;
    ObservingMessageSink observer([&](const MessageBoxRequest& box) {
        if (box.text.ToUtf8() == "Do you want to select a COM port for communication?") {
            Settings().GetFirstActivation(flagWhenAsked);
        }
    });
    // The observer receives the boxes in this test, so the answers are queued on it: No to the COM
    // port, then No to connecting.
    observer.QueueAnswers({kMessageBoxIdNo, kMessageBoxIdNo});
    View();
    // The start-up question is posted: nothing has been asked yet.
    EXPECT_TRUE(observer.Requests().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return observer.Requests().size() == 2; }, 10000));
    EXPECT_EQ(flagWhenAsked, 0u);
    EXPECT_EQ(observer.Requests().back().text.ToUtf8(), kConnectNow);
    EXPECT_FALSE(m_vesk.IsConnected());
}

TEST_F(MainViewTest, AnImportedFileOrAMissingWorkingFolderAsksNothingAtStartUp)
{
    for (const FixedApplicationState& state :
         {FixedApplicationState(true, kStartupModeImportedFile), FixedApplicationState(false)}) {
        m_application = state;
        // Dropping the view makes the next View() build a new one under the changed application
        // state.
        m_view.reset();
        View().OnStartupConnectionQuery();
        EXPECT_TRUE(BoxTexts().empty() || BoxTexts().back() != kConnectNow);
    }
}

TEST_F(MainViewTest, ConnectTwiceOrWithoutWorkingFolderIsRefused)
{
    Serve(Instrument(1));
    // The flag is read at each attempt: the connect is refused now and accepted below once the
    // flag is set again. A third attempt reports false as well, yet must leave the existing
    // connection up.
    m_application.workingFolderValid = false;
    EXPECT_FALSE(ConnectAnswering({}));
    EXPECT_TRUE(BoxShown("Cannot connect - working directory cannot be found"));
    EXPECT_FALSE(m_vesk.IsConnected());

    m_application.workingFolderValid = true;
    ASSERT_TRUE(ConnectAnswering({}));
    EXPECT_FALSE(ConnectAnswering({}));
    EXPECT_TRUE(BoxShown("Already connected to device."));
    EXPECT_TRUE(m_vesk.IsConnected());
}

TEST_F(MainViewTest, DisconnectReturnsToMyDataWithTheConnectCommand)
{
    Serve(Instrument(1));
    ASSERT_TRUE(ConnectAnswering({}));
    // The button works both ways: with a connection up, the same click disconnects. That is
    // finished when click() returns, so no wait is needed.
    View().ControlPanel()->ConnectButton()->click();
    EXPECT_FALSE(m_vesk.IsConnected());
    EXPECT_EQ(View().GetCurrentPanel(), kMyDataPanelIndex);
    EXPECT_TRUE(View().IsCommandEnabled(ViewCommand::kConnect));
    EXPECT_TRUE(View().ControlPanel()->ConnectButton()->isEnabled());
    EXPECT_FALSE(View().ControlPanel()->ConnectButton()->GetAlternateImage());
    EXPECT_FALSE(View().IsCommandEnabled(ViewCommand::kViewHome));
}

} // namespace

namespace {

TEST_F(MainViewTest, TheConnectButtonIsDisabledWhileItsCommandRuns)
{
    Serve(Instrument(1));
    CBitmapButtonEx* button = View().ControlPanel()->ConnectButton();
    std::vector<bool> enabledDuringBoxes;
    ObservingMessageSink observer(
        [&](const MessageBoxRequest&) { enabledDuringBoxes.push_back(button->isEnabled()); });
    button->click();
    ASSERT_TRUE(m_vesk.IsConnected());
    // With no boxes, both vectors in the next comparison would be empty and equal, and it would
    // pass without having checked anything.
    ASSERT_FALSE(enabledDuringBoxes.empty());
    EXPECT_EQ(enabledDuringBoxes, std::vector<bool>(enabledDuringBoxes.size(), false));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(button->GetAlternateImage());
}

} // namespace
