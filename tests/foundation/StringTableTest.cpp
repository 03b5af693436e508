/*
 * Checks a table that maps numeric ids to UTF-16 texts, first in memory and then against its text
 * file form. The in-memory tests fill a table through SetEntries and look ids up, with consecutive
 * and with mixed ids. The file tests write a file into a temporary folder, load it over a filled
 * table and see which texts changed; a load replaces texts of known ids and adds no entries. The
 * escape tests and the dump-and-reload tests hold writer and reader to the same rules, so a dumped
 * table must come back equal.
 */
#include "foundation/StringTable.h"

#include "support/TempDir.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

std::vector<StringTableEntry> Entries(std::initializer_list<std::pair<uint32_t, const char16_t*>> list)
{
    std::vector<StringTableEntry> entries;
    for (const auto& [id, text] : list) {
        entries.emplace_back(id, text);
    }
    return entries;
}

// A non-fatal EXPECT is used because the fatal ASSERT macros return without a value and so do not
// compile in a function that returns a table.
StringTable TableOf(std::initializer_list<std::pair<uint32_t, const char16_t*>> list)
{
    StringTable table;
    EXPECT_EQ(table.SetEntries(Entries(list)), 0u);
    return table;
}

// Copies the text into a string so that the tests compare characters; two char16_t pointers would
// be compared by address.
std::u16string Text(const StringTable& table, uint32_t id)
{
    return table.GetString(id);
}

} // namespace

TEST(StringTable, ConsecutiveIdsIndexDirectly)
{
    std::vector<StringTableEntry> entries;
    for (uint32_t id = 10000; id <= 10626; ++id) {
        // The number's string is a temporary that ends with this statement, so the entry must own
        // its text for the lookups below to work.
        entries.emplace_back(id, CWideString::UIntToString(id).GetBuffer());
    }
    StringTable table;
    ASSERT_EQ(table.SetEntries(entries), 0u);
    EXPECT_TRUE(table.IsLoaded());
    EXPECT_TRUE(table.HasConsecutiveIds());
    EXPECT_EQ(table.GetFirstId(), 10000u);
    EXPECT_EQ(table.GetLastId(), 10626u);
    EXPECT_EQ(Text(table, 10626), u"10626");
    EXPECT_EQ(Text(table, 10000), u"10000");
    // The ids next to both ends. With an index computed as id - 10000, 9999 would wrap around and
    // 10627 would give 627, one past the last index 626.
    EXPECT_EQ(Text(table, 9999), u"");
    EXPECT_EQ(Text(table, 10627), u"");
}

TEST(StringTable, EveryIdIsFoundWhateverTheOrder)
{
    // The first entry is not the smallest id: ids below it must still be found.
    const StringTable table = TableOf({{7, u"seven"}, {5, u"five"}, {6, u"six"}, {5, u"five again"}});
    EXPECT_FALSE(table.HasConsecutiveIds());
    // The first id is that of entry 0, although 5 is smaller, and the last id is 7 although the
    // final entry has id 5. Neither can serve as a lower or upper bound when the ids are not
    // consecutive.
    EXPECT_EQ(table.GetFirstId(), 7u);
    EXPECT_EQ(table.GetLastId(), 7u);
    uint32_t index = 99;
    ASSERT_TRUE(table.FindIndex(5, index));
    EXPECT_EQ(index, 1u); // the first entry with the id wins
    ASSERT_TRUE(table.FindIndex(6, index));
    EXPECT_EQ(index, 2u);
    EXPECT_EQ(Text(table, 6), u"six");
    EXPECT_EQ(Text(table, 7), u"seven");
    EXPECT_FALSE(table.FindIndex(4, index));
    // A failed search sets the index to 0, which is also a valid index, so callers must go by the
    // return value.
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(table.FindIndex(8, index));

    // Here the first id and the count alone would suggest the run 5, 6, 7. Direct indexing would
    // then take 6 - 5 = 1 and give "seven", so the check for consecutive ids has to look at the
    // entries in between.
    const StringTable gaps = TableOf({{5, u"five"}, {7, u"seven"}, {6, u"six"}});
    EXPECT_EQ(Text(gaps, 6), u"six");
}

