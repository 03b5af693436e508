/*
 * Checks printf-style formatting that takes typed arguments and follows the Windows wide-character
 * rules, where %s is wide and %S narrow. A missing or unsuitable argument gives a marker in the
 * text.
 */
#include "foundation/TextFormat.h"

#include <gtest/gtest.h>

TEST(TextFormat, WindowsWideConventions)
{
    EXPECT_EQ(FormatTextOf(u"%s and %S", u"wide", "narrow"), u"wide and narrow");
    EXPECT_EQ(FormatTextOf(u"%c%C", u'W', 'n'), u"Wn");
    EXPECT_EQ(FormatTextOf(u"%I64u", 18446744073709551615ull), u"18446744073709551615");
    // %lu takes 32 bits as on Windows: 2^32 + 5 leaves 5. Likewise %hu below keeps 70000 - 65536 =
    // 4464.
    EXPECT_EQ(FormatTextOf(u"%lu", 4294967296ull + 5), u"5");
    EXPECT_EQ(FormatTextOf(u"%d", 0xFFFFFFFFu), u"-1");
    EXPECT_EQ(FormatTextOf(u"%08X|%-4d|%+.2f|%%", 0xBEEFu, 7, 2.5), u"0000BEEF|7   |+2.50|%");
    // Each star uses up an argument before the value: width 4 for 42, then precision 2 for the
    // text.
    EXPECT_EQ(FormatTextOf(u"%*d|%.*s", 4, 42, 2, u"abc"), u"  42|ab");
    EXPECT_EQ(FormatTextOf(u"%5s|%-5s|", u"ab", u"cd"), u"   ab|cd   |");
    EXPECT_EQ(FormatTextOf(u"%hu", 70000), u"4464");
    EXPECT_EQ(FormatTextOf(u"%s", static_cast<const char16_t*>(nullptr)), u"(null)");
}

TEST(TextFormat, MissingOrMismatchedArgumentsGiveADefinedText)
{
    EXPECT_EQ(FormatTextOf(u"%d and %d", 1), u"1 and <?>");
    EXPECT_EQ(FormatTextOf(u"%s", 5), u"<?>");
    EXPECT_EQ(FormatTextOf(u"%d", u"text"), u"<?>");
    EXPECT_EQ(FormatTextOf(u"%n", 5), u"<?>");
    EXPECT_EQ(FormatTextOf(u"tail %"), u"tail <?>");
    EXPECT_EQ(FormatTextOf(u"%f", 3), u"3.000000");
}

TEST(TextFormat, NarrowFormatsAreUtf8)
{
    EXPECT_EQ(FormatNarrowTextOf("%s: %s\n", u"2026-12-16 10:00", "Fehler ä"), "2026-12-16 10:00: Fehler ä\n");
}
