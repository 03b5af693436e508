/*
 * Builds the main window around the main view and keeps its placement between runs. The
 * constructor reads the tool entries, makes the menus from static tables, localises their texts
 * and inserts the Tools menu; the actions it does not handle itself then go to the view in a map
 * by command id. RestoreMainWindowPlacement and closeEvent are the two ends of the stored
 * placement: closeEvent writes the record that the next start reads and fits to the screens
 * present.
 */
#include "app/CMainFrame.h"

#include "app/CVelmoraView.h"
#include "app/ToolShortcut.h"
#include "controls/CSplashScreenEx.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "services/ISettings.h"
#include "services/ToolsMenuLauncher.h"
#include "sitedb/MessageTexts.h"
#include "ui/mydata/CDlgMainMyData.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// One item of the main menu: a command (0 for a popup's own title), its built-in text and the message
// text that replaces it (0: the built-in text stays).
struct MenuItemRow
{
    int commandId;
    const char16_t* resourceText;
    uint32_t textId;
    bool ellipsis;
};

// One top-level menu. LocalizeMenu pairs these rows with the menu bar's actions by index, so the
// table order must be the order in which BuildMainMenu adds them.
struct MenuRow
{
    const char16_t* title;
    uint32_t titleId;
    std::vector<MenuItemRow> items; // a command id of -1 is a separator
};

constexpr int kSeparator = -1;
constexpr int kNewSubmenu = -2;

const std::vector<MenuItemRow> kNewItems = {
    {1093, u"Site &Group...", 1222, true},
    {1091, u"&Site...", 1223, true},
    {1089, u"&Connection...", 1308, true},
};

// Text after a tab is only shown beside the item; the key itself works through kAccelerators, so a
// change of key needs both tables.
const std::vector<MenuRow> kMainMenu = {
    {u"&File",
     1220,
     {{kNewSubmenu, u"&New", 1221, false},
      {1090, u"&Log Note...\tCtrl+Alt+L", 1225, false},
      {kSeparator, nullptr, 0, false},
      {1011, u"&Connect", 1226, false},
      {1012, u"&Disconnect", 1227, false},
      {kSeparator, nullptr, 0, false},
      {1013, u"&Export to CSV", 1228, false},
      {1014, u"Export to &Text", 1229, false},
      {57607, u"&Print...\tCtrl+P", 1230, false},
      {kSeparator, nullptr, 0, false},
      {kCommandExit, u"E&xit", 1231, false}}},
    {u"&Edit",
     1232,
     {{57635, u"Cu&t\tCtrl+X", 1233, false},
      {57634, u"&Copy\tCtrl+C", 1234, false},
      {57637, u"&Paste\tCtrl+V", 1235, false},
      {1032, u"&Delete", 1236, false},
      {kSeparator, nullptr, 0, false},
      {1010, u"P&roperties...\tAlt+Enter", 1237, false}}},
    {u"&View",
     1238,
     {{1120, u"&Home", 1239, false},
      {1121, u"&Logging", 1240, false},
      {1116, u"&Sensor", 1241, false},
      {1119, u"&Device Setup", 1242, false},
      {1122, u"&My Data", 1243, false}}},
    {u"&Preferences",
     1244,
     {{1103, u"General &Settings", 1245, true},
      {1095, u"&Comm Settings", 1246, true},
      {1105, u"&Working Directory", 1247, true},
      {1097, u"&Graph Settings", 1248, true},
      {1102, u"&Home View Settings", 1249, true},
      {1098, u"&Data View Settings", 1250, true}}},
    {u"&Help",
     1251,
     {{1021, u"Velmora &Help", 1252, true},
      {kCommandFeedback, u"&Feedback...", 0, false},
      {32771, u"&Translation...", 0, false},
      {32772, u"Check for &Updates...", 0, false},
      {kSeparator, nullptr, 0, false},
      {kCommandAbout, u"&About Velmora", 1253, true}}},
};

// The window-wide shortcuts of the routed commands.
struct AcceleratorRow
{
    int commandId;
    QKeySequence keys;
};

