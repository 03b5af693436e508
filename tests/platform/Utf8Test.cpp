/*
 * Pins down strict conversion between UTF-8 and UTF-16 and the reading of hexadecimal digits, with
 * fixed inputs and no shared state. The decoder is run over whole strings and then step by step
 * through its index, the encoder over paired and unpaired surrogates, and both together in a round
 * trip.
 */
#include "platform/HexDigit.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform;

namespace {

struct Utf8Case
{
    const char* name;
    std::string bytes;
    std::u16string text;
};

// Each byte that fits no valid sequence gives one U+FFFD, and decoding resumes at the next byte:
// E0 80 AF gives three, while C3 before a parenthesis gives one and then the parenthesis itself.
const Utf8Case kUtf8Cases[] = {
    {"ASCII", "Well 7", u"Well 7"},
    {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8C\x8A", u"\u00E9\u20AC\U0001F30A"},
    {"overlong two-byte slash", "\xC0\xAF!", u"\uFFFD\uFFFD!"},
    {"overlong three-byte", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80x", u"\uFFFD\uFFFD\uFFFDx"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"cut at the end", "a\xE2\x82", u"a\uFFFD\uFFFD"},
    {"lone continuation byte", "\x80z", u"\uFFFDz"},
    {"lead byte without its continuation", "\xC3(", u"\uFFFD("},
};

TEST(Utf8, DecodesStrictlyOneUnitPerMalformedByte)
{
    for (const Utf8Case& c : kUtf8Cases) {
        EXPECT_EQ(Utf8ToUtf16(c.bytes), c.text) << c.name;
    }
}

TEST(Utf8, DecodeAdvancesPastTheSequenceOrOneByte)
{
    // A whole three-byte sequence, then its lead byte alone: the index goes from 0 to 3 and then,
    // on failure, by one to 4, so a loop over bad input still ends.
    const std::string text = "\xE2\x82\xAC\xE2";
    size_t i = 0;
    char32_t cp = 0;
    EXPECT_TRUE(DecodeUtf8(text, i, cp));
    EXPECT_EQ(cp, U'\u20AC');
    EXPECT_EQ(i, 3u);
    EXPECT_FALSE(DecodeUtf8(text, i, cp));
    EXPECT_EQ(i, 4u);
}

TEST(Utf8, EncodesPairsAndReplacesUnpairedSurrogates)
{
    EXPECT_EQ(Utf16ToUtf8(u"\u00E9\U0001F30A"), "\xC3\xA9\xF0\x9F\x8C\x8A");
    const std::u16string lowFirst = {0xDC00, 0xD800, u'a'};
    // The literal is split because the hex escape for BD would otherwise take in the following a
    // as another digit.
    EXPECT_EQ(Utf16ToUtf8(lowFirst), "\xEF\xBF\xBD\xEF\xBF\xBD" "a");
    const std::u16string highAtEnd = {u'b', 0xD83C};
    EXPECT_EQ(Utf16ToUtf8(highAtEnd), "b\xEF\xBF\xBD");
    // Every code point survives the way there and back.
    const std::u16string all = u"x\u07FF\u0800\uFFFF\U00010000\U0010FFFF";
    EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(all)), all);
}

TEST(HexDigit, ValuesOfBothCasesAndNothingElse)
{
    EXPECT_EQ(HexDigitValue(U'0'), 0);
    EXPECT_EQ(HexDigitValue(U'9'), 9);
    EXPECT_EQ(HexDigitValue(U'a'), 10);
    EXPECT_EQ(HexDigitValue(U'F'), 15);
    // The neighbours of the digit ranges, such as '/' before '0' and 'G' after 'F', and the
    // full-width zero U+FF10.
    for (const char32_t c : {U'/', U':', U'@', U'G', U'`', U'g', U'\0', U'\uFF10'}) {
        EXPECT_EQ(HexDigitValue(c), -1) << static_cast<uint32_t>(c);
    }
    // A signed char above 0x7F is no digit either.
    EXPECT_EQ(HexDigitValue(static_cast<char32_t>(static_cast<char>(0xB0))), -1);
}

TEST(HexDigit, ParsesExactlyTheDigitsAskedFor)
{
    uint32_t value = 7;
    EXPECT_TRUE(ParseHexDigits("00Ab12cDzz", 8, value));
    EXPECT_EQ(value, 0x00AB12CDu);
    EXPECT_TRUE(ParseHexDigits(u"fF", 2, value));
    EXPECT_EQ(value, 0xFFu);
    // The terminator stops a short text; the value stays.
    EXPECT_FALSE(ParseHexDigits(u"12", 4, value));
    EXPECT_FALSE(ParseHexDigits("1x", 2, value));
    EXPECT_EQ(value, 0xFFu);
    const uint8_t bytes[] = {'0', '0', '1', '5'};
    EXPECT_TRUE(ParseHexDigits(bytes, 4, value));
    EXPECT_EQ(value, 0x15u);
}

} // namespace
