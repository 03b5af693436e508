#include "sitedb/UnitsAndTimes.h"
#include "foundation/DecimalSign.h"

#include "foundation/SystemSettings.h"
#include "sitedb/COleDateTime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(UnitsAndTimes, LengthConversions)
{
    const struct
    {
        double value;
        uint16_t from;
        uint16_t to;
        int result;
        double expected;
    } cases[] = {
        {1.0, 38, 35, 1, 0.3048}, {1.0, 36, 35, 0, 1.0},     {1.0, 12, 12, 1, 1.0},
        {2.0, 35, 38, 1, 6.5616798}, {1.0, 35, 40, 0, 1.0}, {10.0, 33, 34, 1, 1.0},
    };
    for (const auto& c : cases) {
        double value = c.value;
        EXPECT_EQ(ConvertLengthUnits(&value, c.from, c.to), c.result) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(value, c.expected) << c.from << "->" << c.to;
    }
}

TEST(UnitsAndTimes, ElapsedTimeConversions)
{
    double value = 90.0;
    EXPECT_EQ(ConvertElapsedTimeUnits(&value, 1, 2), 1);
    EXPECT_DOUBLE_EQ(value, 1.5);
    value = 1.0;
    EXPECT_EQ(ConvertElapsedTimeUnits(&value, 4, 0), 1);
    EXPECT_DOUBLE_EQ(value, 86400000.0);
    value = 7.0;
    EXPECT_EQ(ConvertElapsedTimeUnits(&value, 5, 0), 1);
    EXPECT_DOUBLE_EQ(value, 7.0);
}

