// The main view's connection to an instrument: the start-up questions, Connect and Disconnect, the
// instrument in boot code, the firmware warnings, the clock check and the heartbeat's two messages.
#include "app/CVelmoraView.h"

#include "app/CDlgControlPanel.h"
#include "app/CDlgDashboard.h"
#include "app/CDlgPanelMainTabBar.h"
#include "app/InstrumentClockSync.h"
#include "app/MainViewSupport.h"
#include "controls/IPromptSink.h"
#include "controls/InstrumentSequence.h"
#include "controls/LostLineDialogs.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "device/DeviceModels.h"
#include "foundation/CalendarTime.h"
#include "foundation/TextFormat.h"
#include "services/CMVesk.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/mydata/InstrumentSiteWrite.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/setup/CDlgMain_ProbeSetup.h"
#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"
#include "ui/setup/LevelReferenceReminder.h"

#include <array>

namespace {

using namespace ViewCommand;
using mainview::ShowBox;

// Firmware that does not suit the hardware it runs on, and the version to go back to.
struct FirmwareMismatchRow
{
    uint16_t deviceType;
    uint16_t firmwareVersion; // times 100
    uint16_t lowestHardware;
    uint16_t highestHardware;
    const char16_t* downgradeVersion;
};
constexpr std::array<FirmwareMismatchRow, 6> kFirmwareMismatches{{
    {1, 204, 0, 0, u"1.18"},
    {1, 204, 1, 1, u"2.02"},
    {2, 207, 0, 1, u"2.04"},
    {4, 204, 0, 1, u"2.02"},
    {3, 205, 0, 0, u"1.19"},
    {3, 205, 1, 1, u"2.02"},
}};
constexpr char16_t kFirmwareMismatchFormat[] =
    u"This probe has firmware that is incompatible with the hardware!!!\n\n"
    u"Please downgrade the firmware on this probe to version %s...\n"
    u"Step 1: Stop any running logs and download all data.\n"
    u"Step 2: Load firmware %s.\n"
    u"Step 3: Perform a factory reset.";
constexpr char16_t kConnectionNotFoundText[] = u"Unable to find connection settings - using default";

constexpr uint32_t kCannotConnectWithoutFolderText = 755;
constexpr uint32_t kAlreadyConnectedText = 345;
constexpr uint32_t kClockNotSyncedText = 918;
constexpr uint32_t kSelectComPortText = 751;
constexpr uint32_t kConnectNowText = 637;
constexpr uint32_t kConnectionLostText = 384;

constexpr uint16_t kConnectionItemKind = 4;
constexpr uint16_t kSiteConnectionItemKind = 10;
constexpr int kApplicationFirmwareRunning = 2;

bool Failed(uint32_t code)
{
    return static_cast<int32_t>(code) < 0;
}

} // namespace

uint32_t CVelmoraView::ConnectSelectedConnection()
{
    ISettings& settings = m_services.settings;
    CConnectionParams connection = settings.GetDefaultConnection();
    const uint16_t kind = m_myData->GetSelectedItemKind();
    if (kind == kConnectionItemKind || kind == kSiteConnectionItemKind) {
        if (!m_myData->ApplySelectedConnectionForm()) {
            return kConnectionFormNotStored;
        }
        QString key;
        QString label;
        m_myData->GetSelectedConnection(key, label);
        CConnectionParams saved;
        if (settings.FindSavedConnection(ToWideString(key), saved) == 1) {
            connection = saved;
        } else {
            ShowBox(this, ProgramTextString(kConnectionNotFoundText), kMessageBoxIconError);
        }
    }
    const uint32_t result = m_services.vesk.Connect(connection);
    if (Failed(result) && connection.defaultConnection != 0) {
        // The user's turn: no wait cursor or notice of a connect under the settings.
        const UserCursor userTurn;
        CDlgPopupSettingsComm(m_services.vesk, settings, this).exec();
        if (m_services.vesk.IsConnected()) {
            return kConnectedThroughSettingsDialog;
        }
    }
    return result;
}

bool CVelmoraView::ConnectToBootCode()
{
    CMVesk& vesk = m_services.vesk;
    CDlgPopupDeviceFirmwareUpdate firmwareUpdate(vesk, this);
    if (firmwareUpdate.exec() != QDialog::Accepted) {
        Disconnect();
        return false;
    }
    bool reconnected = true;
    {
        const LongWait wait(this, ProgramTextString(u"Connecting to the instrument again..."));
        vesk.Disconnect();
        reconnected = !Failed(ConnectSelectedConnection());
        if (vesk.RefreshSlaveId() != kApplicationFirmwareRunning) {
            reconnected = false;
        }
    }
    if (!reconnected) {
        Disconnect();
    }
    return reconnected;
}

