#include "app/CVelmoraView.h"

#include "app/CDlgControlPanel.h"
#include "app/CDlgDashboard.h"
#include "app/CDlgPanelMainTabBar.h"
#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/ControlIds.h"
#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "foundation/CalendarTime.h"
#include "foundation/MessageStringTable.h"
#include "foundation/Paths.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextFormat.h"
#include "foundation/WorkingFolder.h"
#include "services/CMVesk.h"
#include "services/GraphTemplate.h"
#include "services/ISettings.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/home/CDlgPopupDefaultGraphParameterSettings.h"
#include "ui/home/CDlgPopupDefaultRealTimeGraphParameterSettings.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/logging/CDlgPopupLogNotes.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/CDlgPopupSettingsExports.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"
#include "ui/preferences/CDlgStdCheckForAppUpdate.h"
#include "ui/setup/CDlgMain_ProbeSetup.h"
#include "ui/setup/CDlgPopupDeviceFirmwareUpdate.h"
#include "ui/setup/LevelReferenceReminder.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMetaObject>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

using namespace ViewCommand;

// The command-state flags and their start values; "onMyData": enabled only while My Data is shown.
struct CommandFlagRow
{
    int commandId;
    bool initial;
    bool onMyData;
};
constexpr std::array<CommandFlagRow, 20> kCommandFlags{{
    {kNewSiteGroup, false, true},     {kNewSite, false, true},      {kNewConnection, false, true},
    {kPrint, false, false},           {kExportCsv, false, false},   {kExportText, false, false},
    {kCommand32776, false, false},    {kSave, false, false},        {kConnect, true, false},
    {kDisconnect, false, false},      {kCopy, false, false},        {kCut, false, false},
    {kPaste, false, false},           {kDelete, false, false},      {kProperties, false, true},
    {kViewHome, false, false},        {kViewLogging, false, false}, {kViewSensor, false, false},
    {kViewDeviceSetup, false, false}, {kViewMyData, false, false},
}};

// Commands that run a dialog of their own: always available.
constexpr std::array<int, 9> kDialogCommands{kGeneralSettings,  kCommSettings,          kWorkingDirectory,
                                             kGraphSettings,    kRealTimeGraphSettings, kHomeViewSettings,
                                             kDataViewSettings, kCheckForUpdates,       kTranslation};

// The View command of each panel index.
constexpr std::array<int, 5> kViewCommands{kViewHome, kViewLogging, kViewSensor, kViewDeviceSetup,
                                           kViewMyData};

// Border pictures by control id, in the order the view keeps them.
constexpr int kRightEdge = 1637;
constexpr int kTopRightCorner = 1638;
constexpr int kBottomRightCorner = 1636;
constexpr int kBottomLeftCorner = 1632;
constexpr int kTopLeftCorner = 1635;
constexpr int kLeftEdge = 1633;
constexpr std::array<int, 6> kBorderIds{kRightEdge,        kTopRightCorner, kBottomRightCorner,
                                        kBottomLeftCorner, kTopLeftCorner,  kLeftEdge};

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
    u"This probe has firmware that is incompatible with the hardware!!!\n\nPlease downgrade the firmware on "
    u"this "
    u"probe to version %s...\nStep 1: Stop any running logs and download all data.\nStep 2: Load firmware "
    u"%s.\nStep 3: Perform a factory reset.";
constexpr char16_t kConnectionNotFoundText[] = u"Unable to find connection settings - using default";
constexpr char16_t kTranslationWrittenFormat[] =
    u"Translation file(s) have been created in the translation directory:\n%s";

constexpr char16_t kLoggingNotSupported[] = u"Logging is not supported by this device.";
constexpr char16_t kNoSensors[] = u"No sensors are available on this device.";

constexpr uint32_t kWorkingFolderMissingText = 756;
constexpr uint32_t kCannotConnectWithoutFolderText = 755;
constexpr uint32_t kAlreadyConnectedText = 345;
constexpr uint32_t kClockNotSyncedText = 918;
constexpr uint32_t kSelectComPortText = 751;
constexpr uint32_t kConnectNowText = 637;
constexpr uint32_t kConnectionLostText = 384;
constexpr uint32_t kLogNoteNeedsActiveLogText = 664;

