/*
 * Pins the order, the ids and sample texts of the built-in message and system string tables, then
 * checks the lookups, dumps and overrides that work on them. The first tests read the arrays
 * directly; the fixture tests select a language, look texts up, dump the selected table into the
 * fixture's directory and load it again. Both tables keep a few ids out of ascending order, so
 * position and id differ, and much of the checking guards that difference. Selected tables are
 * shared state, so each test selects its language before it reads.
 */
#include "texts/Texts.h"

#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextTables.h"

#include "TextTableSandbox.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Keeps the table's order and any duplicates, so one result serves both the order check and,
// copied into a set, the uniqueness check.
std::vector<uint32_t> IdsOf(std::span<const StringTableEntry> entries)
{
    std::vector<uint32_t> ids;
    for (const StringTableEntry& e : entries) {
        ids.push_back(e.id);
    }
    return ids;
}

} // namespace

TEST(BuiltInTexts, EnglishSystemTableHoldsEveryIdOnceInTheCommonOrder)
{
    const auto entries = SystemStringTable_English();
    // Stops here on a wrong count, because front() and back() need at least one entry.
    ASSERT_EQ(entries.size(), kSystemStringCount);
    EXPECT_EQ(entries.front().id, 10000u);
    EXPECT_EQ(entries.back().id, 10626u);
    const std::vector<uint32_t> ids = IdsOf(entries);
    const std::set<uint32_t> unique(ids.begin(), ids.end());
    // 627 distinct ids between 10000 and 10626 leave no gap, as 10626 - 10000 + 1 = 627.
    EXPECT_EQ(unique.size(), 627u);
    EXPECT_EQ(*unique.begin(), 10000u);
    EXPECT_EQ(*unique.rbegin(), 10626u);

    // Ascending, except that the names of sensor types 46 and 47 follow those of type 45.
    std::vector<uint32_t> expected;
    // The runs add up to the whole table: 252 ids, then 2, 46, 2, 318 and 7 make 627.
    for (uint32_t id = 10000; id <= 10251; ++id) {
        expected.push_back(id);
    }
    expected.insert(expected.end(), {10616, 10617});
    for (uint32_t id = 10252; id <= 10297; ++id) {
        expected.push_back(id);
    }
    expected.insert(expected.end(), {10618, 10619});
    for (uint32_t id = 10298; id <= 10615; ++id) {
        expected.push_back(id);
    }
    for (uint32_t id = 10620; id <= 10626; ++id) {
        expected.push_back(id);
    }
    EXPECT_EQ(ids, expected);

    for (const StringTableEntry& e : entries) {
        const std::u16string_view text = e.text.View();
        // An assertion rather than an expectation: front() and back() below are undefined on an
        // empty view.
        ASSERT_FALSE(text.empty()) << e.id;
        EXPECT_EQ(text.find_first_of(u"\t\r\n\""), std::u16string_view::npos) << e.id;
        EXPECT_NE(text.front(), u' ') << e.id;
        EXPECT_NE(text.back(), u' ') << e.id;
    }
}

TEST(BuiltInTexts, EnglishMessageTableHoldsEveryIdOnceInSlotOrder)
{
    const auto entries = MessageStrings_English();
    ASSERT_EQ(entries.size(), kMessageStringCount);
    EXPECT_EQ(entries.front().id, 0u);
    EXPECT_EQ(entries.back().id, 1373u);
    const std::vector<uint32_t> ids = IdsOf(entries);
    for (uint32_t slot = 0; slot < 1374; ++slot) {
        // Id 1371 sits in slot 1324 and pushes ids 1324 to 1370 one slot down: slot 1325 holds
        // 1324 and slot 1371 holds 1370. From slot 1372 on, slot and id agree again. The loop
        // stops at the first mismatch, since one shifted entry would make the following slots fail
        // too.
        const uint32_t expected = slot < 1324 ? slot : slot == 1324 ? 1371 : slot <= 1371 ? slot - 1 : slot;
        ASSERT_EQ(ids[slot], expected) << "slot " << slot;
    }
    for (const StringTableEntry& e : entries) {
        // Asks only that a text is present; unlike system texts, messages may begin with blanks or
        // contain line breaks and tabs, as the samples below show.
        EXPECT_FALSE(e.text.IsNull()) << e.id;
    }
}

TEST(BuiltInTexts, EveryLanguageIndexHasItsArrays)
{
    // Message arrays come back full even for indexes outside 0 to 16, here -1 and 99.
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, -1, 99}) {
        EXPECT_EQ(GetBuiltInMessageStrings(index).size(), 1374u) << index;
    }
    for (const int index : {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14}) {
        EXPECT_EQ(GetBuiltInSystemStrings(index).size(), 627u) << index;
    }
    // These languages have messages but no system texts: the result is an empty array, not another
    // language's.
    for (const int index : {8, 9, 10, 11, 15, 16, -1}) {
        EXPECT_TRUE(GetBuiltInSystemStrings(index).empty()) << index;
    }
}

