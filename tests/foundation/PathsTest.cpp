/*
 * Checks the path, folder, version and file-listing helpers and the two line readers against real
 * files in temporary directories. Path splitting works on text alone and accepts both slash and
 * backslash, while the existence, size and listing functions go to the disk. Folder locations come
 * from environment variables, which the tests redirect before asking for them. The small helpers
 * at the top convert between the wide string type and UTF-8, and create the files that the tests
 * then look up.
 */
#include "foundation/Paths.h"
#include "foundation/TextConversion.h"
#include "foundation/TextLines.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string Utf8(const CWideString& text)
{
    return text.ToUtf8();
}

CWideString Wide(const std::filesystem::path& path)
{
    return CWideString::FromUtf8(path.string());
}

void WriteTextFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes with this statement, so the bytes are on disk before the caller
    // opens the file or asks for its size.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Closes the stream when the test leaves its scope, also after a failed ASSERT; a failed open
// leaves null, which the destructor skips.
struct FileHandle
{
    explicit FileHandle(const std::filesystem::path& path) : file(std::fopen(path.c_str(), "rb")) {}
    ~FileHandle()
    {
        if (file) {
            std::fclose(file);
        }
    }
    std::FILE* file;
};

} // namespace

TEST(Paths, SplittingAndJoining)
{
    struct Case
    {
        const char* path;
        const char* extension;
        const char* name;
        const char* folder;
    };
    // A last part without a dot is taken as a folder, so the folder of "/home/u/readme" is the
    // whole path, though the name is still "readme". One trailing dot is enough to count as a
    // file: "/home/u/b." gives "/home/u". Dots in earlier parts do not count as an extension. The
    // root keeps its slash, and a relative path such as "a/b.vml", without a leading dot part, has
    // no folder.
    const Case cases[] = {
        {"/home/u/Velmora Data/b.vml", "vml", "b.vml", "/home/u/Velmora Data"},
        {"/home/u/readme", "", "readme", "/home/u/readme"},
        {"/home/u/b.", "", "b.", "/home/u"},
        {"/home/u.d/c", "", "c", "/home/u.d/c"},
        {"/a/b/", "", "", "/a/b"},
        {"/x.vml", "vml", "x.vml", "/"},
        {"/", "", "", "/"},
        {"./x.vml", "vml", "x.vml", "."},
        {"../up/x.txt", "txt", "x.txt", "../up"},
        {"a/b.vml", "vml", "b.vml", ""},
        {"b.vml", "vml", "b.vml", ""},
        {"", "", "", ""},
        // Windows paths from stored files.
        {"C:\\a\\b.vml", "vml", "b.vml", "C:\\a"},
        {"C:\\a.b\\c", "", "c", "C:\\a.b\\c"},
        {"C:\\a\\b\\", "", "", "C:\\a\\b"},
        {"C:\\a\\readme", "", "readme", "C:\\a\\readme"},
        {"\\\\server\\share\\x.txt", "txt", "x.txt", "\\\\server\\share"},
        {".\\Site Data\\x.vml", "vml", "x.vml", ".\\Site Data"},
    };
    for (const Case& c : cases) {
        const CWideString path = CWideString::FromUtf8(c.path);
        EXPECT_EQ(Utf8(GetFileExtension(path)), c.extension) << c.path;
        EXPECT_EQ(Utf8(GetFileNameFromPath(path)), c.name) << c.path;
        EXPECT_EQ(Utf8(GetFolderFromPath(path)), c.folder) << c.path;
    }
    EXPECT_TRUE(GetFileExtension(CWideString()).IsEmpty());
    EXPECT_TRUE(GetFolderFromPath(CWideString()).IsEmpty());
}

TEST(Paths, CombinePath)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* combined;
    };
    // The result has one separator between the parts, whichever side brought it, and a trailing
    // backslash is accepted as one. An empty part adds no separator.
    const Case cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a", "/b", "/a/b"},
        {"/a", "", "/a"},    {"", "b", "b"},       {"C:\\a\\", "b", "C:\\a\\b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf8(CombinePath(CWideString::FromUtf8(c.folder), CWideString::FromUtf8(c.name))),
                  c.combined)
            << c.folder << " + " << c.name;
    }
}

