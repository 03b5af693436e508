/*
 * Checks how a log tag pairs a name or a numeric id with a variant value. A tag built from a name
 * looks up its id in a table, and one built from an id takes its name from there. A refused name
 * or id gives an empty tag, whereas a refused Set keeps the earlier state. The remaining tests
 * read values through the typed getters and make sure that copies outlive their source.
 */
#include "logfile/LogMetaTag.h"

#include "foundation/CGuid.h"

#include <gtest/gtest.h>

#include <memory>

TEST(LogMetaTag, NamesOutsideOneTo32CharactersLeaveEverythingAsItWas)
{
    // 26 letters and 7 digits are one character too many; the name accepted at the end of this
    // test has 6 digits, so exactly 32.
    const CWideString name33(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456");
    ASSERT_EQ(name33.GetLength(), 33);
    const LogMetaTag fromName(name33, CVariant(uint16_t{7}));
    EXPECT_TRUE(fromName.GetName().IsEmpty());
    EXPECT_EQ(fromName.GetValue().GetType(), CVariant::kTypeEmpty);

    LogMetaTag tag(CWideString(u"SiteName"), CVariant(u"North"));
    EXPECT_FALSE(tag.Set(name33, CVariant(1.5f)));
    EXPECT_FALSE(tag.Set(CWideString(u""), CVariant(1.5f)));
    EXPECT_EQ(tag.GetName(), CWideString(u"SiteName")); // Set checks before it changes anything
    EXPECT_EQ(CWideString(tag.GetValueBlob()), CWideString(u"North"));
    EXPECT_TRUE(tag.Set(CWideString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"), CVariant(1.5f)));
    EXPECT_EQ(tag.GetValueAsFloat(), 1.5f);
}

TEST(LogMetaTag, IdsComeFromTheNameTable)
{
    EXPECT_EQ(LogMetaTag(CWideString(u"logguid"), CVariant(u"x")).GetTagId(), 16);
    // The lookup ignores case but does not trim, so the trailing blank turns a known name into an
    // unknown one.
    EXPECT_EQ(LogMetaTag(CWideString(u"LogGUID "), CVariant(u"x")).GetTagId(), 0);
    EXPECT_EQ(LogMetaTag(CWideString(u"CH10 SensorConnection"), CVariant(uint16_t{1})).GetTagId(), 114);
    EXPECT_EQ(LogMetaTag(CWideString(u"Unknown"), CVariant(1)).GetTagId(), 0);

    const LogMetaTag none(uint16_t{0}, CVariant(5));
    EXPECT_TRUE(none.GetName().IsEmpty());
    EXPECT_EQ(none.GetValue().GetType(), CVariant::kTypeEmpty);
    // Unlike id 0, an id past the table keeps its value.
    const LogMetaTag beyond(uint16_t{300}, CVariant(5));
    EXPECT_EQ(beyond.GetName(), CWideString(u"Unknown"));
    EXPECT_EQ(beyond.GetValueAsUInt32(), 5u);
    EXPECT_EQ(LogMetaTag(uint16_t{245}, CVariant(1.0f)).GetName(), CWideString(u"CH31 SentinelValue"));
    EXPECT_EQ(LogMetaTag(uint16_t{268}, CVariant(1.0f)).GetName(), CWideString(u"LogSetupHeadRefPressure"));
}

TEST(LogMetaTag, TypedGettersConvertOnlyWhatTheyShould)
{
    // The top bit is set: as int16_t the value is negative, yet the same 16 bits come back, and
    // the text form is the unsigned 32772.
    const LogMetaTag word(uint16_t{6}, CVariant(uint16_t{0x8004}));
    EXPECT_EQ(word.GetValueAsFloat(), 0.0f);
    EXPECT_EQ(word.GetValueAsDouble(), 0.0);
    EXPECT_EQ(static_cast<uint16_t>(word.GetValueAsInt16()), 0x8004);
    EXPECT_EQ(word.GetValueBlob(), nullptr);
    EXPECT_EQ(word.GetValueAsText(), CWideString(u"32772"));
    const LogMetaTag dbl(uint16_t{19}, CVariant(2.5));
    EXPECT_EQ(dbl.GetValueAsFloat(), 2.5f);
    EXPECT_EQ(dbl.GetValueAsSystemTime(), SYSTEMTIME{});
}

TEST(LogMetaTag, CopiesOwnTheirText)
{
    auto first = std::make_unique<LogMetaTag>(CWideString(u"SiteName"), CVariant(u"Lake Shore"));
    const LogMetaTag copy = *first;
    LogMetaTag assigned;
    assigned = *first;
    // The source is destroyed before the copies are read, so text they merely shared with it would
    // be gone.
    first.reset();
    EXPECT_EQ(CWideString(copy.GetValueBlob()), CWideString(u"Lake Shore"));
    EXPECT_EQ(CWideString(assigned.GetValueBlob()), CWideString(u"Lake Shore"));
}
