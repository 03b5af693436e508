// Texts as windows, menus, boxes, lists, reports and files show them (GetTableText), against the built-in
// tables of each language.
#include "texts/Texts.h"

#include "foundation/MessageStringTable.h"
#include "foundation/SystemStringTable.h"
#include "foundation/TextTables.h"
#include "texts/ProgramTexts.h"

#include "TextTableSandbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr int kEnglish = 0;
constexpr int kJapanese = 1;
constexpr int kFrench = 2;
constexpr int kGerman = 5;
constexpr int kRussian = 14;

class ShownTexts : public SelectedTextTables
{
protected:
    void Select(int languageIndex)
    {
        ASSERT_EQ(SelectMessageStringTable(languageIndex), 0u);
        ASSERT_EQ(LoadSystemStringOverride(languageIndex), 0u);
    }
    static std::u16string Shown(uint32_t id) { return std::u16string(GetTableText(id).View()); }
    static std::u16string Held(uint32_t id) { return std::u16string(GetMessageStringTable().GetString(id)); }
};

} // namespace

TEST_F(ShownTexts, RussianTextsLeaveOutTheTabTheTableKeeps)
{
    Select(kRussian);
    for (const StringTableEntry& english : MessageStrings_English()) {
        ASSERT_FALSE(english.text.View().starts_with(u'\t')) << english.id;
        EXPECT_FALSE(Shown(english.id).starts_with(u'\t')) << english.id;
    }
    EXPECT_EQ(Held(1220), u"\t&Файл");
    EXPECT_EQ(Shown(1220), u"&Файл");
    // A menu item keeps its shortcut behind the inner tab.
    EXPECT_EQ(Shown(1224), u"Точка & Примечание...\tCtrl+Alt+S");
    // English rows that begin with blanks keep them.
    EXPECT_EQ(Shown(252), std::u16string(GetMessageStringTable().GetString(252)).substr(1));
    EXPECT_TRUE(Shown(252).starts_with(u' '));

    // The table and its dump stay as they are.
    ASSERT_TRUE(DumpMessageStringTable());
    const auto lines = DumpLines(dir.Path() / kMessageStringTableFileName);
    EXPECT_TRUE(std::ranges::find(lines, u"1220\t\\t&Файл") != lines.end());
}

TEST_F(ShownTexts, AnEmptyOrQuotedRowShowsTheEnglishRow)
{
    for (const int language : {kRussian, kJapanese, kFrench}) {
        SCOPED_TRACE(language);
        Select(language);
        EXPECT_EQ(Held(0), u"");
        EXPECT_EQ(Shown(0), u"Invalid");
    }
    // A row that is only its English text in quotes shows the English text.
    Select(kRussian);
    EXPECT_EQ(Held(1092), u"\t\"\"0-9,A-Z,a-z\"\"");
    EXPECT_EQ(Shown(1092), u"0-9,A-Z,a-z");
    // An id that no table holds stays empty.
    EXPECT_EQ(Shown(1374), u"");
    EXPECT_EQ(Shown(9999), u"");
}

TEST_F(ShownTexts, ARowKeptInEnglishShowsTheOtherTablesTranslation)
{
    struct Case
    {
        int language;
        uint32_t id;      // kept in English in the language's table
        uint32_t otherId; // the same English text, translated
    };
    const Case cases[] = {
        {kGerman, 72, 10152},  {kGerman, 73, 10155},  {kGerman, 74, 10153},
        {kRussian, 72, 10152}, {kRussian, 73, 10155}, {kRussian, 74, 10153},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.id);
        Select(c.language);
        const std::u16string english(MessageStrings_English()[c.id].text.View());
        std::u16string held = Held(c.id);
        if (held.starts_with(u'\t')) {
            held.erase(0, 1);
        }
        ASSERT_EQ(held, english);
        EXPECT_EQ(Shown(c.id), std::u16string(GetSystemString(c.otherId)));
        EXPECT_NE(Shown(c.id), english);
    }
    Select(kGerman);
    EXPECT_EQ(Shown(72), u"Startzeit");
    // A row the table translates shows its own text.
    EXPECT_EQ(Shown(42), u"Abbrechen");
    // Rows kept in English within one table stay English: Arial is not another row's font.
    Select(kJapanese);
    EXPECT_EQ(Shown(906), u"Arial");
    EXPECT_EQ(Shown(920), u"MS PMingLiU");
    Select(kEnglish);
    EXPECT_EQ(Shown(72), u"Start Time");
}

// The graph's time axis ("Time Stamps", 707) reads in every language, also where the language's table
// keeps the row in English.
TEST_F(ShownTexts, TheGraphsTimeAxisTitleReadsInTheLanguage)
{
    struct Case
    {
        int language;
        std::u16string_view shown;
    };
    const Case cases[] = {{kGerman, u"Zeitstempel"},      {12, u"Tidsstempler"},
                          {kRussian, u"Отметки времени"}, {kFrench, u"Horodatages"},
                          {kJapanese, u"タイムスタンプ"}, {kEnglish, u"Time Stamps"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        Select(c.language);
        SelectProgramTextLanguage(c.language);
        EXPECT_EQ(Shown(707), c.shown);
    }
    SelectProgramTextLanguage(kEnglish);
}

TEST_F(ShownTexts, EnglishTextsOfARowTranslate)
{
    Select(kGerman);
    EXPECT_EQ(std::u16string(TranslateEnglishText(u"Manufacture Date").View()), u"Herstellungsdatum");
    EXPECT_EQ(std::u16string(TranslateEnglishText(u"Compare To Last Sample Value").View()),
              std::u16string(GetSystemString(10596)));
    EXPECT_EQ(std::u16string(TranslateEnglishText(u"Cancel").View()), u"Abbrechen");
    EXPECT_EQ(std::u16string(TranslateEnglishText(u"No such row").View()), u"No such row");
    Select(kEnglish);
    EXPECT_EQ(std::u16string(TranslateEnglishText(u"Manufacture Date").View()), u"Manufacture Date");
}

TEST(ShownTitleTokens, RussianTokensAreKnownWithoutTheirTab)
{
    const std::vector<std::u16string> siteName = BuiltInTitleTokenSpellings(787);
    CWideString held(u"\t%ИмяТочки%");
    held.MakeUpper();
    const std::u16string tabbed(held.View());
    EXPECT_TRUE(std::ranges::find(siteName, tabbed) != siteName.end());
    EXPECT_TRUE(std::ranges::find(siteName, tabbed.substr(1)) != siteName.end());
}
