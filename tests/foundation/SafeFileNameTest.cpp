/*
 * Checks how a file name is cut to fit the file system's limit, which counts UTF-8 bytes and not
 * UTF-16 units. The cases feed one parameterised test, which cuts the name, converts it to UTF-8
 * and compares the size. It then converts back, since half a character would not survive that.
 */
#include "foundation/SafeFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LongNameCase
{
    const char* what;
    std::u16string name;
    // Bytes to leave free after the name: with 48 reserved, 300 letters are cut to 255 - 48 = 207.
    size_t room;
    size_t expectedBytes;
};

class SafeFileNameLength : public ::testing::TestWithParam<LongNameCase>
{
};

} // namespace

TEST_P(SafeFileNameLength, KeepsWithinTheFileSystemsBytesAtACharacterBoundary)
{
    const LongNameCase& c = GetParam();
    const CWideString safe = MakeSafeFileName(CWideString(std::u16string_view(c.name)), c.room);
    const std::string bytes = safe.ToUtf8();
    EXPECT_EQ(bytes.size(), c.expectedBytes);
    EXPECT_LE(bytes.size() + c.room, kMaxFileNameBytes);
    // A prefix of the name, whole characters only: it converts back without loss.
    EXPECT_EQ(CWideString::FromUtf8(bytes), safe);
    EXPECT_EQ(std::u16string(c.name).rfind(safe.View(), 0), 0u);
}

// A character that would cross the limit goes as a whole: 128 two-byte ones need 256 bytes, so 127
// stay with 254. With 13 bytes reserved 242 are left, enough for 80 three-byte or 60 four-byte
// characters, 240 bytes either way.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeFileNameLength,
    ::testing::Values(LongNameCase{"ShortStays", u"North field", 0, 11},
                      LongNameCase{"Ascii300", std::u16string(300, u'a'), 0, 255},
                      LongNameCase{"AsciiLeavesRoom", std::u16string(300, u'a'), 48, 207},
                      LongNameCase{"TwoByteCharacters", std::u16string(200, u'\u00e9'), 0, 254},
                      LongNameCase{"ThreeByteCharacters", std::u16string(100, u'\u6c34'), 13, 240},
                      LongNameCase{"SurrogatePairsStayWhole",
                                   [] {
                                       std::u16string s;
                                       for (int i = 0; i < 100; ++i) {
                                           s += u"\U0001F30A";
                                       }
                                       return s;
                                   }(),
                                   13, 240}),
    [](const ::testing::TestParamInfo<LongNameCase>& info) { return std::string(info.param.what); });
