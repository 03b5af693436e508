#include "texts/Texts.h"

#include "foundation/CWideString.h"
#include "foundation/MessageBoxes.h"
#include "foundation/MessageStringTable.h"
#include "foundation/TextTables.h"

#include "support/RecordingTextTableHost.h"
#include "support/TempDir.h"
#include "support/Utf16File.h"

#include "TextTableChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// The Danish, French and Spanish message tables against the facts each language must keep. Every list is
// a range string so that it reads as the table's own record of its rows.

namespace {

struct LanguageFacts
{
    const char* name;
    int languageIndex;
    std::span<const StringTableEntry> (*table)();
    const char* englishRows;
    size_t englishRowCount;
    const char* emptyRows;
    // Rows whose printf conversions differ from the English row's (the title tokens 787 to 793 always may).
    const char* otherPlaceholders;
    const char* rowsEndingInOneBlank;
    const char* rowsEndingInTwoBlanks;
    const char* rowsBeginningWithBlanks;
    const char* fewerLineFeeds;
    const char* moreLineFeeds;
    const char* menuRowsWithoutAmpersand;
    // Menu rows whose key names after the tab differ from the English ones.
    const char* otherAcceleratorTexts;
};

const LanguageFacts kLanguages[] = {
    {"Spanish", 4, &MessageStrings_Spanish, "0-239, 241-691, 693-745, 747-966, 968-1373", 1370, "", "", "", "",
     "122-125, 128-129, 252-253, 258, 260-264, 267-274, 276, 348, 350, 736, 1026-1028, 1299-1300", "", "", "",
     ""},
};

void PrintTo(const LanguageFacts& facts, std::ostream* os)
{
    *os << facts.name;
}

constexpr const char* kMenuRows = "355, 1220-1253, 1308";

std::string NameOf(const ::testing::TestParamInfo<LanguageFacts>& info)
{
    return info.param.name;
}

class LatinTable : public ::testing::TestWithParam<LanguageFacts>
{
protected:
    std::map<uint32_t, std::u16string> english = RowsById(MessageStrings_English());
    std::map<uint32_t, std::u16string> rows = RowsById(GetParam().table());
};

size_t CountOf(std::u16string_view text, char16_t c)
{
    return static_cast<size_t>(std::ranges::count(text, c));
}

size_t TrailingBlanks(std::u16string_view text)
{
    const size_t last = text.find_last_not_of(u' ');
    return last == std::u16string_view::npos ? text.size() : text.size() - 1 - last;
}

} // namespace

TEST_P(LatinTable, HoldsEveryIdOnceInTheSlotOrderOfEnglish)
{
    const auto table = GetParam().table();
    const auto reference = MessageStrings_English();
    ASSERT_EQ(table.size(), kMessageStringCount);
    std::set<uint32_t> empty;
    for (size_t slot = 0; slot < table.size(); ++slot) {
        ASSERT_EQ(table[slot].id, reference[slot].id) << "slot " << slot;
        EXPECT_FALSE(table[slot].text.IsNull()) << table[slot].id;
        if (table[slot].text.View().empty()) {
            empty.insert(table[slot].id);
        }
    }
    EXPECT_EQ(rows.size(), kMessageStringCount);
    EXPECT_EQ(empty, ParseIdRanges(GetParam().emptyRows));
}

TEST_P(LatinTable, RowsEqualToEnglishAreExactlyTheListedOnes)
{
    std::set<uint32_t> equal;
    for (const auto& [id, text] : rows) {
        if (text == english.at(id)) {
            equal.insert(id);
        }
    }
    const std::set<uint32_t> listed = ParseIdRanges(GetParam().englishRows);
    EXPECT_EQ(listed.size(), GetParam().englishRowCount);
    std::vector<uint32_t> translatedByMistake;
    std::ranges::set_difference(equal, listed, std::back_inserter(translatedByMistake));
    std::vector<uint32_t> notEnglish;
    std::ranges::set_difference(listed, equal, std::back_inserter(notEnglish));
    EXPECT_EQ(translatedByMistake, std::vector<uint32_t>{}) << "rows left in English";
    EXPECT_EQ(notEnglish, std::vector<uint32_t>{}) << "rows that must be English";
}

