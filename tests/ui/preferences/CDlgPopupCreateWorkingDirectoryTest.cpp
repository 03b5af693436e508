/*
 * Tests the choice of a new working directory: the path rules, the refusals, and what happens to
 * the data when it is left behind or moved. The dialog tests start with a filled old folder that
 * is already set as the working directory, then create the dialog, type a path and mostly call
 * OnOK directly. Results are read from the recorded boxes, the calls made to the host, the stored
 * setting and the folders on disk. The home and data folders point into a temporary folder, so
 * trashed items do not reach the user's own trash.
 */
#include "ui/preferences/CDlgPopupCreateWorkingDirectory.h"
#include "controls/ControlIds.h"
#include "controls/IWorkingFolderHost.h"
#include "controls/WidgetTexts.h"
#include "foundation/CRegistryKey.h"
#include "foundation/SystemSettings.h"
#include "foundation/WorkingFolder.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ISettings.h"
#include "sitedb/WorkingFolderManagement.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"
#include "support/qt/RecordingPromptSink.h"
#include "ui/preferences/WorkingDirectoryPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Stands in as the program's working folder host for as long as it lives, and notes the calls in
// the order they come.
class RecordingHost : public IWorkingFolderHost
{
public:
    // Registering returns the host that was there before, and the destructor puts it back. Nested
    // hosts must therefore be destroyed in reverse order.
    RecordingHost() : m_previous(SetWorkingFolderHost(this)) {}
    ~RecordingHost() override { SetWorkingFolderHost(m_previous); }
    // The object's own address is registered, so a copy would not be the active host but would
    // still reset it when destroyed.
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    void StopSyncLogFilesThread() override { calls.push_back("stop"); }
    void StartSyncLogFilesThread() override { calls.push_back("start"); }
    bool IsWorkingFolderReady() const override { return ready; }
    void SetWorkingFolderReady() override { calls.push_back("ready"); }

    // Setting this to false before the dialog is constructed makes it a first run.
    bool ready = true;
    std::vector<std::string> calls;

private:
    IWorkingFolderHost* m_previous;
};

void Touch(const fs::path& path)
{
    // The parent folders are made first because opening a stream for writing does not create them.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

QString Q(const fs::path& path)
{
    return QString::fromStdString(path.string());
}

} // namespace

// Fixture with an old working folder that holds one file in each of three sub-folders. The host
// and the prompt sink are members, so both are in place before SetUp runs.
class WorkingDirectoryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The services have to exist before the settings pointer is fetched, and that pointer is
        // not to be used after TearDown has released them.
        ASSERT_EQ(CreateSecondaryServices(), 1);
        m_settings = GetSettingsInterface();
        m_old = m_temp.Path() / "Old Data";
        fs::create_directories(m_old);
        CWideString message;
        ASSERT_EQ(CreateWorkingFolderTree(CWideString::FromUtf8(m_old.string() + "/"), &message), 0);
        // The firmware and manual files should follow to the new folder even when the data is
        // left. The log under "Site Data" is the file that tells a move from a leave.
        Touch(m_old / "Firmware" / "fw.bin");
        Touch(m_old / "Manuals" / "Guide.pdf");
        Touch(m_old / "Site Data" / "x.vml");
        ASSERT_EQ(m_settings->SetWorkingDirectory(CWideString::FromUtf8(m_old.string())), 0);
    }
    void TearDown() override { ReleaseSecondaryServices(); }

    std::unique_ptr<CDlgPopupCreateWorkingDirectory> MakeDialog(const QString& newPath, int option)
    {
        auto dialog = std::make_unique<CDlgPopupCreateWorkingDirectory>(0);
        // The controls can be looked up only after Create. The dialog is not shown here; a test
        // that needs real focus shows it itself.
        dialog->Create(nullptr);
        FindControl<QLineEdit>(dialog.get(), CDlgPopupCreateWorkingDirectory::kNewPathId)->setText(newPath);
        FindControl<QRadioButton>(dialog.get(), option)->setChecked(true);
        return dialog;
    }

    // Reads the value straight from the key and not through the settings object, so the tests see
    // what was really stored. A key that cannot be opened gives an empty string.
    std::u16string StoredWorkingDir() const
    {
        CRegistryKey key;
        std::u16string value;
        if (key.Open(HKEY_CURRENT_USER, kVelmoraKeyPath) == 0) {
            CWideString text;
            key.QueryStringValue(u"WorkingDir", text);
            value = text.View();
        }
        return value;
    }

    std::vector<std::u16string> BoxTexts() const
    {
        std::vector<std::u16string> texts;
        for (const auto& box : m_prompts.Boxes()) {
            texts.emplace_back(box.text.View());
        }
        return texts;
    }

    TempDir m_temp;
    // Both variables are built from m_temp, so it has to be declared before them. Members are
    // destroyed in reverse order, which also means the folder outlasts them.
    ScopedEnvironment m_home{"HOME", (m_temp.Path() / "home").string()};
    ScopedEnvironment m_data{"XDG_DATA_HOME", (m_temp.Path() / "home" / ".local" / "share").string()};
    fs::path m_old;
    ISettings* m_settings = nullptr;
    RecordingHost m_host;
    RecordingPromptSink m_prompts{kMessageBoxIdYes};
};

