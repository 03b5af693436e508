#include "foundation/DecimalSign.h"
#include "foundation/TextConversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

struct TypedNumberCase
{
    char16_t sign;
    const char16_t* text;
    std::optional<double> value;
};

} // namespace

// Both the language's sign and "." read as the decimal sign; a group separator, a second sign or any
// other character refuses the whole text.
TEST(TypedNumber, ReadsTheLanguagesSignAndThePointAndRefusesTheRest)
{
    const TypedNumberCase cases[] = {
        {u',', u"7,25", 7.25},
        {u',', u"7.25", 7.25},
        {u',', u"  -12345,5 ", -12345.5},
        {u',', u"500.5", 500.5},
        {u',', u",5", 0.5},
        {u',', u"3,", 3.0},
        {u',', u"+4", 4.0},
        {u',', u"1,5e-3", 0.0015},
        {u',', u"2E+5", 200000.0},
        {u',', u"7,2,5", std::nullopt},
        {u',', u"1.000,5", std::nullopt},
        {u',', u"7x", std::nullopt},
        {u',', u"", std::nullopt},
        {u',', u"   ", std::nullopt},
        {u',', u",", std::nullopt},
        {u',', u"-", std::nullopt},
        {u',', u"1e", std::nullopt},
        {u',', u"1 000", std::nullopt},
        {u',', u"inf", std::nullopt},
        {u',', u"nan", std::nullopt},
        {u',', u"0x10", std::nullopt},
        {u',', u"1e999", std::numeric_limits<double>::infinity()},
        {u',', u"-1e999", -std::numeric_limits<double>::infinity()},
        {u'.', u"7.25", 7.25},
        {u'.', u"7,25", std::nullopt},
        {u'.', u"1,000.5", std::nullopt},
        {u'.', u"\t12\n", 12.0},
        // The full-width digits of an East Asian input method are digits; other scripts' digits are not.
        {u',', u"\uFF17\uFF15", 75.0},
        {u',', u"-\uFF13,\uFF15", -3.5},
        {u'.', u"\u0667", std::nullopt},
    };
    for (const TypedNumberCase& c : cases) {
        SetCrtDecimalSeparator(c.sign);
        const std::optional<double> read = ReadTypedNumber(c.text);
        SetCrtDecimalSeparator(u'.');
        SCOPED_TRACE(::testing::Message()
                     << "sign " << char(c.sign) << " text '" << Utf16ToUtf8(c.text) << "'");
        ASSERT_EQ(read.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_DOUBLE_EQ(*read, *c.value);
        }
    }
}

// What the formatter shows in a language reads back unchanged.
TEST(TypedNumber, ReadsBackWhatTheFormatterShows)
{
    for (const char16_t sign : {u'.', u','}) {
        SetCrtDecimalSeparator(sign);
        const std::optional<double> read = ReadTypedNumber(FormatTextOf(u"%f", 0.999));
        SetCrtDecimalSeparator(u'.');
        ASSERT_TRUE(read.has_value());
        EXPECT_DOUBLE_EQ(*read, 0.999);
    }
}

// A table text's decimal points between digits take the language's sign; other points stay.
TEST(TypedNumber, ATableTextsNumbersTakeTheLanguagesSign)
{
    SetCrtDecimalSeparator(u',');
    EXPECT_EQ(WithLanguageDecimalSign(u"Dichte (0.5 - 2.0)"), u"Dichte (0,5 - 2,0)");
    EXPECT_EQ(WithLanguageDecimalSign(u"Ende. .5 5. v1.2."), u"Ende. .5 5. v1,2.");
    SetCrtDecimalSeparator(u'.');
    EXPECT_EQ(WithLanguageDecimalSign(u"Density (0.5 - 2.0)"), u"Density (0.5 - 2.0)");
}
