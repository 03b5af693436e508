/*
 * Checks the two Chinese message tables row by row against the English table. Each table has a
 * record of expected facts in Tables(), and the test parameter is an index into that list. The
 * first fixture turns the table and the English one into maps by id. Several tests then collect
 * the ids that show some property and compare the set with a range string of the record, so an
 * exception that appears fails just like one that vanishes. The derived fixture also installs the
 * tables, a recording host and the selected language, because lookups, boxes and the dump run
 * through that shared state.
 */
#include "texts/Texts.h"

#include "foundation/MessageBoxes.h"
#include "foundation/MessageStringTable.h"
#include "foundation/TextFormat.h"

#include "TextTableChecks.h"
#include "TextTableSandbox.h"
#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

struct ChineseQuotedRow
{
    uint32_t id;
    std::u16string text;
};

// What each Chinese table must hold; the id lists are the ones the tables are built from.
struct ChineseTableFacts
{
    const char* name;
    int languageIndex;
    std::function<std::span<const StringTableEntry>()> table;
    const char* englishRows;
    // An independent count beside the range string, so a change made to the table and the string
    // together still has to be confirmed here. For Chinese_CHS the ranges add up to 68, of which
    // 1337-1346 gives 10 and 1348-1373 gives 26.
    size_t englishRowCount;
    // Rows whose printf conversions are not those of the English row.
    const char* otherPlaceholders;
    // Rows that hold fewer line feeds than the English row.
    const char* fewerLineFeeds;
    // Rows whose English text ends with a line feed and whose own text does not.
    const char* lostClosingLineFeed;
    // Rows that begin with a blank.
    const char* beginWithBlank;
    std::vector<ChineseQuotedRow> quoted;
    // Row 368 formatted as the service layer does: parameter number 7, sensor slot 2.
    std::u16string unitsOfParameterSevenSlotTwo;
};

// Derives the expected text from the English row, so the quoted entry cannot drift from it.
// remove() only shifts the kept characters forward; erase() then cuts off the leftover tail.
std::u16string WithoutRegisteredSign(std::u16string_view english)
{
    std::u16string text(english);
    text.erase(std::remove(text.begin(), text.end(), u'\u00AE'), text.end());
    return text;
}

// Swaps the sign one for one, so the length stays that of the English row. Row 1347 of Chinese_CHS
// is expected in this form, which is why its list of English rows stops at 1346 and resumes at
// 1348.
std::u16string WithQuestionMarkForRegisteredSign(std::u16string_view english)
{
    std::u16string text(english);
    std::replace(text.begin(), text.end(), u'\u00AE', u'?');
    return text;
}

// The map is a temporary that dies with the return statement, so the text must be returned by
// value. at() throws for an id the English table does not have.
std::u16string EnglishText(uint32_t id)
{
    return RowsById(MessageStrings_English()).at(id);
}

