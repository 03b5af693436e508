/*
 * Checks a value that carries a type code and one item of that kind. A table pairs each kind, 0 to
 * 14, with its code and text form; the later tests cover the getters, which convert within related
 * kinds and give zero or null across unrelated ones. The last test covers ownership: a variant
 * holds its own copy of its text, through copying, self-assignment, moving and replacement.
 */
#include "foundation/CVariant.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Calls a char setter through a pointer to member on a new variant and returns it, so that a value
// made by a setter can stand inside the table's initialiser.
CVariant Made(void (CVariant::*set)(char), char v)
{
    CVariant variant;
    (variant.*set)(v);
    return variant;
}

} // namespace

TEST(CVariant, TypeCodesAndTextForms)
{
    const GUID guid{0x11223344, 0x5566, 0x7788, {0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x00}};
    CVariant dword;
    dword.SetDWord(4000000000u);
    CVariant longValue;
    longValue.SetLong(-7);
    struct Case
    {
        const char* name;
        CVariant value;
        uint32_t type;
        const char16_t* text; // null: a null text
    };
    // The literal's type picks the constructor: long and int are separate kinds (4 and 11), and so
    // are unsigned long and unsigned int (5 and 12), even where the text is the same. The smallest
    // int is written as a subtraction because 2147483648 does not fit an int and the literal would
    // become a long. In the date-time rows the third field, 6, is the weekday and does not show in
    // the text; hour 25 gives a null text.
    const Case cases[] = {
        {"empty", CVariant(), 0, u"Variant Error"},
        {"byte", CVariant(uint8_t{255}), 1, u"255"},
        {"short", CVariant(int16_t{-1}), 2, u"-1"},
        {"word", CVariant(uint16_t{65535}), 3, u"65535"},
        {"long", CVariant(-7L), 4, u"-7"},
        {"SetLong", longValue, 4, u"-7"},
        {"dword", CVariant(4000000000UL), 5, u"4000000000"},
        {"SetDWord", dword, 5, u"4000000000"},
        {"float", CVariant(1.5f), 6, u"1.500000"},
        {"double", CVariant(0.1), 7, u"0.100000000000"},
        {"wide character", CVariant(u'\u263A'), 8, u"\u263A"},
        {"text", CVariant(u"Site 1"), 9, u"Site 1"},
        {"text from a core string", CVariant(CWideString(u"x")), 9, u"x"},
        {"null text", CVariant(static_cast<const char16_t*>(nullptr)), 9, nullptr},
        {"date-time", CVariant(SYSTEMTIME{2009, 3, 6, 7, 14, 5, 9, 7}), 10, u"20090307140509007"},
        {"date-time out of range", CVariant(SYSTEMTIME{2009, 3, 6, 7, 25, 5, 9, 7}), 10, nullptr},
        {"int", CVariant(-2147483647 - 1), 11, u"-2147483648"},
        {"uint", CVariant(4294967295u), 12, u"4294967295"},
        {"GUID", CVariant(guid), 13, u"{11223344-5566-7788-99AA-BBCCDDEEFF00}"},
        {"narrow character", Made(&CVariant::SetChar, 0x41), 14, u"A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.GetType(), c.type);
        const CWideString text = c.value.ToString();
        // Null and empty are different results, so a row without text asks for null instead of
        // comparing.
        if (c.text) {
            EXPECT_EQ(text, c.text) << text.ToUtf8();
        } else {
            EXPECT_TRUE(text.IsNull()) << text.ToUtf8();
        }
        EXPECT_EQ(c.value.FormatDiscard(), 0u);
    }
}

TEST(CVariant, IntegerGettersWidenAndNarrowByKind)
{
    CVariant narrow;
    // A char is widened with its sign, so 0xFF becomes -1 and, as a word, 0xFFFF. The uint8_t
    // below has the same bits but no sign and gives 255 and 0x00FF.
    narrow.SetChar(static_cast<char>(0xFF));
    EXPECT_EQ(narrow.GetLong(), -1);
    EXPECT_EQ(narrow.GetWord(), 0xFFFF);
    EXPECT_EQ(narrow.GetWChar(), u'\xFFFF');
    EXPECT_EQ(narrow.GetByte(), 0xFF);

    const CVariant byte(uint8_t{0xFF});
    EXPECT_EQ(byte.GetLong(), 255);
    EXPECT_EQ(byte.GetWord(), 0x00FF);

    const CVariant shortValue(int16_t{-2});
    EXPECT_EQ(shortValue.GetLong(), -2);
    EXPECT_EQ(CVariant(uint16_t{0xFFFE}).GetLong(), 0xFFFE);
    EXPECT_EQ(CVariant(u'\xFFFE').GetLong(), 0xFFFE);

    CVariant dword;
    dword.SetDWord(0x12345678);
    EXPECT_EQ(dword.GetWord(), 0x5678);
    EXPECT_EQ(dword.GetByte(), 0x78);
    EXPECT_EQ(dword.GetLong(), 0x12345678);
    EXPECT_EQ(dword.GetWChar(), 0); // the 32-bit kinds have no character form
    // All 32 bits are set, which reads as -1 once taken as a signed value.
    EXPECT_EQ(CVariant(4294967295u).GetLong(), -1);
}

TEST(CVariant, NoGetterCrossesKinds)
{
    const CVariant number(-5L);
    // Getters do not convert between numbers and text or between integers and floating point: -5
    // is not read as -5.0, nor "12" as 12.
    EXPECT_EQ(number.GetFloat(), 0.0f);
    EXPECT_EQ(number.GetDouble(), 0.0);
    EXPECT_EQ(number.GetString(), nullptr);
    const CVariant text(u"12");
    EXPECT_EQ(text.GetLong(), 0);
    EXPECT_EQ(text.GetByte(), 0);
    EXPECT_EQ(CVariant(1.5).GetLong(), 0);

    EXPECT_EQ(CVariant(1.5f).GetDouble(), 1.5);
    EXPECT_EQ(CVariant(0.1).GetFloat(), 0.1f);

    // Filled with other values first, so the check shows that a getter of the wrong kind clears
    // its output instead of leaving it alone.
    SYSTEMTIME time{1, 2, 3, 4, 5, 6, 7, 8};
    number.GetSystemTime(time);
    EXPECT_EQ(time, SYSTEMTIME{});
    GUID guid{1, 2, 3, {4}};
    number.GetGuid(guid);
    EXPECT_EQ(guid, GUID{});

    const SYSTEMTIME stored{2020, 1, 3, 1, 0, 0, 0, 0};
    CVariant(stored).GetSystemTime(time);
    EXPECT_EQ(time, stored);
}

TEST(CVariant, OwnsItsTextThroughCopiesAndReplacement)
{
    CVariant text(u"Well 7");
    CVariant copy(text);
    ASSERT_NE(copy.GetString(), nullptr);
    // Different addresses prove separate buffers; with a shared one, replacing one variant's text
    // would reach the other.
    EXPECT_NE(copy.GetString(), text.GetString());
    EXPECT_EQ(copy.ToString(), u"Well 7");

    CVariant& self = text;
    // Source and target are the same object, so freeing the old text before copying it would lose
    // the text. The SetString call below has the same hazard through a pointer into its own
    // buffer.
    text = self;
    EXPECT_EQ(text.ToString(), u"Well 7");
    text.SetString(text.GetString()); // from its own text
    EXPECT_EQ(text.ToString(), u"Well 7");

    copy = CVariant(3L);
    EXPECT_EQ(copy.GetType(), CVariant::kTypeLong);
    EXPECT_EQ(copy.GetString(), nullptr);
    EXPECT_EQ(copy.GetLong(), 3);

    CVariant moved(std::move(text));
    EXPECT_EQ(moved.ToString(), u"Well 7");

    moved.Clear();
    EXPECT_EQ(moved.GetType(), CVariant::kTypeEmpty);
    EXPECT_EQ(moved.ToString(), u"Variant Error");
}
