/*
 * Holds the translated system tables to the English one, row by row, and to a record of what each
 * language keeps or changes. The records in kSystemTableLanguages drive a parameterised fixture,
 * which reads a table through the record's function pointer and compares it with the English rows
 * by id. Helpers pull the figures out of texts, so that numbers can be compared while the words
 * around them differ. Tests that load a table work on shared selection state and set up a
 * TextTableSandbox first. Further tests hold facts of the Chinese and Russian tables that don't
 * fit a record.
 */
#include "texts/Texts.h"

#include "foundation/SystemStringTable.h"
#include "foundation/TextTables.h"

#include "TextTableChecks.h"
#include "TextTableSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

using TableFunction = std::span<const StringTableEntry> (*)();

// Both ends belong to the range. It is compared with single UTF-16 units, so it can't describe
// characters that need a surrogate pair.
struct CodeRange
{
    char16_t first;
    char16_t last;
};

// A character that a row of a table holds in a given place; id 0 stands for any row.
struct CharacterFact
{
    // Opens and Ends look at the first and last character alone. Within accepts any position,
    // those two included.
    enum Place
    {
        Opens,
        Ends,
        Within
    };
    // Zero is free to mean "any row" because the ids of the system tables listed here start at
    // 10000.
    uint32_t id;
    char16_t character;
    Place place;
};

// These 33 ids are the ones for which a table may give metres or feet. Each belongs to a long name
// 46 ids lower, 10254 to 10208 for example, and the metre figure is read from there.
constexpr const char* kShortRangeNames =
    "10254-10264, 10266-10271, 10273-10276, 10284-10286, 10288-10293, 10295-10297";

// The brand and product texts must stay above Language's table of records. Objects of one source
// file are initialised in the order of their definition, and the records copy these strings
// through their default members.
const std::u16string kLongBrand = u"Olvar Dissolved Oxygen (Olvar)";
const std::u16string kShortBrand = u"Olvar";
const std::u16string kEnglishProduct = u"Virtual Pryvel";

// What sets one translated system table apart from the English one.
struct Language
{
    // The name becomes part of the test name, where GoogleTest takes only letters, digits and
    // underscores. It also has to be unique.
    const char* name;
    // This is the index that LoadSystemStringOverride takes, not the position in the array: Danish
    // is 12 but stands eighth.
    int index;
    TableFunction table;
    // The rows that are the English text unchanged, and how many they are.
    const char* englishRows;
    // The count is a second statement of the same fact. A slip in the long list of ranges shows as
    // a wrong number before any row is compared.
    size_t englishCount;
    // Besides ASCII, the only characters the table uses.
    std::u16string_view otherLetters;
    // The members from here on have defaults, so a record names only what is special about its
    // language.
    std::vector<CodeRange> otherScripts = {};
    // The short range names that give the range in metres; the others keep the English feet figure.
    const char* metreShortNames = kShortRangeNames;
    // The brand rows; no value for a table that names the sensor by its kind in both rows.
    std::optional<std::u16string> brandRow10248 = kLongBrand;
    // This value is read whenever brandRow10248 has one, so a record must give both or clear both.
    std::optional<std::u16string> brandRow10294 = kShortBrand;
    std::u16string productRow10581 = kEnglishProduct;
    std::vector<CharacterFact> characterFacts = {};
    // Rows that share one text.
    std::vector<std::vector<uint32_t>> sameTextGroups = {};
    // Short names that are not abbreviated: each the same text as the name 32 ids lower.
    const char* unabbreviatedShortNames = "";
    // Short labels that open the long name they abbreviate (short id, long id).
    std::vector<std::pair<uint32_t, uint32_t>> shortLabelsOfLongNames = {};
};

constexpr CodeRange kKana = {u'\u3040', u'\u30FF'};
// Full-width brackets, digits and question marks lie outside this range and kKana, so the tables
// that use them list them in otherLetters.
constexpr CodeRange kIdeographs = {u'\u4E00', u'\u9FFF'};
constexpr CodeRange kCyrillic = {u'\u0400', u'\u04FF'};

