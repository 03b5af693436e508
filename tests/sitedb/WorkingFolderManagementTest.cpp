/*
 * Runs the working folder functions on real files below a temporary folder and checks return
 * codes, messages and what is left on disk. Paths are passed in two forms, Text without a closing
 * separator and Folder with one, because results are compared as exact text. Return codes differ
 * from function to function, so a 1 from one call cannot be read like a 1 from another. Message
 * texts come from the tables loaded in SetUp, and prompts are answered by the recording sink.
 */
#include "sitedb/WorkingFolderManagement.h"

#include "foundation/MessageStringTable.h"
#include "texts/Texts.h"

#include "support/RecordingMessageSink.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class WorkingFolderManagement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The tables must be installed before one is selected. The tests compare whole message
        // texts, so they depend on table 0.
        InstallBuiltInTextTables();
        SelectMessageStringTable(0);
    }

    CWideString Text(const fs::path& path) const { return CWideString::FromUtf8(path.string()); }
    CWideString Folder(const fs::path& path) const { return Text(path) + u"/"; }
    // Leaves an empty file and empties one that is already there. The parent folder has to exist,
    // as a failed open is not reported.
    static void Touch(const fs::path& path) { std::ofstream(path) << ""; }

    TempDir dir;
    // Answers prompts with OK unless a test sets another answer first.
    RecordingMessageSink boxes{kMessageBoxIdOk};
};

TEST_F(WorkingFolderManagement, TreeOnAMissingRootMakesNothing)
{
    CWideString message;
    EXPECT_EQ(CreateWorkingFolderTree(Text(dir.Path() / "none"), &message), -5);
    EXPECT_EQ(message, u"Unable to create the sub folder(s) & file.");
    // A missing root is an error here and is not created, unlike with EnsureFolderExists, which
    // makes missing parents.
    EXPECT_FALSE(fs::exists(dir.Path() / "none"));
}

TEST_F(WorkingFolderManagement, TreeMakesMarkerAndFoldersAndReportsTheLastFailure)
{
    CWideString message;
    ASSERT_EQ(CreateWorkingFolderTree(Text(dir.Path()), &message), 0);
    EXPECT_EQ(message, u"Velmora new working directory has been set.");
    for (const char* name : {"VelmoraWorkingDirectory.txt", "Configuration/Site Images", "Exported Data", "Firmware",
                             "Site Data/Archive", "Manuals", "Templates", "CABs"}) {
        EXPECT_TRUE(fs::exists(dir.Path() / name)) << name;
    }
    // -1 means the marker was found, with or without the closing separator. The check at the end
    // of this test gets 1 where there is none.
    EXPECT_EQ(CheckWorkingFolderMarker(Text(dir.Path())), -1);
    EXPECT_EQ(CheckWorkingFolderMarker(Folder(dir.Path())), -1);

    const fs::path second = dir.Path() / "second";
    fs::create_directories(second / "Configuration");
    Touch(second / "Firmware");  // files in the way of two folders
    Touch(second / "Templates");
    // Firmware and Templates both fail, but only Templates, the later one, is in the code and the
    // message. Work goes on after a failure, which is why CABs still exists.
    ASSERT_EQ(CreateWorkingFolderTree(Text(second), &message), -7);
    EXPECT_EQ(message, u"Failed to created Templates folder.\n");
    EXPECT_FALSE(fs::exists(second / "Configuration/Site Images")); // only for a Configuration made now
    EXPECT_TRUE(fs::exists(second / "CABs"));
    EXPECT_EQ(CheckWorkingFolderMarker(Text(second / "Firmware")), 1);
}

TEST_F(WorkingFolderManagement, NestedWorkingFoldersAreFound)
{
    const fs::path root = dir.Path() / "root";
    fs::create_directories(root / "inner" / "deeper");
    ASSERT_EQ(CreateWorkingFolderMarkerFile(Text(root)), 1);
    CWideString found;
    // The result tells where another marker was found: 0 for nowhere, 1 in a folder above, 2 in a
    // folder below. The search from "deeper" climbs two levels to reach root.
    EXPECT_EQ(FindFileInTreeOrAncestors(Folder(root), 1, &found), 0); // its own marker does not count
    EXPECT_EQ(FindFileInTreeOrAncestors(Folder(dir.Path()), 1, &found), 2);
    EXPECT_EQ(found, Folder(root));
    EXPECT_EQ(FindFileInTreeOrAncestors(Folder(root / "inner" / "deeper"), 1, &found), 1);
    EXPECT_EQ(found, Folder(root));
}

