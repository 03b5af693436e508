/*
 * Drives trace streams into files in a fresh temporary directory and checks the exact text that
 * lands on disk. A line is built as a chain: a TraceLevel opens it, values follow and kTraceEnd
 * ends it; the stream tests read the file only after the stream is destroyed or detached. Further
 * tests cover how streams share one open file through its id, how a file starts over at its size
 * limit, and which file names connection names lead to. The path tests point XDG_STATE_HOME, which
 * the whole process sees, at the temporary directory and unset it at the end.
 */
#include "foundation/CTraceStream.h"
#include "support/WidePath.h"
#include "support/TempDir.h"
#include "support/TestBytes.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace {

} // namespace

TEST(CTraceStream, LineHasHeaderIndentedTextAndEmptyLine)
{
    TempDir dir;
    const auto path = dir.Path() / "Line_TraceLog.txt";
    {
        CTraceStream trace;
        ASSERT_EQ(trace.OpenFile(WidePath(path), u"CSerialCommImpl"), 0u);
        trace << TraceLevel{1} << u"Port: " << uint32_t{3} << u" Purging input buffer" << kTraceEnd;
        // A newline inside the text starts another indented line under the same header, so "a\nb"
        // becomes "   a" and "   b", each ended by CR LF.
        trace << TraceLevel{1} << u"a\nb" << kTraceEnd;
    }
    const std::string text = ReadFile(path);
    const std::regex expected(
        "Module: CSerialCommImpl Time: \\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{1,3} Thread: \\d+\r\n"
        "   Port: 3 Purging input buffer\r\n\r\n"
        "Module: CSerialCommImpl Time: [^\r]+\r\n   a\r\n   b\r\n\r\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST(CTraceStream, EmptyModuleStartsWithTimeAndHexAppliesToOneValue)
{
    TempDir dir;
    const auto path = dir.Path() / "hex.txt";
    CTraceStream trace;
    ASSERT_EQ(trace.OpenFile(WidePath(path), CWideString()), 0u);
    // kTraceHex holds for the next value only. The 16-bit 10 gives 000A; the double 1.0, whose
    // bits are 3FF0000000000000, is written with its low 32-bit half first, as 000000003FF00000;
    // the last 1.0 has no switch before it and prints as 1.
    trace << TraceLevel{1} << kTraceHex << uint16_t{10} << u"x" << kTraceHex << 1.0 << u"|" << 1.0 << kTraceEnd;
    trace.DetachFile();
    const std::string text = ReadFile(path);
    // With position 0, rfind can match only at the very start, so this checks that no Module part
    // comes before the time.
    EXPECT_EQ(text.rfind("Time: ", 0), 0u) << text;
    EXPECT_NE(text.find("   000Ax000000003FF00000|1\r\n"), std::string::npos) << text;
}

TEST(CTraceStream, LineAboveThresholdIsDroppedAndBlocksNoOne)
{
    TempDir dir;
    const auto path = dir.Path() / "quiet.txt";
    CTraceStream trace;
    ASSERT_EQ(trace.OpenFile(WidePath(path), u"M"), 0u);
    trace << TraceLevel{5} << u"hidden" << kTraceEnd;
    // A line left unfinished on this thread must not hold up another thread's line.
    trace << TraceLevel{1} << u"unfinished";
    std::thread other([&] { trace << TraceLevel{1} << u"other thread" << kTraceEnd; });
    other.join();
    // Runs on the thread that began the line, and discards it so that it does not reach the file.
    trace.ClearLine();
    trace.DetachFile();
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("hidden"), std::string::npos);
    EXPECT_EQ(text.find("unfinished"), std::string::npos);
    EXPECT_NE(text.find("   other thread\r\n"), std::string::npos);
}

TEST(CTraceStream, LevelFourIsALevelAndNotTheHexSwitch)
{
    TempDir dir;
    const auto path = dir.Path() / "levels.txt";
    CTraceStream trace;
    ASSERT_EQ(trace.OpenFile(WidePath(path), u"M"), 0u);
    trace << TraceLevel{4} << u"detail " << uint32_t{10} << kTraceEnd; // above the threshold of 3
    trace << TraceLevel{3} << u"kept " << uint32_t{10} << kTraceEnd;
    trace.DetachFile();
    const std::string text = ReadFile(path);
    EXPECT_EQ(text.find("detail"), std::string::npos) << text;
    EXPECT_NE(text.find("   kept 10\r\n"), std::string::npos) << text;
}

TEST(CTraceFile, NamesAreSharedWithoutRegardToCase)
{
    TempDir dir;
    CTraceStream a, b;
    ASSERT_EQ(a.OpenFile(WidePath(dir.Path() / "a.txt"), u"A"), 0u);
    ASSERT_EQ(b.OpenFile(WidePath(dir.Path() / "A.TXT"), u"B"), 0u);
    EXPECT_EQ(a.GetFileId(), b.GetFileId());
    // A stream that already has a file refuses to open another one with E_FAIL, even though the
    // new path is valid.
    EXPECT_EQ(a.OpenFile(WidePath(dir.Path() / "c.txt"), u"A"), 0x80004005u);
    CTraceStream attached;
    EXPECT_EQ(attached.AttachFile(a.GetFileId(), u"C"), 0u);
    a.DetachFile();
    b.DetachFile();
    // Two of the three users have let go; the file stays open while one stream is still attached.
    EXPECT_TRUE(attached.IsFileOpen());
    attached.DetachFile();
    EXPECT_EQ(attached.GetFileId(), 0xFFFFFFFFu);
    EXPECT_EQ(attached.AttachFile(12345678, u"C"), 0x80004005u);
    EXPECT_FALSE(attached.IsFileOpen());
}

TEST(CTraceFile, StartsOverWhenPastItsLimit)
{
    TempDir dir;
    const auto path = dir.Path() / "limit.txt";
    auto file = CTraceFile::OpenShared(WidePath(path));
    ASSERT_TRUE(file && file->IsOpen());
    // On disk a line takes its text plus two CR LF pairs: 39 + 4 and 6 + 4 bytes make 53, still
    // under 64. The third line's 44 would bring 97, so the file is emptied first and that line
    // alone remains.
    file->SetSizeLimit(64);
    EXPECT_EQ(file->WriteLine(u"first line of forty characters ........"), 0u);
    EXPECT_EQ(file->WriteLine(u"second"), 0u);
    EXPECT_EQ(file->WriteLine(u"third line that passes the limit ......."), 0u);
    EXPECT_EQ(ReadFile(path), "third line that passes the limit .......\r\n\r\n");
}

TEST(TraceFilePaths, ConnectionNamesBecomeSafeFileNames)
{
    TempDir dir;
    setenv("XDG_STATE_HOME", dir.Path().c_str(), 1);
    // Used as they stand, the slashes and dot pairs would climb out of the trace folder; the name
    // must stay a single path component.
    const CWideString path = ConnectionTraceFilePath(u"Phone-../../etc/5551234");
    const std::filesystem::path file(path.ToUtf8());
    EXPECT_EQ(file.parent_path(), dir.Path() / "Velmora");
    const std::string name = file.filename().string();
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_EQ(name.rfind("Phone-", 0), 0u) << name;
    EXPECT_TRUE(name.ends_with("5551234_TraceLog.txt")) << name;
    EXPECT_EQ(DeviceTraceFilePath().ToUtf8(), (dir.Path() / "Velmora" / "DeviceControlTraceLog.txt").string());
    unsetenv("XDG_STATE_HOME");
}

TEST(TraceFilePaths, AVeryLongConnectionNameStillGivesATraceFile)
{
    TempDir dir;
    setenv("XDG_STATE_HOME", dir.Path().c_str(), 1);
    // 200 times U+00E9 is 200 UTF-16 units but 400 bytes of UTF-8, more than the 255 bytes common
    // Linux file systems allow for a name. The shortening must count bytes and still keep the
    // suffix.
    const CWideString path = ConnectionTraceFilePath(CWideString(std::u16string(200, u'\u00e9')));
    const std::filesystem::path file(path.ToUtf8());
    EXPECT_TRUE(file.filename().string().ends_with("_TraceLog.txt"));
    auto trace = CTraceFile::OpenShared(path);
    ASSERT_TRUE(trace && trace->IsOpen());
    EXPECT_EQ(trace->WriteLine(u"line"), 0u);
    EXPECT_TRUE(std::filesystem::exists(file));
    unsetenv("XDG_STATE_HOME");
}
