/*
 * Holds the Russian and Japanese message tables to the English one, row by row. One facts record
 * per language drives the plain tests, which fetch the table through the record's function
 * pointer, work out which ids show some trait, and compare that set with the listed ids. Because
 * whole sets are compared, an unlisted row with the trait fails and so does a listed row that has
 * lost it. The fixture tests instead go through the selected table, so they must call
 * SelectMessageStringTable before reading, formatting or dumping any text.
 */
#include "texts/Texts.h"

#include "foundation/MessageStringTable.h"
#include "foundation/TextFormat.h"
#include "foundation/TextTables.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include "TextTableChecks.h"
#include "TextTableSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

// The Russian and Japanese message tables against the facts each table must keep. Lists are written as
// id ranges; a list left out (std::nullopt) is not known whole for that language and is not checked.

namespace {

// A row pinned to its exact text. The text is only a view, which is sound for the string literals
// used here; a view of a temporary string would dangle, since the list holding it is static.
struct RuJaQuotedRow
{
    uint32_t id;
    std::u16string_view text;
};

// The records are filled by position, and many neighbouring members have the same string type.
// Swapping two lists, or inserting a member in the middle, can still compile while handing ids to
// the wrong check, so keep the member order and both initializers in step.
struct RuJaFacts
{
    const char* name;
    // The number that picks this language in both GetBuiltInMessageStrings and
    // SelectMessageStringTable, so it has to belong to the same language as the table pointer
    // beside it.
    int languageIndex;
    std::span<const StringTableEntry> (*table)();
    std::string_view emptyRows;
    std::string_view englishRows; // the English text as it stands
    // A second figure for the same list, typed apart from the ranges: Russian "1367-1373" must
    // come to 7 ids. It catches a table and its range list being changed together by accident.
    size_t englishRowCount;
    std::string_view tabbedEnglishRows; // a tab, then the English text
    size_t tabbedEnglishRowCount;
    // Leaving this one out is still checked: the leading-tab test then expects that no row at all
    // begins with a tab, and Body hands texts back untouched.
    std::optional<std::string_view> rowsWithoutLeadingTab; // for a table whose rows begin with a tab
    std::string_view placeholderExceptions;                // besides the title tokens 787 to 793
    std::string_view fewerLineFeedRows;                    // no row holds more than the English one
    // Judged after the table's own tab is taken off, so Russian row 252, a tab followed by four
    // blanks, belongs in the list.
    std::optional<std::string_view> rowsWithLeadingBlank;
    std::optional<std::string_view> rowsEndingInBlank;
    // Holds ids where exactly one of the two texts, this language's or the English, ends in a
    // colon; the direction of the difference is not recorded.
    std::optional<std::string_view> rowsWhoseClosingColonDiffers;
    std::string_view menuRowsWithoutAccessLetter;
    // Key texts are compared exactly, letter case included, so a spelling such as "CTRL+V" in
    // Russian row 1235 is enough to put a row here.
    std::string_view menuRowsWithOtherKeyText;
    std::string_view rowsWithAddedDoubleQuotes;
    std::vector<RuJaQuotedRow> quoted;
};

const std::vector<RuJaFacts>& RuJaLanguages()
{
    // The long range lists are adjacent literals that the compiler joins with nothing between
    // them. Each piece but the last must therefore end in a comma and blank: without them "188"
    // and "191-192" would run together as "188191-192".
    static const std::vector<RuJaFacts> languages = {
        {
            "Russian",
            14,
            &MessageStrings_Russian,
            "0",
            "1367-1373",
            7,
            "1, 15-16, 25, 40-41, 43-52, 61-66, 69, 71-75, 97, 102, 104, 108-109, 140, 149, 159, 176, 186, "
            "188, "
            "191-192, 196-198, 205-210, 217, 223, 225-226, 229, 237-239, 241, 243-244, 246, 250-255, 257, "
            "260, "
            "266, 268-269, 275, 279, 281-292, 295-296, 330-333, 346, 353-354, 358-360, 362-364, 367-368, "
            "372-376, 378-383, 385-387, 389, 391, 393, 395, 397, 399, 402, 404, 406, 409-411, 413-415, 417, "
            "419, 421, 423, 425, 427-429, 431, 433, 435, 437, 439, 452, 454, 457, 463-464, 466-467, 469, "
            "471, "
            "474, 476, 478, 480, 482, 484, 486, 488, 490-493, 495-496, 498, 501-502, 504, 507, 510-511, 513, "
            "515, 517, 519, 522, 524, 526, 528-531, 533-536, 540-542, 544, 546, 548-550, 552, 554-555, 557, "
            "559-561, 563-570, 572, 574-580, 588, 590, 594, 596, 598-602, 605, 607, 609, 617, 620, 629-636, "
            "650, 652-657, 665, 672-673, 675, 677-683, 685, 688-690, 700, 702, 704, 706-707, 709-711, "
            "715-722, "
            "727-728, 730-733, 735, 737-739, 741-744, 747, 752-753, 766, 775, 794-813, 816-839, 841-863, "
            "866-867, 874, 879, 884-887, 893-895, 901-909, 911, 920-922, 954-955, 961-962, 986, 990, "
            "1018-1019, "
            "1095-1097, 1116, 1127-1128, 1141-1142, 1152-1153, 1155-1157, 1166, 1168, 1176-1177, 1185, "
            "1187-1188, 1192-1194, 1254-1256, 1259, 1274-1275, 1282-1284, 1294, 1296, 1303, 1307, 1309-1313, "
            "1316, 1321-1323, 1329-1330, 1332-1334, 1336, 1354-1362",
            460,
            "0, 1363-1373",
            "",
            "4-6, 10, 79, 81, 91, 95, 107, 141, 150-151, 153-156, 160, 162, 164, 199-200, 202, 440-449, "
            "458-461, "
            "472, 537-538, 581, 583-584, 918, 1203",
            "252, 253, 260, 268, 269",
            "",
            "141, 264, 276, 623, 624, 912, 1202",
            "1228, 1237",
            "1225, 1235",
            "1092",
            {
                {0, u""},
                {107, u"\tНевозможно удалить файл %d"},
                {1331, u"\tПожалуйста, введите значение коэффициента общего содержания растворенных веществ "
                       u"(TDS) от "
                       u"%.3f до %.3f."},
                {19, u"\tИспользовано батареи = %d%%"},
                {20, u"\tИспользовано памяти = %d%%"},
                {1092, u"\t\"\"0-9,A-Z,a-z\"\""},
                {840, u"\tO"},
                {787, u"\t%ИмяТочки%"},
                {788, u"\t%ИмяЖурналаИзм%"},
                {789, u"\t%СоздатьДату%"},
                {790, u"\t%СоздатьДатуВремя%"},
                {791, u"\t%ТипЖурналаИзм%"},
                {792, u"\t%СерийныйНом%"},
                {793, u"\t%ТипУстройства%"},
                {1220, u"\t&Файл"},
                {1221, u"\t&Новый"},
                {1226, u"\t&Соединить"},
                {1224, u"\tТочка & Примечание...\tCtrl+Alt+S"},
                {1253, u"\t& о Velmora"},
                {1252, u"\tVelmora &Помощь"},
                {1225, u"\tПримечание &журнала..\tCtrl+Alt+"},
                {1235, u"\tВст&авить\tCTRL+V"},
                {1230, u"\t&Печать\u2026\tCtrl+P"},
                {384, u"\tСоединение с устройством потеряно. Отключено\u2026.."},
                {729, u"\t\n%d : - Элемент управления EnableDisableParameterListHandelerControl\n"},
                {740, u"\t\nИсходная ошибка: [%08X]"},
                {1363, u"Связь через модем"},
                {1367, u"Prompt if clock not synced at connect"},
                {252, u"\t    Level Mode:"},
            },
        },
        {
            "Japanese",
            1,
            &MessageStrings_Japanese,
            "0",
            "16-17, 25, 41, 65-66, 240-241, 331-332, 700, 709, 717-718, 727-728, 733, 738, 795, 816-837, "
            "839-840, "
            "851-861, 866, 893-895, 902, 906-909, 921-922, 954, 1092, 1096-1097, 1319, 1322-1323, 1331-1336, "
            "1359, 1362-1373",
            91,
            "",
            0,
            std::nullopt,
            "368, 713",
            "141, 164, 202, 216, 226, 507, 1321, 1329",
            std::nullopt,
            std::nullopt,
            std::nullopt,
            "1229, 1237",
            "",
            "440-449, 647, 648, 739, 740, 741, 742, 744, 748, 750, 751, 752, 753, 755, 756, 757, 758, 759, "
            "760",
            {
                {0, u""},
                {368, u"パラメータ番号%dに支持された単位が読み取りできません！"},
                {713, u"座標: %s %c"},
                {787, u"%サイト名%"},
                {788, u"%ログ名%"},
                {789, u"%作成日%"},
                {790, u"%作成日時%"},
                {791, u"%計測タイプ%"},
                {792, u"%シリアルナンバー%"},
                {793, u"%デバイスタイプ%"},
                {440, u" \"\n E: センサー上限警報\""},
                {740, u"\"\nオリジナルエラー: [%08X]\""},
                {141, u"出荷時リセットにより機器内のログは全て削除されます"},
                {918, u"デバイスの時間とローカルシステムの時間の同期が出来ませんでした。.\nSync Now?"},
                {920, u"MS PMingLiU"},
                {906, u"Arial"},
                {1321, u"Click configure to enter the require parameter."},
                {961, u"c 2026 Tarnix\nAll rights reserved."},
                {1018, u"DTR"},
                {1019, u"RTS"},
                {690, u"CSD Ver."},
                {730, u"1"},
                {731, u"2"},
                {732, u"3"},
                {566, u"Pellix\uFF6E P5"},
                {1330, u"Ovrin\uFF6E O2"},
                {210, u"モニター間隔には%d秒～%d日の値を入力してください。"},
                {1220, u"&ファイル"},
                {1226, u"&接続"},
                {1231, u"終&了"},
                {1233, u"切り&取り\tCtrl+X"},
                {1222, u"サイト & グループ"},
                {1229, u"テキスト出力"},
                {1237, u"プロパティー...\tAlt+Enter"},
                {1253, u"&Velmora Ver.情報"},
            },
        },
    };
    return languages;
}

// The English texts keyed by id rather than by slot, because the slot order does not follow the
// ids throughout: 1371 stands between 1323 and 1324.
const std::map<uint32_t, std::u16string>& EnglishRows()
{
    // Built on the first call and kept for the whole run, so the references that tests take into
    // it stay valid.
    static const std::map<uint32_t, std::u16string> rows = RowsById(MessageStrings_English());
    return rows;
}

// Collects the ids whose text passes the test when set beside the English text of the same id. The
// test is a plain function pointer, so a lambda passed here cannot capture anything.
std::set<uint32_t> IdsWhere(const std::map<uint32_t, std::u16string>& rows,
                            bool (*test)(const std::u16string& text, const std::u16string& english))
{
    std::set<uint32_t> ids;
    for (const auto& [id, text] : rows) {
        // at() throws for an id the English table lacks, so a stray id ends the test with an
        // exception instead of being passed over.
        if (test(text, EnglishRows().at(id))) {
            ids.insert(id);
        }
    }
    return ids;
}

// The text after a table's own leading tab.
std::u16string_view Body(const RuJaFacts& language, std::u16string_view text)
{
    // At most one tab goes, and only for a language that lists its untabbed rows. Russian
    // "\t&Файл" becomes "&Файл", while Russian row 1363, which has no tab, comes back whole. The
    // empty check must precede front(), which is undefined on an empty view.
    if (language.rowsWithoutLeadingTab && !text.empty() && text.front() == u'\t') {
        text.remove_prefix(1);
    }
    return text;
}

// Returns what follows the first tab of a menu text, or an empty view if there is none. Callers
// pass a Russian row through Body first: row 1224 then yields "Ctrl+Alt+S", whereas the raw row
// would yield the whole label because its leading tab would be found first.
std::u16string_view KeyText(std::u16string_view menuText)
{
    const size_t tab = menuText.find(u'\t');
    return tab == std::u16string_view::npos ? std::u16string_view() : menuText.substr(tab + 1);
}

const std::set<uint32_t> kRuJaMenuRows = ParseIdRanges("355, 1220-1253, 1308");
// These rows hold names between percent signs, such as "%ログ名%", and the names are translated.
// Their percent signs do not stand for arguments, so the placeholder test leaves them out.
const std::set<uint32_t> kTitleTokenRows = ParseIdRanges("787-793");

} // namespace

