#pragma once
// The main view under the menu: the tab bar at the top, the dashboard under it, the control panel at the
// bottom and, between them, one of the five main panels. It decides which panel is shown, keeps the
// enabled state of the menu commands, routes the Edit, File and View commands to the shown panel, runs
// the connection to the instrument and answers the heartbeat's two messages.

#include "app/MainViewServices.h"
#include "controls/IMainView.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <map>

class CDlgControlPanel;
class CDlgDashboard;
class CDlgMain_ProbeSetup;
class CDlgMainCalibrate;
class CDlgMainHome;
class CDlgMainLogging;
class CDlgMainMyData;
class CDlgPanelMainTabBar;
class QAction;
class QLabel;

// Menu commands of the view.
namespace ViewCommand {
inline constexpr int kProperties = 1010;
inline constexpr int kConnect = 1011;
inline constexpr int kDisconnect = 1012;
inline constexpr int kExportCsv = 1013;
inline constexpr int kExportText = 1014;
inline constexpr int kSave = 1017;
inline constexpr int kDelete = 1032;
inline constexpr int kNewConnection = 1089;
inline constexpr int kLogNote = 1090;
inline constexpr int kNewSite = 1091;
inline constexpr int kNewSiteGroup = 1093;
inline constexpr int kCommSettings = 1095;
inline constexpr int kGraphSettings = 1097;
inline constexpr int kDataViewSettings = 1098;
inline constexpr int kRealTimeGraphSettings = 1101;
inline constexpr int kHomeViewSettings = 1102;
inline constexpr int kGeneralSettings = 1103;
inline constexpr int kWorkingDirectory = 1105;
inline constexpr int kViewSensor = 1116;
inline constexpr int kViewDeviceSetup = 1119;
inline constexpr int kViewHome = 1120;
inline constexpr int kViewLogging = 1121;
inline constexpr int kViewMyData = 1122;
inline constexpr int kTranslation = 32771;
inline constexpr int kCheckForUpdates = 32772;
inline constexpr int kCommand32776 = 32776;
inline constexpr int kPrint = 57607;
inline constexpr int kCopy = 57634;
inline constexpr int kCut = 57635;
inline constexpr int kPaste = 57637;
} // namespace ViewCommand

// Result of a connection made through the communication settings dialog, which has done the rest.
inline constexpr uint32_t kConnectedThroughSettingsDialog = 0x830100ABu;
// Result of a connection to an instrument that runs only its boot code.
inline constexpr uint32_t kConnectedToBootCode = 0x030100A3u;
inline constexpr uint32_t kConnectionFormNotStored = 0x80004005u;
inline constexpr int kMainViewMargin = 7;

class CVelmoraView : public QWidget, public IMainView
{
    Q_OBJECT

public:
    explicit CVelmoraView(const MainViewServices& services, QWidget* parent = nullptr);
    ~CVelmoraView() override;

    // Creates the strips and panels once, shows My Data and asks the start-up question later.
    void OnInitialUpdate();

    // The menu's actions by command id: the view enables them after every change of its flags and runs
    // the commands it handles.
    void AttachCommands(const std::map<int, QAction*>& actions);
    bool IsCommandEnabled(int commandId) const;
    void OnCommand(int commandId);
    void UpdateCommandStates();