// English has no record, being the table that the others are measured by. Designated initialisers
// must follow the order of the members. An empty metreShortNames, as for Portuguese, means that
// all short range names keep feet, while Italian leaves out only 10284 to 10286.
const Language kSystemTableLanguages[] = {
    {
        .name = "Japanese",
        .index = 1,
        .table = &SystemStringTable_Japanese,
        .englishRows =
            "10002-10003, 10005, 10011-10014, 10039, 10048-10049, 10056, 10063, 10096, 10102, 10104-10105, "
            "10110, 10129-10130, 10142, 10167-10169, 10180-10183, 10185, 10187-10206, 10208-10253, 10265, "
            "10272, 10277-10283, 10287, 10294, 10298, 10302-10303, 10306-10332, 10338-10362, 10375, "
            "10385-10502, 10511, 10513-10514, 10522, 10524-10544, 10547-10548, 10554, 10557-10558, "
            "10563-10565, 10569, 10572-10573, 10575-10585, 10587, 10590-10626",
        .englishCount = 364,
        .otherLetters = u"°µ（）２\u3000",
        .otherScripts = {kKana, kIdeographs},
        .characterFacts = {{10366, u'２', CharacterFact::Within},
                           {0, u'\u3000', CharacterFact::Within},
                           {0, u'（', CharacterFact::Within},
                           {0, u'）', CharacterFact::Within}},
        .sameTextGroups = {{10087, 10088}, {10117, 10118, 10131}},
    },
    {
        .name = "French",
        .index = 2,
        .table = &SystemStringTable_French,
        .englishRows =
            "10000, 10013, 10022, 10024, 10029-10030, 10058, 10061-10063, 10068-10070, 10095, 10104-10105, "
            "10125-10126, 10130, 10142, 10220-10230, 10241-10248, 10272, 10287, 10294, 10304-10305, "
            "10315-10316, 10325-10330, 10343, 10347-10348, 10353, 10356-10365, 10367-10370, 10375, "
            "10383-10487, 10495-10502, 10524-10544, 10547-10548, 10554, 10557-10558, 10564-10565, 10569, "
            "10572-10573, 10575-10585, 10587, 10590-10626",
        .englishCount = 264,
        .otherLetters = u"àèéêû°µ",
    },
    {
        .name = "Portuguese",
        .index = 3,
        .table = &SystemStringTable_Portuguese,
        .englishRows =
            "10002-10003, 10029-10030, 10057, 10061-10062, 10068-10069, 10072, 10087, 10089, 10098, "
            "10104-10108, 10135-10138, 10141, 10180, 10189, 10220-10225, 10227-10230, 10232-10233, "
            "10249-10251, 10253, 10278-10279, 10287, 10304-10305, 10315-10316, 10329-10332, 10336-10337, "
            "10339-10342, 10347-10349, 10360-10369, 10375, 10385-10388, 10397-10404, 10418, 10424-10445, "
            "10447-10502, 10504, 10542-10543, 10547, 10582-10585, 10587, 10590-10626",
        .englishCount = 209,
        .otherLetters = u"áâãàéêíóôõúçÁÂÃÀÉÊÍÓÔÕÚÇ°µ",
        .metreShortNames = "",
        .brandRow10248 = std::nullopt,
        .brandRow10294 = std::nullopt,
        .productRow10581 = u"Pryvel Virtual",
    },
    {
        .name = "Spanish",
        .index = 4,
        .table = &SystemStringTable_Spanish,
        .englishRows =
            "10046, 10068, 10072, 10087, 10104-10106, 10130, 10135-10138, 10141-10142, 10220-10230, "
            "10232-10233, 10242-10248, 10253, 10265, 10272, 10278-10279, 10287, 10294, 10315-10316, "
            "10325-10330, 10332, 10347-10349, 10357-10365, 10367-10370, 10375, 10385-10445, 10447-10487, "
            "10498, 10524-10544, 10547-10554, 10557-10567, 10569-10573, 10575-10585, 10587-10626",
        .englishCount = 266,
        .otherLetters = u"áíóúñ¿°µ",
        .characterFacts = {{10039, u'¿', CharacterFact::Opens}},
    },
    {
        .name = "German",
        .index = 5,
        .table = &SystemStringTable_German,
        .englishRows =
            "10017, 10020, 10024, 10029-10030, 10042-10043, 10056-10057, 10067-10069, 10071-10072, 10074, "
            "10076, 10081, 10087, 10089, 10104-10105, 10125, 10130, 10141-10142, 10180, 10205, 10220-10230, "
            "10232-10237, 10241-10248, 10253, 10272, 10278-10283, 10287, 10294, 10315-10316, 10325-10332, "
            "10334-10335, 10339-10343, 10347-10354, 10356-10362, 10366, 10375, 10385-10386, 10388-10487, "
            "10494-10502, 10504, 10510, 10522, 10524-10544, 10547-10548, 10554, 10557-10558, 10563-10566, "
            "10569, 10572-10585, 10587, 10590-10626",
        .englishCount = 293,
        .otherLetters = u"äöüÜß°µ",
        .shortLabelsOfLongNames = {{10336, 10304}, {10337, 10305}},
    },
    {
        .name = "Chinese_CHS",
        .index = 6,
        .table = &SystemStringTable_Chinese_CHS,
        .englishRows =
            "10029-10030, 10056, 10072, 10104-10105, 10130, 10142, 10220-10230, 10232-10233, 10241-10248, "
            "10272, 10278-10279, 10287, 10294, 10315-10316, 10325-10330, 10347-10349, 10357-10362, 10375, "
            "10387-10400, 10402-10462, 10464-10486, 10522, 10524-10544, 10547-10548, 10554, 10557-10558, "
            "10564-10565, 10569, 10572-10573, 10575-10585, 10587, 10590-10626",
        .englishCount = 231,
        .otherLetters = u"°µ？",
        .otherScripts = {kIdeographs},
        .characterFacts = {{10039, u'？', CharacterFact::Ends}},
        .unabbreviatedShortNames = "10331-10333, 10336-10348, 10350-10358, 10362",
    },
    {
        .name = "Italian",
        .index = 7,
        .table = &SystemStringTable_Italian,
        .englishRows =
            "10029-10030, 10043, 10056, 10068-10072, 10076-10077, 10081, 10100, 10104-10108, 10130-10132, "
            "10134, 10137, 10139, 10141-10142, 10150, 10162-10163, 10176, 10180, 10200, 10203, 10205, "
            "10220-10230, 10232-10237, 10241-10248, 10253, 10272, 10277-10283, 10287, 10294, 10315-10316, "
            "10325-10332, 10336, 10339-10343, 10347-10351, 10356-10362, 10366, 10375, 10385-10457, "
            "10459-10489, 10491-10502, 10510, 10522-10544, 10547-10554, 10557-10565, 10567, 10569, "
            "10572-10573, 10575-10585, 10587, 10590-10626",
        .englishCount = 310,
        .otherLetters = u"à°µ",
        .metreShortNames = "10254-10264, 10266-10271, 10273-10276, 10288-10293, 10295-10297",
    },
    {
        .name = "Danish",
        .index = 12,
        .table = &SystemStringTable_Danish,
        .englishRows =
            "10022, 10024, 10029-10030, 10056-10057, 10068-10069, 10072, 10076-10077, 10080-10082, 10087, "
            "10089, 10104-10108, 10130, 10137, 10141-10142, 10205, 10208, 10220-10230, 10232-10233, 10236, "
            "10241-10248, 10253, 10272, 10278-10282, 10287, 10294, 10315-10316, 10321, 10325-10331, "
            "10341-10343, 10345, 10347-10350, 10353, 10356-10366, 10375, 10385-10400, 10402-10445, "
            "10447-10462, 10464-10487, 10495-10503, 10509, 10512-10514, 10518, 10524-10529, 10532, "
            "10538-10544, 10547, 10554, 10557-10558, 10564-10567, 10569, 10572-10573, 10575-10585, 10587, "
            "10590-10626",
        .englishCount = 277,
        .otherLetters = u"æøåÆØÅ°µ",
        .shortLabelsOfLongNames = {{10336, 10304}, {10337, 10305}},
    },
    {
        .name = "Chinese_CHT",
        .index = 13,
        .table = &SystemStringTable_Chinese_CHT,
        .englishRows =
            "10029-10030, 10056, 10072, 10104-10105, 10130-10132, 10134, 10142, 10220-10225, 10227-10230, "
            "10232-10233, 10241-10247, 10278-10279, 10287, 10315-10316, 10325-10330, 10347-10349, "
            "10357-10362, 10375, 10387-10400, 10402-10462, 10464-10486, 10522-10544, 10547-10548, 10554, "
            "10557-10558, 10564-10565, 10569, 10572-10573, 10575-10585, 10587, 10590-10626",
        .englishCount = 231,
        .otherLetters = u"°µ？",
        .otherScripts = {kIdeographs},
        .metreShortNames = "10260, 10288-10293",
        .brandRow10248 = kShortBrand,
        .brandRow10294 = kLongBrand,
        .characterFacts = {{10039, u'？', CharacterFact::Ends}},
        .unabbreviatedShortNames = "10331-10333, 10336-10348, 10350-10356",
    },
    {
        .name = "Russian",
        .index = 14,
        .table = &SystemStringTable_Russian,
        .englishRows =
            "10068-10071, 10104-10105, 10130-10132, 10134, 10142, 10232-10233, 10241-10248, 10278-10279, "
            "10287-10294, 10315, 10325-10330, 10339-10343, 10347-10351, 10357-10362, 10375, 10385-10388, "
            "10391-10395, 10397-10428, 10437, 10447-10457, 10459-10486, 10495-10502, 10522-10544, "
            "10547-10585, 10587, 10590-10626",
        .englishCount = 244,
        .otherLetters = u"№°µ",
        .otherScripts = {kCyrillic},
        .metreShortNames = "10254-10259, 10261-10264, 10266-10271, 10273-10276, 10284-10286, 10295-10297",
        .characterFacts = {{10056, u'№', CharacterFact::Within}},
    },
};