TEST(StringTable, EmptyTableIsNotLoadedAndGivesEmptyTexts)
{
    StringTable table = TableOf({{1, u"one"}});
    // Setting no entries succeeds and clears what the table held before; the null pointer is
    // allowed because the count is 0.
    EXPECT_EQ(table.SetEntries(0, nullptr), 0u);
    EXPECT_FALSE(table.IsLoaded());
    EXPECT_EQ(table.GetCount(), 0u);
    // An id without an entry gives an empty text and not null, which Text() relies on when it
    // builds a string from the result.
    ASSERT_NE(table.GetString(1), nullptr);
    EXPECT_EQ(Text(table, 1), u"");
    uint32_t index = 5;
    EXPECT_FALSE(table.FindIndex(0, index));
}

TEST(StringTable, CopiesTheEntries)
{
    auto entries = Entries({{3, u"three"}});
    StringTable table;
    table.SetEntries(entries);
    entries[0].text = u"changed";
    EXPECT_EQ(Text(table, 3), u"three");
}

TEST(StringTable, GetLanguageName)
{
    EXPECT_EQ(std::u16string(GetLanguageName(0)), u"English");
    EXPECT_EQ(std::u16string(GetLanguageName(6)), u"Chinese_CHS");
    EXPECT_EQ(std::u16string(GetLanguageName(8)), u"Korean");
    EXPECT_EQ(std::u16string(GetLanguageName(13)), u"Chinese_CHT");
    EXPECT_EQ(std::u16string(GetLanguageName(15)), u"Czech");
    // Index 15 still has a name; 16 and -1 lie just outside the range and give a fixed text
    // instead of reading past the names.
    EXPECT_EQ(std::u16string(GetLanguageName(16)), u"Unknown");
    EXPECT_EQ(std::u16string(GetLanguageName(-1)), u"Unknown");
}

class StringTableFile : public ::testing::Test
{
protected:
    std::filesystem::path File(const char* name = "table.txt") const { return dir.Path() / name; }

    TempDir dir;
};

TEST_F(StringTableFile, OverrideReplacesTextsByIdAndIgnoresTheRest)
{
    // Id 0 is in the table on purpose: a malformed id that was parsed as 0 would overwrite "zero"
    // and be noticed.
    StringTable table = TableOf({{10004, u"four"}, {10005, u"five"}, {10006, u"six"}, {0, u"zero"}});
    // Blanks around an id are accepted, as in the line for 10006. The id 4294967296 is 2^32 and
    // would wrap to 0 in 32 bits, so it has to be rejected and not truncated. The last line has no
    // line end and must still be applied.
    WriteUtf16File(File(), u"10005\tHello\\tWorld\r\n"
                           u"\r\n"
                           u"99999\tnot in the table\r\n"
                           u"a line without a tab\r\n"
                           u"  10006 \tSix\t\"quoted\"  \r\n"
                           u"abc\tbad id\r\n"
                           u"-1\tnegative\r\n"
                           u"4294967296\ttoo large\r\n"
                           u"\tno id\r\n"
                           u"10004\tlast line without LF");
    // Lines that are skipped do not make the load fail; 0 is returned although most lines here
    // change nothing.
    EXPECT_EQ(table.LoadFromFile(File()), 0u);
    EXPECT_EQ(Text(table, 10005), u"Hello\tWorld");
    // A real TAB inside a text is dropped; the blanks that end a text are part of it.
    EXPECT_EQ(Text(table, 10006), u"Six\"quoted\"  ");
    EXPECT_EQ(Text(table, 10004), u"last line without LF");
    EXPECT_EQ(Text(table, 0), u"zero"); // malformed ids never fall back to id 0
    EXPECT_EQ(table.GetCount(), 4u);
    EXPECT_EQ(Text(table, 99999), u"");
}