TEST_P(LatinTable, PlaceholdersFollowTheEnglishRows)
{
    std::set<uint32_t> exceptions = ParseIdRanges(GetParam().otherPlaceholders);
    exceptions.merge(ParseIdRanges("787-793"));
    std::set<uint32_t> differing;
    for (const auto& [id, text] : rows) {
        if (PrintfConversions(text) != PrintfConversions(english.at(id))) {
            differing.insert(id);
        }
    }
    std::vector<uint32_t> unexpected;
    std::ranges::set_difference(differing, exceptions, std::back_inserter(unexpected));
    EXPECT_EQ(unexpected, std::vector<uint32_t>{});
    std::vector<uint32_t> listedButEqual;
    std::ranges::set_difference(ParseIdRanges(GetParam().otherPlaceholders), differing,
                                std::back_inserter(listedButEqual));
    EXPECT_EQ(listedButEqual, std::vector<uint32_t>{});
}

TEST_P(LatinTable, BlanksAtTheEndsAreExactlyTheListedOnes)
{
    std::set<uint32_t> oneBlank;
    std::set<uint32_t> twoBlanks;
    std::set<uint32_t> leading;
    for (const auto& [id, text] : rows) {
        const size_t trailing = TrailingBlanks(text);
        EXPECT_LE(trailing, 2u) << id;
        if (trailing == 1) {
            oneBlank.insert(id);
        } else if (trailing == 2) {
            twoBlanks.insert(id);
        }
        if (!text.empty() && text.front() == u' ') {
            leading.insert(id);
        }
    }
    EXPECT_EQ(oneBlank, ParseIdRanges(GetParam().rowsEndingInOneBlank));
    EXPECT_EQ(twoBlanks, ParseIdRanges(GetParam().rowsEndingInTwoBlanks));
    EXPECT_EQ(leading, ParseIdRanges(GetParam().rowsBeginningWithBlanks));
}

TEST_P(LatinTable, LineFeedsDifferFromEnglishOnlyInTheListedRows)
{
    std::set<uint32_t> fewer;
    std::set<uint32_t> more;
    for (const auto& [id, text] : rows) {
        const size_t own = CountOf(text, u'\n');
        const size_t reference = CountOf(english.at(id), u'\n');
        if (own < reference) {
            fewer.insert(id);
        } else if (own > reference) {
            more.insert(id);
        }
        EXPECT_EQ(CountOf(text, u'\r'), CountOf(english.at(id), u'\r')) << id;
    }
    EXPECT_EQ(fewer, ParseIdRanges(GetParam().fewerLineFeeds));
    EXPECT_EQ(more, ParseIdRanges(GetParam().moreLineFeeds));
}

TEST_P(LatinTable, MenuRowsMarkOneAccessLetterAndKeepTheEnglishKeyNames)
{
    const std::set<uint32_t> withoutAmpersand = ParseIdRanges(GetParam().menuRowsWithoutAmpersand);
    const std::set<uint32_t> otherKeys = ParseIdRanges(GetParam().otherAcceleratorTexts);
    for (const uint32_t id : ParseIdRanges(kMenuRows)) {
        const std::u16string& text = rows.at(id);
        EXPECT_EQ(CountOf(text, u'&'), withoutAmpersand.contains(id) ? 0u : 1u) << id;
        const std::u16string& reference = english.at(id);
        const size_t tab = reference.find(u'\t');
        if (tab == std::u16string::npos || otherKeys.contains(id)) {
            continue;
        }
        const size_t ownTab = text.rfind(u'\t');
        ASSERT_NE(ownTab, std::u16string::npos) << id;
        EXPECT_EQ(text.substr(ownTab), reference.substr(tab)) << id;
    }
    for (const uint32_t id : otherKeys) {
        EXPECT_NE(rows.at(id).substr(rows.at(id).rfind(u'\t')), english.at(id).substr(english.at(id).find(u'\t')))
            << id;
    }
}