TEST(WorkingDirectoryPath, ValidAndSamePaths)
{
    EXPECT_TRUE(IsValidWorkingDirectoryPath(QStringLiteral("/home/ann/Velmora Data/")));
    EXPECT_TRUE(IsValidWorkingDirectoryPath(QStringLiteral("/data")));
    // The bad paths are, in order: relative, the bare root, a doubled slash at the start, an empty
    // part in the middle, the characters * ? : and backslash, and an empty text.
    for (const char* bad : {"relative/folder/", "/", "//server/share/", "/a//b/", "/a/b*/", "/a/b?/",
                            "/a/c:d/", "/a/back\\slash/", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsValidWorkingDirectoryPath(QString::fromUtf8(bad)));
    }
    // Blanks around the path and a closing slash do not count in the comparison, but upper and
    // lower case do.
    EXPECT_TRUE(IsSameWorkingDirectory(QStringLiteral("/a/b/"), QStringLiteral("  /a/b ")));
    EXPECT_FALSE(IsSameWorkingDirectory(QStringLiteral("/a/b/"), QStringLiteral("/A/b/")));
}

TEST_F(WorkingDirectoryTest, TheCurrentFolderAgainCancels)
{
    const QString current = Q(m_old);
    // The plain path, one with a closing slash and one with blanks around it must all be
    // recognised as the current folder.
    for (const QString& typed :
         {current, current + QStringLiteral("/"), QStringLiteral("  ") + current + QStringLiteral("/  ")}) {
        SCOPED_TRACE(typed.toStdString());
        auto dialog = MakeDialog(typed, CDlgPopupCreateWorkingDirectory::kCopyOptionId);
        EXPECT_EQ(dialog->ValidateChoice(), CDlgPopupCreateWorkingDirectory::kSameFolder);
        dialog->OnOK();
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    EXPECT_TRUE(m_prompts.Boxes().empty());
    // The choice ends before any work begins, so the log sync is not even stopped.
    EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(WorkingDirectoryTest, EmptyAndInvalidPathsAreRefused)
{
    // A path of blanks counts as missing, not as invalid. ValidateChoice shows that box itself,
    // and OnOK on the second path adds the other, which makes the two texts compared below.
    auto dialog = MakeDialog(QStringLiteral("   "), CDlgPopupCreateWorkingDirectory::kLeaveOptionId);
    EXPECT_EQ(dialog->ValidateChoice(), CDlgPopupCreateWorkingDirectory::kInvalidChoice);
    FindControl<QLineEdit>(dialog.get(), CDlgPopupCreateWorkingDirectory::kNewPathId)
        ->setText(QStringLiteral("rel/x"));
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"The path for new working directory is missing.",
                                                       u"New specified working directory path is invalid."}));
    EXPECT_EQ(m_prompts.Boxes()[1].style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_EQ(dialog->result(), 0);
}

TEST_F(WorkingDirectoryTest, AFolderInsideTheCurrentOneIsNested)
{
    const std::u16string before = StoredWorkingDir();
    // Neither level exists yet. The sink agrees to create them, and the nesting is refused only
    // afterwards, so the question comes before the refusal.
    const fs::path inner = m_old / "Inner" / "Deeper";
    auto dialog = MakeDialog(Q(inner), CDlgPopupCreateWorkingDirectory::kLeaveOptionId);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(),
              (std::vector<std::u16string>{u"This path does not exist.\nDo you want to create this path ?",
                                           u"Working directories cannot be nested."}));
    // The paths are compared as folders and not as text, so a closing slash in one of them makes
    // no difference.
    EXPECT_TRUE(IsSameWorkingDirectory(QString::fromStdU16String(StoredWorkingDir()),
                                       QString::fromStdU16String(before)));
    // The sync is stopped before the change and must be started again even though the change was
    // refused.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"stop", "start"}));
    // The folders made for it went to the trash again.
    EXPECT_FALSE(fs::exists(m_old / "Inner"));
    EXPECT_NE(dialog->result(), QDialog::Accepted);
}

