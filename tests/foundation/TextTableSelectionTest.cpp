/*
 * Checks how the message table and the system text table are chosen for a language, overridden
 * from a file and dumped to one. Small arrays replace the built-in texts, and a recording host
 * supplies the folder and collects the message boxes, so the tests can see what a user would be
 * asked or told. A selection first takes the language's array and then applies the override file
 * if there is one. Tables and host are shared by the whole process, so tests select a language
 * before they look anything up, and the first-lookup tests run in a process of their own.
 */
#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextTables.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Small stand-ins for the built-in arrays: English for every index but 2 (messages); system texts only
// for 0 and 2.
std::span<const StringTableEntry> FakeMessages(int languageIndex)
{
    // Static because the returned span points into the vector, which must outlive the call. The
    // ids run 0, 1, 3, 2, so they are not consecutive and dumps can show that the order of the
    // array is kept.
    static const std::vector<StringTableEntry> english = {
        {0, u"Invalid"}, {1, u"one"}, {3, u"three"}, {2, u"two"}};
    static const std::vector<StringTableEntry> french = {{0, u""}, {1, u"un"}, {3, u"trois"}, {2, u"deux"}};
    return languageIndex == 2 ? french : english;
}

std::span<const StringTableEntry> FakeSystem(int languageIndex)
{
    static const std::vector<StringTableEntry> english = {{10000, u"Date"}, {10002, u"pH"}, {10001, u"Time"}};
    static const std::vector<StringTableEntry> french = {{10000, u"Date"}, {10002, u"pH"}, {10001, u"Heure"}};
    if (languageIndex == 0) {
        return english;
    }
    // An empty span means that the language has no system table; selecting such a language must
    // fail.
    return languageIndex == 2 ? french : std::span<const StringTableEntry>();
}

// Copies the text within the statement, so the result does not depend on the object
// GetMessageString returns.
std::u16string Message(uint32_t id)
{
    return std::u16string(GetMessageString(id).View());
}

} // namespace

class TextTableSelection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBuiltInMessageStringTables(&FakeMessages);
        SetBuiltInSystemStringTables(&FakeSystem);
        SetTextTableHost(host);
    }
    // Detaches the host, which is registered for the whole process, before the fixture's folder is
    // removed.
    void TearDown() override { SetTextTableHost(nullptr); }

    std::filesystem::path MessageFile() const { return dir.Path() / "VelmoraStringTable.txt"; }
    std::filesystem::path SystemFile() const { return dir.Path() / "SystemStringTable.txt"; }

    // Declared before host, whose constructor takes this folder's path.
    TempDir dir;
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};

TEST_F(TextTableSelection, MessageSelectionTakesTheArrayThenTheOverride)
{
    EXPECT_EQ(SelectMessageStringTable(2), 0u);
    EXPECT_EQ(Message(2), u"deux");
    EXPECT_EQ(Message(0), u"");
    EXPECT_EQ(Message(4), u"");

    // Id 7 has no built-in entry, so its line is ignored and the count stays at 4 below.
    WriteUtf16File(MessageFile(), u"2\tDEUX\r\n7\tnot there\r\n");
    EXPECT_EQ(SelectMessageStringTable(2), 0u);
    EXPECT_EQ(Message(2), u"DEUX");
    EXPECT_EQ(Message(3), u"trois");
    EXPECT_EQ(GetMessageStringTable().GetCount(), 4u);

    // A new selection starts again from the built-in texts.
    std::filesystem::remove(MessageFile());
    EXPECT_EQ(SelectMessageStringTable(2), 0u);
    EXPECT_EQ(Message(2), u"deux");
    // The array function gives English for index 8, so the French texts of the selection before
    // must be gone.
    EXPECT_EQ(SelectMessageStringTable(8), 0u);
    EXPECT_EQ(Message(2), u"two");
    EXPECT_TRUE(host->boxes.empty());
}

