// The program's own texts in the selected language, English where a language has no form of its own.
#include "texts/ProgramTexts.h"

#include "foundation/CWideString.h"
#include "texts/Texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

class ProgramTexts : public ::testing::Test
{
protected:
    // The values are the language indices that SelectProgramTextLanguage and ProgramTextIn take,
    // which is why they have gaps.
    enum Language : int
    {
        kEnglish = 0,
        kJapanese = 1,
        kFrench = 2,
        kGerman = 5,
        kKorean = 8,
        kRussian = 14
    };

    // The selected language outlives a test, so each test hands English on to the next one.
    void TearDown() override { SelectProgramTextLanguage(kEnglish); }
    // The copy into a string makes EXPECT_EQ compare characters. Two char16_t pointers would be
    // compared by address.
    static std::u16string Shown(const char16_t* english) { return ProgramText(english); }
};

} // namespace

TEST_F(ProgramTexts, ATextOfTheTableShowsInTheSelectedLanguage)
{
    // The same English text is looked up after each selection, which shows that a new selection
    // takes effect at the next lookup.
    SelectProgramTextLanguage(kGerman);
    EXPECT_EQ(Shown(u"The instrument now holds:"), u"Das Gerät enthält jetzt:");
    SelectProgramTextLanguage(kRussian);
    EXPECT_EQ(Shown(u"The instrument now holds:"), u"Сейчас в приборе:");
    SelectProgramTextLanguage(kJapanese);
    EXPECT_EQ(Shown(u"The instrument now holds:"), u"現在の機器の内容:");
}

TEST_F(ProgramTexts, EnglishALanguageWithoutItsFormAndAnUnknownTextShowInEnglish)
{
    SelectProgramTextLanguage(kEnglish);
    EXPECT_EQ(Shown(u"The instrument now holds:"), u"The instrument now holds:");
    // Korean stands for a language without a form of this text. The lookup then returns the
    // English text it was given, as it does below for a text that no row holds.
    SelectProgramTextLanguage(kKorean);
    EXPECT_EQ(Shown(u"The instrument now holds:"), u"The instrument now holds:");
    SelectProgramTextLanguage(kGerman);
    EXPECT_EQ(Shown(u"A text that is not in the table"), u"A text that is not in the table");
}

namespace program_texts_test {

// The printf and QString::arg placeholders of a text, in order.
std::vector<std::u16string> Placeholders(std::u16string_view text)
{
    std::vector<std::u16string> found;
    // The loop stops one character before the end, so a lone percent sign at the end of a text is
    // no placeholder.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'%') {
            continue;
        }
        const char16_t next = text[i + 1];
        // A percent sign before a word ("%saturation") is the word's, no placeholder.
        const bool word = next == u's' && i + 2 < text.size() && text[i + 2] >= u'a' && text[i + 2] <= u'z';
        if (!word && (next == u'%' || (next >= u'1' && next <= u'9') || next == u's' || next == u'd' ||
                      next == u'u')) {
            // Two characters are taken each time, so a placeholder has one digit and "%12" is
            // recorded as "%1".
            found.emplace_back(text.substr(i, 2));
            // The second character is used up with the first. In "%%d" the pair "%%" is recorded,
            // and its second sign can't go on to form "%d".
            ++i;
        }
    }
    return found;
}

} // namespace program_texts_test

TEST_F(ProgramTexts, EveryRowHasItsFormInEveryLanguageTheTablesHave)
{
    int languages = 0;
    for (int language = 1; language < 16; ++language) {
        // An index without a system table is no language of the program, so its missing forms are
        // no failure.
        if (GetBuiltInSystemStrings(language).empty()) {
            continue;
        }
        ++languages;
        for (const char16_t* english : ProgramTextEnglishForms()) {
            const char16_t* form = ProgramTextIn(english, language);
            EXPECT_TRUE(form != nullptr && *form != u'\0')
                << "language " << language << ": " << CWideString(english).ToUtf8();
        }
    }
    // The count keeps the test from succeeding because tables came back empty and were skipped.
    // Ten are expected, as many as the system table tests list: indices 1 to 7 and 12 to 14.
    EXPECT_EQ(languages, 10);
}

TEST_F(ProgramTexts, EveryFormKeepsTheLineBreaksOfItsEnglishText)
{
    const auto lineBreaks = [](std::u16string_view text) {
        return std::count(text.begin(), text.end(), u'\n');
    };
    for (const char16_t* english : ProgramTextEnglishForms()) {
        for (int language = 1; language < 16; ++language) {
            // A missing form is left to EveryRowHasItsFormInEveryLanguageTheTablesHave. Here only
            // forms that exist are compared.
            if (const char16_t* form = ProgramTextIn(english, language)) {
                EXPECT_EQ(lineBreaks(form), lineBreaks(english))
                    << "language " << language << ": " << CWideString(english).ToUtf8();
            }
        }
    }
}

TEST_F(ProgramTexts, NoEnglishTextHasTwoRows)
{
    const std::vector<const char16_t*> forms = ProgramTextEnglishForms();
    // The views compare by characters and not by address, so a repeated text makes the set smaller
    // than the list: three forms with one repeated give 2 against 3.
    std::set<std::u16string_view> distinct(forms.begin(), forms.end());
    EXPECT_EQ(distinct.size(), forms.size());
}

