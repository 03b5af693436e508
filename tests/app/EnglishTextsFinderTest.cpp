// What the translated-text walk counts as English on screen: a text that a row of the language's tables
// shows as it stands is that row's text, whatever another row reads like in English; an English text the
// tables translate is a finding.
#include "AppTestSupport.h"

#include "app/LanguageSelection.h"
#include "controls/CLabel.h"
#include "controls/WidgetTexts.h"
#include "device/Catalogue.h"
#include "foundation/SystemStringTable.h"
#include "support/qt/EnglishTexts.h"

#include <QComboBox>
#include <QGroupBox>

#include <memory>
#include <string>

namespace {

enum class Shown
{
    Label,
    GroupTitle,
    ComboItem
};

struct FinderCase
{
    const char* what;
    int languageIndex;
    Shown shownAs;
    QString text;
    bool isFinding;
};

class EnglishTextsFinderTest : public AppFixture
{
protected:
    void TearDown() override { ApplyLanguage(0); }

    // The findings of a window that shows the one text as the case says.
    static std::vector<std::string> FindingsOf(const FinderCase& c)
    {
        QWidget window;
        if (c.shownAs == Shown::Label) {
            (new CLabel(&window))->SetText(c.text);
        } else if (c.shownAs == Shown::GroupTitle) {
            (new QGroupBox(&window))->setTitle(c.text);
        } else {
            (new QComboBox(&window))->addItem(c.text);
        }
        return TextsLeftInEnglish(window);
    }
};

TEST_F(EnglishTextsFinderTest, ATextARowShowsIsNoFindingAndAnEnglishTextTheTablesTranslateIsOne)
{
    constexpr int kJapanese = 1;
    constexpr int kSpanish = 4;
    constexpr int kGerman = 5;
    constexpr int kChineseSimplified = 6;
    constexpr int kItalian = 7;
    constexpr int kDanish = 12;
    constexpr uint32_t kModeRow = 1013;    // "Mode:", kept in English by the Danish table
    constexpr uint32_t kNotesRow = 1307;   // "Notes", "Note" in Italian, which is also an English row
    constexpr uint32_t kSiteNameRow = 325; // "Name:", kept in English by the Spanish table
    constexpr uint32_t kSpecificConductivityRow = 10308; // as the Japanese table keeps it
    const auto row = [](int language, uint32_t id) {
        ApplyLanguage(language);
        return MessageText(id);
    };
    const FinderCase cases[] = {
        {"a row the language keeps in English", kDanish, Shown::Label, row(kDanish, kModeRow), false},
        {"a row kept in English with its colon", kSpanish, Shown::Label, row(kSpanish, kSiteNameRow), false},
        {"the language's word that reads as another English row", kItalian, Shown::GroupTitle,
         row(kItalian, kNotesRow), false},
        {"a unit symbol the table keeps, another row's symbol translated", kChineseSimplified, Shown::Label,
         (ApplyLanguage(kChineseSimplified), ToQString(GetUnitAbbreviation(kUnitCelsius))), false},
        {"English where the language's table translates the row", kGerman, Shown::Label,
         QStringLiteral("Mode:"), true},
        {"English of a translated row without its colon", kSpanish, Shown::Label, QStringLiteral("Name"),
         true},
        {"a row kept in English that the program's own table translates", kJapanese, Shown::ComboItem,
         (ApplyLanguage(kJapanese), QString::fromUtf16(GetSystemString(kSpecificConductivityRow))), true},
    };
    for (const FinderCase& c : cases) {
        ApplyLanguage(c.languageIndex);
        const std::vector<std::string> findings = FindingsOf(c);
        EXPECT_EQ(findings.size(), c.isFinding ? 1u : 0u)
            << c.what << ": \"" << c.text.toStdString() << "\" " << testing::PrintToString(findings);
    }
}

} // namespace