void CVelmoraView::ShowFirmwareWarning()
{
    CMVesk& vesk = m_services.vesk;
    const uint16_t type = vesk.GetDeviceType();
    const uint16_t firmware = vesk.GetFirmwareVersionNumber();
    const uint16_t hardware = vesk.GetSlaveIdWord3();
    for (const FirmwareMismatchRow& row : kFirmwareMismatches) {
        if (row.deviceType == type && row.firmwareVersion == firmware && hardware >= row.lowestHardware &&
            hardware <= row.highestHardware) {
            const std::u16string text =
                FormatTextOf(kFirmwareMismatchFormat, row.downgradeVersion, row.downgradeVersion);
            ShowBox(this, QString::fromStdU16String(text), kMessageBoxIconWarning);
            return;
        }
    }
}

void CVelmoraView::PrepareHomePanel()
{
    MakePanel(kHomePanelIndex);
    m_home->ReloadParameterSettings();
    m_home->RefreshSensorParameters();
    m_home->ResetReadings();
}

bool CVelmoraView::OnConnect()
{
    CMVesk& vesk = m_services.vesk;
    if (!m_services.application.IsWorkingFolderValid()) {
        MessageBoxFormat(kMessageBoxIconWarning, kCannotConnectWithoutFolderText);
        return false;
    }
    if (vesk.IsConnected()) {
        MessageBoxFormat(kMessageBoxIconWarning, kAlreadyConnectedText);
        return false;
    }
    uint32_t result = 0;
    {
        const LongWait wait(this, ProgramTextString(u"Connecting to the instrument..."));
        result = ConnectSelectedConnection();
    }
    if (result == kConnectedThroughSettingsDialog) {
        return true;
    }
    if (result != 0 && result != kConnectedToBootCode) {
        vesk.Disconnect();
        return false;
    }
    // Without a device after the firmware dialog there is nothing to prepare or check.
    if (result == kConnectedToBootCode && !ConnectToBootCode()) {
        return false;
    }

    const uint16_t deviceType = vesk.GetDeviceType();
    if (vesk.IsDeviceReady()) {
        // Read once per connection: the menu asks on every change of the command states.
        m_deviceLogsData = vesk.SupportsDataLogging();
        ShowFirmwareWarning();
        m_controlPanel->SetConnectButtonState(true);
        m_tabBar->EnableDeviceTabs(true);
        PrepareHomePanel();
        if (vesk.IsConnected()) {
            HideMainPanels();
            SetViewFlags(true);
            ClearPanelCommandFlags();
            m_tabBar->SelectTab(kHomePanelIndex);
            m_controlPanel->ShowPage(kHomePanelIndex);
            ShowHomePanel();
            PutControlPanelLastInTabChain();
            m_currentPanel = kHomePanelIndex;
        }
        // A site sent to the instrument is read back after a failure, and its box names what it holds.
        vesk.UpdateSiteAfterConnect(
            [this, &vesk](const CLocation& site) { WriteSiteToInstrument(this, vesk, site); });
        m_dashboard->FillSiteCombo();
        if (vesk.GetSoftwareBit()) {
            ShowLevelReferenceReminder(vesk, false, 0, this);
        }
        m_flags[kConnect] = false;
        m_flags[kDisconnect] = true;
        UpdateCommandStates();
    }
    if (!HasDeviceModelTrait(deviceType, kModelOwnClock) &&
        !HasDeviceModelTrait(deviceType, kModelNoClockSync) &&
        m_services.settings.GetDisableCheckForSyncedClock() == 1) {
        CheckDeviceClock();
    }
    PostSiteEditState(true);
    return true;
}

void CVelmoraView::CheckDeviceClock()
{
    CMVesk& vesk = m_services.vesk;
    if (vesk.IsLogActive() || HasDeviceModelTrait(vesk.GetDeviceType(), kModelNoClockSync)) {
        return;
    }
    SYSTEMTIME deviceUtc{};
    // A clock that cannot be read is not offered for a sync.
    if (!vesk.GetDeviceTime(deviceUtc)) {
        return;
    }
    const int64_t device = SystemTimeToUnixTime(deviceUtc);
    const int64_t pc = SystemTimeToUnixTime(GetSystemTimeNow());
    const uint64_t difference = static_cast<uint64_t>(device > pc ? device - pc : pc - device);
    if (GetTimeSyncTolerance() < difference &&
        ShowBox(this, MessageText(kClockNotSyncedText), kMessageBoxYesNo | kMessageBoxIconQuestion) ==
            kMessageBoxIdYes) {
        SynchronizeInstrumentClock(this, vesk);
    }
}