// The dumps name the language they were written in and apply to that language only; a file without that
// line applies to every language.
TEST_F(TextTableSelection, DumpsApplyOnlyToTheLanguageTheyWereWrittenIn)
{
    SelectMessageStringTable(2);
    LoadSystemStringOverride(2);
    ASSERT_TRUE(DumpMessageStringTable());
    ASSERT_TRUE(DumpSystemStringTable());
    // The empty text of id 0 is still written, as an id and a TAB with nothing after it.
    EXPECT_TRUE(ReadUtf16File(MessageFile()).starts_with(u"\uFEFFLanguage: French\r\n0\t\r\n1\tun\r\n"));
    EXPECT_TRUE(ReadUtf16File(SystemFile()).starts_with(u"\uFEFFLanguage: French\r\n10000\tDate\r\n"));

    struct Case
    {
        std::u16string_view messages;
        std::u16string_view system;
        // The language being selected, which need not be the one named in the files; 2 is French
        // and 0 English.
        int languageIndex;
        std::u16string_view message1;
        std::u16string_view system10001;
    };
    // A file for another language is passed over as a whole, so English keeps "one" and "Time".
    // Extra blanks around the name or an empty line before it do not hide the language line.
    // Further down in the file it has no meaning and is skipped like other lines without a TAB.
    const Case cases[] = {
        // As dumped in French, with a translator's edit.
        {u"Language: French\r\n1\tUN\r\n", u"Language: French\r\n10001\tHEURE\r\n", 2, u"UN", u"HEURE"},
        {u"Language: French\r\n1\tUN\r\n", u"Language: French\r\n10001\tHEURE\r\n", 0, u"one", u"Time"},
        {u"  Language:  French \r\n1\tUN\r\n", u"\r\nLanguage: French\r\n10001\tHEURE\r\n", 0, u"one",
         u"Time"},
        // Without the line, or with it anywhere but first, a file applies to every language.
        {u"1\tUN\r\n", u"10001\tHEURE\r\n", 0, u"UN", u"HEURE"},
        {u"1\tUN\r\nLanguage: French\r\n", u"10001\tHEURE\r\nLanguage: French\r\n", 0, u"UN", u"HEURE"},
        {u"Language: English\r\n1\tUN\r\n", u"Language: English\r\n10001\tHEURE", 0, u"UN", u"HEURE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.languageIndex << " " << CWideString(c.messages).ToUtf8());
        WriteUtf16File(MessageFile(), c.messages);
        WriteUtf16File(SystemFile(), c.system);
        // Returns 0 even when the file is meant for another language: that is not an error and
        // shows no box.
        EXPECT_EQ(SelectMessageStringTable(c.languageIndex), 0u);
        EXPECT_EQ(LoadSystemStringOverride(c.languageIndex), 0u);
        EXPECT_EQ(Message(1), c.message1);
        EXPECT_EQ(std::u16string(GetSystemString(10001)), c.system10001);
    }
    EXPECT_TRUE(host->boxes.empty());
}

TEST_F(TextTableSelection, FailedMessageOverrideIsReportedAndKeepsTheBuiltInTexts)
{
    std::filesystem::create_directory(MessageFile()); // exists, but cannot be read as a file
    EXPECT_EQ(SelectMessageStringTable(0), StringTable::kFail);
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, u"Failed to override Velmora 5 string table from file.");
    EXPECT_EQ(host->boxes[0].caption, u"String Table Error");
    EXPECT_TRUE(host->boxes[0].warning);
    // The array was taken before the override was tried, so the lookup still works although the
    // selection reported failure.
    EXPECT_EQ(Message(1), u"one");
}

TEST_F(TextTableSelection, MessageDumpAsksBeforeOverwriting)
{
    SelectMessageStringTable(0);
    ASSERT_TRUE(DumpMessageStringTable());
    EXPECT_TRUE(host->boxes.empty());
    EXPECT_EQ(ReadUtf16File(MessageFile()),
              u"\uFEFFLanguage: English\r\n0\tInvalid\r\n1\tone\r\n3\tthree\r\n2\ttwo\r\n");

    // Replaces the dump with content that can be told apart from it, to see whether the next call
    // leaves it alone.
    WriteUtf16File(MessageFile(), u"1\tmine\r\n");
    // The host answers no unless told otherwise. A refusal returns false like a failure, but the
    // question is the only box and the file keeps its content.
    EXPECT_FALSE(DumpMessageStringTable());
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_TRUE(host->boxes[0].question);
    EXPECT_EQ(host->boxes[0].text, u"Dumping string table - file already exists.  Overwrite?");
    EXPECT_EQ(ReadUtf16File(MessageFile()), u"\uFEFF1\tmine\r\n");

    host->answerYes = true;
    EXPECT_TRUE(DumpMessageStringTable());
    EXPECT_EQ(ReadUtf16File(MessageFile()),
              u"\uFEFFLanguage: English\r\n0\tInvalid\r\n1\tone\r\n3\tthree\r\n2\ttwo\r\n");
}

TEST_F(TextTableSelection, MessageDumpFailureIsReported)
{
    SelectMessageStringTable(0);
    // Nothing exists at the new path, so no question comes first and the single box is the failure
    // warning.
    host->folder = dir.Path() / "missing";
    EXPECT_FALSE(DumpMessageStringTable());
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, u"Failed to dump string table");
    EXPECT_TRUE(host->boxes[0].warning);
}