TEST_F(WorkingFolderManagement, LinkLoopsEndTheSearch)
{
    fs::create_directories(dir.Path() / "a" / "b");
    // The link leads from a/b/loop back to a, so a search that simply followed it would never
    // finish. Looking for a missing name forces a walk through the whole tree.
    fs::create_directory_symlink(dir.Path() / "a", dir.Path() / "a" / "b" / "loop");
    CWideString found;
    EXPECT_FALSE(FindFileInFolderTree(Folder(dir.Path()), u"missing.txt", &found, CWideString()));
    Touch(dir.Path() / "a" / "b" / "Found.TXT");
    // Found.TXT matches found.txt, so case is ignored. The result is the folder holding the file,
    // not the path of the file.
    EXPECT_TRUE(FindFileInFolderTree(Folder(dir.Path()), u"found.txt", &found, CWideString()));
    EXPECT_EQ(found, Folder(dir.Path() / "a" / "b"));
}

TEST_F(WorkingFolderManagement, PreviousGenerationAndFolderPaths)
{
    EXPECT_EQ(IsPreviousVersionInstalled(Folder(dir.Path())), 0);
    // An empty file is enough: the name decides, not the content.
    Touch(dir.Path() / "Velmora4.exe");
    EXPECT_EQ(IsPreviousVersionInstalled(Folder(dir.Path())), 1);

    CWideString first;
    EXPECT_EQ(CreateFolderPathEx(Text(dir.Path() / "x" / "y" / "z"), &first), 1);
    // Of the three folders made, the topmost is reported, x and not z.
    EXPECT_EQ(first, Folder(dir.Path() / "x"));
    // An existing path also counts as success, but nothing was made, so the value left from the
    // call before is cleared.
    EXPECT_EQ(CreateFolderPathEx(Text(dir.Path() / "x"), &first), 1);
    EXPECT_TRUE(first.IsEmpty());
    // A plain file already has this name, so no folder can be made there.
    EXPECT_EQ(CreateFolderPathEx(Text(dir.Path() / "Velmora4.exe"), &first), 0);

    CDynArray<CWideString> names;
    ASSERT_EQ(ListSubFolders(Folder(dir.Path() / "x"), names, 1), 1);
    // Only y is listed, since z lies one level deeper. The entry has the full path but no closing
    // separator.
    ASSERT_EQ(names.GetCount(), 1u);
    EXPECT_EQ(names[0], Folder(dir.Path() / "x") + u"y");
    EXPECT_TRUE(FolderHasSubFolders(Text(dir.Path() / "x")));
    EXPECT_FALSE(FolderHasSubFolders(Text(dir.Path() / "x" / "y" / "z")));
    EXPECT_EQ(ListSubFolders(u"", names, 0), 0);
}

TEST_F(WorkingFolderManagement, CopyCountsExistingTargetsAsFailed)
{
    const fs::path source = dir.Path() / "old" / "Manuals";
    fs::create_directories(source / "sub");
    Touch(source / "a.pdf");
    Touch(source / "sub" / "b.pdf");
    fs::create_directories(dir.Path() / "new" / "Manuals");
    int failed = 0;
    // The return value says that the copy ran, not that all files arrived. Callers have to look at
    // the failed count for that.
    ASSERT_EQ(CopyManualsFolder(Folder(dir.Path() / "old"), Folder(dir.Path() / "new"), &failed), 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(fs::exists(dir.Path() / "new" / "Manuals" / "sub" / "b.pdf"));
    ASSERT_EQ(CopyManualsFolder(Folder(dir.Path() / "old"), Folder(dir.Path() / "new"), &failed), 1);
    // The second run finds a.pdf and sub/b.pdf already in place and counts both as failed.
    EXPECT_EQ(failed, 2);
    // The old root has no Firmware folder, so there is nothing to copy and the result is 0.
    EXPECT_EQ(CopyFirmwareFolder(Folder(dir.Path() / "old"), Folder(dir.Path() / "new"), &failed), 0);
}

TEST_F(WorkingFolderManagement, PromptedCopyStopsOnCancel)
{
    const fs::path oldRoot = dir.Path() / "old";
    fs::create_directories(oldRoot / "Configuration");
    fs::create_directories(oldRoot / "Site Data");
    Touch(oldRoot / "Configuration" / "Locations.dat");
    Touch(oldRoot / "Site Data" / "a.vml");
    const fs::path newRoot = dir.Path() / "new";
    fs::create_directories(newRoot / "Configuration");
    Touch(newRoot / "Site Data"); // a file where the folder should go: its files cannot be copied
    int failed = 0;
    // Must be set before the copy starts, because the prompt appears and is answered inside the
    // call.
    boxes.SetAnswer(kMessageBoxIdCancel);
    // The one file that cannot be copied raises the count to 1 and brings up the prompt, and
    // Cancel turns the result into -2. Locations.dat, copied earlier, is not taken back.
    EXPECT_EQ(CopyWorkingFolderContents(Folder(oldRoot), Folder(newRoot), &failed), -2);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(fs::exists(newRoot / "Configuration" / "Locations.dat"));
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].text, u"Unable to copy file a.vml.\nContinue?");
    EXPECT_EQ(boxes.Requests()[0].style, kMessageBoxOkCancel | kMessageBoxIconWarning);
}

