/*
 * Checks the three forms of a GUID against each other: the struct, the braced text and the sixteen
 * wire bytes. One sample value links the struct and text forms, and newly created GUIDs are sent
 * through the text and back. The hex field parsers for single bytes, words and dwords are tested
 * on their own at the end.
 */
#include "foundation/CGuid.h"
#include "foundation/CByteBuffer.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

const GUID kSampleGuid{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
constexpr char16_t kText[] = u"{00112233-4455-6677-8899-AABBCCDDEEFF}";

} // namespace

TEST(CGuid, TextFormIsBracedUpperCaseAndParsesBackInEitherCase)
{
    const CGuid guid(kSampleGuid);
    EXPECT_EQ(guid.ToString(), kText);
    // 32 digits, 4 dashes and 2 braces.
    EXPECT_EQ(guid.ToString().GetLength(), 38);
    EXPECT_EQ(guid.ToStringDiscard(), 0u);

    GUID upper, lower;
    ASSERT_TRUE(CGuid::Parse(kText, upper));
    ASSERT_TRUE(CGuid::Parse(CWideString(u"{00112233-4455-6677-8899-aabbccddeeff}"), lower));
    EXPECT_EQ(upper, kSampleGuid);
    EXPECT_TRUE(IsEqualGuid(upper, lower));
}

TEST(CGuid, ParseRejectsMalformedTextAndLeavesZeros)
{
    // Several rows keep the length of 38, so a length check alone would not reject them. The sign
    // and the blank are there because number parsers such as strtoul accept both in front of
    // digits.
    const char16_t* cases[] = {
        u"{00112233-4455-6677-8899-AABBCCDDEEF}",   // 37 characters
        u"{00112233-4455-6677-8899-AABBCCDDEEFF0}", // 39
        u"{00112233-4455-6677-8899AAABBCCDDEEFF}",  // a dash missing
        u"{00112233-4455-6677-8899-AABBCCDDEGFF}",  // G inside a field
        u"{-0112233-4455-6677-8899-AABBCCDDEEFF}",  // a sign where a digit belongs
        u"{ 0112233-4455-6677-8899-AABBCCDDEEFF}",  // a blank
        u"{00112233-4455-6677-8899-AABBCCDDEE}F}",  // a brace inside
        u"(00112233-4455-6677-8899-AABBCCDDEEFF)",  u"",
    };
    for (const char16_t* text : cases) {
        // Starts nonzero, so the check below proves that a failed parse overwrites the result with
        // zeros and does not leave it alone.
        GUID out = kSampleGuid;
        EXPECT_FALSE(CGuid::Parse(text, out)) << CWideString(text).ToUtf8();
        EXPECT_EQ(out, GUID{}) << CWideString(text).ToUtf8();
    }
    GUID out = kSampleGuid;
    EXPECT_FALSE(CGuid::Parse(static_cast<const char16_t*>(nullptr), out));
    EXPECT_EQ(out, GUID{});
}

TEST(CGuid, ToBytesGivesTheWireOrder)
{
    CByteBuffer buffer;
    ASSERT_TRUE(GuidToBytes(kSampleGuid, buffer));
    EXPECT_EQ(buffer.GetCapacity(), 16u);
    ASSERT_EQ(buffer.GetLength(), 16u);
    // Data1, 0x00112233, must come out high byte first as 00 11 22 33; a plain memory copy on a
    // little-endian machine would give 33 22 11 00.
    const std::vector<uint8_t> bytes(buffer.GetData(), buffer.GetData() + 16);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA,
                                           0xBB, 0xCC, 0xDD, 0xEE, 0xFF}));
}

TEST(CGuid, NullAndEquality)
{
    CGuid guid(kSampleGuid);
    EXPECT_FALSE(guid.IsNull());
    EXPECT_TRUE(IsEqualGuid(guid, guid));
    GUID other = kSampleGuid;
    // Changes the very last byte, so a comparison that stops early would miss it.
    other.Data4[7] = 0xFE;
    EXPECT_TRUE(IsNotEqualGuid(guid, other));
    guid.SetNull();
    EXPECT_TRUE(guid.IsNull());
    EXPECT_TRUE(CGuid().IsNull());
}

TEST(CGuid, NewGuidsAreRandomVersionFourAndDistinct)
{
    std::set<std::u16string> seen;
    for (int i = 0; i < 2000; ++i) {
        CGuid guid;
        ASSERT_EQ(guid.CreateNew(), 0u);
        ASSERT_FALSE(guid.IsNull());
        const std::u16string text(guid.ToString().View());
        // Counting the brace as index 0 and the dashes at 9 and 14, index 15 is the first digit of
        // the third group, which holds the version. Index 20 opens the fourth group; its top two
        // bits are 10, hence 8, 9, A or B.
        EXPECT_EQ(text[15], u'4') << guid.ToString().ToUtf8();
        EXPECT_NE(std::u16string_view(u"89AB").find(text[20]), std::u16string_view::npos)
            << guid.ToString().ToUtf8();
        GUID parsed;
        EXPECT_TRUE(CGuid::Parse(text.c_str(), parsed));
        EXPECT_EQ(parsed, guid);
        seen.insert(text);
    }
    // The set drops duplicates, so a repeated GUID would leave fewer than 2000 entries.
    EXPECT_EQ(seen.size(), 2000u);
}

TEST(ParseHexFields, NeedTheirFullWidthOfDigits)
{
    uint8_t byte = 7;
    EXPECT_TRUE(ParseHexByte(u"aF", byte));
    EXPECT_EQ(byte, 0xAF);
    EXPECT_FALSE(ParseHexByte(u"A", byte));
    // The failed parse leaves the earlier result, unlike CGuid::Parse, which zeroes it.
    EXPECT_EQ(byte, 0xAF);
    uint16_t word = 0;
    // Four digits are taken and the fifth is ignored, so a field can be parsed in the middle of a
    // longer text.
    EXPECT_TRUE(ParseHexWord(u"12345", word));
    EXPECT_EQ(word, 0x1234);
    EXPECT_FALSE(ParseHexWord(u"12 4", word));
    uint32_t dword = 0;
    EXPECT_TRUE(ParseHexDword(u"DEADBEEF", dword));
    EXPECT_EQ(dword, 0xDEADBEEFu);
    EXPECT_FALSE(ParseHexDword(u"+EADBEEF", dword));
    EXPECT_FALSE(ParseHexDword(nullptr, dword));
}