TEST(Paths, CompareVersionStrings)
{
    // Parts are compared as numbers, so 25 is greater than 3 although its text sorts first.
    // Missing parts count as 0, and parts after the fourth are ignored, which makes 1.2.3.4.9
    // equal to 1.2.3.4.1.
    EXPECT_EQ(CompareVersionStrings(u"5.6.25", u"5.6.3"), 1);
    EXPECT_EQ(CompareVersionStrings(u"5.6.3", u"5.6.25"), -1);
    EXPECT_EQ(CompareVersionStrings(u"5.6", u"5.6.0.0"), 0);
    EXPECT_EQ(CompareVersionStrings(u"1.2.3.4.9", u"1.2.3.4.1"), 0);
    EXPECT_EQ(CompareVersionStrings(CWideString(), CWideString()), 0);
    EXPECT_EQ(CompareVersionStrings(CWideString(), u"1"), -1);
    EXPECT_EQ(CompareVersionStrings(u"1", CWideString()), 1);
}

TEST(Paths, ProgramAndEnvironment)
{
    const CWideString program = GetModuleFilePath();
    // Ties the test to the name of its executable; renaming the build target means changing this
    // text.
    EXPECT_EQ(Utf8(GetFileNameFromPath(program)), "test_foundation");
    EXPECT_TRUE(FolderExists(GetProgramFolder()));
    // An address inside a module selects that module. This function is linked into the test
    // program, so the answer is the program itself, while fopen below leads to a shared library.
    EXPECT_EQ(GetModuleFilePath(reinterpret_cast<const void*>(&GetProgramFolder)), program);
    const CWideString library = GetModuleFilePath(reinterpret_cast<const void*>(&std::fopen));
    EXPECT_NE(Utf8(library).find(".so"), std::string::npos)
        << Utf8(library); // the C library (or a sanitizer's)
    EXPECT_TRUE(GetModuleVersionString(reinterpret_cast<const void*>(&std::fopen)).IsEmpty());

    const CWideString version = GetProgramVersionString();
    // Three dots mean a version of four parts.
    EXPECT_EQ(std::count(version.View().begin(), version.View().end(), u'.'), 3) << Utf8(version);
    EXPECT_EQ(GetModuleVersionString(), version);

    EXPECT_FALSE(GetUserNameString().IsEmpty());
    EXPECT_FALSE(GetComputerNameString().IsEmpty());
    EXPECT_TRUE(FolderExists(GetCurrentDirectoryString()));
}

TEST(Paths, LogAndSpecialFolders)
{
    TempDir dir;
    ScopedEnvironment state("XDG_STATE_HOME", dir.Path().string());
    ScopedEnvironment data("XDG_DATA_HOME", (dir.Path() / "data").string());
    EXPECT_EQ(Utf8(GetLogFolder()), (dir.Path() / "Velmora").string());
    EXPECT_EQ(Utf8(GetLocalAppDataFolder()), (dir.Path() / "data").string());
    // Asking for the path alone does not create the folder. The request with the create flag on
    // the next line does, so the order of these three checks matters.
    EXPECT_FALSE(FolderExists(GetLocalAppDataFolder()));
    EXPECT_EQ(Utf8(GetSpecialFolderPath(kCsidlAppData | kCsidlFlagCreate)), (dir.Path() / "data").string());
    EXPECT_TRUE(FolderExists(GetLocalAppDataFolder()));
    EXPECT_TRUE(GetSpecialFolderPath(0x7F).IsEmpty());
}