constexpr uint16_t kConnectionItemKind = 4;
constexpr uint16_t kSiteConnectionItemKind = 10;
constexpr uint32_t kLogTreeItemKind = 9;
constexpr int kMyDataFocusControl = 2022;
constexpr int kApplicationFirmwareRunning = 2;
constexpr int kUpdateApplicationId = 10;
constexpr uint16_t kSelectNoItem = 0xFFFF;

bool IsActiveLogStatus(uint16_t status)
{
    return status >= 10 && status <= 13;
}

bool Failed(uint32_t code)
{
    return static_cast<int32_t>(code) < 0;
}

int ShowBox(QWidget* owner, const QString& text, uint32_t style)
{
    return GetPromptSink().ShowBox(owner, text, style);
}

// Shows the wait cursor for the lifetime of the object.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

CVelmoraView::CVelmoraView(const MainViewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    for (const CommandFlagRow& row : kCommandFlags) {
        m_flags[row.commandId] = row.initial;
    }
    SetMainView(this);
}

CVelmoraView::~CVelmoraView()
{
    m_services.vesk.Disconnect();
    if (GetMainView() == this) {
        SetMainView(nullptr);
    }
}

void CVelmoraView::OnInitialUpdate()
{
    if (m_tabBar) {
        return;
    }
    CreateBorderPictures();
    CMVesk& vesk = m_services.vesk;
    ISettings& settings = m_services.settings;
    m_tabBar = new CDlgPanelMainTabBar(*this, this);
    m_dashboard = new CDlgDashboard(vesk, m_services.locations, this);
    m_home = new CDlgMainHome(vesk, settings, this);
    m_logging = new CDlgMainLogging(vesk, settings, this);
    m_calibrate = new CDlgMainCalibrate(vesk, settings, this);
    m_probeSetup = new CDlgMain_ProbeSetup(vesk, settings, this);
    m_myData = new CDlgMainMyData(vesk, settings, m_services.locations, this);
    m_controlPanel = new CDlgControlPanel(
        *this, vesk, ControlPanelPanels{*m_home, *m_logging, *m_calibrate, *m_myData}, this);

    LayOut();
    m_tabBar->show();
    m_dashboard->show();
    m_controlPanel->show();
    HideMainPanels();

    SwitchMainPanel(kMyDataPanelIndex);
    m_myData->RebuildDataTree(false);
    m_myData->ExpandRootItem();
    m_dashboard->ShowDeviceInfo(false);
    m_tabBar->EnableDeviceTabs(false);

    const CDpiTools dpi;
    for (int id : {kTopLeftCorner, kTopRightCorner, kBottomLeftCorner, kBottomRightCorner}) {
        dpi.ScaleWindowSize(FindControl<QLabel>(this, id));
    }
    LayOut();
    PostRegisteredMessage(this, WindowMessage::StartupConnectionPrompt);
}

void CVelmoraView::CreateBorderPictures()
{
    for (size_t i = 0; i < kBorderIds.size(); ++i) {
        auto* picture = new QLabel(this);
        SetControlId(picture, kBorderIds[i]);
        picture->setScaledContents(true);
        const QPixmap bitmap = LoadBitmapResource(kBorderIds[i]);
        picture->setPixmap(bitmap);
        picture->resize(bitmap.size());
        m_borders[i] = picture;
    }
}

QWidget* CVelmoraView::Panel(int index) const
{
    switch (index) {
    case kHomePanelIndex:
        return m_home;
    case kLoggingPanelIndex:
        return m_logging;
    case kSensorPanelIndex:
        return m_calibrate;
    case kDeviceSetupPanelIndex:
        return m_probeSetup;
    case kMyDataPanelIndex:
        return m_myData;
    default:
        return nullptr;
    }
}

void CVelmoraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void CVelmoraView::LayOut()
{
    if (!m_tabBar) {
        return;
    }
    const int w = width();
    const int h = height();
    QLabel* topRight = FindControl<QLabel>(this, kTopRightCorner);
    QLabel* bottomLeft = FindControl<QLabel>(this, kBottomLeftCorner);
    QLabel* bottomRight = FindControl<QLabel>(this, kBottomRightCorner);
    QLabel* leftEdge = FindControl<QLabel>(this, kLeftEdge);
    QLabel* rightEdge = FindControl<QLabel>(this, kRightEdge);
    topRight->move(w - topRight->width(), 0);
    bottomLeft->move(0, h - bottomLeft->height());
    bottomRight->move(w - bottomRight->width(), h - bottomLeft->height());
    const int edgeHeight = std::max(0, h - bottomLeft->height() - topRight->height());
    leftEdge->setGeometry(0, topRight->height(), leftEdge->width(), edgeHeight);
    rightEdge->setGeometry(w - rightEdge->width(), topRight->height(), rightEdge->width(), edgeHeight);

    const int stripWidth = w - 2 * kMainViewMargin;
    const int t = m_tabBar->height();
    const int d = m_dashboard->height();
    const int c = m_controlPanel->height();
    m_tabBar->setGeometry(kMainViewMargin, 0, stripWidth, t);
    m_dashboard->setGeometry(kMainViewMargin, t, stripWidth, d);
    m_controlPanel->setGeometry(kMainViewMargin, h - c, stripWidth, c);
    for (int index = kHomePanelIndex; index <= kMyDataPanelIndex; ++index) {
        Panel(index)->setGeometry(kMainViewMargin, t + d, stripWidth, h - c - d - t);
    }
}

// Panels ---------------------------------------------------------------------------------------------

void CVelmoraView::HideMainPanels()
{
    for (int index = kHomePanelIndex; index <= kMyDataPanelIndex; ++index) {
        Panel(index)->hide();
    }
}

void CVelmoraView::SetViewFlags(bool value)
{
    for (int command : kViewCommands) {
        m_flags[command] = value;
    }
}

void CVelmoraView::ClearPanelCommandFlags()
{
    for (int command : {kPrint, kExportCsv, kExportText, kSave, kCopy, kPaste, kDelete}) {
        m_flags[command] = false;
    }
}

void CVelmoraView::ShowHomePanel()
{
    m_home->show();
    m_home->ReadSensorsOnce();
    if (m_home->GetCurrentView() == 1) {
        m_flags[kCopy] = true;
    }
    m_flags[kPrint] = true;
    m_flags[kSave] = true;
    m_dashboard->ShowDeviceInfo(true);
    m_flags[kViewHome] = false;
    m_tabBar->FocusHomeTab();
}

bool CVelmoraView::SwitchMainPanel(int index)
{
    CMVesk& vesk = m_services.vesk;
    if (index != kMyDataPanelIndex && !vesk.IsConnected()) {
        return false;
    }
    if (index == kLoggingPanelIndex) {
        uint16_t maxLogs = 0;
        vesk.GetMaxLogs(maxLogs);
        if (maxLogs == 0) {
            ShowBox(this, QString::fromUtf16(kLoggingNotSupported), kMessageBoxOk);
            return false;
        }
    }
    if (index == kSensorPanelIndex && vesk.GetSensorCount() == 0) {
        ShowBox(this, QString::fromUtf16(kNoSensors), kMessageBoxOk);
        return false;
    }

    HideMainPanels();
    SetViewFlags(true);
    ClearPanelCommandFlags();
    m_tabBar->SelectTab(index);
    m_controlPanel->ShowPage(index);
    switch (index) {
    case kHomePanelIndex:
        ShowHomePanel();
        break;
    case kLoggingPanelIndex:
        m_dashboard->ShowDeviceInfo(true);
        m_logging->show();
        m_logging->DeleteCopiedLogConfiguration();
        m_logging->RefreshLogList(kSelectNoItem);
        m_flags[kViewLogging] = false;
        break;
    case kSensorPanelIndex:
        m_dashboard->ShowDeviceInfo(true);
        m_calibrate->show();
        m_calibrate->RefreshSensorList(kSelectNoItem);
        m_flags[kViewSensor] = false;
        break;
    case kDeviceSetupPanelIndex:
        m_dashboard->ShowDeviceInfo(true);
        m_probeSetup->RefreshDeviceSetupPage();
        m_probeSetup->show();
        m_flags[kViewDeviceSetup] = false;
        break;
    default: {
        m_dashboard->ShowDeviceInfo(false);
        const bool folderValid = m_services.application.IsWorkingFolderValid();
        m_tabBar->SetMyDataTabLocked(!folderValid);
        m_myData->LockControls(!folderValid);
        m_myData->show();
        if (folderValid) {
            if (QWidget* focus = FindControl<QWidget>(m_myData, kMyDataFocusControl)) {
                focus->setFocus(Qt::OtherFocusReason);
            }
        } else {
            StartWorkingFolderPrompt();
        }
        m_flags[kPrint] = true;
        m_flags[kViewMyData] = false;
        if (!vesk.IsDeviceReady()) {
            for (int command : {kViewHome, kViewLogging, kViewSensor, kViewDeviceSetup}) {
                m_flags[command] = false;
            }
        }
        break;
    }
    }
    m_currentPanel = index;
    UpdateCommandStates();
    return true;
}

