#include "AppTestSupport.h"

#include "app/CMainFrame.h"
#include "app/ToolShortcut.h"
#include "foundation/MessageStringTable.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedLanguage.h"

#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <optional>

namespace {

// The flags and key count only where parses is true.
struct ShortcutCase
{
    const char16_t* text;
    bool parses;
    uint8_t flags;
    uint16_t key;
};

class ParseShortcutTest : public testing::TestWithParam<ShortcutCase>
{
};

TEST_P(ParseShortcutTest, TakesModifiersAndALetterOrFunctionKey)
{
    const ShortcutCase& c = GetParam();
    // Marker values that no case expects from a good parse; a failed parse must leave both outputs
    // as they were.
    uint8_t flags = 0xEE;
    uint16_t key = 0xEEEE;
    EXPECT_EQ(ParseShortcut(c.text, &flags, &key), c.parses);
    EXPECT_EQ(flags, c.parses ? c.flags : 0xEE);
    EXPECT_EQ(key, c.parses ? c.key : 0xEEEE);
}

// A good parse has flag 1 set, with 4 added for Shift, 8 for Ctrl and 16 for Alt, so Ctrl+Shift+T
// gives 13. Letters come out in upper case. Function keys count up from 0x70 for F1, as the
// Windows key codes do: F5 is 0x70 + 4 = 0x74 and F24 is 0x70 + 23 = 0x87.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseShortcutTest,
    testing::Values(ShortcutCase{u"Ctrl+Shift+T", true, 1 | 8 | 4, u'T'},
                    ShortcutCase{u" ctrl+t ", true, 1 | 8, u'T'},
                    ShortcutCase{u"Alt+Shift+F5", true, 1 | 16 | 4, 0x74},
                    ShortcutCase{u"Ctrl+F24", true, 1 | 8, 0x87}, ShortcutCase{u"Ctrl+F1", true, 1 | 8, 0x70},
                    // Key names that are neither a letter nor F1-F24 fail instead of being cut short.
                    ShortcutCase{u"Ctrl+Tab", false, 0, 0}, ShortcutCase{u"Ctrl+F25", false, 0, 0},
                    ShortcutCase{u"Ctrl+F0", false, 0, 0}, ShortcutCase{u"Ctrl+1", false, 0, 0},
                    ShortcutCase{u"Ctrl+[", false, 0, 0}, ShortcutCase{u"T", false, 0, 0},
                    ShortcutCase{u"Ctrl+", false, 0, 0}, ShortcutCase{u"Ctrl++T", false, 0, 0},
                    ShortcutCase{u"Win+T", false, 0, 0}, ShortcutCase{u"Ctrl+Alt+Shift+T", false, 0, 0},
                    ShortcutCase{u"", false, 0, 0}));