const std::vector<ChineseTableFacts>& Tables()
{
    // Built on the first call and kept until the program ends, which lets the fixture hold a
    // reference into it. The records are filled by position and several neighbouring fields are
    // plain strings, so two swapped values would still compile.
    static const std::vector<ChineseTableFacts> tables = {
        {"Chinese_CHS",
         6,
         &MessageStrings_Chinese_CHS,
         "0, 38, 41, 65, 700, 717-718, 733, 738, 764, 816, 820-822, 835-837, 839-840, 866, 893, 906-909, "
         "920-922, 954, 1092, 1096-1097, 1337-1346, 1348-1373",
         68,
         "240-241, 787-793",
         "918",
         "216",
         "122-125, 128-129, 252-253, 258, 260-264, 267-274, 276, 291, 348, 350, 575, 685, 736, 754, "
         "1026-1028, 1299-1300",
         {
             {240, u"阶段 %d <新>"},
             {241, u"阶段 %d"},
             {368, u"无法读取传感器 %d,参数号码 %d 提供之单位!"},
             {787, u"%场址名称%"},
             {788, u"%记录工作名称%"},
             {789, u"%建立日期%"},
             {790, u"%建立日期时间%"},
             {791, u"%记录型式%"},
             {792, u"%序号%"},
             {793, u"%设备型式%"},
             {291, u" (null)"},
             {575, u" (null)"},
             {685, u" (null)"},
             {754, u" (null)"},
             {1183, u"(null)"},
             {918, u"设备的时间与当地系统不一致"},
             {216, u"请输入一个介于 \n%d 与 %d 秒\n 之间的记录间隔"},
             {713, u"坐标: %s? %s, %s? %s, %s %s"},
             {800, u"PA"},
             {801, u"KPA"},
             {1014, u"Baud"},
             {1016, u"Parity Bits"},
             {1018, u"DTR"},
             {1019, u"RTS"},
             {566, WithoutRegisteredSign(EnglishText(566))},
             {567, WithoutRegisteredSign(EnglishText(567))},
             {568, WithoutRegisteredSign(EnglishText(568))},
             {569, WithoutRegisteredSign(EnglishText(569))},
             {1330, WithoutRegisteredSign(EnglishText(1330))},
             {1347, WithQuestionMarkForRegisteredSign(EnglishText(1347))},
             {1220, u"&档案"},
             {1226, u"&联机"},
             {1222, u"场址 &群组"},
             {1245, u"一般 &设定"},
             {1229, u"输出到 &Text"},
             {1233, u"&切割\tCtrl+X"},
         },
         u"无法读取传感器 7,参数号码 2 提供之单位!"},
        {"Chinese_CHT",
         13,
         &MessageStrings_Chinese_CHT,
         "0, 38, 41, 65, 240, 241, 291, 575, 685, 700, 717, 718, 733, 738, 754, 816, 820-822, 835-837, 839, "
         "840, 866, 893, 906-909, 920-922, 954, 1014, 1092, 1096, 1097, 1337-1346, 1348-1373",
         74,
         "787-793",
         "918",
         "216",
         "348",
         {
             {787, u"%場址名稱%"},
             {788, u"%記錄工作名稱%"},
             {789, u"%建立日期%"},
             {790, u"%建立日期時間%"},
             {791, u"%記錄型式%"},
             {792, u"%序號%"},
             {793, u"%設備型式%"},
             {1220, u"&檔案"},
             {1222, u"場址 &群組"},
             {1231, u"&離開"},
             {1229, u"輸出到 &Text"},
         },
         u"無法讀取感測器 7,參數號碼 2 提供之單位!"},
    };
    return tables;
}

std::string ChineseNameOf(const ::testing::TestParamInfo<size_t>& info)
{
    return Tables()[info.param].name;
}

size_t Count(std::u16string_view text, char16_t c)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

// The range leaves out Latin letters as well as full-width punctuation, so it tells a translated
// access letter from one such as the T in "&Text".
bool IsCjk(char16_t c)
{
    return c >= u'\u4E00' && c <= u'\u9FFF';
}

class ChineseMessageTable : public ::testing::TestWithParam<size_t>
{
protected:
    // Members are initialised in the order they are declared: entries needs facts, and rows needs
    // entries.
    const ChineseTableFacts& facts = Tables()[GetParam()];
    const std::span<const StringTableEntry> entries = facts.table();
    const std::map<uint32_t, std::u16string> rows = RowsById(entries);
    const std::map<uint32_t, std::u16string> english = RowsById(MessageStrings_English());
};

TEST_P(ChineseMessageTable, HoldsEveryIdOnceInTheEnglishSlotOrderAndNoEmptyRow)
{
    ASSERT_EQ(entries.size(), kMessageStringCount);
    const auto englishEntries = MessageStrings_English();
    for (size_t slot = 0; slot < entries.size(); ++slot) {
        // Stops at the first mismatch, because one row out of place would shift the slots after it
        // and bury the cause under failures.
        ASSERT_EQ(entries[slot].id, englishEntries[slot].id) << "slot " << slot;
        EXPECT_FALSE(entries[slot].text.View().empty()) << entries[slot].id;
    }
    // A map keeps an id once, so a repeated id would leave fewer rows than slots. The next check
    // compares addresses, not texts: the language index must lead to this very array.
    EXPECT_EQ(rows.size(), kMessageStringCount);
    EXPECT_EQ(GetBuiltInMessageStrings(facts.languageIndex).data(), entries.data());
}