// One row for each key: a command listed twice, such as 57634, answers to both Ctrl+C and
// Ctrl+Insert.
const AcceleratorRow kAccelerators[] = {
    {57634, QKeySequence(Qt::CTRL | Qt::Key_C)},    {57634, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
    {57635, QKeySequence(Qt::CTRL | Qt::Key_X)},    {57635, QKeySequence(Qt::SHIFT | Qt::Key_Delete)},
    {57637, QKeySequence(Qt::CTRL | Qt::Key_V)},    {57637, QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
    {57607, QKeySequence(Qt::CTRL | Qt::Key_P)},    {1090, QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_L)},
    {1010, QKeySequence(Qt::ALT | Qt::Key_Return)},
};

// Commands with a handler of their own; the main view takes the menu commands it knows and leaves the
// others disabled.
constexpr int kCommandHelpTopics = 1021;

// Decides two things: these commands start enabled, and they are kept out of the map given to the
// view, since they are connected here.
bool IsHandledHere(int commandId)
{
    return commandId == kCommandAbout || commandId == kCommandFeedback || commandId == kCommandExit ||
           commandId == kCommandHelpTopics;
}

// Lets titles be compared whatever mnemonic a text has: "&View" and "Vie&w" both give "View".
QString WithoutAmpersands(QString text)
{
    return text.remove(u'&');
}

constexpr int kSplashBitmap = 470;
constexpr uint32_t kSplashTimeMs = 2000;
constexpr uint32_t kSplashStyle = 11;
constexpr uint32_t kToolsMenuTitle = 355;

} // namespace

CMainFrame::CMainFrame(const MainViewServices& services, QWidget* parent)
    : QMainWindow(parent), m_settings(services.settings)
{
    m_settings.GetToolsMenuItems(m_tools);
    m_view = new CVelmoraView(services, this);
    setCentralWidget(m_view);

    // Without a screen the least height is 0. With 1040 pixels available it is 520, and the
    // placement code later uses the same minimum when it fits the frame.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int halfDesktopHeight = screen ? screen->availableGeometry().height() / 2 : 0;
    setMinimumSize(kMainFrameMinimumWidth, halfDesktopHeight);

    if (m_settings.GetDisableSplash() == 0) {
        ShowSplashScreen(this);
    }
    BuildMainMenu();
    LocalizeMenu();
    // Text 1238 is also the title LocalizeMenu gives the View menu, so Tools lands right after it.
    // Before LocalizeMenu, the search would compare a translated title with the built-in one.
    BuildToolsMenu(MessageText(1238));

    // The Tools menu is a child of the window, not of the menu bar, so findChildren does not reach
    // its actions and they stay out of the map.
    std::map<int, QAction*> commands;
    for (QAction* action : menuBar()->findChildren<QAction*>()) {
        if (const int id = GetControlId(action); id > 0 && !IsHandledHere(id)) {
            commands[id] = action;
        }
    }
    m_view->OnInitialUpdate();
    m_view->AttachCommands(commands);
}

void CMainFrame::BuildMainMenu()
{
    const auto addItems = [](QMenu* menu, const std::vector<MenuItemRow>& items) {
        for (const MenuItemRow& row : items) {
            if (row.commandId == kSeparator) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf16(row.resourceText));
            SetControlId(action, row.commandId);
            action->setEnabled(IsHandledHere(row.commandId));
        }
    };
    for (const MenuRow& row : kMainMenu) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf16(row.title));
        for (const MenuItemRow& item : row.items) {
            if (item.commandId == kNewSubmenu) {
                QMenu* newMenu = menu->addMenu(QString::fromUtf16(item.resourceText));
                addItems(newMenu, kNewItems);
            } else {
                addItems(menu, {item});
            }
        }
    }
    for (const AcceleratorRow& row : kAccelerators) {
        if (QAction* action = FindCommand(row.commandId)) {
            // setShortcuts replaces the whole list, so the keys set by an earlier row are read
            // first: for 57637 Shift+Insert is added to Ctrl+V instead of taking its place.
            QList<QKeySequence> keys = action->shortcuts();
            keys.append(row.keys);
            action->setShortcuts(keys);
            action->setShortcutContext(Qt::WindowShortcut);
        }
    }
    // These four ids must stay in kMainMenu. FindCommand gives null for an id no item carries, and
    // then no connection is made.
    connect(FindCommand(kCommandAbout), &QAction::triggered, this, &CMainFrame::aboutRequested);
    connect(FindCommand(kCommandFeedback), &QAction::triggered, this, &CMainFrame::feedbackRequested);
    connect(FindCommand(kCommandExit), &QAction::triggered, this, &QWidget::close);
    connect(FindCommand(kCommandHelpTopics), &QAction::triggered, this, [] { ShowHelpTopics(); });
}