void CVelmoraView::StartWorkingFolderPrompt()
{
    // The prompt runs on this thread after the switch has finished; a second request while it is up
    // asks nothing more.
    if (m_workingFolderPromptShown) {
        return;
    }
    m_workingFolderPromptShown = true;
    QTimer::singleShot(0, this, [this] {
        ShowBox(this, MessageText(kWorkingFolderMissingText), kMessageBoxIconError);
        CDlgPopupCreateWorkingDirectory dialog(1, this);
        dialog.exec();
        m_workingFolderPromptShown = false;
    });
}

void CVelmoraView::OnShowMyDataPanel()
{
    SwitchMainPanel(kMyDataPanelIndex);
}

void CVelmoraView::ShowItemInMyData(const QString& firstText, const QString& secondText)
{
    SwitchMainPanel(kMyDataPanelIndex);
    m_myData->RebuildDataTree(true);
    m_myData->SelectTreeItem(firstText, secondText, kLogTreeItemKind);
}

bool CVelmoraView::FillDashboardSiteCombo()
{
    return m_dashboard && m_dashboard->FillSiteCombo();
}

void CVelmoraView::SetMyDataSelectionFlags(int viewMode, int contentKind)
{
    m_myDataViewMode = viewMode;
    m_myDataContentKind = contentKind;
}

void CVelmoraView::UpdateSiteCommandState()
{
    UpdateCommandStates();
}

// Command states -------------------------------------------------------------------------------------

void CVelmoraView::SetFlag(int commandId, bool value)
{
    m_flags[commandId] = value;
    UpdateCommandStates();
}

bool CVelmoraView::IsLogNoteAvailable()
{
    CMVesk& vesk = m_services.vesk;
    return vesk.IsDeviceReady() && vesk.SupportsDataLogging() &&
           IsActiveLogStatus(vesk.GetLastDeviceStatus());
}

bool CVelmoraView::IsCommandEnabled(int commandId)
{
    if (commandId == kLogNote) {
        return IsLogNoteAvailable();
    }
    for (const CommandFlagRow& row : kCommandFlags) {
        if (row.commandId == commandId) {
            const bool flag = m_flags.at(commandId);
            return row.onMyData ? flag && m_currentPanel == kMyDataPanelIndex : flag;
        }
    }
    return std::find(kDialogCommands.begin(), kDialogCommands.end(), commandId) != kDialogCommands.end();
}

void CVelmoraView::AttachCommands(const std::map<int, QAction*>& actions)
{
    for (const auto& [commandId, action] : actions) {
        const bool flagged =
            std::any_of(kCommandFlags.begin(), kCommandFlags.end(),
                        [id = commandId](const CommandFlagRow& row) { return row.commandId == id; });
        const bool handled =
            flagged || commandId == kLogNote ||
            std::find(kDialogCommands.begin(), kDialogCommands.end(), commandId) != kDialogCommands.end();
        if (handled) {
            m_actions[commandId] = action;
            connect(action, &QAction::triggered, this, [this, id = commandId] { OnCommand(id); });
        }
    }
    UpdateCommandStates();
}

void CVelmoraView::UpdateCommandStates()
{
    for (const auto& [commandId, action] : m_actions) {
        action->setEnabled(IsCommandEnabled(commandId));
    }
}

