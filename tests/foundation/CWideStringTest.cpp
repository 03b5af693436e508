/*
 * Pins down the edge cases of a UTF-16 string class, of an array filled by splitting a string, and
 * of a plain dynamic array. One distinction runs through the tests: a string can be null or empty,
 * both of length 0, and several operations that leave no characters give null. Editing calls
 * change the string in place, and many return a count. The user locale is shared state, so the
 * test that changes it saves it first and puts it back at the end.
 */
#include "foundation/CWideString.h"
#include "foundation/CWideStringArray.h"
#include "foundation/UserLocale.h"

#include <gtest/gtest.h>

TEST(CWideString, NullAndEmptyAreBothEmptyButCompareApart)
{
    CWideString null;
    CWideString empty;
    empty.SetEmpty();
    EXPECT_EQ(null.GetLength(), 0);
    EXPECT_TRUE(null.IsEmpty());
    EXPECT_EQ(null.GetLastIndex(), -1);
    EXPECT_TRUE(null.IsNull());
    EXPECT_FALSE(empty.IsNull());
    EXPECT_TRUE(empty.IsEmpty());
    // Null sorts before empty, although both have length 0.
    EXPECT_EQ(null.Compare(empty), -1);
    EXPECT_EQ(empty.Compare(null), 1);
    EXPECT_EQ(null.Compare(CWideString()), 0);
}

TEST(CWideString, CompareNoCase)
{
    EXPECT_LT(CWideString(u"abc").CompareNoCase(u"ABCD"), 0);
    EXPECT_GT(CWideString(u"b").CompareNoCase(u"A"), 0);
    EXPECT_EQ(CWideString(u"Tarnix").CompareNoCase(u"tARNIX"), 0);
}

TEST(CWideString, ToUInt32)
{
    struct Case { const char16_t* text; uint32_t expected; };
    // One past the maximum and -1 both give 0xFFFFFFFF, so the result alone cannot tell them from
    // a true 4294967295. Leading blanks are skipped and reading stops at the first character that
    // is no digit.
    const Case cases[] = {{u"4294967296", 0xFFFFFFFFu}, {u"-1", 0xFFFFFFFFu}, {u"12x", 12u},
                          {u"4294967295", 0xFFFFFFFFu}, {u"  77", 77u}, {u"", 0u}};
    for (const Case& c : cases) {
        EXPECT_EQ(CWideString(c.text).ToUInt32(), c.expected) << CWideString(c.text).ToUtf8();
    }
    EXPECT_EQ(CWideString().ToUInt32(), 0u);
}

TEST(CWideString, ToDoubleSwapsAUserCommaOnce)
{
    const UserLocaleInfo saved = *GetUserLocale();
    UserLocaleInfo comma;
    comma.decimalSeparator = std::u16string(u","); // not "= u\",\"": a false -Wrestrict of GCC 12
    SetUserLocale(comma);
    CWideString one(u"1,5");
    EXPECT_DOUBLE_EQ(one.ToDouble(), 1.5);
    EXPECT_EQ(one, u"1.5");
    CWideString two(u"1,5,6");
    two.ToDouble();
    EXPECT_EQ(two, u"1,5,6");
    SetUserLocale(saved);
}

TEST(CWideString, FromSystemTime)
{
    SYSTEMTIME t{2009, 3, 6, 7, 14, 5, 9, 7};
    EXPECT_EQ(CWideString().FromSystemTime(t), u"20090307140509007");
    t.wHour = 24;
    // Hour 24 is out of range; the old text "x" is dropped too, not kept.
    EXPECT_TRUE(CWideString(u"x").FromSystemTime(t).IsNull());
}

