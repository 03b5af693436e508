// The program's own texts in the selected language, English where a language has no form of its own.
#include "texts/ProgramTexts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class ProgramTexts : public ::testing::Test
{
protected:
    enum Language : int { kEnglish = 0, kJapanese = 1, kGerman = 5, kKorean = 8, kRussian = 14 };

    void TearDown() override { SelectProgramTextLanguage(kEnglish); }
    static std::u16string Shown(const char16_t* english) { return ProgramText(english); }
};

} // namespace

TEST_F(ProgramTexts, ATextOfTheTableShowsInTheSelectedLanguage)
{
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
    SelectProgramTextLanguage(kKorean);
    EXPECT_EQ(Shown(u"The instrument now holds:"), u"The instrument now holds:");
    SelectProgramTextLanguage(kGerman);
    EXPECT_EQ(Shown(u"A text that is not in the table"), u"A text that is not in the table");
}