void CVelmoraView::OnCommand(int commandId)
{
    switch (commandId) {
    case kConnect:
        OnConnect();
        break;
    case kDisconnect:
        Disconnect();
        break;
    case kViewHome:
    case kViewLogging:
    case kViewSensor:
    case kViewDeviceSetup:
        for (int index = kHomePanelIndex; index < kMyDataPanelIndex; ++index) {
            if (kViewCommands[index] == commandId) {
                SwitchMainPanel(index);
            }
        }
        break;
    case kViewMyData:
        SwitchMainPanel(kMyDataPanelIndex);
        m_myData->SetDataViewMode(1);
        break;
    case kProperties:
        m_myData->ShowSelectedItemProperties();
        break;
    case kNewSiteGroup:
        m_myData->OnNewSiteGroup();
        break;
    case kNewSite:
        m_myData->OnNewSite();
        break;
    case kNewConnection:
        m_myData->OnNewConnection();
        break;
    case kExportCsv:
    case kExportText:
        if (m_currentPanel == kMyDataPanelIndex) {
            m_myData->ExportSelectionToFiles(commandId == kExportCsv);
        }
        break;
    case kGeneralSettings:
        CDlgPopupSettingsOther(m_services.settings, this).exec();
        break;
    case kCommSettings:
        CDlgPopupSettingsComm(m_services.vesk, m_services.settings, this).exec();
        break;
    case kWorkingDirectory:
        RunWorkingDirectory();
        break;
    case kGraphSettings:
        RunDefaultGraphSettings(false);
        break;
    case kRealTimeGraphSettings:
        RunDefaultGraphSettings(true);
        break;
    case kHomeViewSettings:
        CDlgPopupSettingsRealTimePreferences(m_services.settings, this).exec();
        break;
    case kDataViewSettings:
        CDlgPopupSettingsExports(m_services.settings, this).exec();
        break;
    case kLogNote:
        RunLogNote();
        break;
    case kCheckForUpdates:
        RunUpdateCheck();
        break;
    case kTranslation:
        RunTranslation();
        break;
    default:
        RouteEditCommand(commandId);
        break;
    }
    UpdateCommandStates();
}