// GoogleTest finds this function through the namespace of Language and uses it to print the
// parameter. Without it a failure would show the record as raw bytes.
void PrintTo(const Language& language, std::ostream* out)
{
    *out << language.name;
}

// Gives each instance the language's name in place of a running number, so a failing test says
// which table it read.
std::string LanguageNameOf(const ::testing::TestParamInfo<Language>& info)
{
    return info.param.name;
}

std::u16string TextOf(std::span<const StringTableEntry> entries, uint32_t id)
{
    for (const StringTableEntry& e : entries) {
        if (e.id == id) {
            return std::u16string(e.text.View());
        }
    }
    // A fatal assertion can't be used in a function that returns a value. The failure is recorded,
    // and the empty text lets the test go on.
    ADD_FAILURE() << "no row " << id;
    return {};
}

std::string Narrow(std::u16string_view text)
{
    std::string narrow;
    for (const char16_t c : text) {
        // Each unit beyond ASCII becomes one "?", so std::regex can work on plain characters and
        // the positions stay the same.
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return narrow;
}

// The figure of a text that stands before the unit ("3.5" of "(3.5m/11.5ft)" for "m/").
std::u16string FigureBefore(const std::u16string& text, const std::string& unit)
{
    // The match keeps iterators into this string, so it needs a name and must live as long as the
    // match does.
    const std::string narrow = Narrow(text);
    std::smatch match;
    // The unit goes into the pattern as it is, so it must not hold characters with a meaning in a
    // regular expression. The first hit counts: "m/" in "(3.5m/11.5ft)" captures "3.5", and "ft"
    // captures "11.5".
    EXPECT_TRUE(std::regex_search(narrow, match, std::regex("([0-9]+(\\.[0-9]+)?)" + unit))) << narrow;
    // After a failed search there is no group to read. The figure stays empty, and the check above
    // has already recorded the failure.
    const std::string figure = match.size() > 1 ? match[1].str() : std::string();
    return std::u16string(figure.begin(), figure.end());
}

// The figures of a text: the numbers that stand alone or open a bracket or a fraction ("5", "3.5" and
// "11.5" of "Pressure/Temp 5 PSIG (3.5m/11.5ft)"), not the digits of a formula such as "NO3-".
std::vector<std::u16string> FiguresOf(std::u16string_view text)
{
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    std::vector<std::u16string> figures;
    for (size_t i = 0; i < text.size(); ++i) {
        // A digit opens a figure only at the start of the text or after a blank, a bracket of
        // either width or a slash. The 3 of "NO3-" follows a letter and is passed over.
        const bool opens =
            i == 0 || std::u16string_view(u" (/（").find(text[i - 1]) != std::u16string_view::npos;
        if (!isDigit(text[i]) || !opens) {
            continue;
        }
        size_t end = i;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
        }
        // The point belongs to the figure only if a digit follows it, so "11.5" is taken whole
        // while "5." at the end of a sentence gives "5".
        if (end + 1 < text.size() && text[end] == u'.' && isDigit(text[end + 1])) {
            for (++end; end < text.size() && isDigit(text[end]); ++end) {
            }
        }
        figures.emplace_back(text.substr(i, end - i));
        // The loop adds one more, so the scan goes on at the first character after the figure.
        i = end - 1;
    }
    // A translation may name the figures in another order. Sorting removes the order but keeps
    // repeated figures, so their number still counts.
    std::sort(figures.begin(), figures.end());
    return figures;
}

