#pragma once
// The main window: the localised main menu, the Tools menu of the configured external tools with their
// shortcuts, the window-wide shortcuts, a minimum size of 800 wide and half the desktop high, and the
// window placement kept between runs. The main view fills everything under the menu.
#include "app/MainViewServices.h"
#include "services/SettingsRecords.h"

#include <QMainWindow>
#include <vector>

class CVelmoraView;
class ISettings;
class QAction;
class QMenu;

inline constexpr int kToolsCommandBase = 35000;
inline constexpr int kMainFrameMinimumWidth = 800;
inline constexpr uint32_t kShowCommandNormal = 1;
inline constexpr uint32_t kShowCommandMinimized = 2;
inline constexpr uint32_t kShowCommandMaximized = 3;
inline constexpr uint32_t kPlacementRestoreToMaximized = 2;

// Command ids of the main menu that the application itself handles.
inline constexpr int kCommandAbout = 57664;
inline constexpr int kCommandFeedback = 1020;
inline constexpr int kCommandExit = 57665;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // Reads the tool entries through the settings (kept for the placement); the main view works with the
    // services (none owned).
    explicit CMainFrame(const MainViewServices& services, QWidget* parent = nullptr);

    CVelmoraView* GetActiveView() const { return m_view; }
    // The start-up splash as the program shows it: centred on the screen, faded in and out, closed after
    // two seconds.
    static void ShowSplashScreen(QWidget* parent);
    // The menu action of a command id, null when the menu has none.
    QAction* FindCommand(int commandId) const;
    const std::vector<ToolsMenuItem_s>& ToolEntries() const { return m_tools; }
    const std::vector<int>& ToolCommandIds() const { return m_toolCommandIds; }

    // Shows the window with the stored placement (none: maximised); a show command other than 1
    // replaces the stored one.
    void RestoreMainWindowPlacement(uint32_t showCommand);
    // The placement record of the window as it is now.
    WINDOWPLACEMENT CurrentPlacement() const;

signals:
    void aboutRequested();
    void feedbackRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The height of the window manager's title bar over the window.
    int TitleBarHeight() const;
    void BuildMainMenu();
    void LocalizeMenu();
    void BuildToolsMenu(const QString& followedMenuTitle);
    void RunTool(int commandId);

    ISettings& m_settings;
    CVelmoraView* m_view = nullptr;
    std::vector<ToolsMenuItem_s> m_tools;
    std::vector<int> m_toolCommandIds;
};