TEST(ShortcutKeySequenceTest, FlagsAndKeyBecomeTheQtSequence)
{
    EXPECT_EQ(ShortcutKeySequence(1 | 8 | 4, u'T'), QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    EXPECT_EQ(ShortcutKeySequence(1 | 16, 0x74), QKeySequence(QStringLiteral("Alt+F5")));
}

class MainFrameTest : public AppFixture
{
protected:
    void SetUp() override
    {
        // The base goes first, so the services are created with the test's folder and registry
        // values in place.
        AppFixture::SetUp();
        ASSERT_EQ(CreateSecondaryServices(), 1);
    }
    void TearDown() override
    {
        ReleaseSecondaryServices();
        // A tool without a menu name is not listed.
        for (const std::u16string& path : m_toolKeys) {
            CRegistryKey tool;
            if (tool.Open(HKEY_LOCAL_MACHINE, path.c_str()) == 0) {
                // The tools are stored under the machine root, outside the temporary folder, and
                // would show up in the menus of later tests.
                tool.DeleteValue(u"MenuName");
            }
        }
    }
    // Call it before the frame is built. The key is remembered for TearDown, which takes the tool
    // out of the list again.
    void AddTool(const char16_t* subKey, const char16_t* name, const char16_t* shortcut)
    {
        const std::u16string path = std::u16string(u"Software\\Tarnix\\Tools\\") + subKey;
        for (const auto& [value, text] : {std::pair{u"MenuName", name},
                                          {u"MenuShortCut", shortcut},
                                          {u"MenuTip", u"tip"},
                                          {u"Path", u"/bin/true"},
                                          {u"ToolName", u"tool"},
                                          {u"ToolType", u"exe"}}) {
            SetString(HKEY_LOCAL_MACHINE, path.c_str(), value, text);
        }
        m_toolKeys.push_back(path);
    }
    // Valid only between SetUp and TearDown, because the settings and the location master come
    // from the secondary services.
    MainViewServices Services()
    {
        return {m_vesk, *GetSettingsInterface(), *GetLocationMasterInterface(), m_application};
    }
    std::vector<std::u16string> m_toolKeys;
    // Without a working folder the main view asks nothing at start-up.
    CMVesk m_vesk;
    FixedApplicationState m_application{false};
    static QStringList TopLevelTitles(const CMainFrame& frame)
    {
        QStringList titles;
        for (const QAction* action : frame.menuBar()->actions()) {
            titles << action->text();
        }
        return titles;
    }
};

TEST_F(MainFrameTest, MenuTextsComeFromTheMessageTableAndFixedOnesStay)
{
    CMainFrame frame(Services());
    EXPECT_EQ(TopLevelTitles(frame), (QStringList{"&File", "&Edit", "&View", "&Preferences", "&Help"}));
    EXPECT_EQ(frame.FindCommand(1091)->text(), QStringLiteral("&Site..."));
    EXPECT_EQ(frame.FindCommand(1103)->text(), QStringLiteral("General &Settings..."));
    EXPECT_EQ(frame.FindCommand(57664)->text(), QStringLiteral("&About Velmora..."));
    EXPECT_EQ(frame.FindCommand(1020)->text(), QStringLiteral("&Feedback..."));
    EXPECT_EQ(frame.FindCommand(32771)->text(), QStringLiteral("&Translation..."));
    EXPECT_EQ(frame.FindCommand(32772)->text(), QStringLiteral("Check for &Updates..."));
    // Copy waits for a panel that has something to copy.
    EXPECT_FALSE(frame.FindCommand(57634)->isEnabled());
    EXPECT_TRUE(frame.FindCommand(57664)->isEnabled());
    // Ctrl+Insert is one of possibly several shortcuts of Copy, so the test asks whether it is
    // contained.
    EXPECT_TRUE(frame.FindCommand(57634)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Insert)));
}

TEST_F(MainFrameTest, RussianMenuItemsKeepTheirLabelBeforeTheShortcut)
{
    SelectMessageStringTable(14);
    CMainFrame frame(Services());
    const QString cut = frame.FindCommand(57635)->text();
    const QString properties = frame.FindCommand(1010)->text();
    // The texts are copied out first, so the default table is back before the checks and for the
    // tests that follow.
    SelectMessageStringTable(0);
    EXPECT_EQ(cut, QStringLiteral("&\u0412\u044b\u0440\u0435\u0437\u0430\u0442\u044c\tCtrl+X"));
    EXPECT_TRUE(properties.startsWith(QStringLiteral("\u0421\u0432\u043e\u0439\u0441\u0442\u0432\u0430")))
        << properties.toStdString();
}

// File, Exit in every language, also in those whose message table keeps the item in English.
TEST_F(MainFrameTest, ExitIsNamedInEveryLanguage)
{
    for (const int language : {1, 2, 3, 4, 5, 6, 7, 12, 13, 14}) {
        SCOPED_TRACE(language);
        // Selected before the frame is built, and ended with each round so that the languages do
        // not mix.
        const ScopedLanguage selected({language, u'.', ""});
        CMainFrame frame(Services());
        const QString exit = frame.FindCommand(kCommandExit)->text();
        EXPECT_NE(exit, QStringLiteral("E&xit"));
        // The ampersand marks the access key, which a translation has to keep.
        EXPECT_TRUE(exit.contains(QLatin1Char('&'))) << exit.toStdString();
    }
}