TEST_F(WorkingDirectoryTest, LeavingTheDataStillCarriesFirmwareAndManuals)
{
    const fs::path target = m_temp.Path() / "New Data";
    // The folder is made beforehand, so no question about creating it appears and the final
    // message is the only box.
    fs::create_directories(target);
    auto dialog = MakeDialog(QStringLiteral("  ") + Q(target) + QStringLiteral("  "),
                             CDlgPopupCreateWorkingDirectory::kLeaveOptionId);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"Velmora new working directory has been set."}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // The stored text has neither the blanks typed around the path nor a closing slash.
    EXPECT_EQ(StoredWorkingDir(), target.u16string());
    EXPECT_TRUE(fs::exists(target / "VelmoraWorkingDirectory.txt"));
    for (const char* folder : {"Configuration", "Exported Data", "Site Data", "Templates", "CABs"}) {
        EXPECT_TRUE(fs::is_directory(target / folder)) << folder;
    }
    EXPECT_TRUE(fs::exists(target / "Firmware" / "fw.bin"));
    EXPECT_TRUE(fs::exists(target / "Manuals" / "Guide.pdf"));
    // The new "Site Data" folder exists but is empty, and the log stays where it was.
    EXPECT_FALSE(fs::exists(target / "Site Data" / "x.vml"));
    EXPECT_TRUE(fs::exists(m_old / "Site Data" / "x.vml"));
}

TEST_F(WorkingDirectoryTest, AMoveWithNothingLeftClearsTheOldFolder)
{
    const fs::path target = m_temp.Path() / "Moved";
    fs::create_directories(target);
    auto dialog = MakeDialog(Q(target), CDlgPopupCreateWorkingDirectory::kMoveOptionId);
    dialog->OnOK();
    EXPECT_EQ(BoxTexts(), (std::vector<std::u16string>{u"Move of working directory completed."}));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(fs::exists(target / "Site Data" / "x.vml"));
    EXPECT_FALSE(fs::exists(m_old)) << "sub-folders, marker and the emptied folder go to the trash";
}