void CVelmoraView::RouteEditCommand(int commandId)
{
    switch (m_currentPanel) {
    case kHomePanelIndex:
        if (commandId == kCopy) {
            m_home->CopyGraphToClipboard();
        } else if (commandId == kSave) {
            m_home->SaveMeterReadings();
        } else if (commandId == kPrint) {
            m_home->PrintCurrentView();
        }
        break;
    case kLoggingPanelIndex:
        if (commandId == kCopy) {
            m_logging->CopyLogConfiguration();
        } else if (commandId == kPaste) {
            m_logging->PasteLogConfiguration();
        } else if (commandId == kDelete) {
            m_logging->DeleteLog();
        }
        break;
    case kMyDataPanelIndex:
        switch (commandId) {
        case kCopy:
            m_myData->OnEditCopy();
            break;
        case kCut:
            m_myData->OnEditCut();
            break;
        case kPaste:
            m_myData->OnEditPaste();
            break;
        case kDelete:
            m_myData->DeleteTreeItem();
            break;
        case kSave:
            m_myData->ExportLogAs();
            break;
        case kPrint:
            m_myData->PrintView();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Menu commands --------------------------------------------------------------------------------------

void CVelmoraView::RunWorkingDirectory()
{
    CDlgPopupCreateWorkingDirectory dialog(0, this);
    if (dialog.exec() == QDialog::Accepted && m_currentPanel == kMyDataPanelIndex) {
        m_myData->RebuildDataTree(true);
    }
}

void CVelmoraView::RunDefaultGraphSettings(bool realTime)
{
    CGraphStackProperties properties;
    LoadDefaultGraphTemplate(&properties);
    if (realTime) {
        CDlgPopupDefaultRealTimeGraphParameterSettings dialog(this);
        dialog.SetGraphProperties(properties);
        if (dialog.exec() == QDialog::Accepted) {
            SaveDefaultGraphTemplate(dialog.GetGraphProperties());
        }
    } else {
        CDlgPopupDefaultGraphParameterSettings dialog(this);
        dialog.SetGraphProperties(properties);
        if (dialog.exec() == QDialog::Accepted) {
            SaveDefaultGraphTemplate(dialog.GetGraphProperties());
        }
    }
}

void CVelmoraView::RunLogNote()
{
    CMVesk& vesk = m_services.vesk;
    if (!vesk.IsDeviceReady()) {
        return;
    }
    if (!IsActiveLogStatus(vesk.GetLastDeviceStatus())) {
        ShowBox(this, MessageText(kLogNoteNeedsActiveLogText), kMessageBoxOk);
        return;
    }
    CDlgPopupLogNotes(vesk, this).exec();
}

void CVelmoraView::RunUpdateCheck()
{
    CDlgStdCheckForAppUpdate dialog(this);
    dialog.SetApplicationId(kUpdateApplicationId);
    dialog.SetCurrentVersion(ToQString(GetProgramVersionString()));
    dialog.exec();
    // Only an installer the dialog verified is started; the frame's close then stores what it keeps.
    if (dialog.HasVerifiedInstaller() && FileExists(ToWideString(dialog.GetInstallerPath()))) {
        dialog.LaunchInstaller();
        if (QWidget* frame = window(); frame != this) {
            frame->close();
        }
        QCoreApplication::quit();
    }
}

void CVelmoraView::RunTranslation()
{
    std::filesystem::path folder;
    // Without the folder both dumps fail and tell so themselves.
    if (Failed(GetTranslateFolder(folder))) {
        folder.clear();
    }
    const bool messagesWritten = DumpMessageStringTable();
    const bool systemWritten = DumpSystemStringTable();
    if (messagesWritten || systemWritten) {
        ShowBox(this, QString::fromStdU16String(FormatTextOf(kTranslationWrittenFormat, folder.u16string())),
                kMessageBoxIconInformation);
    }
}

// Connection -----------------------------------------------------------------------------------------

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
            ShowBox(this, QString::fromUtf16(kConnectionNotFoundText), kMessageBoxIconError);
        }
    }
    const uint32_t result = m_services.vesk.Connect(connection);
    if (Failed(result) && connection.defaultConnection != 0) {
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
        WaitCursor wait;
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
        WaitCursor wait;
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
            m_currentPanel = kHomePanelIndex;
        }
        vesk.UpdateSiteAfterConnect();
        m_dashboard->FillSiteCombo();
        if (vesk.GetSoftwareBit()) {
            ShowLevelReferenceReminder(vesk, false, 0, this);
        }
        m_flags[kConnect] = false;
        m_flags[kDisconnect] = true;
        UpdateCommandStates();
    }
    if (deviceType != 19 && deviceType != 12 && m_services.settings.GetDisableCheckForSyncedClock() == 1) {
        CheckDeviceClock();
    }
    PostSiteEditState(true);
    return true;
}

void CVelmoraView::CheckDeviceClock()
{
    CMVesk& vesk = m_services.vesk;
    if (vesk.IsLogActive() || vesk.GetDeviceType() == 12) {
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
        ShowBox(this, MessageText(kClockNotSyncedText), kMessageBoxYesNo) == kMessageBoxIdYes) {
        vesk.SynchronizeDeviceTime();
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
        WaitCursor wait;
        m_home->StopPolling();
        vesk.Disconnect();
    }
    if (!vesk.IsConnected()) {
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
    }
    m_dashboard->RefreshFromHeartbeat();
    m_probeSetup->RefreshDeviceStatus();
    m_controlPanel->RefreshConnectionState();
    UpdateCommandStates();
}

void CVelmoraView::OnDeviceDisconnected()
{
    Disconnect();
    ShowBox(this, MessageText(kConnectionLostText), kMessageBoxIconError);
}

bool CVelmoraView::event(QEvent* event)
{
    switch (static_cast<WindowMessage>(event->type())) {
    case WindowMessage::LifelinePacketReceived:
        OnLifelinePacketReceived();
        return true;
    case WindowMessage::DeviceDisconnected:
        OnDeviceDisconnected();
        return true;
    case WindowMessage::StartupConnectionPrompt:
        OnStartupConnectionQuery();
        return true;
    case WindowMessage::ShowMyData:
        OnShowMyDataPanel();
        return true;
    default:
        return QWidget::event(event);
    }
}

CMVesk* CVelmoraView::GetVesk()
{
    return &m_services.vesk;
}

QObject* CVelmoraView::GetMyDataPanel()
{
    return m_myData;
}