// Help > "Velmora Help..." with the guide beside the program (the build puts it beside this test
// program as beside the program). A stand-in xdg-open on PATH leaves its arguments and its process id in
// a file, renamed into place when whole, and ends with the case's code.
class HelpTopicsTest : public MainFrameTest
{
protected:
    // The events the wait for the opener runs: the main view's start-up questions stay away.
    void SetUp() override
    {
        MainFrameTest::SetUp();
        m_application.workingFolderValid = true;
        GetSettingsInterface()->SetPromptConnectAtStart(0);
    }
    void TearDown() override
    {
        // Must come before the base's tear-down, which releases the services that hold the
        // settings.
        GetSettingsInterface()->SetPromptConnectAtStart(1);
        MainFrameTest::TearDown();
    }
    // The script writes its process id on the first line and then one argument per line. The
    // rename at the end is what makes the file visible to OpenerCall, so a half-written call is
    // not read.
    void InstallOpener(int exitCode) const
    {
        std::filesystem::create_directories(m_bin);
        const std::string log = m_opened.string();
        std::ofstream(m_bin / "xdg-open")
            << "#!/bin/sh\n{ echo $$; printf '%s\\n' \"$@\"; } > '" << log << ".part'\nmv '" << log
            << ".part' '" << log << "'\nexit " << exitCode << "\n";
        std::filesystem::permissions(m_bin / "xdg-open", std::filesystem::perms::owner_all);
    }
    // The opener's process id and arguments, once it has written them.
    std::vector<std::string> OpenerCall() const
    {
        // The wait runs the event loop, so the program can work meanwhile. An empty result means
        // that no call came within 20 seconds; two lines mean exactly one argument.
        if (!QTest::qWaitFor([this] { return std::filesystem::exists(m_opened); }, 20000)) {
            return {};
        }
        std::ifstream in(m_opened);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // Qt reaps the opener and hands on its end in one step: once the process is gone, the program has
    // seen how it ended.
    static bool OpenerEnded(const std::string& pid)
    {
        // Signal 0 sends nothing and just asks whether the process exists. An ended process that
        // has not been reaped still counts as existing, so ESRCH comes after the reaping.
        return QTest::qWaitFor([&] { return ::kill(std::stoi(pid), 0) != 0 && errno == ESRCH; }, 20000);
    }
    // The box comes from the event loop, after the opener's end.
    static std::vector<MessageBoxRequest> BoxesOnceShown(const RecordingMessageSink& boxes)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.Requests().empty(); }, 20000)) << "no box came";
        // Empty after a time-out, so callers check the size before they use an entry.
        return boxes.Requests();
    }
    void TriggerHelp(CMainFrame& frame) const
    {
        QAction* help = frame.FindCommand(1021);
        // A failed ASSERT ends this helper, not the test that called it.
        ASSERT_TRUE(help);
        EXPECT_TRUE(help->isEnabled());
        help->trigger();
    }

    const std::filesystem::path m_bin = m_temp.Path() / "bin";
    const std::filesystem::path m_opened = m_temp.Path() / "opened.txt";
    // Resolved to its canonical path, so it can be compared as text with the path the program
    // passes on; the guide has to exist for this.
    const std::string m_guide = std::filesystem::canonical(VELMORA_TEST_HELP_PAGE).string();
    ScopedEnvironment m_path{"PATH", m_bin.string() + ":/usr/bin:/bin"};
};

TEST_F(HelpTopicsTest, OpensTheGuideBesideTheProgramWithTheDesktopsViewer)
{
    InstallOpener(0);
    CMainFrame frame(Services());
    TriggerHelp(frame);
    const std::vector<std::string> call = OpenerCall();
    ASSERT_EQ(call.size(), 2u);
    // Compares the files themselves, so a different spelling of the same path passes.
    EXPECT_TRUE(std::filesystem::equivalent(call[1], VELMORA_TEST_HELP_PAGE)) << call[1];
    std::ifstream page(call[1]);
    const std::string text(std::istreambuf_iterator<char>(page), {});
    EXPECT_NE(text.find("<title>Velmora Help</title>"), std::string::npos);
    ASSERT_TRUE(OpenerEnded(call[0]));
    // A failure box would come from the event loop after the opener's end. Running the loop once
    // more gives it the chance to appear before the test claims there is none.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_boxes.Requests().empty());
}