bool HoldsFigure(const std::u16string& text, const std::u16string& figure)
{
    const std::vector<std::u16string> figures = FiguresOf(text);
    // Whole figures are compared. A plain text search would find "5" inside "3.5" or "15".
    return std::ranges::find(figures, figure) != figures.end();
}

class SystemStringTables : public ::testing::TestWithParam<Language>
{
protected:
    std::span<const StringTableEntry> Table() const { return GetParam().table(); }
    // GoogleTest builds a new fixture for each test, so each one gets its own map of the English
    // rows.
    std::map<uint32_t, std::u16string> english = RowsById(SystemStringTable_English());
};

TEST_P(SystemStringTables, HoldEveryIdOnceInTheCommonOrderWithSoundTexts)
{
    const auto table = Table();
    const auto englishTable = SystemStringTable_English();
    // The size is asserted first because the loop walks the table and the English one by the same
    // position.
    ASSERT_EQ(table.size(), kSystemStringCount);
    for (size_t i = 0; i < table.size(); ++i) {
        // Equal ids at equal positions prove the common order and the complete set of ids
        // together. A difference ends the test, as the later rows would be compared with the wrong
        // partners.
        ASSERT_EQ(table[i].id, englishTable[i].id) << "position " << i;
        const std::u16string_view text = table[i].text.View();
        EXPECT_FALSE(text.empty()) << table[i].id;
        // A dump line is the id, a tab and the text as it stands, so a tab or line break inside a
        // text would break that form.
        EXPECT_EQ(text.find_first_of(u"\t\r\n"), std::u16string_view::npos) << table[i].id;
        const bool englishHasPercent = englishTable[i].text.View().find(u'%') != std::u16string_view::npos;
        // Whether a percent sign occurs has to agree with the English row. How many there are is
        // not compared.
        EXPECT_EQ(text.find(u'%') != std::u16string_view::npos, englishHasPercent) << table[i].id;
    }
}