TEST_F(ProgramTexts, EveryFormKeepsThePlaceholdersOfItsEnglishText)
{
    for (const char16_t* english : ProgramTextEnglishForms()) {
        const auto expected = program_texts_test::Placeholders(english);
        for (int language = 1; language < 16; ++language) {
            if (const char16_t* form = ProgramTextIn(english, language)) {
                auto kept = program_texts_test::Placeholders(form);
                // A language may put the arguments of a QString::arg text in its own order.
                auto sortedExpected = expected;
                // Both lists are sorted, so "%2 ... %1" agrees with "%1 ... %2", while a
                // placeholder that is dropped or repeated still changes the list.
                std::sort(kept.begin(), kept.end());
                std::sort(sortedExpected.begin(), sortedExpected.end());
                EXPECT_EQ(kept, sortedExpected)
                    << "language " << language << ": " << CWideString(english).ToUtf8();
            }
        }
    }
}

TEST_F(ProgramTexts, TheTextsOfTheWindowsShowInTheSelectedLanguage)
{
    struct Case
    {
        int language;
        const char16_t* english;
        const char16_t* shown;
    };
    // Neighbouring cases differ in language, so each lookup depends on the selection made just
    // before it. The "%s" is expected unfilled, as the lookup returns the text and not a formatted
    // message.
    const Case cases[] = {
        {kGerman, u"Please enter a number.", u"Bitte geben Sie eine Zahl ein."},
        {kRussian, u"Each solution must have a different pH value.",
         u"У каждого раствора должно быть своё значение pH."},
        {kJapanese, u"Disable Analog Output", u"アナログ出力を無効にする"},
        {kGerman, u"Logarithmic Sampling", u"Logarithmische Abtastung"},
        {kRussian, u"Looking for modems...", u"Поиск модемов..."},
        {kJapanese, u"Download Complete - Total Elapsed Time: %s", u"ダウンロード完了 - 合計経過時間: %s"},
        {kGerman, u"What the sensor now holds could not be read back.",
         u"Der jetzige Inhalt des Sensors konnte nicht zurückgelesen werden."},
        {kRussian, u"not for this hardware version", u"не для этой версии оборудования"},
    };
    for (const Case& c : cases) {
        SelectProgramTextLanguage(c.language);
        EXPECT_EQ(Shown(c.english), c.shown);
    }
}

TEST_F(ProgramTexts, ATableRowKeptInEnglishShowsTheProgramsFormAndATranslatedRowItsOwn)
{
    constexpr uint32_t kScheduledStartRow = 1185; // English in the German table, French in the French one
    constexpr uint32_t kPsiNameRow = 10366;       // "pounds per square inch"
    // TableRowText takes a row's id and the text the table holds for it. The program's form
    // replaces that text only if it is the row's own English text, so the id and the text have to
    // belong together.
    SelectProgramTextLanguage(kGerman);
    EXPECT_EQ(TableRowText(kScheduledStartRow, u"Scheduled Start"), u"Geplanter Start");
    EXPECT_EQ(TableRowText(kPsiNameRow, u"pounds per square inch"), u"Pfund pro Quadratzoll");
    // Another row's text, or a text the table translates, stays as the table has it.
    EXPECT_EQ(TableRowText(kPsiNameRow, u"Scheduled Start"), u"Scheduled Start");
    constexpr uint32_t kSpecificConductivityRow = 10308; // English in the Japanese table
    SelectProgramTextLanguage(kJapanese);
    EXPECT_EQ(TableRowText(kSpecificConductivityRow, u"Specific Conductivity"), u"比電気伝導度");
    SelectProgramTextLanguage(kFrench);
    // The text handed in is already French and not the row's English, so it comes back unchanged.
    EXPECT_EQ(TableRowText(kScheduledStartRow, u"Démarrage programmé"), u"Démarrage programmé");
    SelectProgramTextLanguage(kEnglish);
    EXPECT_EQ(TableRowText(kScheduledStartRow, u"Scheduled Start"), u"Scheduled Start");
}

// German names the salinity value and the sentinel value one way in every box and dialog: "Salinität",
// never "Salzgehalt"; "Sentinelwert", never "Sentinel-Wert".
TEST_F(ProgramTexts, GermanNamesTheSalinityAndTheSentinelValueOneWay)
{
    std::vector<std::u16string> german;
    for (const char16_t* english : ProgramTextEnglishForms()) {
        // Each English text needs a German form here, since the string is built straight from the
        // returned pointer.
        german.emplace_back(ProgramTextIn(english, kGerman));
    }
    // The message table joins the program's own texts, so that both sources are held to the same
    // two names.
    for (const StringTableEntry& row : MessageStrings_German()) {
        german.emplace_back(row.text.View());
    }
    int salinity = 0;
    int sentinel = 0;
    for (const std::u16string& text : german) {
        EXPECT_EQ(text.find(u"Salzgehalt"), std::u16string::npos) << CWideString(text.c_str()).ToUtf8();
        EXPECT_EQ(text.find(u"Sentinel-Wert"), std::u16string::npos) << CWideString(text.c_str()).ToUtf8();
        // The comparison adds 1 for each text that holds the name, however often it occurs there.
        // Compounds count too, such as "Salinitätswert".
        salinity += text.find(u"Salinität") != std::u16string::npos;
        sentinel += text.find(u"Sentinelwert") != std::u16string::npos;
    }
    // The least counts show that the names are really in use. Without them the test would also
    // succeed if neither value were named anywhere.
    EXPECT_GE(salinity, 8);
    EXPECT_GE(sentinel, 4);
    SelectProgramTextLanguage(kGerman);
    EXPECT_EQ(Shown(u"Failed to set the salinity value in the Olvar unit"),
              u"Der Salinitätswert konnte im Olvar-Gerät nicht gesetzt werden");
    EXPECT_EQ(Shown(u"The parameter's sentinel value is now %1."),
              u"Der Sentinelwert des Parameters ist jetzt %1.");
}