TEST_F(HelpTopicsTest, AViewerThatFailsOrIsMissingSaysSoInTheSelectedLanguage)
{
    struct Case
    {
        const TestLanguage& language;
        int openerExit; // -1: no xdg-open at all
        const char* text;
    };
    const TestLanguage& english = kTestLanguages[0];
    const TestLanguage& german = kTestLanguages[2];
    const Case cases[] = {
        {english, 3,
         "Unable to open file %s\n\nNo program of the desktop showed it (xdg-open ended with code 3)."},
        {english, -1,
         "Unable to open file %s\n\nxdg-open (package xdg-utils), which hands it to the desktop's viewer, "
         "could not be started."},
        {german, 4,
         "Datei %s kann nicht geöffnet werden\n\nKein Programm des Desktops hat sie angezeigt "
         "(xdg-open endete mit Code 4)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language.name) + " " + std::to_string(c.openerExit));
        std::filesystem::remove_all(m_bin);
        // The file of the previous case would otherwise be taken for this case's call.
        std::filesystem::remove(m_opened);
        // An optional, because just the case without an opener narrows PATH; it ends with the
        // round and gives the fixture's PATH back.
        std::optional<ScopedEnvironment> withoutOpener;
        if (c.openerExit >= 0) {
            InstallOpener(c.openerExit);
        } else {
            // The folder was removed above, so PATH now names a place that does not exist.
            withoutOpener.emplace("PATH", m_bin.string()); // no xdg-open anywhere on it
        }
        // A sink of its own starts each case with no boxes, so the first box seen belongs to this
        // case.
        RecordingMessageSink boxes;
        ScopedLanguage language(c.language);
        CMainFrame frame(Services());
        TriggerHelp(frame);
        const std::vector<MessageBoxRequest> shown = BoxesOnceShown(boxes);
        ASSERT_EQ(shown.size(), 1u);
        std::string expected = c.text;
        // The "%s" of the expected text is two characters long and gives way to the guide's path.
        expected.replace(expected.find("%s"), 2, m_guide);
        EXPECT_EQ(shown[0].text.ToUtf8(), expected);
        // The style also carries the button bits, so they are masked off before the comparison.
        EXPECT_EQ(shown[0].style & kMessageBoxIconMask, kMessageBoxIconError);
        // With no opener there is no call to read, and waiting for one would run into the
        // time-out.
        if (c.openerExit >= 0) {
            const std::vector<std::string> call = OpenerCall();
            ASSERT_EQ(call.size(), 2u);
            EXPECT_EQ(call[1], m_guide);
        }
    }
}

TEST_F(MainFrameTest, WithoutToolsThereIsNoToolsMenu)
{
    CMainFrame frame(Services());
    EXPECT_EQ(frame.menuBar()->actions().size(), 5);
    EXPECT_TRUE(frame.ToolCommandIds().empty());
}

TEST_F(MainFrameTest, AToolGetsAToolsMenuAfterViewWithItsShortcut)
{
    AddTool(u"Calc", u"Calc", u"Ctrl+Shift+T");
    // Ctrl+Tab is among the texts ParseShortcut refuses, so this tool tests the fallback.
    AddTool(u"Notes", u"Notes", u"Ctrl+Tab");
    CMainFrame frame(Services());
    const QList<QAction*> topLevel = frame.menuBar()->actions();
    ASSERT_EQ(topLevel.size(), 6);
    // Index 3 is the place after File, Edit and View; Preferences and Help move on by one.
    EXPECT_EQ(topLevel[3]->text(), QStringLiteral("&Tools"));
    const QList<QAction*> items = topLevel[3]->menu()->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Calc\tCtrl+Shift+T"));
    EXPECT_EQ(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    EXPECT_EQ(frame.FindCommand(35000), items[0]);
    // An unusable shortcut leaves the tool in the menu without one.
    EXPECT_EQ(items[1]->text(), QStringLiteral("Notes"));
    EXPECT_TRUE(items[1]->shortcut().isEmpty());
    // The command ids count up from 35000 in the order of the menu.
    EXPECT_EQ(frame.ToolCommandIds(), (std::vector<int>{35000, 35001}));
}

TEST_F(MainFrameTest, MinimumSizeIs800ByHalfTheDesktop)
{
    CMainFrame frame(Services());
    EXPECT_EQ(frame.minimumWidth(), 800);
    // Integer division, so an available height of 1041 gives 520.
    EXPECT_EQ(frame.minimumHeight(), QGuiApplication::primaryScreen()->availableGeometry().height() / 2);
}

TEST_F(MainFrameTest, NoStoredPlacementShowsMaximised)
{
    CMainFrame frame(Services());
    // The fixture has removed the stored placement, so there is nothing to restore and the window
    // falls back to maximised.
    frame.RestoreMainWindowPlacement(1);
    EXPECT_TRUE(frame.isMaximized());
}

TEST_F(MainFrameTest, ClosingStoresTheNormalPlacementAndItComesBack)
{
    // A frame that fits the screen, title bar included.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The 40 pixels at the top leave room for the title bar, which lies outside geometry(). On a
    // screen 1080 high the frame reaches from 40 to 760.
    const QRect normal(area.topLeft() + QPoint(0, 40), QSize(area.width(), area.height() * 2 / 3));
    {
        CMainFrame frame(Services());
        frame.setGeometry(normal);
        frame.showNormal();
        // Closing is what stores the placement. The block then destroys this frame before the
        // second one is built.
        frame.close();
    }
    WINDOWPLACEMENT stored;
    ASSERT_EQ(GetSettingsInterface()->GetWindowPlacement(stored), 0);
    // 1 is the Windows show command for a normal window.
    EXPECT_EQ(stored.showCommand, 1u);
    EXPECT_EQ(stored.flags, 0u);
    // The right edge is exclusive, so right minus left is the width with nothing to add.
    EXPECT_EQ(stored.normalPosition.right - stored.normalPosition.left, normal.width());

    CMainFrame again(Services());
    again.RestoreMainWindowPlacement(1);
    EXPECT_FALSE(again.isMaximized());
    EXPECT_EQ(again.geometry().size(), normal.size());
}

TEST_F(MainFrameTest, AMaximisedWindowStoresFlagsAndShowCommand)
{
    CMainFrame frame(Services());
    frame.showMaximized();
    const WINDOWPLACEMENT placement = frame.CurrentPlacement();
    // 44 bytes is the Windows size of the structure: eleven 32-bit values, three single ones, two
    // points and a rectangle.
    EXPECT_EQ(placement.length, 44u);
    // Flag 2 tells Windows to restore a minimised window to maximised, and show command 3 means
    // maximised.
    EXPECT_EQ(placement.flags, 2u);
    EXPECT_EQ(placement.showCommand, 3u);
}

TEST_F(MainFrameTest, AMinimisedWindowStoresNoPlacement)
{
    CMainFrame frame(Services());
    frame.showMinimized();
    ASSERT_TRUE(frame.isMinimized());
    frame.close();
    WINDOWPLACEMENT stored;
    // A negative result says that no placement is stored; the fixture removed the old one, so
    // closing has not written a new one.
    EXPECT_LT(GetSettingsInterface()->GetWindowPlacement(stored), 0);
}

TEST_F(MainFrameTest, APlacementOffEveryScreenComesBackOntoThePrimaryOne)
{
    WINDOWPLACEMENT far;
    far.length = 44;
    far.showCommand = 1;
    // A frame of 900 by 700 placed far beyond the edge of an ordinary desktop.
    far.normalPosition = {50000, 50000, 50900, 50700};
    ASSERT_EQ(GetSettingsInterface()->SetWindowPlacement(far), 0);
    CMainFrame frame(Services());
    frame.RestoreMainWindowPlacement(1);
    // A partial overlap is enough here; the tests below ask for the whole frame.
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(frame.geometry()));
}

// A window closed maximised whose normal frame was stored at the corner (or partly off the screen):
// restoring it brings that frame back whole, with room for the title bar above it.
TEST_F(MainFrameTest, RestoringAMaximisedWindowGivesItsStoredFrameOnTheScreen)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(area.width(), area.height() * 2 / 3);
    // The second corner lies 300 pixels left of the available area and 40 above it, so the stored
    // frame is partly hidden.
    for (const QPoint corner : {area.topLeft(), area.topLeft() - QPoint(300, 40)}) {
        WINDOWPLACEMENT stored;
        stored.length = 44;
        stored.flags = 2;
        stored.showCommand = 3;
        stored.normalPosition = {corner.x(), corner.y(), corner.x() + size.width(),
                                 corner.y() + size.height()};
        ASSERT_EQ(GetSettingsInterface()->SetWindowPlacement(stored), 0);
        CMainFrame frame(Services());
        frame.RestoreMainWindowPlacement(1);
        ASSERT_TRUE(frame.isMaximized());
        // The normal frame cannot be measured while the window is maximised, so it is brought out
        // first.
        frame.showNormal();
        const int titleBar = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame);
        EXPECT_EQ(frame.geometry().size(), size);
        // geometry() leaves the title bar out, so its height is taken off to find the true upper
        // edge.
        EXPECT_GE(frame.geometry().top() - titleBar, area.top()) << corner.y();
        EXPECT_GE(frame.geometry().left(), area.left()) << corner.x();
        EXPECT_TRUE(area.contains(frame.geometry()));
    }
}