TEST_P(ChineseMessageTable, RowsEqualToEnglishAreExactlyTheListedOnes)
{
    std::set<uint32_t> equal;
    for (const auto& [id, text] : rows) {
        if (text == english.at(id)) {
            equal.insert(id);
        }
    }
    EXPECT_EQ(equal, ParseIdRanges(facts.englishRows));
    EXPECT_EQ(equal.size(), facts.englishRowCount);
}

TEST_P(ChineseMessageTable, PlaceholdersAreThoseOfTheEnglishRowButForTheListedRows)
{
    const std::set<uint32_t> others = ParseIdRanges(facts.otherPlaceholders);
    for (const auto& [id, text] : rows) {
        const bool same = PrintfConversions(text) == PrintfConversions(english.at(id));
        // Works in both directions: a listed row has to differ from English, and an unlisted one
        // has to match.
        EXPECT_EQ(same, !others.contains(id)) << id;
    }
}

TEST_P(ChineseMessageTable, KeepsTheLineStructureOfEnglishButForTheListedRows)
{
    std::set<uint32_t> fewer;
    std::set<uint32_t> lostClosing;
    for (const auto& [id, text] : rows) {
        const std::u16string& en = english.at(id);
        EXPECT_LE(Count(text, u'\n'), Count(en, u'\n')) << id;
        if (Count(text, u'\n') < Count(en, u'\n')) {
            fewer.insert(id);
        }
        // Counted apart from the missing line feeds, since a feed can move without being lost. Row
        // 216 of Chinese_CHS has two feeds, neither at its end; it is listed here but not among
        // the rows with fewer feeds.
        if (en.ends_with(u'\n') && !text.ends_with(u'\n')) {
            lostClosing.insert(id);
        }
        EXPECT_EQ(en.starts_with(u'\n'), text.starts_with(u'\n')) << id;
        EXPECT_EQ(Count(text, u'\r'), Count(en, u'\r')) << id;
        EXPECT_EQ(Count(text, u'\t'), Count(en, u'\t')) << id;
        EXPECT_FALSE(text.ends_with(u' ')) << id;
    }
    EXPECT_EQ(fewer, ParseIdRanges(facts.fewerLineFeeds));
    EXPECT_EQ(lostClosing, ParseIdRanges(facts.lostClosingLineFeed));
}

TEST_P(ChineseMessageTable, RowsBeginWithBlanksOnlyWhereListed)
{
    std::set<uint32_t> blank;
    for (const auto& [id, text] : rows) {
        if (text.starts_with(u' ')) {
            blank.insert(id);
        }
    }
    EXPECT_EQ(blank, ParseIdRanges(facts.beginWithBlank));
}

TEST_P(ChineseMessageTable, MenuRowsMarkOneChineseAccessLetterAndKeepTheEnglishKeys)
{
    for (const uint32_t id : ParseIdRanges("355, 1220-1253, 1308")) {
        const std::u16string& text = rows.at(id);
        const std::u16string& en = english.at(id);
        if (id == 1237) {
            EXPECT_EQ(Count(text, u'&'), 0u) << id;
        } else {
            ASSERT_EQ(Count(text, u'&'), 1u) << id;
            // The assertion above is needed first: without an ampersand find() gives npos, and
            // adding 1 would wrap to index 0. An ampersand at the very end yields the terminating
            // null, which fails the check below. Row 1229 is the one that marks a Latin letter.
            const char16_t marked = text[text.find(u'&') + 1];
            EXPECT_EQ(IsCjk(marked), id != 1229) << id;
        }
        const size_t tab = en.find(u'\t');
        if (tab != std::u16string::npos) {
            // Compares from the tab to the end, so "\tCtrl+X" has to close the Chinese text
            // unchanged.
            EXPECT_TRUE(text.ends_with(en.substr(tab))) << id;
        }
    }
}

