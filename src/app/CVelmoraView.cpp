/*
 * Builds the strips and panels of the main view, decides which panel is visible and derives the
 * enabled state of the menu commands. The constructor leaves the strips and panels null, so
 * OnInitialUpdate has to run before a switch of panel. SwitchMainPanel is the centre: it checks
 * the device, makes the panel on demand, resets the shared command flags, shows the panel and has
 * UpdateCommandStates carry the flags to the attached actions. A triggered action comes back
 * through OnCommand, which handles it or hands it to the shown panel by way of RouteEditCommand.
 * Posted messages arrive in event.
 */
#include "app/CVelmoraView.h"

#include "app/CDlgControlPanel.h"
#include "app/CDlgDashboard.h"
#include "app/CDlgPanelMainTabBar.h"
#include "app/MainViewSupport.h"
#include "controls/BitmapResources.h"
#include "controls/CDpiTools.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "controls/WindowMessages.h"
#include "services/CMVesk.h"
#include "ui/calibration/CDlgMainCalibrate.h"
#include "ui/home/CDlgMainHome.h"
#include "ui/logging/CDlgMainLogging.h"
#include "ui/mydata/CDlgMainMyData.h"
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "ui/preferences/CDlgPopupSettingsComm.h"
#include "ui/preferences/CDlgPopupSettingsExports.h"
#include "ui/preferences/CDlgPopupSettingsOther.h"
#include "ui/preferences/CDlgPopupSettingsRealTimePreferences.h"
#include "ui/setup/CDlgMain_ProbeSetup.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QTimer>

#include <algorithm>
#include <array>
#include <vector>

namespace {

using namespace ViewCommand;
using mainview::ShowBox;

// The command-state flags and their start values; "onMyData": enabled only while My Data is shown.
struct CommandFlagRow
{
    int commandId;
    bool initial;
    bool onMyData;
};
// The constructor fills m_flags from these rows, and IsCommandEnabled reads a flag only for an id
// that has a row here. A new flagged command therefore needs its own row and a larger array size.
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

constexpr char16_t kLoggingNotSupported[] = u"Logging is not supported by this device.";
constexpr char16_t kNoSensors[] = u"No sensors are available on this device.";
constexpr uint32_t kWorkingFolderMissingText = 756;
constexpr uint32_t kLogTreeItemKind = 9;
constexpr int kMyDataFocusControl = 2022;
constexpr uint16_t kSelectNoItem = 0xFFFF;

} // namespace

CVelmoraView::CVelmoraView(const MainViewServices& services, QWidget* parent)
    : QWidget(parent), m_services(services)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // A plain child widget paints its palette's Window colour only with this switched on.
    setAutoFillBackground(true);
    for (const CommandFlagRow& row : kCommandFlags) {
        m_flags[row.commandId] = row.initial;
    }
    // The view can be reached through GetMainView from here on, although its strips are still null
    // until OnInitialUpdate.
    SetMainView(this);
}

CVelmoraView::~CVelmoraView()
{
    // Home's polling thread calls the services: it ends before the line closes.
    if (m_home) {
        m_home->StopPolling();
    }
    m_services.vesk.Disconnect();
    // Another view may have registered itself since; its registration must stay.
    if (GetMainView() == this) {
        SetMainView(nullptr);
    }
}

