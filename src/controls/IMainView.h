#pragma once
// The main view as the panels and dialogs see it. The application's main form view implements it and
// installs itself; a panel or dialog reaches the view only through this seam (the view's own panels,
// the dashboard and the control panel are the application's business). Everything here runs on the
// user-interface thread; worker threads post window messages instead.

#include <QString>

class CMVesk;
class QObject;
class QWidget;

#include <cstdint>

// Indexes of the main panels, as the tab bar, the control panel and the menu know them.
enum MainPanelIndex : int
{
    kHomePanelIndex = 0,
    kLoggingPanelIndex = 1,
    kSensorPanelIndex = 2,
    kDeviceSetupPanelIndex = 3,
    kMyDataPanelIndex = 4,
};

class IMainView
{
public:
    virtual ~IMainView() = default;

    // Panels.
    virtual int GetCurrentPanel() const = 0;
    // False when the switch is refused (no connection, or the device cannot show that panel).
    virtual bool SwitchMainPanel(int index) = 0;
    // The main panel of that index, to which dialogs post their messages; null when there is none.
    virtual QWidget* Panel(int /*index*/) const { return nullptr; }
    // Shows My Data, rebuilds its tree and selects the log item named by the two texts.
    virtual void ShowItemInMyData(const QString& firstText, const QString& secondText) = 0;

    // Connection commands. OnConnect is the Connect command (true when a device is connected after it);
    // ConnectSelectedConnection returns the connection's result code.
    virtual bool OnConnect() = 0;
    virtual void Disconnect() = 0;
    virtual uint32_t ConnectSelectedConnection() = 0;

    // Asks the view to show My Data once the caller's work is done (posted: any thread may ask).
    virtual void PostShowMyDataPanel() = 0;
    // The application's working-folder flag: false while the working folder can be neither found nor
    // made. The working-directory dialog sets it after it has set a new folder.
    virtual bool IsWorkingFolderValid() const = 0;
    virtual void SetWorkingFolderValid(bool valid) = 0;
    // The My Data page of the control panel shows the right pane's view (2 graph, else text) and content
    // kind (1 text, 2 a form, 3 a log) on its view buttons.
    virtual void UpdateMyDataPanel(int viewMode, int contentKind) = 0;

    // Refills the dashboard's site list from the site database (false: the database could not be read;
    // its box has been shown).
    virtual bool FillDashboardSiteCombo() = 0;

    // Command-state flags that the panels set when their selection changes.
    virtual void EnableCopyCommand(bool enable) = 0;
    virtual void EnableCutCommand(bool enable) = 0;
    virtual void EnablePasteCommand(bool enable) = 0;
    // Why Paste is greyed, shown as its tooltip and status tip; empty when there is nothing to say.
    virtual void SetPasteCommandReason(const QString& /*reason*/) {}
    virtual void EnableDeleteCommand(bool enable) = 0;
    virtual void EnablePrintCommand(bool enable) = 0;
    virtual void EnableExportCsvCommand(bool enable) = 0;
    virtual void EnableExportTextCommand(bool enable) = 0;
    virtual void EnableCommand32776(bool enable) = 0;
    virtual void EnableSaveCommand(bool enable) = 0;
    virtual void EnableNewSiteGroupCommand(bool enable) = 0;
    virtual void EnableNewSiteCommand(bool enable) = 0;
    virtual void EnableNewConnectionCommand(bool enable) = 0;
    virtual void EnablePropertiesCommand(bool enable) = 0;
    virtual void SetLogSelectedFlag(bool selected) = 0;
    virtual void SetMyDataSelectionFlags(int viewMode, int contentKind) = 0;
    virtual void UpdateSiteCommandState() = 0;

    // The application's instrument facade; null while there is none.
    virtual CMVesk* GetVesk() { return nullptr; }
    // The My Data panel, the receiver of the tree refresh requests; null while it does not exist.
    virtual QObject* GetMyDataPanel() { return nullptr; }
    // The label of the site group selected in the My Data tree; empty when no group is selected.
    virtual QString GetSelectedMyDataSiteGroup() { return {}; }
};

// The installed main view (not owned; null removes it). Returns the previous one.
IMainView* SetMainView(IMainView* view);
// The installed main view, or null while there is none (before start-up, in most tests).
IMainView* GetMainView();
// The installed main view's instrument facade, or null.
CMVesk* GetMainViewVesk();
