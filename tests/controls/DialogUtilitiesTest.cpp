/*
 * Checks how numbers are written for people, how typed text is filtered, how error boxes are
 * worded and how pixels become dialog units. The decimal sign is shared state set by
 * SetCrtDecimalSeparator, so the tests that set it directly put the point back before others run.
 * Error boxes are caught by a RecordingPromptSink living in the test's scope, and their text is
 * read from it.
 */
#include "controls/DialogUtilities.h"
#include "controls/NumericTextFilter.h"
#include "controls/WidgetTexts.h"
#include "foundation/DecimalSign.h"
#include "support/ScopedLanguage.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <cmath>
#include <limits>
#include <optional>

namespace {

struct SignificantDigitsCase
{
    double value;
    unsigned digits;
    const char* expected;
};

class FormatSignificantDigitsTest : public testing::TestWithParam<SignificantDigitsCase>
{
};

TEST_P(FormatSignificantDigitsTest, GivesTheValueWithThatManyDigits)
{
    const SignificantDigitsCase& c = GetParam();
    EXPECT_EQ(FormatSignificantDigits(c.value, c.digits), QString::fromLatin1(c.expected))
        << c.value << " with " << c.digits;
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatSignificantDigitsTest,
    testing::Values(SignificantDigitsCase{12.3456, 4, "12.35"}, SignificantDigitsCase{0.5, 4, "0.5000"},
                    SignificantDigitsCase{123456, 4, "123400"}, SignificantDigitsCase{9999.7, 4, "10000"},
                    SignificantDigitsCase{99999, 4, "99990"}, SignificantDigitsCase{-98765.4, 4, "-98760"},
                    SignificantDigitsCase{-2.5, 4, "-2.500"}, SignificantDigitsCase{1e-6, 4, "0"},
                    SignificantDigitsCase{-0.00001, 4, "0"}, SignificantDigitsCase{0.0012345, 4, "0.0012"},
                    SignificantDigitsCase{0.0, 4, "0"},
                    // Integer parts of 2^32 and more, and ten or more digits.
                    SignificantDigitsCase{5e12, 4, "5000000000000"},
                    SignificantDigitsCase{4294967296.0, 4, "4294000000"},
                    SignificantDigitsCase{123.456, 12, "123.456000000"},
                    SignificantDigitsCase{98765432109.0, 10, "98765432100"}));

// Texts for people carry the language's decimal sign, and read back whole.
TEST(FormatSignificantDigitsTest, WritesTheLanguagesDecimalSign)
{
    SetCrtDecimalSeparator(u',');
    const QString shown = FormatSignificantDigits(977.7261, 6);
    const std::optional<double> read = ReadTypedNumber(shown.toStdU16String());
    // The point comes back before the checks, so a failing ASSERT cannot leave the comma to later
    // tests.
    SetCrtDecimalSeparator(u'.');
    EXPECT_EQ(shown, QStringLiteral("977,726"));
    ASSERT_TRUE(read.has_value());
    EXPECT_DOUBLE_EQ(*read, 977.726);
}

TEST(FormatSignificantDigitsTest, NotANumberAndInfinityTakeTheGeneralForm)
{
    EXPECT_EQ(FormatSignificantDigits(std::numeric_limits<double>::quiet_NaN(), 4).toLower(), "nan");
    EXPECT_EQ(FormatSignificantDigits(-std::numeric_limits<double>::infinity(), 4), "-inf");
}

TEST(IsFloatInRangeTest, IncludesBothBoundsAndRefusesWhatIsNotFinite)
{
    const float infinity = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(IsFloatInRange(0.0f, 0.0f, 10.0f));
    EXPECT_TRUE(IsFloatInRange(10.0f, 0.0f, 10.0f));
    // The nearest float to this is the first one above 10, so the bound is tested with no slack.
    EXPECT_FALSE(IsFloatInRange(10.000001f, 0.0f, 10.0f));
    EXPECT_FALSE(IsFloatInRange(-0.5f, 0.0f, 10.0f));
    // Infinity would pass a plain comparison with these bounds, so it has to be refused for
    // itself.
    EXPECT_FALSE(IsFloatInRange(infinity, -infinity, infinity));
    EXPECT_FALSE(IsFloatInRange(std::nanf(""), -infinity, infinity));
}

TEST(ShowErrorMessageBoxTest, ShowsTheTextTheCodeAndTheCodesTextWithTheErrorIcon)
{
    RecordingPromptSink prompts;
    ShowErrorMessageBox("Failed", 0x81010178);
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // Three lines: the caller's text, the code as eight hex digits without 0x, and the text that
    // belongs to the code.
    EXPECT_EQ(ToQString(prompts.Boxes()[0].text), "Failed\nError: 81010178\nInvalid device this ptr.");
    EXPECT_EQ(prompts.Boxes()[0].style & kMessageBoxIconMask, kMessageBoxIconError);
}

// Every error box reads in the selected language, its "Error:" line included.
TEST(ShowErrorMessageBoxTest, TheErrorLineReadsInTheSelectedLanguage)
{
    struct Case
    {
        TestLanguage language;
        const char* shown;
    };
    const Case cases[] = {
        {{0, u'.', "English"}, "Failed\nError: 810A0005\nIPCOMM - read timeout."},
        {{14, u',', "Russian"}, "Failed\nОшибка: 810A0005\nIPCOMM - тайм-аут чтения."},
        {{2, u',', "French"}, "Failed\nErreur : 810A0005\nIPCOMM - délai de lecture dépassé."},
        {{5, u',', "German"}, "Failed\nFehler: 810A0005\nIPCOMM - Zeitüberschreitung beim Lesen."},
        {{1, u'.', "Japanese"}, "Failed\nエラー: 810A0005\nIPCOMM - 読み取りタイムアウトです。"},
    };
    for (const Case& c : cases) {
        // Language and sink are made anew per case: the box is worded in that language, and the
        // count of one covers this case alone.
        const ScopedLanguage language(c.language);
        RecordingPromptSink prompts;
        ShowErrorMessageBox("Failed", 0x810A0005);
        ASSERT_EQ(prompts.Boxes().size(), 1u) << c.language.name;
        EXPECT_EQ(ToQString(prompts.Boxes()[0].text).toStdString(), c.shown) << c.language.name;
    }
}

TEST(PixelRectToDialogUnitsTest, DividesByTheDialogsBaseUnits)
{
    QWidget dialog;
    const QSize base = DialogBaseUnits(dialog);
    ASSERT_GT(base.width(), 0);
    QRect rect(base.width() * 2, base.height(), base.width() * 10, base.height() * 3);
    ASSERT_TRUE(PixelRectToDialogUnits(&dialog, rect));
    // A dialog unit is a quarter of the base width and an eighth of the base height: 2 widths give
    // 2 * 4 = 8, 10 give 40, and 3 heights give 3 * 8 = 24. The rectangle is converted in place.
    EXPECT_EQ(rect, QRect(8, 8, 40, 24));
    EXPECT_FALSE(PixelRectToDialogUnits(nullptr, rect));
}

// The filter takes the language's decimal sign and ".": each case sets the language's sign.
struct NumericFilterCase
{
    const char* previous;
    const char* typed;
    bool negative;
    bool decimal;
    // Longest text let in, counted in characters with the minus sign; 0 sets no limit.
    unsigned limit;
    char16_t decimalSign;
    const char* expected;
};

class FilterNumericTextTest : public testing::TestWithParam<NumericFilterCase>
{
protected:
    // Runs after a failed case too, so a case's sign does not reach the next test.
    void TearDown() override { SetCrtDecimalSeparator(u'.'); }
};

TEST_P(FilterNumericTextTest, KeepsANumberOrGoesBackToThePreviousText)
{
    const NumericFilterCase& c = GetParam();
    SetCrtDecimalSeparator(c.decimalSign);
    EXPECT_EQ(FilterNumericText(c.previous, c.typed, c.negative, c.decimal, c.limit),
              QString::fromUtf8(c.expected))
        << c.typed;
}

// Text that breaks a rule gives the previous text, trimmed, as in 1 for 1a after a padded 1. Nine
// characters exceed a limit of 8, so -12345678 goes back to -1234567. A text that merely lost
// characters passes even if it breaks the rules: -2345.5 stays although minus and decimals are
// both off.
INSTANTIATE_TEST_SUITE_P(
    Texts, FilterNumericTextTest,
    testing::Values(NumericFilterCase{"1234567", "12345678", true, true, 8, u'.', "12345678"},
                    NumericFilterCase{"12345678", "123456789", true, true, 8, u'.', "12345678"},
                    NumericFilterCase{"-1234567", "-12345678", true, true, 8, u'.', "-1234567"},
                    NumericFilterCase{"1", "1.5", true, false, 8, u'.', "1"},
                    NumericFilterCase{"1.2", "1.2.3", true, true, 8, u'.', "1.2"},
                    NumericFilterCase{"1", "1-2", true, true, 8, u'.', "1"},
                    NumericFilterCase{"", "-5", false, true, 8, u'.', ""},
                    NumericFilterCase{"", "-5", true, true, 8, u'.', "-5"},
                    NumericFilterCase{"1", "1,5", true, true, 8, u',', "1,5"},
                    NumericFilterCase{"1", "1.5", true, true, 8, u',', "1.5"},
                    NumericFilterCase{"1", "1,5", true, true, 8, u'.', "1"},
                    NumericFilterCase{"1,5", "1,5.", true, true, 8, u',', "1,5"},
                    NumericFilterCase{"500", "500.5", false, true, 8, u',', "500.5"},
                    // Backspace and Delete on texts the program wrote, which the rules would not let in.
                    NumericFilterCase{"1013.25", "1013.2", false, true, 8, u',', "1013.2"},
                    NumericFilterCase{"-12345.5", "-2345.5", false, false, 8, u'.', "-2345.5"},
                    NumericFilterCase{"123456789", "12346789", true, true, 8, u'.', "12346789"},
                    NumericFilterCase{"1.5x", "1.x", true, true, 8, u'.', "1.x"},
                    NumericFilterCase{" 1 ", "  12 ", true, true, 8, u'.', "12"},
                    NumericFilterCase{" 1 ", "1a", true, true, 8, u'.', "1"},
                    NumericFilterCase{"7", "", true, true, 8, u'.', ""},
                    NumericFilterCase{"", "123456789012", true, true, 0, u'.', "123456789012"}));

} // namespace