TEST_P(SystemStringTables, KeepExactlyTheListedRowsInEnglish)
{
    const std::set<uint32_t> listed = ParseIdRanges(GetParam().englishRows);
    // Overlapping or repeated ranges collapse in the set, so the count also catches those.
    ASSERT_EQ(listed.size(), GetParam().englishCount);
    std::set<uint32_t> unchanged;
    for (const StringTableEntry& e : Table()) {
        if (e.text.View() == english.at(e.id)) {
            unchanged.insert(e.id);
        }
    }
    // Comparing the sets works in both directions: a listed row that has been translated fails,
    // and so does a row that fell back to English without being listed.
    EXPECT_EQ(unchanged, listed);
}

TEST_P(SystemStringTables, CarryTheSharedFixedRows)
{
    const auto rows = RowsById(Table());
    EXPECT_EQ(rows.at(10545), u"Alpha");
    EXPECT_EQ(rows.at(10546), u"Beta");
    EXPECT_EQ(rows.at(10581), GetParam().productRow10581);
    EXPECT_NE(rows.at(10581).find(u"Pryvel"), std::u16string::npos);

    const Language& language = GetParam();
    // With no value for the brand rows, the table must use one text for both of them, and that
    // text must not hold the brand.
    if (language.brandRow10248) {
        EXPECT_EQ(rows.at(10248), *language.brandRow10248);
        EXPECT_EQ(rows.at(10294), *language.brandRow10294);
    } else {
        EXPECT_EQ(rows.at(10248), rows.at(10294));
        EXPECT_EQ(rows.at(10248).find(u"Olvar"), std::u16string::npos);
    }
}