TEST(BuiltInTexts, SampleTextsStandAsWritten)
{
    struct Case
    {
        uint32_t id;
        std::u16string text;
    };
    // Ids up to 1373 are looked up in the message table and those from 10000 in the system table,
    // through the same call. The samples include leading blanks, tabs, both kinds of line break,
    // format specifiers and characters beyond ASCII, where a copying slip would show.
    const Case cases[] = {
        // messages
        {0, u"Invalid"},
        {4, u"\nThe latitude value set in the device does not matches with the latitude value stored in the "
            u"database."},
        {19, u"Used Battery = %d %%"},
        {122, u" Disabled"},
        {149, u"Select an option under \"Do you want to\"."},
        {269, u"                 Interval:"},
        {348,
         u" %sOperating System:\r\n\t%s\r\n\t%s\r\n\r\n Hardware:\r\n\tTotal Memory: %I64uKB\r\n\tFree Disk "
         u"Space: %I64uKB"},
        {440, u"\n E: Sensor High Alarm"},
        {566, u"Pellix\u00AE P5"},
        {586,
         u"The device site does not match the site database.\nClick Yes to update the database.\nClick No to "
         u"update the device.\nClick Cancel to do nothing."},
        {713, u"Coordinates: %s\u00BA %s, %s\u00BA %s, %s %s"},
        {722,
         u"Connection Name: %s (Site: %s)\n   Device Address: %d\n          Retries: %d\nTransmission Mode: "
         u"%s\n\n  Connection Type: %s\n             Port: %d\n             Baud: %s\n        Data Bits: "
         u"%s\n      Parity Bits: %s\n        Stop Bits: %s\n              DTR: %s\n              RTS: %s"},
        {871, u"Connection Type: %s\n                IP: %s\n              Port: %d\n              Mode: %s"},
        {934, u"Update\nDevice"},
        {1026, u"   Download all data"},
        {1203,
         u"The maximum communication rate is limited by the length of the cable.\nIf the rate is too high, "
         u"you may lose communication with your device."},
        {1224, u"Site &Note...\tCtrl+Alt+S"},
        {1299, u"  Zero the Level/Pressure sensor"},
        {1329, u"Or\n%d and %d milliseconds."},
        {1371, u"Specific gravity is derived from measured water density."},
        {1373, u"Help documentation needs to be installed."},
        // system texts
        {10000, u"Date"},
        {10114, u"Time Stamp(UTC)"},
        {10174, u"Level reference:"},
        {10238, u"Pressure/Temp  PSIA (30m/100ft)"},
        {10298, u"Baro-Adj Calc"},
        {10371, u"millimeters of Mercury (0\u00B0C)"},
        {10385, u"\u00B5S/cm"},
        {10601, u"Atmospheres"},
        {10616, u"pH"},
        {10617, u"ORP"},
        {10045, u"Unknown"},
        {10592, u"ISO 7888 (DIN EN 27888)"},
        {10604, u"Pressure sensor reset to factory calibration (offset = 0.0)."},
        {10625, u"Unknown"},
        {10626, u"Replace cap"},
    };
    // This test does not use the fixture, so it installs the tables and sets the host itself. Both
    // tables are selected first because the cases draw on both.
    InstallBuiltInTextTables();
    SetTextTableHost(nullptr);
    ASSERT_EQ(SelectMessageStringTable(0), 0u);
    ASSERT_EQ(LoadSystemStringOverride(0), 0u);
    for (const Case& c : cases) {
        EXPECT_EQ(std::u16string(GetTableTextBuffer(c.id)), c.text) << c.id;
    }
}

using BuiltInTextTables = SelectedTextTables;

TEST_F(BuiltInTextTables, MessageLookupsFollowTheSlotOrder)
{
    for (const int index : {0, 8, 9, 10, 11, 15, 16, -1, 99, 1, 7, 12, 14}) {
        ASSERT_EQ(SelectMessageStringTable(index), 0u) << index;
        const StringTable& table = GetMessageStringTable();
        EXPECT_EQ(table.GetCount(), 1374u);
        EXPECT_EQ(table.GetFirstId(), 0u);
        EXPECT_EQ(table.GetLastId(), 1373u);
        // Count and range alone would fit an ascending table, as 1373 - 0 + 1 = 1374; only the
        // order tells that an id cannot serve as an index.
        EXPECT_FALSE(table.HasConsecutiveIds());
    }
    ASSERT_EQ(SelectMessageStringTable(0), 0u);
    EXPECT_EQ(std::u16string(GetMessageString(1371).View()),
              u"Specific gravity is derived from measured water density.");
    // Id 1324 lives in slot 1325. A lookup that used the id as an index would return the text of
    // 1371 instead.
    EXPECT_EQ(std::u16string(GetMessageString(1324).View()),
              std::u16string(MessageStrings_English()[1325].text.View()));
    // Just past the last id, further on, just below the system range, and the largest 32-bit
    // value: each gives an empty text.
    for (const uint32_t id : {1374u, 1375u, 9999u, 4294967295u}) {
        EXPECT_TRUE(GetMessageString(id).IsEmpty()) << id;
    }
}