TEST_F(WorkingDirectoryTest, AFolderOfThePreviousGenerationIsRefused)
{
    const std::u16string before = StoredWorkingDir();
    const fs::path target = m_temp.Path() / "Legacy";
    // This one file is enough to have the folder refused.
    Touch(target / "Velmora4.exe");
    auto dialog = MakeDialog(Q(target), CDlgPopupCreateWorkingDirectory::kCopyOptionId);
    dialog->OnOK();
    // The first comparison builds the text from the numbered messages, and the second spells it
    // out, so a change to the messages themselves is noticed too.
    const QString expected = Q(target) + QStringLiteral("/") + MessageText(154) + MessageText(155) +
                             QStringLiteral("Velmora4.exe") + MessageText(156);
    ASSERT_EQ(m_prompts.Boxes().size(), 1u);
    EXPECT_EQ(ToQString(m_prompts.Boxes()[0].text), expected);
    EXPECT_EQ(ToQString(m_prompts.Boxes()[0].text),
              Q(target) +
                  QStringLiteral("/\nVelmora cannot use this folder as working\ndirectory as this folder "
                                 "contains the fileVelmora4.exe.\nPlease set a new working directory."));
    EXPECT_EQ(m_prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
    EXPECT_TRUE(IsSameWorkingDirectory(QString::fromStdU16String(StoredWorkingDir()),
                                       QString::fromStdU16String(before)));
    EXPECT_TRUE(fs::exists(target / "Velmora4.exe"));
}

TEST_F(WorkingDirectoryTest, FirstRunTellsTheProgramTheFolderIsReady)
{
    // This has to come before the dialog is constructed, since IsFirstRun is asked even before
    // Create.
    m_host.ready = false;
    // The folder does not exist yet; the sink's Yes lets the dialog create it.
    const fs::path target = m_temp.Path() / "First";
    auto dialog = std::make_unique<CDlgPopupCreateWorkingDirectory>(0);
    EXPECT_TRUE(dialog->IsFirstRun());
    dialog->Create(nullptr);
    FindControl<QLineEdit>(dialog.get(), CDlgPopupCreateWorkingDirectory::kNewPathId)->setText(Q(target));
    dialog->OnOK();
    // The program is told the folder is ready only after the sync has been started again.
    EXPECT_EQ(m_host.calls, (std::vector<std::string>{"stop", "start", "ready"}));
    EXPECT_TRUE(fs::exists(target / "VelmoraWorkingDirectory.txt"));
}

TEST_F(WorkingDirectoryTest, BrowseOpensOnTheTypedFolder)
{
    auto dialog = MakeDialog(Q(m_old), CDlgPopupCreateWorkingDirectory::kLeaveOptionId);
    m_prompts.AnswerFolder(QStringLiteral("/chosen/folder"));
    dialog->OnBrowse();
    ASSERT_EQ(m_prompts.FolderPrompts().size(), 1u);
    EXPECT_EQ(m_prompts.FolderPrompts()[0].title, QStringLiteral("Working Directory Path"));
    // Browse starts from the text in the field, which need not have been confirmed with OK.
    EXPECT_EQ(m_prompts.FolderPrompts()[0].initialFolder, Q(m_old));
    auto* field = FindControl<QLineEdit>(dialog.get(), CDlgPopupCreateWorkingDirectory::kNewPathId);
    EXPECT_EQ(field->text(), QStringLiteral("/chosen/folder"));
    // An empty answer stands for a cancelled folder prompt, and the field must then keep its text.
    m_prompts.AnswerFolder(QString());
    dialog->OnBrowse();
    EXPECT_EQ(field->text(), QStringLiteral("/chosen/folder"));
}

// Enter presses OK (here: the box of an invalid path) wherever the focus is, after a click on a radio
// button or on Browse; only a Tab onto Browse gives Enter to Browse.
TEST_F(WorkingDirectoryTest, EnterPressesOkUnlessTabMovedTheFocusOntoBrowse)
{
    const std::u16string invalid = u"New specified working directory path is invalid.";
    enum class Before
    {
        ClickRadio,
        ClickBrowse,
        TabToBrowse
    };
    for (const Before before : {Before::ClickRadio, Before::ClickBrowse, Before::TabToBrowse}) {
        SCOPED_TRACE(int(before));
        auto dialog = MakeDialog(QString(), CDlgPopupCreateWorkingDirectory::kLeaveOptionId);
        dialog->show();
        dialog->activateWindow();
        // Focus and key handling depend on an active window, so the test does not go on without
        // one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        auto* path = FindControl<QLineEdit>(dialog.get(), CDlgPopupCreateWorkingDirectory::kNewPathId);
        auto* browse = FindControl<QPushButton>(dialog.get(), CDlgPopupCreateWorkingDirectory::kBrowseId);
        QTest::mouseClick(path, Qt::LeftButton);
        // The path is invalid on purpose: OK then shows a box that can be counted, and nothing on
        // disk is changed.
        QTest::keyClicks(path, "rel/x");
        // Browse is answered with an empty folder so that it leaves the typed path alone.
        // Otherwise Enter would not meet the invalid path.
        m_prompts.AnswerFolder(QString());
        // The sink is shared by the three passes, so each pass compares against the counts at its
        // own start and not against fixed numbers.
        const size_t folderPrompts = m_prompts.FolderPrompts().size();
        const size_t boxes = m_prompts.Boxes().size();
        switch (before) {
        case Before::ClickRadio:
            QTest::mouseClick(
                FindControl<QRadioButton>(dialog.get(), CDlgPopupCreateWorkingDirectory::kMoveOptionId),
                Qt::LeftButton);
            break;
        case Before::ClickBrowse:
            QTest::mouseClick(browse, Qt::LeftButton);
            ASSERT_EQ(m_prompts.FolderPrompts().size(), folderPrompts + 1);
            break;
        case Before::TabToBrowse:
            path->setFocus();
            QTest::keyClick(path, Qt::Key_Tab);
            // Browse must directly follow the path field in the tab order, or the Enter below
            // would go to another control.
            ASSERT_EQ(QApplication::focusWidget(), browse);
            break;
        }
        // Counted again after the switch, because the click on Browse has already added one prompt
        // that Enter must not be credited with.
        const size_t promptsBeforeEnter = m_prompts.FolderPrompts().size();
        // The key goes to whichever widget has the focus after the step above, as it would for a
        // user.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        if (before == Before::TabToBrowse) {
            EXPECT_EQ(m_prompts.FolderPrompts().size(), promptsBeforeEnter + 1);
            EXPECT_EQ(m_prompts.Boxes().size(), boxes);
        } else {
            EXPECT_EQ(m_prompts.FolderPrompts().size(), promptsBeforeEnter);
            ASSERT_EQ(m_prompts.Boxes().size(), boxes + 1);
            EXPECT_EQ(BoxTexts().back(), invalid);
        }
        // The dialog is still open after an invalid path or a cancelled Browse, so it is closed
        // before the next pass shows its own.
        dialog->reject();
    }
}