TEST_P(SystemStringTables, KeepTheFiguresOfTheEnglishRows)
{
    const std::set<uint32_t> shortRangeNames = ParseIdRanges(kShortRangeNames);
    for (const StringTableEntry& e : Table()) {
        // Short range names are left out because a table may turn their feet into metres. They
        // have a test of their own below. For other rows "Pressure/Temp 5 PSIG (3.5m/11.5ft)"
        // requires 5, 3.5 and 11.5 in the translation.
        if (!shortRangeNames.contains(e.id)) {
            EXPECT_EQ(FiguresOf(e.text.View()), FiguresOf(english.at(e.id))) << e.id;
        }
    }
}

TEST_P(SystemStringTables, GiveShortRangeNamesWithoutGaugeMarkInTheirUnit)
{
    const auto rows = RowsById(Table());
    const std::set<uint32_t> metreNames = ParseIdRanges(GetParam().metreShortNames);
    for (const uint32_t id : ParseIdRanges(kShortRangeNames)) {
        const std::u16string& text = rows.at(id);
        EXPECT_EQ(text.find(u"(G)"), std::u16string::npos) << id;
        EXPECT_EQ(text.find(u"(A)"), std::u16string::npos) << id;
        // The English short name gives only the feet, so the metres come from the long name 46 ids
        // lower: for 10254 that is row 10208.
        const std::u16string metres = FigureBefore(english.at(id - 46), "m/");
        const std::u16string feet = FigureBefore(english.at(id), "ft");
        if (metreNames.contains(id)) {
            // Exactly one of the two figures may stand in the text. A name that gave both, or the
            // figure of the other unit, would fail.
            EXPECT_TRUE(HoldsFigure(text, metres)) << id << " " << Narrow(text);
            EXPECT_FALSE(HoldsFigure(text, feet)) << id << " " << Narrow(text);
        } else {
            EXPECT_TRUE(HoldsFigure(text, feet)) << id << " " << Narrow(text);
            EXPECT_FALSE(HoldsFigure(text, metres)) << id << " " << Narrow(text);
        }
    }
}

TEST_P(SystemStringTables, UseOnlyTheCharactersOfTheirScript)
{
    const Language& language = GetParam();
    for (const StringTableEntry& e : Table()) {
        for (const char16_t c : e.text.View()) {
            // Printable ASCII is open to every table. Control characters, 0x7F included, are not.
            bool allowed = c >= 0x20 && c < 0x7F;
            allowed = allowed || language.otherLetters.find(c) != std::u16string_view::npos;
            for (const CodeRange& r : language.otherScripts) {
                allowed = allowed || (c >= r.first && c <= r.last);
            }
            // The id is written before the stream switches to hexadecimal, so it still reads as a
            // decimal number.
            EXPECT_TRUE(allowed) << e.id << " U+" << std::hex << static_cast<int>(c);
        }
    }
}

