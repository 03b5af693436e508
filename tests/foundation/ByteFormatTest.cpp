/*
 * Pins down the exact text and values that the byte formatters and converters produce. Whole
 * strings are compared, so spacing, upper-case digits, zero padding and trailing separators all
 * count. Two small helpers build buffers for the block formatters, while the other tests pass raw
 * bytes, literals or a filled record directly. The difference between a null and an empty string
 * is checked separately, because callers can tell them apart. The tests share no state and can run
 * in any order.
 */
#include "foundation/ByteFormat.h"
#include "foundation/CByteBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

namespace {

CByteBuffer BufferOf(const std::vector<uint8_t>& bytes)
{
    return CByteBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Values wrap to 0 after 255 because of the cast. Counting(33, 0) ends with 0x20, one byte past a
// full line.
std::vector<uint8_t> Counting(uint32_t n, uint8_t first)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < n; ++i) {
        bytes.push_back(static_cast<uint8_t>(first + i));
    }
    return bytes;
}

} // namespace

TEST(FormatHexBytes, GroupsByFourAndBreaksTheLineAfter32)
{
    // Every byte is followed by a space and every fourth by one more, even at the end of the text.
    // After the 32nd byte a line break takes the place of that extra space.
    EXPECT_EQ(FormatHexBytes(BufferOf(Counting(8, 1))), u"01 02 03 04  05 06 07 08  ");
    EXPECT_EQ(FormatHexBytes(BufferOf({0xAB, 0x0F})), u"AB 0F ");
    EXPECT_EQ(FormatHexBytes(BufferOf(Counting(33, 0))),
              u"00 01 02 03  04 05 06 07  08 09 0A 0B  0C 0D 0E 0F  "
              u"10 11 12 13  14 15 16 17  18 19 1A 1B  1C 1D 1E 1F \n20 ");
    EXPECT_TRUE(FormatHexBytes(CByteBuffer()).IsEmpty());
}

TEST(FormatPrintableBytes, NamesControlBytesAndGroupsLikeTheHexForm)
{
    // Bytes stand together here, with one space after each four. The last byte is itself a space,
    // so the text ends in two: that byte and the separator.
    EXPECT_EQ(FormatPrintableBytes(BufferOf({'A', 13, 10, 0x01, '~', 0x7F, 0xE9, ' '})),
              u"A<CR><LF><01> ~<7F><E9>  ");
    const std::vector<uint8_t> letters(33, 'a');
    // After 32 bytes the line break replaces the separator, so no space comes before it.
    EXPECT_EQ(FormatPrintableBytes(BufferOf(letters)), u"aaaa aaaa aaaa aaaa aaaa aaaa aaaa aaaa\na");
    EXPECT_TRUE(FormatPrintableBytes(CByteBuffer()).IsEmpty());
}

TEST(ByteConverters, NullBytesGiveZeroValues)
{
    EXPECT_EQ(BytesToFloat(nullptr, true), 0.0f);
    EXPECT_EQ(BytesToDouble(nullptr, false), 0.0);
    EXPECT_TRUE(BytesToString(nullptr, 4).IsNull());
    EXPECT_EQ(BytesToGuid(nullptr, true), GUID{});
    EXPECT_EQ(BytesToSystemTime(nullptr), SYSTEMTIME{});
}

TEST(ByteConverters, StringSkipsZeroUnits)
{
    // Four units, high byte first: 0000, 263A, 0000 and 0041. The zero units are left out and
    // don't end the string, so the A behind them is kept.
    const uint8_t bytes[] = {0, 0, 0x26, 0x3A, 0, 0, 0, 0x41};
    EXPECT_EQ(BytesToString(bytes, 4), u"\u263A"
                                       u"A");
    // A count of 0 gives a null string, whereas one unit that is zero gives a string that is empty
    // but not null.
    EXPECT_TRUE(BytesToString(bytes, 0).IsNull());
    const CWideString zeros = BytesToString(bytes, 1);
    EXPECT_FALSE(zeros.IsNull());
    EXPECT_TRUE(zeros.IsEmpty());
}