void CVelmoraView::OnInitialUpdate()
{
    // The tab bar doubles as the mark that the view is built, so a second call changes nothing.
    if (m_tabBar) {
        return;
    }
    // The pictures come first because LayOut looks them up without a null check once the tab bar
    // exists. Being the oldest children, they also lie beneath the strips and panels.
    CreateBorderPictures();
    CMVesk& vesk = m_services.vesk;
    m_tabBar = new CDlgPanelMainTabBar(*this, this);
    m_dashboard = new CDlgDashboard(vesk, m_services.locations, this);
    // The panels of the device (Home, Logging, Sensor, Device Setup) are made when first needed.
    m_myData = new CDlgMainMyData(vesk, m_services.settings, m_services.locations, this);
    // Made after My Data, because it takes a reference to that panel.
    m_controlPanel = new CDlgControlPanel(*this, vesk, *m_myData, this);

    LayOut();
    m_tabBar->show();
    m_dashboard->show();
    m_controlPanel->show();
    HideMainPanels();

    // My Data is the one panel that SwitchMainPanel shows without a connected device, so this
    // works at start-up.
    SwitchMainPanel(kMyDataPanelIndex);
    m_myData->RebuildDataTree(false);
    m_myData->ExpandRootItem();
    m_dashboard->ShowDeviceInfo(false);
    m_tabBar->EnableDeviceTabs(false);

    const CDpiTools dpi;
    for (int id : {kTopLeftCorner, kTopRightCorner, kBottomLeftCorner, kBottomRightCorner}) {
        dpi.ScaleWindowSize(FindControl<QLabel>(this, id));
    }
    // The corners have just changed size, and the edges and the other corners are placed from
    // those sizes.
    LayOut();
    // Posted, so the question is asked from event after this set-up has returned.
    PostRegisteredMessage(this, WindowMessage::StartupConnectionPrompt);
}

void CVelmoraView::CreateBorderPictures()
{
    for (size_t i = 0; i < kBorderIds.size(); ++i) {
        auto* picture = new QLabel(this);
        SetControlId(picture, kBorderIds[i]);
        picture->setScaledContents(true);
        // The control id is also the id of the bitmap resource.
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
    // An index outside the five panels gives null as well, like a panel not made yet.
    default:
        return nullptr;
    }
}

void CVelmoraView::MakePanel(int index)
{
    // Each panel is made once and then reused, so AddPage also runs once for it.
    if (Panel(index)) {
        return;
    }
    CMVesk& vesk = m_services.vesk;
    ISettings& settings = m_services.settings;
    QWidget* panel = nullptr;
    switch (index) {
    case kHomePanelIndex:
        panel = m_home = new CDlgMainHome(vesk, settings, this);
        m_controlPanel->AddPage(*m_home);
        break;
    case kLoggingPanelIndex:
        panel = m_logging = new CDlgMainLogging(vesk, settings, this);
        m_controlPanel->AddPage(*m_logging);
        break;
    case kSensorPanelIndex:
        panel = m_calibrate = new CDlgMainCalibrate(vesk, settings, this);
        m_controlPanel->AddPage(*m_calibrate);
        break;
    case kDeviceSetupPanelIndex:
        // No AddPage here: this panel brings no page of its own to the control panel.
        panel = m_probeSetup = new CDlgMain_ProbeSetup(vesk, settings, this);
        break;
    default:
        return;
    }
    // An explicit hide keeps the new child from appearing along with its parent the next time the
    // parent is shown.
    panel->hide();
    LayOut();
}

void CVelmoraView::PutControlPanelLastInTabChain()
{
    // Widgets made after the control panel (a panel made when first shown, the rows a refresh makes) come
    // after its buttons in the tab chain. The buttons move back to the end, so Tab goes from the dashboard
    // through the shown panel to the control panel. A button has no focus children, so each moves alone.
    QWidget* window = this->window();
    QWidget* last = nullptr;
    // The buttons are collected before any is moved, since setTabOrder relinks the very chain the
    // loop walks.
    std::vector<QWidget*> buttons;
    for (QWidget* widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        if (!(widget->focusPolicy() & Qt::TabFocus)) {
            continue;
        }
        if (m_controlPanel->isAncestorOf(widget)) {
            buttons.push_back(widget);
        } else {
            // After one round this is the last tabbable widget outside the control panel. With the
            // chain D, B1, B2, P, where B1 and B2 are the buttons, it ends as P, and the loop
            // below turns the chain into D, P, B1, B2.
            last = widget;
        }
    }
    for (QWidget* button : buttons) {
        // Without any other tabbable widget the first button stays where it is and the rest follow
        // it.
        if (last) {
            QWidget::setTabOrder(last, button);
        }
        last = button;
    }
}

