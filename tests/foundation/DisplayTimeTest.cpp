/*
 * Checks how a UTC time becomes text for exports and for display under the stored settings: UTC or
 * local zone, custom or locale patterns, one or two columns, and the decimal sign before the
 * milliseconds. The fixture gives each test its own settings folder, the Berlin zone and a locale
 * with a decimal comma and a semicolon as list separator. A test stores its settings first and
 * then formats, either through free functions that read the zone at each call or through an
 * ExportTimeStampFormat, which keeps the zone it was built with. The last two tests compare such a
 * kept object, used for many rows, with stamps written one by one.
 */
#include "foundation/DisplayTime.h"
#include "foundation/CalendarTime.h"
#include "foundation/DecimalSign.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextColumns.h"
#include "foundation/UserLocale.h"
#include "support/ScopedEnvironment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// The environment members are in place before SetUp runs and are undone only after TearDown, so
// both resets of the settings cache happen while the test's own folder is set.
class DisplayTimeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops values cached by an earlier test, which would otherwise hide the new settings
        // folder.
        ResetSystemSettingsCache();
        // Taken as a copy, before SetUserLocale replaces the current locale.
        m_savedLocale = *GetUserLocale();
        UserLocaleInfo locale;
        locale.decimalSeparator = u",";
        locale.listSeparator = u";";
        SetUserLocale(locale);
    }
    void TearDown() override
    {
        // TearDown runs even when an ASSERT ends a test early, so a comma set by that test does
        // not leak into the next one.
        SetCrtDecimalSeparator(u'.');
        SetUserLocale(m_savedLocale);
        ResetSystemSettingsCache();
    }

    // 12:05:09.007 UTC on a summer day: Berlin is then two hours ahead, so the local checks expect
    // 14:05:09.
    static SYSTEMTIME Utc()
    {
        // The third field is the weekday; it starts as 0 and the next line computes it from the
        // date.
        SYSTEMTIME t{2030, 7, 0, 15, 12, 5, 9, 7};
        t.wDayOfWeek = static_cast<uint16_t>(GetDayOfWeek(2030, 15, 7));
        return t;
    }

    // Must be declared before m_config, which takes its path: members are constructed in this
    // order and destroyed in reverse, so the folder also outlives the variable that names it.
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
    // The setters return 0 on success. ASSERT stops the test here, since the expected texts mean
    // nothing if a setting was not stored.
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
        // While this object lives, its sign wins over the comma set above; the comma is back after
        // the block, as the 14:05:09,007 below shows.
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
    // Both objects are built while TZ names Berlin, and are used again after it has changed.
    const ExportTimeStampFormat inBerlin;
    const LocalTimeConversion toBerlin(false);
    EXPECT_EQ(inBerlin.Format(Utc(), false), u"14:05:09");
    {
        // Tokyo is nine hours ahead of UTC, so 12:05 becomes 21:05. The objects built before the
        // change stay at 14:05; new objects and the free functions give the Tokyo time.
        const ScopedEnvironment tokyo("TZ", "Asia/Tokyo");
        EXPECT_EQ(inBerlin.Format(Utc(), false), u"14:05:09");
        EXPECT_EQ(toBerlin.ToLocal(Utc()).wHour, 14);
        EXPECT_EQ(ExportTimeStampFormat().Format(Utc(), false), u"21:05:09");
        EXPECT_EQ(LocalTimeConversion(false).ToLocal(Utc()).wHour, 21);
        EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"21:05:09");
        EXPECT_EQ(UtcToLocalSystemTime(Utc(), false).wHour, 21);
    }
    // The variable has its old value again, and the next call follows it without any reset.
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
    // The semicolon comes from the locale set in SetUp and replaces the blank, so date and time
    // fall into two cells.
    EXPECT_EQ(FormatTimeStampForExport(Utc(), false), u"2030-07-15;12:05");
    // The display form keeps its blank although two columns are set, and names the zone.
    EXPECT_EQ(FormatDisplayDateTime(Utc(), true), u"2030-07-15 12:05 UTC");
}

TEST_F(DisplayTimeTest, LabelNamesTheZoneAndTheIgnoredDaylightSaving)
{
    EXPECT_EQ(GetTimeZoneLabel(Utc()), u"CEST");
    ASSERT_EQ(SetIgnoreDST(true), 0u);
    const CWideString label = GetTimeZoneLabel(Utc());
    // Find must return 0: the label begins with the name of standard time, CET instead of CEST,
    // followed by a remark in brackets, whose words are not checked.
    EXPECT_EQ(label.Find(u"CET ("), 0) << label.ToUtf8();
    ASSERT_EQ(SetUseUTC(true), 0u);
    // UTC takes precedence although ignoring daylight saving is still switched on.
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
    // The last two formats put the hour or the minute into the date part, so a date text kept per
    // day would be wrong: 31 December gives 23h in the first row and 22h in the fifth.
    for (const char16_t* dateFormat : {u"yyyy-MM-dd", u"dd.MM.yy", u"yyyy-MM-dd HH'h'", u"MMM d mm"}) {
        ASSERT_EQ(SetCustomDateFormat(dateFormat), 0u);
        // Built after the date format is stored, and then used for all six rows, without and with
        // milliseconds, so anything it remembers between rows is put to the test.
        const ExportTimeStampFormat kept;
        for (const bool milliseconds : {false, true}) {
            for (const SYSTEMTIME& row : rows) {
                // Append adds to what the string holds, so each row starts with a new one.
                std::u16string stamp;
                kept.Append(stamp, row, milliseconds);
                EXPECT_EQ(CWideString(std::u16string_view(stamp)), FormatTimeStampForExport(row, milliseconds))
                    << CWideString(dateFormat).ToUtf8() << " " << row.wYear << "-" << row.wMonth << "-"
                    << row.wDay << " " << row.wHour;
            }
        }
    }
}