TEST(RussianJapaneseMessages, EveryIdOnceInSlotOrder)
{
    std::vector<uint32_t> englishIds;
    for (const StringTableEntry& e : MessageStrings_English()) {
        englishIds.push_back(e.id);
    }
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        const auto entries = language.table();
        // An assertion rather than an expectation: a wrong size leaves the test at once, so the
        // languages later in the list are not looked at either.
        ASSERT_EQ(entries.size(), kMessageStringCount);
        // Compares addresses, not contents: the lookup by index must hand out the very storage the
        // language's own function returns, which ties the index to the table.
        EXPECT_EQ(GetBuiltInMessageStrings(language.languageIndex).data(), entries.data());
        std::vector<uint32_t> ids;
        std::set<uint32_t> empty;
        for (const StringTableEntry& e : entries) {
            ids.push_back(e.id);
            // Null and empty are told apart. Row 0 is empty in both languages and listed as such,
            // yet it must not be null.
            EXPECT_FALSE(e.text.IsNull()) << e.id;
            if (e.text.View().empty()) {
                empty.insert(e.id);
            }
        }
        // Vectors are compared rather than sets, so an id that is missing, repeated or in another
        // slot than in the English table shows up as a difference.
        EXPECT_EQ(ids, englishIds);
        EXPECT_EQ(empty, ParseIdRanges(language.emptyRows));
    }
}