void CMainFrame::LocalizeMenu()
{
    const QList<QAction*> topLevel = menuBar()->actions();
    // Tools is not in the bar yet; inserted earlier, it would shift the pairing of menus and rows
    // by one from its place on.
    for (qsizetype i = 0; i < topLevel.size() && i < static_cast<qsizetype>(kMainMenu.size()); ++i) {
        const QString title = MessageText(kMainMenu[i].titleId);
        if (!title.isEmpty()) {
            topLevel[i]->setText(title);
        }
        QMenu* menu = topLevel[i]->menu();
        for (const MenuItemRow& item : kMainMenu[i].items) {
            if (item.commandId == kNewSubmenu) {
                SetMenuItemTextById(menu, 0, item.textId, true, false);
                for (const MenuItemRow& newItem : kNewItems) {
                    SetMenuItemTextById(menu, newItem.commandId, newItem.textId, false, newItem.ellipsis);
                }
            } else if (item.commandId > 0 && item.textId != 0) {
                // Separators fail the first test. Items with text id 0, such as 32771, fail the
                // second and keep their built-in text in every language.
                SetMenuItemTextById(menu, item.commandId, item.textId, false, item.ellipsis);
            }
        }
    }
}

// Puts one item per configured tool into a menu after the one whose title matches, ignoring case
// and ampersands. Without a match insertAt stays 0 and Tools comes first.
void CMainFrame::BuildToolsMenu(const QString& followedMenuTitle)
{
    const QList<QAction*> topLevel = menuBar()->actions();
    const QString wanted = WithoutAmpersands(followedMenuTitle);
    qsizetype insertAt = 0;
    for (qsizetype i = 0; i < topLevel.size(); ++i) {
        if (WithoutAmpersands(topLevel[i]->text()).compare(wanted, Qt::CaseInsensitive) == 0) {
            insertAt = i + 1;
            break;
        }
    }
    if (m_tools.empty()) {
        return;
    }
    auto* tools = new QMenu(MessageText(kToolsMenuTitle), this);
    for (size_t i = 0; i < m_tools.size(); ++i) {
        const ToolsMenuItem_s& tool = m_tools[i];
        // Ids run on from 35000 in the order of m_tools, so the third tool gets 35002.
        const int commandId = kToolsCommandBase + static_cast<int>(i);
        QString text = ToQString(tool.menuName);
        uint8_t flags = 0;
        uint16_t key = 0;
        // A shortcut text that does not parse leaves the tool usable from the menu, with neither a
        // key nor a hint beside its name.
        const bool hasShortcut = ParseShortcut(tool.menuShortCut, &flags, &key);
        if (hasShortcut) {
            text += u'\t' + ToQString(tool.menuShortCut);
        }
        QAction* action = tools->addAction(text);
        SetControlId(action, commandId);
        if (hasShortcut) {
            action->setShortcut(ShortcutKeySequence(flags, key));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        connect(action, &QAction::triggered, this, [this, commandId] { RunTool(commandId); });
        m_toolCommandIds.push_back(commandId);
    }
    // A null action makes insertMenu append, which covers a match on the last menu. With View at
    // index 2, insertAt is 3 and Tools goes before the menu there.
    QAction* before = insertAt < topLevel.size() ? topLevel[insertAt] : nullptr;
    menuBar()->insertMenu(before, tools);
}

// m_toolCommandIds and m_tools are parallel, as BuildToolsMenu adds the ids in entry order: the
// index of the id is the index of the tool. An unknown id does nothing.
void CMainFrame::RunTool(int commandId)
{
    for (size_t i = 0; i < m_toolCommandIds.size(); ++i) {
        if (m_toolCommandIds[i] == commandId) {
            // The program itself, no shell: the stored path cannot add commands.
            QProcess::startDetached(ToQString(m_tools[i].path), {});
            return;
        }
    }
}

void CMainFrame::ShowSplashScreen(QWidget* parent)
{
    auto* splash = new CSplashScreenEx;
    // SetBitmap is tried only after Create succeeds. If either fails the splash is deleted here
    // and start-up goes on without it; once it is shown, this function keeps no pointer to it.
    if (splash->Create(parent, QString(), kSplashTimeMs, kSplashStyle) &&
        splash->SetBitmap(kSplashBitmap, 0, 255, 0)) {
        splash->Show();
    } else {
        delete splash;
    }
}

namespace {

// The action of the command among these actions and their menus, depth first.
QAction* FindMenuCommand(const QList<QAction*>& actions, int commandId)
{
    for (QAction* action : actions) {
        if (GetControlId(action) == commandId) {
            return action;
        }
        if (action->menu()) {
            if (QAction* found = FindMenuCommand(action->menu()->actions(), commandId)) {
                return found;
            }
        }
    }
    return nullptr;
}

} // namespace

QAction* CMainFrame::FindCommand(int commandId) const
{
    // Only the menu bar's: a panel's context menu carries the same command ids for actions of its own.
    return FindMenuCommand(menuBar()->actions(), commandId);
}

WINDOWPLACEMENT CMainFrame::CurrentPlacement() const
{
    WINDOWPLACEMENT placement;
    placement.length = kWindowPlacementLength;
    // While the window is maximised or minimised, geometry() is not the frame to go back to, so
    // normalGeometry() is stored instead.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // Right and bottom lie one past the frame, unlike QRect::right(): left 100 and width 800 give
    // 900, and the restore gets 800 back by subtraction.
    placement.normalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                                normal.top() + normal.height()};
    placement.minimisedPosition = {-1, -1};
    placement.maximisedPosition = {-1, -1};
    // Minimised is tested first, as a window can be minimised and maximised at once; closeEvent
    // relies on this to skip such a record.
    if (isMinimized()) {
        placement.showCommand = kShowCommandMinimized;
    } else if (isMaximized()) {
        placement.showCommand = kShowCommandMaximized;
        placement.flags = kPlacementRestoreToMaximized;
    } else {
        placement.showCommand = kShowCommandNormal;
    }
    return placement;
}