// The widest stamp, measured by its parts, is the widest of the stamps written whole: in local time and
// UTC, with names of months and days, 12-hour clocks, a date format that reads the clock and a time
// format that reads the date, one or two columns, and the clock alone.
TEST_F(DisplayTimeTest, TheWidestStampMeasuredByItsPartsIsTheWidestWrittenWhole)
{
    // With names for months and days the width depends on the date, not just on the number of
    // digits, and the two halves of the day differ as well: "vorm." has 5 characters, "nachm." 6.
    UserLocaleInfo german;
    german.decimalSeparator = u",";
    german.listSeparator = u";";
    german.shortDatePattern = u"dddd, d. MMMM yyyy";
    german.timePattern = u"h:mm:ss tt";
    german.amDesignator = u"vorm.";
    german.pmDesignator = u"nachm.";
    german.monthNames = {u"Januar", u"Februar", u"März",      u"April",   u"Mai",      u"Juni",
                         u"Juli",   u"August",  u"September", u"Oktober", u"November", u"Dezember"};
    german.dayNames = {u"Sonntag",    u"Montag",  u"Dienstag", u"Mittwoch",
                       u"Donnerstag", u"Freitag", u"Samstag"};
    SetUserLocale(german);

    std::vector<SYSTEMTIME> times;
    for (int month = 1; month <= 12; ++month) {
        for (int day = 1; day <= GetDaysInMonth(2006, month); ++day) {
            // Hours 0, 6, 12 and 18 give each half of the day a one-digit and a two-digit hour on
            // a 12-hour clock in UTC: 12 and 6. Over the 365 days of 2006 that makes 1460 times.
            for (int hour = 0; hour < 24; hour += 6) {
                SYSTEMTIME time{2006,
                                static_cast<uint16_t>(month),
                                0,
                                static_cast<uint16_t>(day),
                                static_cast<uint16_t>(hour),
                                59,
                                59,
                                999};
                time.wDayOfWeek = static_cast<uint16_t>(GetDayOfWeek(2006, day, month));
                times.push_back(time);
            }
        }
    }
    struct Case
    {
        const char* zone;
        bool utc;
        bool custom;
        const char16_t* dateFormat;
        const char16_t* timeFormat;
        bool dateAndTime;
        bool twoColumns;
    };
    // Some zones are off by half hours, so local minutes differ from the 59 in UTC: Kolkata, at
    // +5:30, turns 00:59 into 06:29. The offsets also move some times into the next or the
    // previous day, and with it to another day or month name.
    const Case cases[] = {
        {"Europe/Berlin", false, false, u"", u"", true, false},
        {"Asia/Kolkata", false, false, u"", u"", true, true},
        {"America/St_Johns", false, true, u"dddd d MMMM", u"h:m:s tt", true, false},
        {"Europe/Berlin", true, true, u"yyyy-MM-dd", u"HH:mm:ss", true, false},
        {"Australia/Lord_Howe", false, true, u"MMMM d H'h'", u"m:s", true, false},
        {"Europe/Berlin", false, true, u"yy", u"dddd h tt", true, true},
        {"America/St_Johns", false, true, u"yyyy", u"h:mm tt", false, false},
        {"Europe/Berlin", false, false, u"", u"", false, false},
    };
    for (const Case& c : cases) {
        // Has to be set before the format below is built, because the format keeps the zone it
        // finds then.
        const ScopedEnvironment zone("TZ", c.zone);
        ASSERT_EQ(SetUseUTC(c.utc), 0u);
        ASSERT_EQ(SetUseCustomDateFormat(c.custom), 0u);
        ASSERT_EQ(SetUseCustomTimeFormat(c.custom), 0u);
        ASSERT_EQ(SetCustomDateFormat(c.dateFormat), 0u);
        ASSERT_EQ(SetCustomTimeFormat(c.timeFormat), 0u);
        ASSERT_EQ(SetShowDateAndTime(c.dateAndTime), 0u);
        ASSERT_EQ(SetTwoColsDateAndTime(c.twoColumns), 0u);
        const ExportTimeStampFormat format;
        size_t whole = 0;
        // The reference is found the slow way: each time is written with and without milliseconds
        // and the widest text wins, measured by TextColumns and not by string length.
        for (const SYSTEMTIME& time : times) {
            whole = std::max({whole, TextColumns(format.Format(time, true).View()),
                              TextColumns(format.Format(time, false).View())});
        }
        // Guards the comparison below, which would also hold if nothing was written and both
        // widths were 0.
        EXPECT_GT(whole, 0u) << c.zone;
        // WidestColumns is given no milliseconds flag, so its answer has to cover both forms, as
        // the reference does.
        EXPECT_EQ(format.WidestColumns(times), whole) << c.zone << " " << CWideString(c.dateFormat).ToUtf8()
                                                      << " " << CWideString(c.timeFormat).ToUtf8();
    }
}