TEST(RussianJapaneseMessages, RowsInEnglishAreExactlyTheListedOnes)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        const auto rows = RowsById(language.table());
        const std::set<uint32_t> english =
            IdsWhere(rows, [](const std::u16string& text, const std::u16string& e) { return text == e; });
        EXPECT_EQ(english, ParseIdRanges(language.englishRows));
        EXPECT_EQ(english.size(), language.englishRowCount);
        // A tabbed table can carry English in two forms, with the tab or without it, and no row
        // can match both. Russian keeps 1367 to 1373 bare, and its other untranslated rows have
        // the tab put in front.
        const std::set<uint32_t> tabbed = IdsWhere(
            rows, [](const std::u16string& text, const std::u16string& e) { return text == u"\t" + e; });
        EXPECT_EQ(tabbed, ParseIdRanges(language.tabbedEnglishRows));
        EXPECT_EQ(tabbed.size(), language.tabbedEnglishRowCount);
    }
}

TEST(RussianJapaneseMessages, LeadingTabStandsOnEveryRowButTheListed)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        std::set<uint32_t> untabbed;
        for (const auto& [id, text] : RowsById(language.table())) {
            // Row 0 is empty and so counts as untabbed; testing for that first also keeps front()
            // off an empty string.
            if (text.empty() || text.front() != u'\t') {
                untabbed.insert(id);
            }
        }
        if (language.rowsWithoutLeadingTab) {
            EXPECT_EQ(untabbed, ParseIdRanges(*language.rowsWithoutLeadingTab));
            // The figure fits the one list present, row 0 plus the eleven rows 1363 to 1373. A
            // further language with such a list would need its own count here.
            EXPECT_EQ(untabbed.size(), 12u);
        } else {
            EXPECT_EQ(untabbed.size(), kMessageStringCount);
        }
    }
}