TEST(Paths, FilesAndFolders)
{
    TempDir dir;
    const CWideString root = Wide(dir.Path());
    WriteTextFile(dir.Path() / "Log One.VML", "12345");
    WriteTextFile(dir.Path() / "notes.txt", "");

    EXPECT_TRUE(FileExists(CombinePath(root, u"Log One.VML")));
    EXPECT_TRUE(FileExists(root)); // folders count
    // Wildcards ignore case, so "*.vml" finds "Log One.VML", and the question mark in the next
    // pattern stands for the space.
    EXPECT_TRUE(FileExists(CombinePath(root, u"*.vml")));
    EXPECT_TRUE(FileExists(CombinePath(root, u"Log?One.*")));
    EXPECT_FALSE(FileExists(CombinePath(root, u"*.csv")));
    EXPECT_FALSE(FileExists(CombinePath(root, u"missing")));
    EXPECT_FALSE(FileExists(CWideString()));
    EXPECT_EQ(GetFileSize64(CombinePath(root, u"Log One.VML")), 5u);
    EXPECT_EQ(GetFileSize64(CombinePath(root, u"*.vml")), 5u);
    // A missing file has size 0 just like an empty one, so the size cannot tell whether a file
    // exists.
    EXPECT_EQ(GetFileSize64(CombinePath(root, u"missing")), 0u);
    EXPECT_FALSE(FolderExists(CombinePath(root, u"notes.txt")));

    const CWideString deep = CombinePath(root, u"a/b/c");
    EXPECT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(FolderExists(deep));
    EXPECT_TRUE(CreateFolderTree(deep)); // already there
    // A regular file already has this name, so the folder cannot be made and the call reports
    // failure.
    EXPECT_FALSE(CreateFolderTree(CombinePath(root, u"notes.txt")));
    EXPECT_FALSE(CreateFolderTree(CWideString()));
}

TEST(Paths, TempFileNames)
{
    TempDir dir;
    ScopedEnvironment tmp("TMPDIR", dir.Path().string());
    EXPECT_EQ(Utf8(GetTempFolder()), dir.Path().string() + "/");
    const CWideString first = GetTempFileNameString();
    const CWideString second = GetTempFileNameString();
    EXPECT_NE(first, second);
    // The call creates the empty file as well as naming it, which reserves the name and leaves the
    // file for the caller to delete.
    EXPECT_TRUE(FileExists(first));
    EXPECT_EQ(GetFileSize64(first), 0u);
    EXPECT_EQ(Utf8(GetFileNameFromPath(first)).substr(0, 3), "TWI");
    EXPECT_EQ(Utf8(GetFileExtension(first)), "tmp");
}

TEST(Paths, ListFilesGoesThroughSubFoldersAfterTheFiles)
{
    TempDir dir;
    const CWideString root = Wide(dir.Path());
    WriteTextFile(dir.Path() / "a.vml", "1");
    WriteTextFile(dir.Path() / "b.VML", "22");
    WriteTextFile(dir.Path() / "c.txt", "333");
    WriteTextFile(dir.Path() / "Post Corrected Files" / "d.vml", "4444");
    WriteTextFile(dir.Path() / "Post Corrected Files" / "deeper" / "e.vml", "55555");
    // Two traps: a folder whose name matches the pattern must not be listed as a file, and a link
    // back to the top folder must not be followed, or its files would be listed again.
    std::filesystem::create_directory(dir.Path() / "folder.vml");
    std::filesystem::create_directory_symlink(dir.Path(), dir.Path() / "loop");

    CDynArray<FileListEntry> flat;
    ListFiles(root, u"*.vml", false, &flat);
    std::vector<std::string> names;
    for (const FileListEntry& e : flat) {
        names.push_back(Utf8(e.GetFileName()));
        EXPECT_EQ(e.GetFolder(), root);
    }
    // Sorted because the order of names within one directory is not fixed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.vml", "b.VML"}));

    CDynArray<FileListEntry> all;
    all.Add(FileListEntry{}); // appended to, not emptied
    ListFiles(root, u"*.vml", true, &all);
    // One entry from before, two from the top folder, then d.vml and the deeper e.vml make five.
    ASSERT_EQ(all.GetCount(), 5u);
    EXPECT_TRUE(all[0].path.IsNull());
    // The top folder's files come first.
    EXPECT_EQ(all[1].GetFolder(), root);
    EXPECT_EQ(all[2].GetFolder(), root);
    EXPECT_EQ(Utf8(all[3].path), (dir.Path() / "Post Corrected Files" / "d.vml").string());
    EXPECT_EQ(all[3].size, 4u);
    EXPECT_EQ(Utf8(all[4].GetFileName()), "e.vml");
    EXPECT_GE(all[4].lastWrite.wYear, 2024);
    EXPECT_EQ(all[4].attributes, kFileAttributeNormal);

    CDynArray<FileListEntry> none;
    // An empty pattern, an empty folder and a missing folder each add no entries.
    ListFiles(root, CWideString(), true, &none);
    ListFiles(CWideString(), u"*", true, &none);
    ListFiles(CombinePath(root, u"missing"), u"*", true, &none);
    EXPECT_EQ(none.GetCount(), 0u);
}