void CVelmoraView::ShowNotConnectedState()
{
    m_controlPanel->SetConnectButtonState(false);
    m_tabBar->EnableDeviceTabs(false);
    SwitchMainPanel(kMyDataPanelIndex);
}

void CVelmoraView::Disconnect()
{
    CMVesk& vesk = m_services.vesk;
    if (vesk.IsConnected()) {
        const LongWait wait(this, ProgramTextString(u"Disconnecting from the instrument..."));
        if (m_home) {
            m_home->StopPolling();
        }
        vesk.Disconnect();
    }
    if (!vesk.IsConnected()) {
        m_deviceLogsData = false;
        ShowNotConnectedState();
        m_flags[kConnect] = true;
        m_flags[kDisconnect] = false;
        SetViewFlags(false);
        UpdateSiteCommandState();
    }
    PostSiteEditState(false);
}

void CVelmoraView::PostSiteEditState(bool enable)
{
    if (QObject* siteForm = m_myData->GetSiteForm()) {
        PostRegisteredMessage(siteForm, WindowMessage::SiteEditStateChangeRequest, enable ? 1 : 0, 0);
    }
}

void CVelmoraView::OnStartupConnectionQuery()
{
    if (!m_services.application.IsWorkingFolderValid() ||
        m_services.application.GetStartupMode() == kStartupModeImportedFile) {
        return;
    }
    // A note of the start-up (downloads filed, a damaged file) is read first: the questions follow it.
    if (DeferWhilePromptIsUp(this, [this] { OnStartupConnectionQuery(); })) {
        return;
    }
    ISettings& settings = m_services.settings;
    const uint32_t prompt = settings.GetPromptConnectAtStart();
    uint32_t firstRun = 0;
    settings.GetFirstActivation(firstRun);
    if (firstRun == 1) {
        settings.SetFirstActivation(0);
        if (ShowBox(this, MessageText(kSelectComPortText), kMessageBoxYesNo | kMessageBoxIconQuestion) ==
            kMessageBoxIdYes) {
            CDlgPopupSettingsComm(m_services.vesk, settings, this).exec();
        }
    }
    if (prompt == 1 && ShowBox(this, MessageText(kConnectNowText),
                               kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxIdNo) {
        WaitCursor wait;
        OnConnect();
    }
}

void CVelmoraView::OnLifelinePacketReceived()
{
    // A reading that finds the device gone ends the connection as Disconnect does.
    if (!m_services.vesk.IsConnected()) {
        Disconnect();
    } else if (!m_services.vesk.IsHeartbeatPollingEnabled()) {
        // A packet read just before a transfer paused the heartbeat is stale, and refreshing from it
        // would ask the instrument for its site while the transfer holds the line: the window, Cancel
        // included, would stop until the transfer ended. The first packet after the pause refreshes.
        return;
    }
    m_dashboard->RefreshFromHeartbeat();
    if (m_probeSetup) {
        m_probeSetup->RefreshDeviceStatus();
    }
    m_controlPanel->RefreshConnectionState();
    UpdateCommandStates();
}

void CVelmoraView::OnDeviceDisconnected()
{
    // The heartbeat and Home's polling may both find the line gone: the first notice tells the user.
    if (!m_services.vesk.IsConnected()) {
        return;
    }
    // A failure box is up (its loop runs this notice): the lost-line box follows it, never over it.
    if (DeferWhilePromptIsUp(this, [this] { OnDeviceDisconnected(); })) {
        return;
    }
    const QStringList notSent = TakeCommandsNotSent();
    Disconnect();
    QString text = MessageText(kConnectionLostText);
    if (!notSent.isEmpty()) {
        QStringList lines;
        for (const QString& command : notSent) {
            lines.push_back(QString::fromUtf16(ProgramText(u"%1 was not sent: %2")).arg(command, text));
        }
        text = lines.join(QLatin1Char('\n'));
    }
    ShowBox(this, text, kMessageBoxIconError);
    // The box said it: the set-up dialogs that need the instrument close without a word of their own.
    CloseLostLineDialogs();
}