TEST_P(SystemStringTables, HoldTheCharactersAndSharedTextsOfTheirLanguage)
{
    const auto rows = RowsById(Table());
    for (const CharacterFact& fact : GetParam().characterFacts) {
        // One fitting row is enough. A fact with an id looks at that row alone, so an id the table
        // lacks leaves this false and fails too.
        bool found = false;
        for (const auto& [id, text] : rows) {
            if (fact.id != 0 && id != fact.id) {
                continue;
            }
            switch (fact.place) {
            case CharacterFact::Opens:
                // front and back need a text that isn't empty, which
                // HoldEveryIdOnceInTheCommonOrderWithSoundTexts checks for each row.
                found = found || text.front() == fact.character;
                break;
            case CharacterFact::Ends:
                found = found || text.back() == fact.character;
                break;
            case CharacterFact::Within:
                found = found || text.find(fact.character) != std::u16string::npos;
                break;
            }
        }
        EXPECT_TRUE(found) << fact.id << " U+" << std::hex << static_cast<int>(fact.character);
    }
    for (const std::vector<uint32_t>& group : GetParam().sameTextGroups) {
        for (const uint32_t id : group) {
            // Comparing each member with the first one is enough to show that the whole group
            // shares one text.
            EXPECT_EQ(rows.at(id), rows.at(group.front())) << id;
        }
    }
    for (const uint32_t id : ParseIdRanges(GetParam().unabbreviatedShortNames)) {
        // The full name stands 32 ids lower, so 10331 must read the same as 10299.
        EXPECT_EQ(rows.at(id), rows.at(id - 32)) << id;
    }
    for (const auto& [shortId, longId] : GetParam().shortLabelsOfLongNames) {
        // The short label must be the beginning of the long name. An equal text would pass as
        // well.
        EXPECT_TRUE(rows.at(longId).starts_with(rows.at(shortId))) << shortId;
    }
}

TEST_P(SystemStringTables, AreLoadedForTheirLanguageAndDumpedInTheCommonOrder)
{
    // The sandbox has to stand before the load. Its folder receives the dump, and its host records
    // the boxes looked at in the end.
    TextTableSandbox sandbox;
    ASSERT_EQ(LoadSystemStringOverride(GetParam().index), 0u);
    EXPECT_EQ(std::u16string(GetSystemString(10545)), u"Alpha");
    // Row 10545 reads "Alpha" in each table and can't tell which one was loaded. Row 10001 is in
    // no list of English rows, so it shows that the language's own table is in use.
    EXPECT_EQ(std::u16string(GetSystemString(10001)), TextOf(Table(), 10001));

    ASSERT_TRUE(DumpSystemStringTable());
    const auto lines = DumpLines(sandbox.dir.Path() / kSystemStringTableFileName);
    // The number is asserted before single lines are read by position.
    ASSERT_EQ(lines.size(), 627u);
    // The common order is not the order of the ids: counting up from 10000, position 252 would
    // hold 10252.
    EXPECT_EQ(IdOfLine(lines[252]), u"10616");
    for (size_t i = 0; i < lines.size(); ++i) {
        const StringTableEntry& e = Table()[i];
        const std::string id = std::to_string(e.id);
        // The id has only ASCII digits, so copying its characters one by one into a wide string is
        // exact.
        EXPECT_EQ(lines[i], std::u16string(id.begin(), id.end()) + u"\t" + std::u16string(e.text.View()))
            << i;
    }
    EXPECT_TRUE(sandbox.host->boxes.empty());
}

// The tests above run only through this line. A record added to the array gets all of them without
// further code.
INSTANTIATE_TEST_SUITE_P(Languages, SystemStringTables, ::testing::ValuesIn(kSystemTableLanguages), LanguageNameOf);

TEST(ChineseSystemStringTables, SimplifiedTableIsTheTraditionalOneButForItsOwnRows)
{
    const auto simplified = RowsById(SystemStringTable_Chinese_CHS());
    const auto traditional = RowsById(SystemStringTable_Chinese_CHT());
    size_t agreeing = 0;
    for (const auto& [id, text] : simplified) {
        agreeing += text == traditional.at(id) ? 1 : 0;
    }
    // The number is exact, so a change to one row of either table can break it. Of 627 rows 53
    // differ, and the 17 ids below are those whose simplified characters set them apart.
    EXPECT_EQ(agreeing, 574u);
    // The rows written in simplified characters.
    for (const uint32_t id :
         ParseIdRanges("10549-10553, 10559-10563, 10566-10568, 10570, 10571, 10586, 10588")) {
        EXPECT_NE(simplified.at(id), traditional.at(id)) << id;
    }
}