TEST_F(TextTableSelection, FirstMessageLookupSelectsEnglishWithTheOverride)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: nothing selected yet
    WriteUtf16File(MessageFile(), u"3\tTHREE\r\n");
    // The checks run in the child process, where a failed EXPECT would not reach this one, so the
    // outcome is passed on as the exit code. Asking for the table must not load it; the first text
    // lookup does, and it picks up the override for id 3.
    EXPECT_EXIT(
        {
            const bool before = !GetMessageStringTable().IsLoaded();
            const bool ok = before && Message(1) == u"one" && Message(3) == u"THREE";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TextTableSelection, SystemSelectionOverrideAndLanguagesWithoutTable)
{
    EXPECT_EQ(LoadSystemStringOverride(2), 0u);
    EXPECT_EQ(std::u16string(GetSystemString(10001)), u"Heure");

    // Id 9999 is not in the system table, so its line adds nothing and the lookup below gives an
    // empty text.
    WriteUtf16File(SystemFile(), u"10001\tZeit\r\n9999\tnothing\r\n");
    EXPECT_EQ(LoadSystemStringOverride(0), 0u);
    EXPECT_EQ(std::u16string(GetSystemString(10001)), u"Zeit");
    EXPECT_EQ(std::u16string(GetSystemString(9999)), u"");
    EXPECT_EQ(std::u16string(GetSystemString(4294967295u)), u"");

    // No table for the language: failure, and the table keeps what it had.
    std::filesystem::remove(SystemFile());
    // Index 15 has a language name but no system table here. The call must fail before it touches
    // the table, so even the overridden "Zeit" survives, and no box is shown.
    EXPECT_EQ(LoadSystemStringOverride(15), StringTable::kFail);
    EXPECT_EQ(std::u16string(GetSystemString(10001)), u"Zeit");
    EXPECT_EQ(GetSystemStringTable().GetCount(), 3u);
    EXPECT_TRUE(host->boxes.empty());
}

TEST_F(TextTableSelection, FailedSystemOverrideNamesTheFile)
{
    std::filesystem::create_directory(SystemFile());
    EXPECT_EQ(LoadSystemStringOverride(0), StringTable::kFail);
    ASSERT_EQ(host->boxes.size(), 1u);
    // Unlike the message table's warning, this one ends with the full path of the file.
    EXPECT_EQ(host->boxes[0].text, u"Failed to override system string table from file:\n" +
                                       std::u16string(PathToWideString(SystemFile()).View()));
    EXPECT_EQ(host->boxes[0].caption, u"System String Table Error");
    EXPECT_EQ(std::u16string(GetSystemString(10000)), u"Date");
}

TEST_F(TextTableSelection, SystemDump)
{
    LoadSystemStringOverride(0);
    ASSERT_TRUE(DumpSystemStringTable());
    EXPECT_EQ(ReadUtf16File(SystemFile()),
              u"\uFEFFLanguage: English\r\n10000\tDate\r\n10002\tpH\r\n10001\tTime\r\n");

    // The path is the one the first dump used, so the file exists and the question comes up; the
    // host's default no makes the call fail.
    EXPECT_FALSE(DumpSystemStringTable(SystemFile()));
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_EQ(host->boxes[0].text, u"Dumping system string table - file already exists.  Overwrite?");
    EXPECT_EQ(host->boxes[0].caption, u"System String Table");

    // The target's folder does not exist, so there is no file to ask about and the second box
    // reports the failure.
    EXPECT_FALSE(DumpSystemStringTable(dir.Path() / "missing" / "x.txt"));
    ASSERT_EQ(host->boxes.size(), 2u);
    EXPECT_EQ(host->boxes[1].text, u"Failed to dump system string table");
    EXPECT_EQ(host->boxes[1].caption, u"System String Table");
}

TEST_F(TextTableSelection, FirstSystemLookupFallsBackToEnglish)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Runs in a fresh process because the case needs a system table that was never loaded. The
    // failed selection must leave it that way, or the lookup would not go on to load English.
    EXPECT_EXIT(
        {
            // Korean has no system table; the first lookup then loads English.
            const bool failed = LoadSystemStringOverride(8) == StringTable::kFail;
            const bool ok = failed && std::u16string(GetSystemString(10001)) == u"Time";
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(TextTableSelection, AnyTextById)
{
    SelectMessageStringTable(0);
    LoadSystemStringOverride(0);
    // One call serves both tables: id 1 is found among the messages and 10002 among the system
    // texts. Ids that have no entry, such as 9999 and 5, give an empty text.
    EXPECT_EQ(std::u16string(GetTableText(1).View()), u"one");
    EXPECT_EQ(std::u16string(GetTableTextBuffer(10002)), u"pH");
    EXPECT_EQ(std::u16string(GetTableTextBuffer(9999)), u"");
    EXPECT_EQ(std::u16string(GetTableTextBuffer(5)), u"");
}