TEST(Paths, ListRegularFileNamesTakesFilesAndLinksToFilesOnly)
{
    TempDir dir;
    WriteTextFile(dir.Path() / "a.vml", "1");
    WriteTextFile(dir.Path() / "b.txt", "2");
    WriteTextFile(dir.Path() / "Archive" / "c.vml", "3");
    std::filesystem::create_symlink(dir.Path() / "a.vml", dir.Path() / "link.vml");
    std::filesystem::create_symlink(dir.Path() / "gone.vml", dir.Path() / "dangling.vml");
    std::filesystem::create_directory_symlink(dir.Path() / "Archive", dir.Path() / "folder-link");

    std::vector<std::string> names{"kept"};
    // Names are appended to what the vector holds. The folder is not descended into, and the
    // dangling link and the link to a folder are left out, while the link to a file is listed
    // under its own name.
    ASSERT_TRUE(ListRegularFileNames(dir.Path().string(), names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.vml", "b.txt", "kept", "link.vml"}));

    std::vector<std::string> none;
    EXPECT_FALSE(ListRegularFileNames((dir.Path() / "missing").string(), none));
    EXPECT_TRUE(none.empty());
}

TEST(TextLines, WideLines)
{
    TempDir dir;
    // The length is given because the text holds zero bytes; without it the string would end after
    // the A. The eight bytes are four UTF-16 units, low byte first: A, CR, LF, B.
    const std::string units("A\0\r\0\n\0B\0", 8);
    WriteTextFile(dir.Path() / "w.txt", units);
    FileHandle in(dir.Path() / "w.txt");
    EXPECT_EQ(ReadTextLineWide(in.file), u"A");
    EXPECT_EQ(ReadTextLineWide(in.file), u"B");
    const CWideString end = ReadTextLineWide(in.file);
    // A null string marks the end of the file, while a missing stream gives an empty string that
    // is not null.
    EXPECT_TRUE(end.IsNull());
    const CWideString noStream = ReadTextLineWide(nullptr);
    EXPECT_FALSE(noStream.IsNull());
    EXPECT_TRUE(noStream.IsEmpty());
}

TEST(TextLines, NarrowLines)
{
    // The encoding is chosen line by line: a line that is valid UTF-8 is read as such, and the
    // third line, where B0 and 96 are not, as Windows-1252. The literal is split before each C
    // because C is a hex digit and would otherwise join the escape.
    TempDir dir;
    // UTF-8, then a line from a Windows-1252 file ("25 °C – ok"), then a last line without LF.
    WriteTextFile(dir.Path() / "n.txt", "TimeDisplayMode=1\r\nT=\xC2\xB0"
                                    "C\n25 \xB0"
                                    "C \x96 ok\nlast");
    FileHandle in(dir.Path() / "n.txt");
    EXPECT_EQ(ReadTextLineAnsi(in.file), u"TimeDisplayMode=1");
    EXPECT_EQ(ReadTextLineAnsi(in.file), u"T=\u00B0C");
    EXPECT_EQ(ReadTextLineAnsi(in.file), u"25 \u00B0C \u2013 ok");
    EXPECT_EQ(ReadTextLineAnsi(in.file), u"last");
    // At the end this reader is checked for emptiness alone, unlike the wide one, so an empty
    // result should not be relied on to tell the end from a blank line.
    EXPECT_TRUE(ReadTextLineAnsi(in.file).IsEmpty());
    EXPECT_TRUE(ReadTextLineAnsi(nullptr).IsEmpty());
}