TEST(RussianJapaneseMessages, PlaceholdersAreTheEnglishOnesButForTheListedRows)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        const std::set<uint32_t> exceptions = ParseIdRanges(language.placeholderExceptions);
        for (const auto& [id, text] : RowsById(language.table())) {
            if (kTitleTokenRows.count(id)) {
                continue;
            }
            const auto conversions = PrintfConversions(text);
            if (exceptions.count(id)) {
                // A listed row has to differ still. Once its placeholders match the English ones
                // again, this fails until the id is taken off the list.
                EXPECT_NE(conversions, PrintfConversions(EnglishRows().at(id))) << id;
            } else {
                EXPECT_EQ(conversions, PrintfConversions(EnglishRows().at(id))) << id;
            }
        }
    }
}

TEST(RussianJapaneseMessages, LineFeedsDifferOnlyInTheListedRows)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        const auto rows = RowsById(language.table());
        // Counts line feeds wherever they stand in the text, so a break moved to another place in
        // the sentence is not noticed, only one dropped or added.
        const auto lineFeeds = [](const std::u16string& t) { return std::count(t.begin(), t.end(), u'\n'); };
        std::set<uint32_t> fewer;
        for (const auto& [id, text] : rows) {
            const auto english = lineFeeds(EnglishRows().at(id));
            EXPECT_LE(lineFeeds(text), english) << id;
            if (lineFeeds(text) < english) {
                fewer.insert(id);
            }
        }
        EXPECT_EQ(fewer, ParseIdRanges(language.fewerLineFeedRows));
    }
}