// A frame stored at scale 1 on this screen, now shown at scale 2, is twice as large as the screen: it
// comes back inside the available area, title bar included, whether it was closed normal or maximised.
TEST_F(MainFrameTest, AStoredFrameLargerThanTheScreenComesBackInsideIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case
    {
        uint32_t showCommand;
        uint32_t flags;
    };
    // Show command 1 without flags is a window closed normal; 3 with flag 2 is one closed
    // maximised.
    for (const Case c : {Case{1, 0}, Case{3, 2}}) {
        SCOPED_TRACE(c.showCommand);
        WINDOWPLACEMENT stored;
        stored.length = 44;
        stored.flags = c.flags;
        stored.showCommand = c.showCommand;
        // Twice the available size from an offset of 10 and 40, so moving the frame cannot make it
        // fit and it has to shrink.
        stored.normalPosition = {area.left() + 10, area.top() + 40, area.left() + 10 + area.width() * 2,
                                 area.top() + 40 + area.height() * 2};
        ASSERT_EQ(GetSettingsInterface()->SetWindowPlacement(stored), 0);
        CMainFrame frame(Services());
        frame.RestoreMainWindowPlacement(1);
        frame.showNormal();
        const int titleBar = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame);
        EXPECT_TRUE(area.contains(frame.geometry()))
            << frame.geometry().width() << "x" << frame.geometry().height();
        EXPECT_GE(frame.geometry().top() - titleBar, area.top());
        // The shrinking must stop at the window's minimum width.
        EXPECT_GE(frame.geometry().width(), frame.minimumWidth());
    }
}

TEST_F(MainFrameTest, AWindowFirstShownMaximisedRestoresToTheMiddleOfTheScreen)
{
    CMainFrame frame(Services());
    frame.RestoreMainWindowPlacement(1);
    ASSERT_TRUE(frame.isMaximized());
    // No frame was stored, so the normal size and position have to come from the window itself.
    frame.showNormal();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int titleBar = frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &frame);
    EXPECT_TRUE(area.contains(frame.geometry()));
    EXPECT_GE(frame.geometry().top() - titleBar, area.top());
}

} // namespace

TEST_F(MainFrameTest, FeedbackIsAFrameCommand)
{
    CMainFrame frame(Services());
    QAction* feedback = frame.FindCommand(kCommandFeedback);
    ASSERT_NE(feedback, nullptr);
    EXPECT_TRUE(feedback->isEnabled());
    int requests = 0;
    // The lambda runs directly inside trigger(), so the count is complete when trigger() returns.
    QObject::connect(&frame, &CMainFrame::feedbackRequested, [&] { ++requests; });
    feedback->trigger();
    EXPECT_EQ(requests, 1);
}