TEST_P(LatinTable, DumpListsTheSlotOrder)
{
    TempDir dir;
    auto host = std::make_shared<RecordingTextTableHost>(dir.Path());
    InstallBuiltInTextTables();
    SetTextTableHost(host);
    ASSERT_EQ(SelectMessageStringTable(GetParam().languageIndex), 0u);
    ASSERT_TRUE(DumpMessageStringTable());
    const std::u16string units = ReadUtf16File(dir.Path() / kMessageStringTableFileName);
    SetTextTableHost(nullptr);
    std::vector<std::u16string> ids;
    for (size_t start = 1, end; (end = units.find(u"\r\n", start)) != std::u16string::npos; start = end + 2) {
        ids.push_back(units.substr(start, units.find(u'\t', start) - start));
    }
    ASSERT_EQ(ids.size(), kMessageStringCount);
    EXPECT_EQ(std::vector(ids.begin() + 1323, ids.begin() + 1326),
              (std::vector<std::u16string>{u"1323", u"1371", u"1324"}));
    EXPECT_EQ(std::vector(ids.end() - 3, ids.end()), (std::vector<std::u16string>{u"1370", u"1372", u"1373"}));
}

INSTANTIATE_TEST_SUITE_P(Languages, LatinTable, ::testing::ValuesIn(kLanguages), NameOf);

namespace {

struct QuotedRow
{
    int languageIndex;
    uint32_t id;
    std::u16string text;
};

const QuotedRow kQuotedRows[] = {
    {4, 240, u"NOT Used"},
    {4, 692, u"Start Polling"},
    {4, 746,
     u"Another file with the same name exists in the 'Site Data' folder.\nDo you want to overwrite existing "
     u"file\n%s and continue?"},
    {4, 967, u"Currrent Working Directory is set to"},
    {4, 787, u"%SiteName%"},
    {4, 792, u"%SerialNum%"},
};

class SelectedLanguage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallBuiltInTextTables();
        SetTextTableHost(host);
    }
    void TearDown() override { SetTextTableHost(nullptr); }

    TempDir dir;
    std::shared_ptr<RecordingTextTableHost> host = std::make_shared<RecordingTextTableHost>(dir.Path());
};

} // namespace

TEST_F(SelectedLanguage, QuotedRowsStandAsQuoted)
{
    for (const QuotedRow& row : kQuotedRows) {
        ASSERT_EQ(SelectMessageStringTable(row.languageIndex), 0u);
        EXPECT_EQ(std::u16string(GetMessageString(row.id).View()), row.text)
            << "language " << row.languageIndex << ", row " << row.id;
    }
}

TEST(TitleTokenSpellings, ListEveryTablesTokenOnceUpperCasedEnglishFirst)
{
    const int languages[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 13, 14};
    for (uint32_t id = 787; id <= 793; ++id) {
        const std::vector<std::u16string> spellings = BuiltInTitleTokenSpellings(id);
        ASSERT_FALSE(spellings.empty()) << id;
        CWideString english(RowsById(MessageStrings_English()).at(id).c_str());
        english.MakeUpper();
        EXPECT_EQ(spellings.front(), english.View()) << id;
        EXPECT_EQ(std::set(spellings.begin(), spellings.end()).size(), spellings.size()) << id;
        for (const int language : languages) {
            CWideString own(RowsById(GetBuiltInMessageStrings(language)).at(id).c_str());
            own.MakeUpper();
            EXPECT_TRUE(std::ranges::find(spellings, own.View()) != spellings.end()) << language << " " << id;
        }
    }
    EXPECT_EQ(BuiltInTitleTokenSpellings(787).front(), u"%SITENAME%");
    EXPECT_EQ(BuiltInTitleTokenSpellings(793).front(), u"%DEVICETYPE%");
    for (const uint32_t id : {0u, 786u, 794u, 1373u}) {
        EXPECT_TRUE(BuiltInTitleTokenSpellings(id).empty()) << id;
    }
}