TEST(RussianJapaneseMessages, BlanksColonsAndQuotesStandWhereListed)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        std::set<uint32_t> leadingBlank;
        std::set<uint32_t> endingBlank;
        std::set<uint32_t> colonDiffers;
        std::set<uint32_t> addedQuotes;
        for (const auto& [id, text] : RowsById(language.table())) {
            // The leading blank is looked for behind the table's own tab, which would otherwise
            // hide it in Russian rows. The closing characters are unaffected by the tab.
            const std::u16string_view body = Body(language, text);
            const std::u16string& english = EnglishRows().at(id);
            if (!body.empty() && body.front() == u' ') {
                leadingBlank.insert(id);
            }
            if (!text.empty() && text.back() == u' ') {
                endingBlank.insert(id);
            }
            // Unequal means that just one of the two texts closes with a colon; rows where both or
            // neither do are left alone.
            if (body.ends_with(u':') != english.ends_with(u':')) {
                colonDiffers.insert(id);
            }
            const auto quotes = std::count(text.begin(), text.end(), u'"');
            const auto englishQuotes = std::count(english.begin(), english.end(), u'"');
            // A translation may add double quotes but not lose them, so fewer than in English is
            // an error for any row, while more must be matched by the list.
            EXPECT_GE(quotes, englishQuotes) << id;
            if (quotes > englishQuotes) {
                addedQuotes.insert(id);
            }
        }
        // The pairs hold references to the lists and to the sets filled above, so nothing is
        // copied; the array must not outlive this pass of the loop.
        const std::pair<const std::optional<std::string_view>&, const std::set<uint32_t>&> lists[] = {
            {language.rowsWithLeadingBlank, leadingBlank},
            {language.rowsEndingInBlank, endingBlank},
            {language.rowsWhoseClosingColonDiffers, colonDiffers},
        };
        for (const auto& [expected, actual] : lists) {
            if (expected) {
                EXPECT_EQ(actual, ParseIdRanges(*expected));
            }
        }
        EXPECT_EQ(addedQuotes, ParseIdRanges(language.rowsWithAddedDoubleQuotes));
    }
}

TEST(RussianJapaneseMessages, MenuRowsMarkOneAccessLetterAndKeepTheEnglishKeys)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        const auto rows = RowsById(language.table());
        const std::set<uint32_t> withoutLetter = ParseIdRanges(language.menuRowsWithoutAccessLetter);
        const std::set<uint32_t> otherKeys = ParseIdRanges(language.menuRowsWithOtherKeyText);
        for (const uint32_t id : kRuJaMenuRows) {
            const std::u16string_view body = Body(language, rows.at(id));
            // Only the number of ampersands is checked, not what follows them. Japanese row 1222,
            // "サイト & グループ", passes with one although a blank comes after it. The key text after
            // the tab is counted too.
            EXPECT_EQ(std::count(body.begin(), body.end(), u'&'), withoutLetter.count(id) ? 0 : 1) << id;
            if (otherKeys.count(id)) {
                EXPECT_NE(KeyText(body), KeyText(EnglishRows().at(id))) << id;
            } else {
                // Where neither text has a tab both sides are empty and match, so a key that only
                // one language shows is caught as well.
                EXPECT_EQ(KeyText(body), KeyText(EnglishRows().at(id))) << id;
            }
        }
    }
}

TEST(RussianJapaneseMessages, QuotedRowsStandAsQuoted)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        const auto rows = RowsById(language.table());
        for (const RuJaQuotedRow& row : language.quoted) {
            // A quoted id that the table does not hold makes at() throw, which fails the test
            // rather than skipping the row.
            EXPECT_EQ(rows.at(row.id), row.text) << row.id;
        }
    }
}

// For the tests that use the shared text-table state instead of the raw tables. Each test gets its
// own directory and recording host, so a dump written by one is not found by the next.
class RussianJapaneseMessageTables : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuiltInTextTables();
        SetTextTableHost(host);
    }
    // Takes the host away again before the fixture's members are destroyed, so the shared state is
    // not left using this test's host and directory.
    void TearDown() override { SetTextTableHost(nullptr); }

    // Copies the text into a string of its own, so a result stays good even if another table is
    // selected afterwards.
    std::u16string Text(uint32_t id) { return std::u16string(GetMessageString(id).View()); }

    // Must stay declared before the host, whose initializer reads its path; members are built in
    // the order of their declaration.
    TempDir dir;
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};