TEST(UnitsAndTimes, WaterHeightFromPressure)
{
    const struct
    {
        float pressure;
        uint16_t pressureUnit;
        float specificGravity;
        uint16_t lengthUnit;
        float expected;
    } cases[] = {
        {1.0f, 17, 1.0f, 35, 0.70307f},        // PSI
        {6894.757f, 18, 1.0f, 35, 0.70307f},   // Pa
        {51.71492f, 26, 1.0f, 35, 0.70307f},   // Torr, as mmHg
        {1.0f, 27, 1.0f, 35, 14.69595f * 0.70307f}, // atm
        {1.0f, 17, 1.0f, 33, 703.07f},
        {1.0f, 17, 1.0f, 38, 0.70307f * 3.28084f},
        {1.0f, 17, 2.0f, 35, 0.351535f},
        {1.0f, 17, 0.0f, 35, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(ComputeWaterHeightFromPressure(c.pressure, c.pressureUnit, c.specificGravity, c.lengthUnit),
                    c.expected, 1e-5f * std::max(1.0f, c.expected))
            << c.pressureUnit << " " << c.lengthUnit;
    }
}

TEST(UnitsAndTimes, CustomPatternChecks)
{
    EXPECT_TRUE(IsValidCustomDatePattern(u"yyyy-MM-dd"));
    EXPECT_TRUE(IsValidCustomDatePattern(u"DD/MM/YY"));
    EXPECT_FALSE(IsValidCustomDatePattern(u"yyyy-mm-dd"));
    EXPECT_FALSE(IsValidCustomDatePattern(u""));
    EXPECT_FALSE(IsValidCustomDatePattern(u" / "));
    EXPECT_TRUE(IsValidCustomTimePattern(u"hh:mm:ss"));
    EXPECT_TRUE(IsValidCustomTimePattern(u"HH:mm:ss.ms"));
    EXPECT_FALSE(IsValidCustomTimePattern(u"HH:MM"));
}

TEST(UnitsAndTimes, PatternToFormatCodes)
{
    const struct
    {
        const char16_t* pattern;
        const char16_t* codes;
    } cases[] = {
        {u"MM/DD/YYYY hh:mm:ss", u"%m/%d/%Y %I:%M:%S %p"},
        {u"M/D/YY H:m:s", u"%#m/%#d/%y %#H:%#M:%#S"},
        {u"MMMM dd, yyyy", u"%B %d, %Y"},
        {u"h:mm", u"%#I:%M %p"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatternToFormatCodes(c.pattern), c.codes) << CWideString(c.pattern).ToUtf8();
    }
}

TEST(UnitsAndTimes, CodesRenderWithAndWithoutLeadingZeros)
{
    COleDateTime time(2009, 3, 5, 14, 7, 9);
    EXPECT_EQ(FormatOleDateTimeCodes(time, PatternToFormatCodes(u"MM/DD/YYYY hh:mm:ss")), u"03/05/2009 02:07:09 PM");
    EXPECT_EQ(FormatOleDateTimeCodes(time, PatternToFormatCodes(u"M/D/YY H:m:s")), u"3/5/09 14:7:9");
}

TEST(UnitsAndTimes, TraceTimeStamp)
{
    EXPECT_EQ(FormatTraceTimeStamp(COleDateTime(2009, 3, 5, 14, 7, 9)), u"Mar 05, 2009; 02:07:09PM");
    EXPECT_EQ(FormatTraceTimeStamp(COleDateTime(2009, 3, 5, 0, 30, 0)), u"Mar 05, 2009; 12:30:00AM");
    EXPECT_TRUE(FormatTraceTimeStamp(COleDateTime(0.0, COleDateTime::kInvalid)).IsEmpty());
}

TEST(UnitsAndTimes, NumericText)
{
    EXPECT_TRUE(IsNumericText(true, true, u"-1.5e-3"));
    EXPECT_TRUE(IsNumericText(true, true, u"2e+5"));
    EXPECT_TRUE(IsNumericText(true, true, u"  12 "));
    for (const char16_t* text : {u"1.5.2", u"5-1", u"+5", u"1E5", u"", u".", u"1e5e2"}) {
        EXPECT_FALSE(IsNumericText(true, true, text)) << CWideString(text).ToUtf8();
    }
    EXPECT_FALSE(IsNumericText(false, true, u"-1"));
    EXPECT_FALSE(IsNumericText(true, false, u"1.5"));
    float value = 0.0f;
    EXPECT_EQ(ParseFloatText(u"-1.5e-3", &value), 1);
    EXPECT_FLOAT_EQ(value, -1.5e-3f);
    EXPECT_EQ(ParseFloatText(u"1.5.2", &value), 0);
}

// A number typed with the language's decimal comma reads whole, never up to the comma.
TEST(UnitsAndTimes, FloatTextReadsTheLanguagesSignWhole)
{
    struct Case
    {
        const char16_t* text;
        int read;
        float value;
    };
    SetCrtDecimalSeparator(u',');
    for (const Case c : {Case{u"7,25", 1, 7.25f}, Case{u"7.25", 1, 7.25f}, Case{u"-12345,5", 1, -12345.5f},
                         Case{u"7,2,5", 0, 0.0f}, Case{u"7x", 0, 0.0f}, Case{u"", 0, 0.0f},
                         Case{u"1e39", 0, 0.0f}}) {
        float value = 0.0f;
        EXPECT_EQ(ParseFloatText(c.text, &value), c.read) << CWideString(c.text).ToUtf8();
        EXPECT_FLOAT_EQ(value, c.value) << CWideString(c.text).ToUtf8();
    }
    SetCrtDecimalSeparator(u'.');
}

TEST(UnitsAndTimes, CommaListsFileNamesAndGuids)
{
    CDynArray<CWideString> items;
    ASSERT_EQ(SplitCommaList(u"a,,b,", items), 0);
    ASSERT_EQ(items.GetCount(), 4u);
    EXPECT_EQ(items[0], u"a");
    EXPECT_TRUE(items[1].IsEmpty());
    EXPECT_EQ(items[2], u"b");
    EXPECT_TRUE(items[3].IsEmpty());
    EXPECT_EQ(SplitCommaList(u"", items), -1);
    EXPECT_EQ(items.GetCount(), 4u);

    EXPECT_EQ(IsValidFileName(u"Well 7 (north)"), 1);
    for (const char16_t* name : {u"a<b", u"a>b", u"a?", u"a*", u"C:x", u"a/b", u"a|b", u"a\\b", u"\"a\""}) {
        EXPECT_EQ(IsValidFileName(name), 0) << CWideString(name).ToUtf8();
    }
    CWideString guid;
    EXPECT_EQ(CreateGuidString(guid), 1);
    EXPECT_EQ(guid.GetLength(), 38);
}

TEST(UnitsAndTimes, TimeDifferencesAreSymmetric)
{
    SYSTEMTIME a{2024, 3, 5, 1, 12, 0, 0, 0};
    SYSTEMTIME b{2024, 3, 5, 1, 12, 0, 1, 500};
    EXPECT_EQ(SystemTimeDifference(a, b), 1500u);
    EXPECT_EQ(SystemTimeDifference(b, a), 1500u);
    EXPECT_EQ(SystemTimeDifference(a, a), 0u);
}

} // namespace