TEST_F(WorkingFolderManagement, RecyclingMovesToTheUsersTrash)
{
    // The trash of this test run lives in its own data folder.
    const fs::path trash = fs::path(std::getenv("XDG_DATA_HOME")) / "Trash" / "files";
    const fs::path root = dir.Path() / "work";
    fs::create_directories(root);
    CWideString message;
    ASSERT_EQ(CreateWorkingFolderTree(Text(root), &message), 0);
    Touch(root / "Site Data" / "log-a.vml");
    // Blanks at both ends show that the text is tidied in place: afterwards it is trimmed and ends
    // in a separator.
    CWideString rootText = CWideString(u"  ") + Text(root) + u" ";
    EXPECT_EQ(RecycleWorkingFolderContents(rootText), 1);
    EXPECT_EQ(rootText, Folder(root));
    EXPECT_FALSE(fs::exists(root / "Site Data"));
    EXPECT_FALSE(fs::exists(root / "VelmoraWorkingDirectory.txt"));
    // The log lies directly in the trash, not inside a Site Data folder, so files are moved there
    // one by one.
    EXPECT_TRUE(fs::exists(trash / "log-a.vml"));
    // Recycling the contents leaves the root itself behind, now empty, which is what this call
    // needs.
    EXPECT_EQ(RecycleFolderIfEmpty(Text(root)), 1);
    EXPECT_FALSE(fs::exists(root));
    // The folder is already gone, yet this reports 1, whereas DeletePathPermanently gives 0 for a
    // missing path.
    EXPECT_EQ(MoveToRecycleBin(Text(root)), 1);
}

TEST_F(WorkingFolderManagement, PermanentDeleteAndSmallHelpers)
{
    fs::create_directories(dir.Path() / "gone" / "deep");
    EXPECT_EQ(DeletePathPermanently(Text(dir.Path() / "gone")), 1);
    EXPECT_FALSE(fs::exists(dir.Path() / "gone"));
    EXPECT_EQ(DeletePathPermanently(Text(dir.Path() / "gone")), 0);
    CWideString path = u"/a/b";
    AppendBackslash(path);
    // The second call must change nothing. The separator added here is a forward slash.
    AppendBackslash(path);
    EXPECT_EQ(path, u"/a/b/");
    EXPECT_EQ(EnsureFolderExists(u""), 0);
    EXPECT_EQ(EnsureFolderExists(Text(dir.Path() / "p" / "q")), 1);
}

// The program's file has no extension: its folder is the one it sits in, not a folder named after it.
TEST_F(WorkingFolderManagement, ModuleFolderIsTheFolderTheProgramSitsIn)
{
    const std::string folder = GetModuleFolderWithBackslash().ToUtf8();
    // Ends the test here for an empty text, on which back() is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    std::error_code error;
    // Compares the folders themselves and not their spelling, so a link or a closing separator
    // makes no difference.
    EXPECT_TRUE(fs::equivalent(folder, VELMORA_TEST_PROGRAM_DIR, error)) << folder;
    EXPECT_TRUE(fs::is_regular_file(folder + "test_sitedb"));
}

} // namespace