TEST_P(ChineseMessageTable, PunctuationIsAscii)
{
    const std::u16string_view fullWidth = u"，。！？：；（）“”‘’、「」…";
    for (const auto& [id, text] : rows) {
        EXPECT_EQ(text.find_first_of(fullWidth), std::u16string::npos) << id;
    }
}

TEST_P(ChineseMessageTable, QuotedRowsStandAsWritten)
{
    for (const ChineseQuotedRow& q : facts.quoted) {
        EXPECT_EQ(rows.at(q.id), q.text) << q.id;
    }
}

class ChineseMessageTableSelected : public ChineseMessageTable
{
protected:
    // A failed selection skips the test body, yet TearDown still runs and takes the host out of
    // the global slot for the next test.
    void SetUp() override
    {
        InstallBuiltInTextTables();
        SetTextTableHost(host);
        ASSERT_EQ(SelectMessageStringTable(facts.languageIndex), 0u);
    }
    void TearDown() override { SetTextTableHost(nullptr); }

    TempDir dir;
    // Must stay below dir, whose path it takes when it is constructed.
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};

TEST_P(ChineseMessageTableSelected, UnitsFailureShowsTheArgumentsInTheEnglishOrder)
{
    const std::u16string format(GetMessageString(368).View());
    // The values fill the conversions in the order the row holds them, so 7 goes into the first %d
    // and 2 into the second.
    EXPECT_EQ(FormatTextOf(format, 7, 2), facts.unitsOfParameterSevenSlotTwo);
}

TEST_P(ChineseMessageTableSelected, ClockPromptIsAYesNoBoxWithoutTheQuestionLine)
{
    host->answerYes = true;
    EXPECT_EQ(ShowQuestionBox(GetMessageStringBuffer(918)), kMessageBoxIdYes);
    // Fatal, because the lines below index the first box.
    ASSERT_EQ(host->boxes.size(), 1u);
    EXPECT_TRUE(host->boxes[0].question);
    EXPECT_EQ(host->boxes[0].text, rows.at(918));
    EXPECT_EQ(host->boxes[0].text.find(u"Sync Now?"), std::u16string::npos);
}

TEST_P(ChineseMessageTableSelected, DumpListsTheSlotOrder)
{
    ASSERT_TRUE(DumpMessageStringTable());
    const std::u16string dump = ReadUtf16File(dir.Path() / kMessageStringTableFileName);
    std::vector<std::u16string> ids;
    for (const std::u16string& line : DumpLines(dir.Path() / kMessageStringTableFileName)) {
        ids.push_back(IdOfLine(line));
    }
    // Fatal, because the iterator arithmetic below would otherwise run past the end of a short
    // dump.
    ASSERT_EQ(ids.size(), kMessageStringCount);
    // Ids and slots part here: slot 1324 holds row 1371, and row 1324 follows in slot 1325. Code
    // that took an id for a slot would go wrong from this point.
    EXPECT_EQ(std::vector<std::u16string>(ids.begin() + 1323, ids.begin() + 1326),
              (std::vector<std::u16string>{u"1323", u"1371", u"1324"}));
    EXPECT_EQ(std::vector<std::u16string>(ids.end() - 3, ids.end()),
              (std::vector<std::u16string>{u"1370", u"1372", u"1373"}));
    // Pins the form of a dump line as well: id, tab, text, carriage return and line feed.
    EXPECT_NE(dump.find(u"787\t" + rows.at(787) + u"\r\n"), std::u16string::npos);
}

// The values are positions in Tables(), 0 for Chinese_CHS and 1 for Chinese_CHT. A further record
// there is not tested until its index is added to both lists.
INSTANTIATE_TEST_SUITE_P(Languages, ChineseMessageTable, ::testing::Values(0, 1), ChineseNameOf);
INSTANTIATE_TEST_SUITE_P(Languages, ChineseMessageTableSelected, ::testing::Values(0, 1), ChineseNameOf);

} // namespace