TEST(ChineseSystemStringTables, WriteShortUnitsAndStatusWordsInFull)
{
    const auto simplified = RowsById(SystemStringTable_Chinese_CHS());
    // The full unit words are gathered without their order, so a short unit may match any of them
    // and not just the one at the same distance.
    std::set<std::u16string> unitWords;
    for (const uint32_t id : ParseIdRanges("10117-10129")) {
        unitWords.insert(simplified.at(id));
    }
    for (const uint32_t id : ParseIdRanges("10131-10141")) {
        EXPECT_TRUE(unitWords.contains(simplified.at(id))) << id;
    }
    // Both Chinese tables write these eight status rows without a single Latin letter, while the
    // unit check above covers the simplified table only.
    for (const TableFunction table : {&SystemStringTable_Chinese_CHS, &SystemStringTable_Chinese_CHT}) {
        const auto rows = RowsById(table());
        for (const uint32_t id : ParseIdRanges("10495-10502")) {
            const std::u16string& text = rows.at(id);
            EXPECT_EQ(text.find_first_of(u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                      std::u16string::npos)
                << id;
        }
    }
}

TEST(RussianSystemStringTable, WritesLatinLettersOnlyInTechnicalAbbreviations)
{
    // Whole runs of letters are looked up, with their case, so "PSI" doesn't cover "PSIG". A digit
    // ends a run, which is why "NO3-" would be looked up as "NO".
    const std::set<std::u16string> abbreviations = {u"PSIG", u"PSIA", u"PSI", u"PCTD", u"DO",    u"pH",
                                                    u"ORP",  u"UTC",  u"TDS", u"DTW",  u"SE",    u"DST",
                                                    u"NO",   u"NH",   u"Cl",  u"C",    u"Alpha", u"Beta"};
    const auto english = RowsById(SystemStringTable_English());
    auto isLatin = [](char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); };
    for (const StringTableEntry& e : SystemStringTable_Russian()) {
        const std::u16string_view text = e.text.View();
        // A row kept in English is Latin throughout and would fail on ordinary words.
        if (text == english.at(e.id)) {
            continue;
        }
        // The header has no step of its own. Both paths below move the position, by one character
        // or to the end of the word.
        for (size_t i = 0; i < text.size();) {
            if (!isLatin(text[i])) {
                ++i;
                continue;
            }
            size_t end = i;
            while (end < text.size() && isLatin(text[end])) {
                ++end;
            }
            const std::u16string word(text.substr(i, end - i));
            EXPECT_TRUE(abbreviations.contains(word)) << e.id << " " << Narrow(word);
            i = end;
        }
    }
}

// The languages that the settings value "LocaleId" selects at start-up, by their language index.
TEST(SystemStringTablesByLocale, ShowTheBrandRowsOfTheirLanguage)
{
    // One sandbox serves all the loads below, and each load must replace the table before it.
    TextTableSandbox sandbox;

    ASSERT_EQ(LoadSystemStringOverride(2), 0u); // "LocaleId" 1036
    EXPECT_EQ(std::u16string(GetSystemString(10029)), u"Bytes");
    EXPECT_EQ(std::u16string(GetSystemString(10248)), kLongBrand);
    // Rows 10029 and 10248 hold English and brand texts in the French table, so this row is the
    // one that proves a translation is loaded.
    EXPECT_NE(std::u16string(GetSystemString(10001)), u"Report Date");

    ASSERT_EQ(LoadSystemStringOverride(3), 0u); // "LocaleId" 1046 and 2070
    EXPECT_EQ(std::u16string(GetSystemString(10248)).find(u"Olvar"), std::u16string::npos);
    EXPECT_EQ(std::u16string(GetSystemString(10248)), std::u16string(GetSystemString(10294)));

    ASSERT_EQ(LoadSystemStringOverride(13), 0u); // "LocaleId" 1028
    // The traditional Chinese table has the short and the long brand the other way round from the
    // French one.
    EXPECT_EQ(std::u16string(GetSystemString(10248)), kShortBrand);
    EXPECT_EQ(std::u16string(GetSystemString(10294)), kLongBrand);

    ASSERT_EQ(LoadSystemStringOverride(6), 0u); // "LocaleId" 2052
    // Row 10549 differs between the two Chinese tables, so its text shows that the simplified one
    // was loaded.
    EXPECT_EQ(std::u16string(GetSystemString(10549)), u"高警报");
    EXPECT_EQ(std::u16string(GetSystemString(10037)), u"已停用");
}

} // namespace