void CVelmoraView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void CVelmoraView::LayOut()
{
    // A resize can arrive before OnInitialUpdate, when there is nothing to place yet.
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
    // The left corner's height places both bottom corners, so their tops share one line.
    bottomRight->move(w - bottomRight->width(), h - bottomLeft->height());
    // The edges fill the space between the corners. A height of 600 with corners 20 high gives 600
    // - 20 - 20 = 560; a window lower than its corners gives 0 instead of a negative height.
    const int edgeHeight = std::max(0, h - bottomLeft->height() - topRight->height());
    leftEdge->setGeometry(0, topRight->height(), leftEdge->width(), edgeHeight);
    rightEdge->setGeometry(w - rightEdge->width(), topRight->height(), rightEdge->width(), edgeHeight);

    // The margin is taken off on both sides: a width of 800 leaves 800 - 2 * 7 = 786.
    const int stripWidth = w - 2 * kMainViewMargin;
    const int t = m_tabBar->height();
    const int d = m_dashboard->height();
    const int c = m_controlPanel->height();
    m_tabBar->setGeometry(kMainViewMargin, 0, stripWidth, t);
    m_dashboard->setGeometry(kMainViewMargin, t, stripWidth, d);
    m_controlPanel->setGeometry(kMainViewMargin, h - c, stripWidth, c);
    for (int index = kHomePanelIndex; index <= kMyDataPanelIndex; ++index) {
        if (QWidget* panel = Panel(index)) {
            // The panel gets what the strips leave. With t = 30, d = 40, c = 50 and a height of
            // 600 it starts at 70 and is 480 high. Hidden panels are placed too, so showing one
            // later needs no new layout.
            panel->setGeometry(kMainViewMargin, t + d, stripWidth, h - c - d - t);
        }
    }
}

// Panels ---------------------------------------------------------------------------------------------

void CVelmoraView::HideMainPanels()
{
    for (int index = kHomePanelIndex; index <= kMyDataPanelIndex; ++index) {
        if (QWidget* panel = Panel(index)) {
            panel->hide();
        }
    }
}

void CVelmoraView::SetViewFlags(bool value)
{
    // SwitchMainPanel turns all five on and then turns off the one for the panel it shows, which
    // greys the command for the current view.
    for (int command : kViewCommands) {
        m_flags[command] = value;
    }
}

void CVelmoraView::ClearPanelCommandFlags()
{
    // These belong to the panel being left; the new one switches on what it offers. Writing
    // m_flags directly leaves the actions as they are until UpdateCommandStates runs.
    for (int command : {kPrint, kExportCsv, kExportText, kSave, kCopy, kPaste, kDelete}) {
        m_flags[command] = false;
    }
    SetPasteCommandReason(QString());
}

void CVelmoraView::SetPasteCommandReason(const QString& reason)
{
    const auto found = m_actions.find(kPaste);
    // OnInitialUpdate may get here before AttachCommands has supplied the actions.
    if (found == m_actions.end()) {
        return;
    }
    found->second->setToolTip(reason);
    found->second->setStatusTip(reason);
    // The menus show a tooltip only where one was set: here, why Paste is greyed.
    for (QObject* owner : found->second->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(owner)) {
            menu->setToolTipsVisible(true);
        }
    }
}