TEST_F(BuiltInTextTables, MessageDumpListsTheSlotOrderAndReloadsUnchanged)
{
    ASSERT_EQ(SelectMessageStringTable(0), 0u);
    ASSERT_TRUE(DumpMessageStringTable());
    const auto lines = DumpLines(dir.Path() / kMessageStringTableFileName);
    ASSERT_EQ(lines.size(), 1374u);
    EXPECT_EQ(lines[0], u"0\tInvalid");
    const std::vector<std::u16string> middle(lines.begin() + 1322, lines.begin() + 1327);
    std::vector<std::u16string> ids;
    for (const auto& line : middle) {
        ids.push_back(IdOfLine(line));
    }
    EXPECT_EQ(ids, (std::vector<std::u16string>{u"1322", u"1323", u"1371", u"1324", u"1325"}));
    EXPECT_EQ(IdOfLine(lines[1371]), u"1370");
    EXPECT_EQ(IdOfLine(lines[1372]), u"1372");
    EXPECT_EQ(lines[1373], u"1373\tHelp documentation needs to be installed.");
    // A line break inside a text is dumped as a backslash and an n, and a quote gets a backslash,
    // so each entry stays on one line of the file.
    EXPECT_EQ(lines[4],
              u"4\t\\nThe latitude value set in the device does not matches with the latitude value "
              u"stored in the database.");
    EXPECT_EQ(lines[149], u"149\tSelect an option under \\\"Do you want to\\\".");

    // Given back as the override file, the dump changes no text.
    ASSERT_EQ(SelectMessageStringTable(0), 0u);
    const std::vector<StringTableEntry> builtIn(MessageStrings_English().begin(),
                                                MessageStrings_English().end());
    EXPECT_EQ(std::vector<StringTableEntry>(GetMessageStringTable().GetEntries().begin(),
                                            GetMessageStringTable().GetEntries().end()),
              builtIn);
    EXPECT_TRUE(host->boxes.empty());
}

TEST_F(BuiltInTextTables, SystemDumpListsTheCommonOrderAndReloadsUnchanged)
{
    ASSERT_EQ(LoadSystemStringOverride(0), 0u);
    // The reference is kept across the loads below, so the later checks through it see the table
    // as those loads leave it.
    const StringTable& table = GetSystemStringTable();
    EXPECT_EQ(table.GetCount(), 627u);
    EXPECT_EQ(table.GetFirstId(), 10000u);
    EXPECT_EQ(table.GetLastId(), 10626u);
    EXPECT_FALSE(table.HasConsecutiveIds());
    // A language without system texts fails to load, and the count checked afterwards is still
    // that of the table loaded before.
    for (const int index : {8, 9, 10, 11, 15, 16}) {
        EXPECT_EQ(LoadSystemStringOverride(index), StringTable::kFail) << index;
    }
    EXPECT_EQ(table.GetCount(), 627u);

    ASSERT_TRUE(DumpSystemStringTable());
    const auto lines = DumpLines(dir.Path() / kSystemStringTableFileName);
    ASSERT_EQ(lines.size(), 627u);
    EXPECT_EQ(lines[0], u"10000\tDate");
    EXPECT_EQ(lines[252], u"10616\tpH");
    EXPECT_EQ(lines[254], u"10252\tBaro-Adjustment Calc");
    EXPECT_EQ(lines[626], u"10626\tReplace cap");

    ASSERT_EQ(LoadSystemStringOverride(0), 0u);
    const std::vector<StringTableEntry> builtIn(SystemStringTable_English().begin(),
                                                SystemStringTable_English().end());
    EXPECT_EQ(std::vector<StringTableEntry>(table.GetEntries().begin(), table.GetEntries().end()), builtIn);
    EXPECT_TRUE(host->boxes.empty());
}

TEST_F(BuiltInTextTables, OverrideChangesOnlyTheIdsItNames)
{
    // The files must be in place before the tables are loaded. Each names one known id and one
    // just outside its table: 9999 lies below the first system id, 1374 above the last message id.
    WriteUtf16File(dir.Path() / kSystemStringTableFileName, u"10045\tUnbekannt\r\n9999\tnothing\r\n");
    WriteUtf16File(dir.Path() / kMessageStringTableFileName, u"41\tD'accord\r\n1374\tnothing\r\n");
    ASSERT_EQ(LoadSystemStringOverride(5), 0u);
    ASSERT_EQ(SelectMessageStringTable(5), 0u);
    EXPECT_EQ(std::u16string(GetSystemString(10045)), u"Unbekannt");
    // Ids 10045 and 10625 share the same English text; changing one leaves the other, so an
    // override goes by id and not by text.
    EXPECT_EQ(std::u16string(GetSystemString(10625)), u"Unknown");
    EXPECT_EQ(std::u16string(GetSystemString(9999)), u"");
    EXPECT_EQ(std::u16string(GetMessageString(41).View()), u"D'accord");
    EXPECT_EQ(std::u16string(GetMessageString(42).View()), u"Abbrechen");
    // The unknown ids add no entry: both counts stay as built in.
    EXPECT_EQ(GetMessageStringTable().GetCount(), 1374u);
    EXPECT_EQ(GetSystemStringTable().GetCount(), 627u);
}