TEST(CWideString, ValueConversionsStayInsideTheirWidth)
{
    EXPECT_EQ(CWideString().FromFloat(1.5f), u"1.500000");
    EXPECT_EQ(CWideString().FromDouble(-2.25), u"-2.250000000000");
    EXPECT_EQ(CWideString().FromLong(-2147483647 - 1), u"-2147483648");
    EXPECT_EQ(CWideString().FromChar('A'), u"A");
    // With six decimals this would need 21 digits, a point and 6 more digits, 28 characters; the
    // result is null, not a text cut short.
    EXPECT_TRUE(CWideString().FromFloat(1e20f).IsNull());
    GUID g{0x01234567, 0x89AB, 0xCDEF, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    EXPECT_EQ(CWideString().FromGuid(g), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
}

TEST(CWideString, Replace)
{
    CWideString a(u"aaaa");
    // Matches do not overlap and replaced text is not searched again: "aaaa" holds "aa" at 0 and
    // 2, which leaves "aa". The same rule lets replacing "a" by "aa" come to an end.
    EXPECT_EQ(a.Replace(u"aa", u"a"), 2);
    EXPECT_EQ(a, u"aa");
    CWideString b(u"aa");
    EXPECT_EQ(b.Replace(u"a", u"aa"), 2);
    EXPECT_EQ(b, u"aaaa");
    CWideString c(u"x.y.z");
    EXPECT_EQ(c.Replace(u".", nullptr), 2);
    EXPECT_EQ(c, u"xyz");
    EXPECT_EQ(c.Replace(u"q", u"q"), 0);
}

TEST(CWideString, RemoveJoinsHalvesIntoNewOccurrences)
{
    CWideString s(u"aabb");
    // Unlike Replace, Remove looks again where the halves join: taking "ab" out of "aabb" leaves
    // "ab", which goes as well, hence 2.
    EXPECT_EQ(s.Remove(u"ab"), 2);
    EXPECT_TRUE(s.IsEmpty());
    CWideString whole(u"abc");
    EXPECT_EQ(whole.Remove(u"abc"), 1);
    EXPECT_TRUE(whole.IsNull());
}

TEST(CWideString, EditingOperations)
{
    CWideString s(u"abc");
    s.InsertChar(3, u'd');
    // An index past the end is clamped, so the character is appended.
    s.InsertChar(99, u'e');
    EXPECT_EQ(s, u"abcde");
    s.Insert(1, u"XY");
    EXPECT_EQ(s, u"aXYbcde");
    // Returns the count asked for, 50, although only the six characters after "a" were there to
    // delete.
    EXPECT_EQ(s.Delete(1, 50), 50);
    EXPECT_EQ(s, u"a");
    CWideString t(u"  pad \t");
    EXPECT_EQ(t.Trim(), 4);
    EXPECT_EQ(t, u"pad");
    t.PadRight(5);
    EXPECT_EQ(t, u"pad  ");
    CWideString path(u"C:\\dir\\\\");
    EXPECT_EQ(path.TrimRightBackslashes(), 2);
    CWideString shortText(u"ab");
    EXPECT_EQ(shortText.TruncateRight(5), 2);
    EXPECT_TRUE(shortText.IsNull());
    EXPECT_EQ(CWideString(u"hello").Right(3), u"llo");
    // Right on a null string gives an empty string, not a null one.
    EXPECT_FALSE(CWideString().Right(3).IsNull());
}

TEST(CWideString, Find)
{
    const CWideString s(u"a.b.c");
    EXPECT_EQ(s.Find(u'.'), 1);
    EXPECT_EQ(s.Find(u'.', 2), 3);
    EXPECT_EQ(s.Find(u'.', 5), -1);
    EXPECT_EQ(s.Find(u"b.", 0), 2);
    // An empty search text is found at the start index, but not in an empty string, as the next
    // check shows.
    EXPECT_EQ(s.Find(u"", 1), 1);
    EXPECT_EQ(CWideString(u"").Find(u""), -1);
    EXPECT_EQ(s.ReverseFind(u'.'), 3);
}

TEST(CWideString, FormatHasNoLengthLimit)
{
    CWideString s;
    const std::u16string exactly1023(1023, u'x');
    EXPECT_TRUE(s.Format(u"%s", exactly1023));
    EXPECT_EQ(s.GetLength(), 1023);
    const std::u16string huge(70000, u'y');
    EXPECT_TRUE(s.Format(u"%s!", huge));
    EXPECT_EQ(s.GetLength(), 70001);
    // An empty result still counts as success and leaves the string null, so null does not mean a
    // failed format here.
    EXPECT_TRUE(s.Format(u"%s", u""));
    EXPECT_TRUE(s.IsNull());
}

TEST(CWideStringArray, Split)
{
    CWideStringArray parts;
    // The empty piece between two separators is kept, as a null string, but nothing is added after
    // a final separator: 4 pieces, not 5. A leading separator does give a piece, so ";a" has 2 and
    // "a;" has 1.
    EXPECT_EQ(parts.Split(u"1;2;;3;", u';'), 4u);
    EXPECT_EQ(parts[0], u"1");
    EXPECT_TRUE(parts[2].IsNull());
    EXPECT_EQ(parts[3], u"3");
    EXPECT_EQ(parts.Split(u";a", u';'), 2u);
    EXPECT_EQ(parts.Split(u"a;", u';'), 1u);
    EXPECT_EQ(parts.Split(nullptr, u';'), 0u);
}

TEST(CDynArray, AccessIsClampedAndRemovalKeepsOrder)
{
    CDynArray<int> a;
    EXPECT_EQ(a.GetAt(0), nullptr);
    EXPECT_EQ(a.Add(10), 0);
    EXPECT_EQ(a.Add(20), 1);
    EXPECT_EQ(a.Add(30), 2);
    // GetAt clamps an index past the end to the last element, and gives null only because the
    // array was empty above. RemoveAt does not clamp: index 3 of three elements is refused.
    EXPECT_EQ(*a.GetAt(7), 30);
    EXPECT_FALSE(a.RemoveAt(3));
    EXPECT_TRUE(a.RemoveAt(0));
    EXPECT_EQ(a[0], 20);
    a.RemoveAll();
    EXPECT_EQ(a.GetCount(), 0u);
}

TEST(CWideString, FormatFloatListJoinsShortFormsAndGivesNullForNone)
{
    CDynArray<float> values;
    CWideString text(u"old");
    EXPECT_TRUE(text.FormatFloatList(values).IsNull());
    for (const float v : {1.5f, 0.25f, 1e20f, -2.0f}) {
        values.Add(v);
    }
    EXPECT_EQ(text.FormatFloatList(values), CWideString(u"1.5;0.25;1e+20;-2"));
}