TEST(HexRenderings, SingleValuesAndTexts)
{
    struct Case
    {
        CWideString actual;
        const char16_t* expected;
    };
    const Case cases[] = {
        {FormatHexByte(0x0A), u"0A"},
        {FormatHexChar('\xE9'), u"E9"},
        {FormatHexWord(0xAB), u"00AB"},
        {FormatHexDword(0xABCD), u"0000ABCD"},
        {FormatHexDwordPair(1, 0xFFFFFFFF), u"00000001FFFFFFFF"},
        {FormatHexWideText(u"A\u263A", 3), u"0041263A0000"},
        {FormatHexWideText(u"ABC", 2), u"00410042"},
        {FormatHexWideText(nullptr, 2), u"00000000"},
        {FormatHexNarrowText("A\xE9", 3), u"41E900"},
        {FormatHexWideString(u"Hi"), u"00480069"},
        {FormatHexNarrowString("Hi"), u"4869"},
        {FormatHexSystemTime(SYSTEMTIME{2009, 3, 6, 7, 14, 5, 9, 999}), u"07D9000300060007000E0005000903E7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.actual.ToUtf8();
    }
    for (const CWideString& empty : {FormatHexWideString(nullptr), FormatHexWideString(u""),
                                     FormatHexNarrowString(nullptr), FormatHexNarrowString("")}) {
        EXPECT_FALSE(empty.IsNull());
        EXPECT_TRUE(empty.IsEmpty());
    }
    // An oversized count is limited to kMaxHexTextUnits, at four digits a unit.
    EXPECT_EQ(FormatHexWideText(u"A", 0xFFFFFFFF).GetLength(), static_cast<int>(kMaxHexTextUnits * 4));
}

TEST(FormatRecordAsHex, TimeZoneRecordFieldByField)
{
    TIME_ZONE_INFORMATION zone;
    zone.Bias = -60;
    const char16_t standard[] = u"CET\0XYZ"; // units after the terminator render as zeros
    std::copy(std::begin(standard), std::end(standard), zone.StandardName);
    zone.StandardDate = SYSTEMTIME{0, 10, 0, 5, 3, 0, 0, 0};
    zone.StandardBias = 0;
    for (char16_t& unit : zone.DaylightName) {
        unit = u'D'; // all 32 units, no terminator
    }
    zone.DaylightDate = SYSTEMTIME{0, 3, 0, 5, 2, 0, 0, 0};
    zone.DaylightBias = -60;

    const CWideString hex = FormatRecordAsHex(zone);
    // 344 digits: three 32-bit biases of 8, two names of 32 units at 4 digits (128 each) and two
    // dates of eight words (32 each).
    ASSERT_EQ(hex.GetLength(), 344);
    const std::u16string_view text = hex.View();
    // -60 as a 32-bit two's complement number is FFFFFFC4.
    EXPECT_EQ(text.substr(0, 8), u"FFFFFFC4");
    // CET takes 12 digits and the other 116 are zeros, so XYZ behind the terminator must not show.
    EXPECT_EQ(text.substr(8, 128), std::u16string(u"004300450054") + std::u16string(116, u'0'));
    EXPECT_EQ(text.substr(136, 32), u"0000000A000000050003000000000000");
    EXPECT_EQ(text.substr(168, 8), u"00000000");
    std::u16string daylight;
    for (int i = 0; i < 32; ++i) {
        daylight += u"0044";
    }
    // With no terminator in the array, the name has to end at its 32nd unit and not run on into
    // the date.
    EXPECT_EQ(text.substr(176, 128), daylight);
    EXPECT_EQ(text.substr(304, 32), u"00000003000000050002000000000000");
    EXPECT_EQ(text.substr(336, 8), u"FFFFFFC4");
}