// The TDS range box names the dissolved solids' factor and shows its bounds as the other languages do.
TEST_F(RussianJapaneseMessageTables, RussianBoxesShowTheTabAndTheTdsFactorsBounds)
{
    // The texts below come from whichever table is selected, so there is no point going on unless
    // the selection reports 0.
    ASSERT_EQ(SelectMessageStringTable(14), 0u);
    // "%.3f" rounds to three decimals and pads to them, which is why 10.0 is expected as "10.000"
    // and 0.001 appears unchanged.
    EXPECT_EQ(
        FormatTextOf(Text(1331), 0.001, 10.0),
        u"\tПожалуйста, введите значение коэффициента общего содержания растворенных веществ (TDS) от 0.001 "
        u"до 10.000.");
    EXPECT_EQ(FormatTextOf(Text(107), 5), u"\tНевозможно удалить файл 5");
    // The doubled percent sign in "%d%%" prints as a single one, giving "42%" for the argument 42.
    EXPECT_EQ(FormatTextOf(Text(19), 42), u"\tИспользовано батареи = 42%");
    EXPECT_EQ(Text(1220), u"\t&Файл");
    EXPECT_TRUE(GetMessageString(0).IsEmpty());
    // One of the rows left in English, and one without the tab that the translated texts above
    // begin with.
    EXPECT_EQ(Text(1371), u"Specific gravity is derived from measured water density.");
}

TEST_F(RussianJapaneseMessageTables, JapaneseRowsFormatWithTheEnglishArguments)
{
    ASSERT_EQ(SelectMessageStringTable(1), 0u);
    EXPECT_TRUE(GetMessageString(0).IsEmpty());
    EXPECT_EQ(Text(920), u"MS PMingLiU");
    // The event-log page passes two integers.
    EXPECT_EQ(FormatTextOf(Text(210), 1, 40), u"モニター間隔には1秒～40日の値を入力してください。");
    // The parameter number is shown, the sensor slot passed second is not.
    EXPECT_EQ(FormatTextOf(Text(368), 7, 2), u"パラメータ番号7に支持された単位が読み取りできません！");
    // Six texts for "%s %c": the character conversion has no fitting argument.
    EXPECT_EQ(FormatTextOf(Text(713), u"35", u"N", u"120", u"W", u"12", u"m"),
              std::u16string(u"座標: 35 ") + kBadConversionText);
    // An export failure's first line ends with the opening quote of the original-error line.
    EXPECT_EQ(u"Failed" + FormatTextOf(Text(740), 0x830100A5u), u"Failed\"\nオリジナルエラー: [830100A5]\"");
}

// Takes each language through a full round: built-in table, dump to disk, then the dump loaded in
// place of the built-in texts.
TEST_F(RussianJapaneseMessageTables, DumpsListTheSlotOrderAndReloadUnchanged)
{
    for (const RuJaFacts& language : RuJaLanguages()) {
        SCOPED_TRACE(language.name);
        // Clears the dump of the previous language. If it stayed, the next selection would read it
        // as the override and the Russian texts would be dumped again as Japanese. On the first
        // pass there is no file, and remove() then merely returns false.
        std::filesystem::remove(dir.Path() / kMessageStringTableFileName);
        ASSERT_EQ(SelectMessageStringTable(language.languageIndex), 0u);
        ASSERT_TRUE(DumpMessageStringTable());
        std::vector<std::u16string> ids;
        for (const std::u16string& line : DumpLines(dir.Path() / kMessageStringTableFileName)) {
            ids.push_back(IdOfLine(line));
        }
        ASSERT_EQ(ids.size(), kMessageStringCount);
        // Id 1371 stands out of numeric order, straight after 1323, and so is absent between 1370
        // and 1372 at the end. A dump sorted by id would fail both checks, as would code that
        // takes a slot number for an id.
        EXPECT_EQ(std::vector<std::u16string>(ids.begin() + 1323, ids.begin() + 1326),
                  (std::vector<std::u16string>{u"1323", u"1371", u"1324"}));
        EXPECT_EQ(std::vector<std::u16string>(ids.end() - 3, ids.end()),
                  (std::vector<std::u16string>{u"1370", u"1372", u"1373"}));

        // Read back as the override file, the dump keeps every text, leading tabs and empty rows included.
        ASSERT_EQ(SelectMessageStringTable(language.languageIndex), 0u);
        const auto builtIn = language.table();
        // Entries are compared in sequence, so the reloaded table must agree in slot order as well
        // as in ids and texts.
        EXPECT_EQ(std::vector<StringTableEntry>(GetMessageStringTable().GetEntries().begin(),
                                                GetMessageStringTable().GetEntries().end()),
                  std::vector<StringTableEntry>(builtIn.begin(), builtIn.end()));
    }
    // Checked once after both languages: no selection, dump or reload along the way may have put
    // up a message box through the host.
    EXPECT_TRUE(host->boxes.empty());
}