    // IMainView
    int GetCurrentPanel() const override { return m_currentPanel; }
    bool SwitchMainPanel(int index) override;
    void ShowItemInMyData(const QString& firstText, const QString& secondText) override;
    bool OnConnect() override;
    void Disconnect() override;
    uint32_t ConnectSelectedConnection() override;
    void PostShowMyDataPanel() override;
    bool IsWorkingFolderValid() const override { return m_services.application.IsWorkingFolderValid(); }
    void SetWorkingFolderValid(bool valid) override { m_services.application.SetWorkingFolderValid(valid); }
    void UpdateMyDataPanel(int viewMode, int contentKind) override;
    bool FillDashboardSiteCombo() override;
    void EnableCopyCommand(bool enable) override { SetFlag(ViewCommand::kCopy, enable); }
    void EnableCutCommand(bool enable) override { SetFlag(ViewCommand::kCut, enable); }
    void EnablePasteCommand(bool enable) override { SetFlag(ViewCommand::kPaste, enable); }
    void SetPasteCommandReason(const QString& reason) override;
    void EnableDeleteCommand(bool enable) override { SetFlag(ViewCommand::kDelete, enable); }
    void EnablePrintCommand(bool enable) override { SetFlag(ViewCommand::kPrint, enable); }
    void EnableExportCsvCommand(bool enable) override { SetFlag(ViewCommand::kExportCsv, enable); }
    void EnableExportTextCommand(bool enable) override { SetFlag(ViewCommand::kExportText, enable); }
    void EnableCommand32776(bool enable) override { SetFlag(ViewCommand::kCommand32776, enable); }
    void EnableSaveCommand(bool enable) override { SetFlag(ViewCommand::kSave, enable); }
    void EnableNewSiteGroupCommand(bool enable) override { SetFlag(ViewCommand::kNewSiteGroup, enable); }
    void EnableNewSiteCommand(bool enable) override { SetFlag(ViewCommand::kNewSite, enable); }
    void EnableNewConnectionCommand(bool enable) override { SetFlag(ViewCommand::kNewConnection, enable); }
    void EnablePropertiesCommand(bool enable) override { SetFlag(ViewCommand::kProperties, enable); }
    void SetLogSelectedFlag(bool selected) override { m_logSelected = selected; }
    void SetMyDataSelectionFlags(int viewMode, int contentKind) override;
    void UpdateSiteCommandState() override;
    CMVesk* GetVesk() override;
    QObject* GetMyDataPanel() override;

    // The heartbeat's messages and the start-up question.
    void OnStartupConnectionQuery();
    void OnLifelinePacketReceived();
    void OnDeviceDisconnected();
    void OnShowMyDataPanel();
    void CheckDeviceClock();

    CDlgPanelMainTabBar* TabBar() const { return m_tabBar; }
    CDlgDashboard* Dashboard() const { return m_dashboard; }
    CDlgControlPanel* ControlPanel() const { return m_controlPanel; }
    // Null until the first connection to a device or the first showing of Home.
    CDlgMainHome* HomePanel() const { return m_home; }
    CDlgMainMyData* MyDataPanel() const { return m_myData; }
    // Null for a panel not yet made (the device's panels are made when first shown).
    QWidget* Panel(int index) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateBorderPictures();
    void MakePanel(int index);
    void PutControlPanelLastInTabChain();
    void LayOut();
    void SetFlag(int commandId, bool value);
    void SetViewFlags(bool value);
    void ClearPanelCommandFlags();
    void HideMainPanels();
    void ShowHomePanel();
    void ShowNotConnectedState();
    void PostSiteEditState(bool enable);
    void StartWorkingFolderPrompt();
    void ShowFirmwareWarning();
    void PrepareHomePanel();
    bool ConnectToBootCode();
    bool IsLogNoteAvailable() const;
    void RouteEditCommand(int commandId);
    void RunDefaultGraphSettings(bool realTime);
    void RunLogNote();
    void RunWorkingDirectory();
    void RunUpdateCheck();
    void RunTranslation();

    MainViewServices m_services;
    std::array<QLabel*, 6> m_borders{};
    CDlgPanelMainTabBar* m_tabBar = nullptr;
    CDlgDashboard* m_dashboard = nullptr;
    CDlgControlPanel* m_controlPanel = nullptr;
    CDlgMainHome* m_home = nullptr;
    CDlgMainLogging* m_logging = nullptr;
    CDlgMainCalibrate* m_calibrate = nullptr;
    CDlgMain_ProbeSetup* m_probeSetup = nullptr;
    CDlgMainMyData* m_myData = nullptr;
    int m_currentPanel = kMyDataPanelIndex;
    std::map<int, bool> m_flags;
    std::map<int, QAction*> m_actions;
    bool m_logSelected = false;
    int m_myDataViewMode = 0;
    int m_myDataContentKind = 0;
    bool m_workingFolderPromptShown = false;
    bool m_deviceLogsData = false; // the connected device supports data logging
};