TEST_F(StringTableFile, FilesThatCannotApply)
{
    StringTable table = TableOf({{1, u"one"}});
    EXPECT_EQ(table.LoadFromFile(File("missing.txt")), StringTable::kFail);

    // The last argument leaves out the byte order mark. Such a file is ignored but counts as
    // success, unlike a missing one, so the text of id 1 stays "one" below.
    WriteUtf16File(File("nobom.txt"), u"1\tchanged\r\n", false);
    EXPECT_EQ(table.LoadFromFile(File("nobom.txt")), 0u);
    WriteUtf16File(File("short.txt"), u"", false);
    EXPECT_EQ(table.LoadFromFile(File("short.txt")), 0u);
    EXPECT_EQ(Text(table, 1), u"one");

    std::filesystem::create_directory(File("folder.txt"));
    EXPECT_EQ(table.LoadFromFile(File("folder.txt")), StringTable::kFail);

    WriteUtf16File(File(), u"1\tchanged\r\n");
    // With no entries there is nothing to override, so even a well-formed file is a failure and
    // leaves the table unloaded.
    StringTable empty;
    EXPECT_EQ(empty.LoadFromFile(File()), StringTable::kFail);
    EXPECT_FALSE(empty.IsLoaded());
}

TEST_F(StringTableFile, OverlongLinesAreSkipped)
{
    StringTable table = TableOf({{1, u"one"}, {2, u"two"}});
    // The reader must drop the whole overlong line, including the part beyond its limit, and find
    // the next line start; otherwise the text of id 2 would be lost as well.
    std::u16string content = u"1\t" + std::u16string(StringTable::kMaxFileLineLength + 10, u'x') + u"\r\n";
    content += u"2\tsecond\r\n";
    WriteUtf16File(File(), content);
    EXPECT_EQ(table.LoadFromFile(File()), 0u);
    EXPECT_EQ(Text(table, 1), u"one");
    EXPECT_EQ(Text(table, 2), u"second");
}

TEST_F(StringTableFile, DumpWritesTheFileForm)
{
    const StringTable table = TableOf({{7, u"say \"hi\""}, {5, u"a\tb\r\nc"}, {6, u"C:\\Data"}});
    ASSERT_TRUE(table.DumpToFile(File()));
    // Lines come in table order (7, 5, 6), not sorted by id. The backslash in C:\Data stays single
    // because D does not form an escape.
    EXPECT_EQ(ReadUtf16File(File()), u"\uFEFF7\tsay \\\"hi\\\"\r\n5\ta\\tb\\r\\nc\r\n6\tC:\\Data\r\n");
    // The mark FF FE and then 37 00 for the digit 7 show little-endian order. The literal is split
    // because \xFE7 would be read as one hex escape, and the length 4 is given because the text
    // contains a zero byte.
    EXPECT_EQ(ReadFileBytes(File()).substr(0, 4), std::string("\xFF\xFE"
                                                              "7\0",
                                                              4));
    EXPECT_FALSE(std::filesystem::exists(File("table.txt.tmp")));
}

TEST_F(StringTableFile, DumpFailures)
{
    const StringTable table = TableOf({{1, u"one"}});
    EXPECT_FALSE(table.DumpToFile(dir.Path() / "missing" / "table.txt"));
    EXPECT_FALSE(table.DumpToFile(std::filesystem::path()));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "missing"));
}

TEST_F(StringTableFile, EveryTextSurvivesADumpAndAReload)
{
    const std::vector<std::u16string> texts = {
        u"plain",
        u"C:\\new\\table",        // backslash before letters that are escapes
        u"ends with \\",          // trailing backslash
        u"\\\\server\\share",     // a run of backslashes
        u"tab\there, cr\r, lf\n", // control characters
        u"say \"hi\"",            // quotes
        u"\\\"",                  // backslash before a quote
        u"\\\t\\\n\\\r",          // backslash before control characters
        u"\\\\n and \\\\\\t",     // runs before escape letters
        u"\\x \\d \\\\ \\",       // backslashes before other characters
        u"µS/cm °C ® \u00A9",     // non-ASCII
        u"\n leading line break",
        u"Name: ",                // translated rows end with blanks
        u"  blanks at both ends  ",
        u" ",
    };
    std::vector<StringTableEntry> entries;
    std::vector<StringTableEntry> placeholders;
    for (uint32_t i = 0; i < texts.size(); ++i) {
        // Ids count down from 100 to 86, so the reload cannot rely on consecutive ids and must
        // find each line's entry by searching.
        entries.emplace_back(100 - i, texts[i].c_str());
        // A text that the reload failed to replace would remain "placeholder" and break the
        // comparison at the end.
        placeholders.emplace_back(100 - i, u"placeholder");
    }
    StringTable table;
    table.SetEntries(entries);
    ASSERT_TRUE(table.DumpToFile(File()));

    StringTable reloaded;
    reloaded.SetEntries(placeholders);
    ASSERT_EQ(reloaded.LoadFromFile(File()), 0u);
    EXPECT_EQ(reloaded.GetEntries(), table.GetEntries());
}