namespace {

// The normal frame moved to lie in the available area of a screen, title bar included:
// the screen it overlaps most, else the primary one (a screen that is gone, a frame stored at 0,0).
QRect OnAVisibleScreen(QRect normal, int titleBarHeight, QSize minimumSize)
{
    const QScreen* best = QGuiApplication::primaryScreen();
    int bestOverlap = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect overlap = screen->availableGeometry().intersected(normal);
        if (overlap.width() * overlap.height() > bestOverlap) {
            bestOverlap = overlap.width() * overlap.height();
            best = screen;
        }
    }
    if (!best) {
        return normal;
    }
    // A frame stored on a larger screen, or at a smaller scale, is cut to the area, title bar included;
    // only the frame's least size may still exceed it, and then its top left corner stays shown.
    const QRect area = best->availableGeometry().adjusted(0, titleBarHeight, 0, 0);
    // The least size is applied last, so it wins over the area. With a smaller minimum, a frame of
    // 2500 by 1200 in an area of 1920 by 1010 becomes 1920 by 1010.
    normal.setSize(normal.size().boundedTo(area.size()).expandedTo(minimumSize));
    // QRect::right() is inclusive, hence the + 1: in an area from 0 to 1919 a frame 800 wide at
    // 1500 moves to 1120. The outer max lets the left edge win over a frame that is too wide.
    normal.moveLeft(std::max(area.left(), std::min(normal.left(), area.right() + 1 - normal.width())));
    normal.moveTop(std::max(area.top(), std::min(normal.top(), area.bottom() + 1 - normal.height())));
    return normal;
}

} // namespace

int CMainFrame::TitleBarHeight() const
{
    // Known once the window manager has framed the window; before that the style's estimate.
    const int framed = geometry().top() - frameGeometry().top();
    return framed > 0 ? framed : style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
}

void CMainFrame::RestoreMainWindowPlacement(uint32_t showCommand)
{
    WINDOWPLACEMENT placement;
    // A negative result means there is no stored placement to use. The window is then maximised
    // and showCommand plays no part.
    if (m_settings.GetWindowPlacement(placement) < 0) {
        // Restoring the maximised window later brings it to the middle of the screen at three quarters
        // of its size, never to the corner with its title bar off the screen.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            QRect normal(QPoint(), (area.size() * 3 / 4).expandedTo(minimumSize()));
            normal.moveCenter(area.center());
            setGeometry(OnAVisibleScreen(normal, TitleBarHeight(), minimumSize()));
        }
        showMaximized();
        return;
    }
    if (showCommand != kShowCommandNormal) {
        placement.showCommand = showCommand;
    }
    const PlacementRect& r = placement.normalPosition;
    const QRect normal(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // A record with no width or height is not used as a frame, but its show command still applies.
    if (normal.isValid()) {
        // The normal frame before the state: restoring a maximised window brings this frame back.
        setGeometry(OnAVisibleScreen(normal, TitleBarHeight(), minimumSize()));
    }
    if (placement.showCommand == kShowCommandMaximized) {
        showMaximized();
    } else if (placement.showCommand == kShowCommandMinimized) {
        showMinimized();
    } else {
        showNormal();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    const WINDOWPLACEMENT placement = CurrentPlacement();
    // A minimised window is not recorded, so the placement stored earlier stays for the next
    // start.
    if (placement.showCommand != kShowCommandMinimized) {
        m_settings.SetWindowPlacement(placement);
    }
    if (CDlgMainMyData* myData = m_view->MyDataPanel()) {
        myData->SaveTreeSelection();
    }
    QMainWindow::closeEvent(event);
}
