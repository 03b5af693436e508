#include "foundation/DisplayTime.h"
#include "foundation/CalendarTime.h"
#include "foundation/DecimalSign.h"
#include "foundation/SystemSettings.h"
#include "foundation/UserLocale.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace {

class DisplayTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetSystemSettingsCache();
        m_savedLocale = *GetUserLocale();
        UserLocaleInfo locale;
        locale.decimalSeparator = u",";
        locale.listSeparator = u";";
        SetUserLocale(locale);
    }
    void TearDown() override
    {
        SetCrtDecimalSeparator(u'.');
        SetUserLocale(m_savedLocale);
        ResetSystemSettingsCache();
    }

    static SYSTEMTIME Utc()
    {
        SYSTEMTIME t{2030, 7, 0, 15, 12, 5, 9, 7};
        t.wDayOfWeek = static_cast<uint16_t>(GetDayOfWeek(2030, 15, 7));
        return t;
    }

    TempDir m_temp;
    ScopedEnvironment m_config{"VELMORA_CONFIG_DIR", m_temp.Path().c_str()};
    ScopedEnvironment m_defaults{"VELMORA_MACHINE_DEFAULTS", nullptr};
    ScopedEnvironment m_tz{"TZ", "Europe/Berlin"};
    UserLocaleInfo m_savedLocale;
};

} // namespace

// The milliseconds take the decimal sign of the numbers beside them (the language's, or the one an
// export sets for its thread), not the user locale's: a CSV cell is never split by its separator.
TEST_F(DisplayTimeTest, ExportTimeGetsMillisecondsAfterItsSecondsInTheNumbersSign)
{
    ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
    ASSERT_EQ(SetCustomTimeFormat(u"HH:mm:ss"), 0u);
    ASSERT_EQ(SetShowDateAndTime(false), 0u);
    ASSERT_EQ(SetUseUTC(true), 0u);
    // The user locale writes a decimal comma; the language is English.
    EXPECT_EQ(FormatTimeStampForExport(Utc(), true), u"12:05:09.007");
    EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"12:05:09");
    SetCrtDecimalSeparator(u',');
    EXPECT_EQ(FormatTimeStampForExport(Utc(), true), u"12:05:09,007");
    {
        const ScopedThreadDecimalSign point(u'.');
        EXPECT_EQ(FormatTimeStampForExport(Utc(), true), u"12:05:09.007");
    }
    ASSERT_EQ(SetUseUTC(false), 0u);
    EXPECT_EQ(FormatTimeStampForExport(Utc(), true), u"14:05:09,007");
    SetCrtDecimalSeparator(u'.');
}

// One export or list fill reads the zone once and keeps it for all its rows; a zone changed while the
// program runs shows from the next one on.
TEST_F(DisplayTimeTest, AChangedZoneShowsAtTheNextOperation)
{
    ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
    ASSERT_EQ(SetCustomTimeFormat(u"HH:mm:ss"), 0u);
    ASSERT_EQ(SetShowDateAndTime(false), 0u);
    ASSERT_EQ(SetUseUTC(false), 0u);
    const ExportTimeStampFormat inBerlin;
    const LocalTimeConversion toBerlin(false);
    EXPECT_EQ(inBerlin.Format(Utc(), false), u"14:05:09");
    {
        const ScopedEnvironment tokyo("TZ", "Asia/Tokyo");
        EXPECT_EQ(inBerlin.Format(Utc(), false), u"14:05:09");
        EXPECT_EQ(toBerlin.ToLocal(Utc()).wHour, 14);
        EXPECT_EQ(ExportTimeStampFormat().Format(Utc(), false), u"21:05:09");
        EXPECT_EQ(LocalTimeConversion(false).ToLocal(Utc()).wHour, 21);
        EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"21:05:09");
        EXPECT_EQ(UtcToLocalSystemTime(Utc(), false).wHour, 21);
    }
    EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"14:05:09");
}

TEST_F(DisplayTimeTest, TwoColumnsUseTheListSeparator)
{
    ASSERT_EQ(SetUseUTC(true), 0u);
    ASSERT_EQ(SetUseCustomDateFormat(true), 0u);
    ASSERT_EQ(SetCustomDateFormat(u"yyyy-MM-dd"), 0u);
    ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
    ASSERT_EQ(SetCustomTimeFormat(u"HH:mm"), 0u);
    ASSERT_EQ(SetShowDateAndTime(true), 0u);
    EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"2030-07-15 12:05");
    ASSERT_EQ(SetTwoColsDateAndTime(true), 0u);
    EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"2030-07-15;12:05");
    EXPECT_EQ(FormatDisplayDateTime(Utc(), true), u"2030-07-15 12:05 UTC");
}

TEST_F(DisplayTimeTest, LabelNamesTheZoneAndTheIgnoredDaylightSaving)
{
    EXPECT_EQ(GetTimeZoneLabel(Utc()), u"CEST");
    ASSERT_EQ(SetIgnoreDST(true), 0u);
    const CWideString label = GetTimeZoneLabel(Utc());
    EXPECT_EQ(label.Find(u"CET ("), 0) << label.ToUtf8();
    ASSERT_EQ(SetUseUTC(true), 0u);
    EXPECT_EQ(GetTimeZoneLabel(Utc()), u"UTC");
}

TEST_F(DisplayTimeTest, OneFormatForManyRowsWritesEachStampAsAFreshOne)
{
    // Rows across midnight, a month's and a year's end, and back to an earlier day: a format kept for
    // the rows writes what a fresh one writes, with date formats that read the clock or not.
    const SYSTEMTIME rows[] = {
        {2030, 12, 0, 31, 23, 59, 58, 0}, {2030, 12, 0, 31, 23, 59, 59, 500}, {2031, 1, 0, 1, 0, 0, 0, 0},
        {2031, 1, 0, 1, 0, 0, 1, 0},      {2030, 12, 0, 31, 22, 0, 0, 0},     {2031, 2, 0, 1, 0, 0, 0, 0},
    };
    ASSERT_EQ(SetUseUTC(true), 0u);
    ASSERT_EQ(SetUseCustomDateFormat(true), 0u);
    ASSERT_EQ(SetUseCustomTimeFormat(true), 0u);
    ASSERT_EQ(SetCustomTimeFormat(u"HH:mm:ss"), 0u);
    ASSERT_EQ(SetShowDateAndTime(true), 0u);
    for (const char16_t* dateFormat : {u"yyyy-MM-dd", u"dd.MM.yy", u"yyyy-MM-dd HH'h'", u"MMM d mm"}) {
        ASSERT_EQ(SetCustomDateFormat(dateFormat), 0u);
        const ExportTimeStampFormat kept;
        for (const bool milliseconds : {false, true}) {
            for (const SYSTEMTIME& row : rows) {
                std::u16string stamp;
                kept.Append(stamp, row, milliseconds);
                EXPECT_EQ(CWideString(std::u16string_view(stamp)), FormatTimeStampForExport(row, milliseconds))
                    << CWideString(dateFormat).ToUtf8() << " " << row.wYear << "-" << row.wMonth << "-"
                    << row.wDay << " " << row.wHour;
            }
        }
    }
}