TEST(StringTableEscapes, PlainBackslashesAreWrittenAndReadAsTheyStand)
{
    // A run of backslashes is doubled when what follows would turn its last one into an escape,
    // and is otherwise left alone. So C:\new gets two, because \n would be a line feed, while
    // C:\Data and a final backslash stay. Two backslashes before t become four.
    struct Case
    {
        std::u16string text;
        std::u16string escaped;
    };
    const Case cases[] = {
        {u"C:\\Data\\Sites", u"C:\\Data\\Sites"},
        {u"\\\\server", u"\\\\server"},
        {u"C:\\new", u"C:\\\\new"},
        {u"a\\", u"a\\"},
        {u"\\\"", u"\\\\\\\""},
        {u"q\"", u"q\\\""},
        {u"\t\n\r", u"\\t\\n\\r"},
        {u"\\\\t", u"\\\\\\\\t"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeStringTableText(c.text), c.escaped);
        EXPECT_EQ(UnescapeStringTableText(c.escaped), c.text);
    }
}

TEST(StringTableEscapes, FilesOfOlderVersionsReadAsBefore)
{
    // Such files escape TAB, LF, CR and quotes but write every backslash as it stands.
    EXPECT_EQ(UnescapeStringTableText(u"Line one\\nLine two"), u"Line one\nLine two");
    EXPECT_EQ(UnescapeStringTableText(u"\\\"%s\\\" exists"), u"\"%s\" exists");
    // Neither \D nor \x is an escape, so both characters are kept. The same goes for a pair of
    // backslashes before s and for one at the very end.
    EXPECT_EQ(UnescapeStringTableText(u"C:\\Data\\x"), u"C:\\Data\\x");
    EXPECT_EQ(UnescapeStringTableText(u"\\\\server\\share"), u"\\\\server\\share");
    EXPECT_EQ(UnescapeStringTableText(u"end\\"), u"end\\");
}

// The file content is passed as a string_view because a plain literal would end at the zero unit
// that starts the text of id 2.
TEST_F(StringTableFile, AnEmptyTextOverridesNothingAndADumpReadsBackTheSame)
{
    using namespace std::string_view_literals;
    StringTable table = TableOf({{1, u"one"}, {2, u"two"}, {3, u""}});
    // A line that ends at its TAB, and a text that is empty once read (it ends at a zero unit).
    WriteUtf16File(File(), u"1\t\r\n2\t\0rest\r\n3\t\r\n"sv);
    ASSERT_EQ(table.LoadFromFile(File()), 0u);
    EXPECT_EQ(Text(table, 1), u"one");
    EXPECT_EQ(Text(table, 2), u"two");
    EXPECT_EQ(Text(table, 3), u"");

    ASSERT_TRUE(table.DumpToFile(File("dump.txt")));
    // The dump holds an empty text for id 3, which overrides nothing on reload. The tables come
    // out equal because the new one starts with the same empty text, as a table of built-in texts
    // would.
    StringTable reloaded = TableOf({{1, u"one"}, {2, u"two"}, {3, u""}});
    ASSERT_EQ(reloaded.LoadFromFile(File("dump.txt")), 0u);
    EXPECT_EQ(reloaded.GetEntries(), table.GetEntries());
}