void CVelmoraView::ShowHomePanel()
{
    m_home->show();
    m_home->ReadSensorsOnce();
    // ClearPanelCommandFlags has turned Copy off, so in any other view it stays off.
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
    // The checks up to MakePanel come before any change, so a refused switch leaves the shown
    // panel and its flags as they were.
    if (index != kMyDataPanelIndex && !vesk.IsConnected()) {
        return false;
    }
    if (index == kLoggingPanelIndex) {
        // Starting from 0 makes a call that leaves the value unset count as a device without
        // logging.
        uint16_t maxLogs = 0;
        vesk.GetMaxLogs(maxLogs);
        if (maxLogs == 0) {
            ShowBox(this, ProgramTextString(kLoggingNotSupported), kMessageBoxOk);
            return false;
        }
    }
    if (index == kSensorPanelIndex && vesk.GetSensorCount() == 0) {
        ShowBox(this, ProgramTextString(kNoSensors), kMessageBoxOk);
        return false;
    }

    // The panel must exist before the cases below use its pointer. The flags are reset before the
    // switch as well, or the reset would wipe what the new panel turns on.
    MakePanel(index);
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
        // Runs on each entry to Logging, after Paste has already been turned off above.
        m_logging->DeleteCopiedLogConfiguration();
        m_logging->RefreshLogList(kSelectNoItem);
        m_flags[kViewLogging] = false;
        break;
    case kSensorPanelIndex:
        m_dashboard->ShowDeviceInfo(true);
        m_calibrate->show();
        m_calibrate->RefreshSensorList();
        m_flags[kViewSensor] = false;
        break;
    case kDeviceSetupPanelIndex:
        m_dashboard->ShowDeviceInfo(true);
        m_probeSetup->RefreshDeviceSetupPage();
        m_probeSetup->show();
        m_flags[kViewDeviceSetup] = false;
        break;
    // My Data is handled here. An invalid working folder does not refuse the switch: the panel is
    // shown locked, and the prompt for a folder is queued.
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
        // SetViewFlags has turned on all View commands; without a ready device the four device
        // views go off again.
        if (!vesk.IsDeviceReady()) {
            for (int command : {kViewHome, kViewLogging, kViewSensor, kViewDeviceSetup}) {
                m_flags[command] = false;
            }
        }
        break;
    }
    }
    PutControlPanelLastInTabChain();
    // Set before UpdateCommandStates, because IsCommandEnabled compares it for the commands tied
    // to My Data.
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
    // Raised when the prompt is queued, not when it opens, so two switches in a row queue only
    // one.
    m_workingFolderPromptShown = true;
    // With the view as context the call is dropped if the view is destroyed first.
    QTimer::singleShot(0, this, [this] {
        ShowBox(this, MessageText(kWorkingFolderMissingText), kMessageBoxIconError);
        CDlgPopupCreateWorkingDirectory dialog(1, this);
        dialog.exec();
        // Cleared once the dialog has closed; if the folder is still invalid, the next switch to
        // My Data asks again.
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
    // The tree is rebuilt before the selection, so that an item added since the last build can be
    // found.
    m_myData->RebuildDataTree(true);
    m_myData->SelectTreeItem(firstText, secondText, kLogTreeItemKind);
}

void CVelmoraView::PostShowMyDataPanel()
{
    // The deferred form of OnShowMyDataPanel: the message comes back through event, so the caller
    // can finish its own work first.
    PostRegisteredMessage(this, WindowMessage::ShowMyData);
}

void CVelmoraView::UpdateMyDataPanel(int viewMode, int contentKind)
{
    m_controlPanel->UpdateMyDataPanel(viewMode, contentKind);
}

bool CVelmoraView::FillDashboardSiteCombo()
{
    // Returns false before OnInitialUpdate has made the dashboard.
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
    // The Enable functions of IMainView end here, so a panel's change reaches the menu at once.
    m_flags[commandId] = value;
    UpdateCommandStates();
}

bool CVelmoraView::IsLogNoteAvailable() const
{
    const CMVesk& vesk = m_services.vesk;
    // Worked out on each request instead of kept as a flag. The menu entry is therefore only as
    // current as the last UpdateCommandStates.
    return vesk.IsDeviceReady() && m_deviceLogsData &&
           mainview::IsActiveLogStatus(vesk.GetLastDeviceStatus());
}

bool CVelmoraView::IsCommandEnabled(int commandId) const
{
    if (commandId == kLogNote) {
        return IsLogNoteAvailable();
    }
    for (const CommandFlagRow& row : kCommandFlags) {
        if (row.commandId == commandId) {
            const bool flag = m_flags.at(commandId);
            // The flag is kept while another panel is shown. If New Site is true and Home is
            // current, the result is false; back on My Data it is true again without anyone
            // setting it.
            return row.onMyData ? flag && m_currentPanel == kMyDataPanelIndex : flag;
        }
    }
    // An id in neither table is reported as disabled.
    return std::find(kDialogCommands.begin(), kDialogCommands.end(), commandId) != kDialogCommands.end();
}

void CVelmoraView::AttachCommands(const std::map<int, QAction*>& actions)
{
    for (const auto& [commandId, action] : actions) {
        const bool flagged =
            std::any_of(kCommandFlags.begin(), kCommandFlags.end(),
                        [id = commandId](const CommandFlagRow& row) { return row.commandId == id; });
        // Actions the view does not handle are neither connected nor enabled or disabled here.
        // Attach the same actions only once: a second call would connect them again and run each
        // command twice per click.
        const bool handled =
            flagged || commandId == kLogNote ||
            std::find(kDialogCommands.begin(), kDialogCommands.end(), commandId) != kDialogCommands.end();
        if (handled) {
            m_actions[commandId] = action;
            // The id is copied into the lambda under a name of its own, since C++17 does not let a
            // lambda capture a structured binding directly.
            connect(action, &QAction::triggered, this, [this, id = commandId] { OnCommand(id); });
        }
    }
    UpdateCommandStates();
}

void CVelmoraView::UpdateCommandStates()
{
    // Goes over all attached actions, because one change, such as a new current panel, can affect
    // several.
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
        // kViewCommands is ordered by panel index, so the position of the match is the panel to
        // show. The order of that array and the panel indices must stay in step.
        for (int index = kHomePanelIndex; index < kMyDataPanelIndex; ++index) {
            if (kViewCommands[index] == commandId) {
                SwitchMainPanel(index);
            }
        }
        break;
    case kViewMyData:
        SwitchMainPanel(kMyDataPanelIndex);
        // The switch to My Data is not refused for want of a device, so the panel is there to take
        // the view mode.
        m_myData->SetDataViewMode(1);
        break;
    // This and the three New commands are tied to My Data in kCommandFlags, so their menu actions
    // are grey on other panels and the calls need no check here.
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
        // The export flags are not tied to a panel in kCommandFlags, so the panel is checked here.
        if (m_currentPanel == kMyDataPanelIndex) {
            m_myData->ExportSelectionToFiles(commandId == kExportCsv);
        }
        break;
    case kGeneralSettings:
        // exec blocks until the dialog closes, so the refresh at the end already sees its effects.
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
    // A command may have changed the connection or the device status, which Log Note depends on
    // without having a flag of its own.
    UpdateCommandStates();
}

void CVelmoraView::RouteEditCommand(int commandId)
{
    // One id does different work on each panel: Save stores the readings on Home but exports a log
    // on My Data. An id the shown panel does not take is dropped silently, and Sensor and Device
    // Setup take none.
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

bool CVelmoraView::event(QEvent* event)
{
    // The registered messages travel as Qt event types, so the type is compared directly with
    // them.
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
        // Everything else must reach the base class, which dispatches the ordinary events,
        // resizeEvent among them.
        return QWidget::event(event);
    }
}

CMVesk* CVelmoraView::GetVesk()
{
    return &m_services.vesk;
}

QObject* CVelmoraView::GetMyDataPanel()
{
    // Null until OnInitialUpdate has made the panel.
    return m_myData;
}
