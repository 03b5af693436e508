/*
 * Checks how a SYSTEMTIME becomes text along two paths, and how POSIX formats become the patterns
 * one of them uses. FormatDateCustom takes the caller's format and replaces tokens without any
 * quoting, while the locale functions take their patterns from the installed UserLocaleInfo and
 * honour quoted text. Both paths read month names or AM and PM designators from that one
 * process-wide locale. A test that installs another locale must therefore have the earlier one
 * restored, by the fixture's TearDown or by itself.
 */
#include "foundation/LocaleFormat.h"
#include "foundation/CalendarTime.h"
#include "foundation/TextConversion.h"
#include "foundation/UserLocale.h"

#include "support/SystemTimes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Installs the built-in (English, United States) locale for one test.
class LocaleFormat : public testing::Test
{
protected:
    void SetUp() override
    {
        // Copied by value, because the next call replaces the locale that the pointer leads to.
        m_saved = *GetUserLocale();
        SetUserLocale(UserLocaleInfo());
    }
    void TearDown() override { SetUserLocale(m_saved); }

    // 7 March 2009, 14:05:09.007. The single-digit fields show whether zeros are padded, and an
    // hour past noon tells the 12-hour clock from the 24-hour one.
    const SYSTEMTIME m_afternoon = MakeSystemTime(2009, 3, 7, 14, 5, 9, 7);

private:
    UserLocaleInfo m_saved;
};

std::u16string Custom(const char16_t* format, const SYSTEMTIME& t)
{
    return std::u16string(FormatDateCustom(format, t).View());
}

} // namespace

// Tokens are case-sensitive for months and minutes, but YYYY and DD work like yyyy and dd. A
// 12-hour token without tt gets the designator added at the end, so "h:mm" gives "2:05PM". In "Not
// here" the h becomes 2 and PM is appended, giving "Not 2erePM". The seconds pair is replaced at
// both places in "ssss", which gives "0909".
TEST_F(LocaleFormat, CustomFormatTokens)
{
    struct Case
    {
        const char16_t* format;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"dd/MM/yyyy", u"07/03/2009"},
        {u"d.M.yy", u"7.3.09"},
        {u"yyyy-MM-dd HH:mm:ss.ms", u"2009-03-07 14:05:09.007"},
        {u"h:mm tt", u"2:05 PM"},
        {u"h:mm", u"2:05PM"},
        {u"hh:mm:ss", u"02:05:09PM"},
        {u"H:m:s", u"14:5:9"},
        {u"YYYY/DD", u"2009/07"},
        {u"YY D", u"09 7"},
        {u"MMMM d, yyyy", u"March 7, 2009"},
        {u"MMM-dd", u"Mar-07"},
        // Only the first token of a group is replaced; the month placeholders survive the minutes.
        {u"MM mm", u"03 05"},
        {u"yyyy yy", u"2009 yy"},
        {u"HH hh", u"14 hh"},
        // No quoting: letters of words are tokens too.
        {u"ssss", u"0909"},
        {u"-- [Q] --", u"-- [Q] --"},
        {u"Not here", u"Not 2erePM"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Custom(c.format, m_afternoon), c.expected) << Utf16ToUtf8(c.format);
    }
    // A null format gives a null string, while the empty format above gives empty text.
    EXPECT_TRUE(FormatDateCustom(nullptr, m_afternoon).IsNull());
}

// A compiled format has to agree with FormatDateCustom for the same input. A format counts as
// date-only when no time token is found in it, so plain punctuation and the empty format qualify,
// but "Not here" does not because of its h.
TEST_F(LocaleFormat, AFormatCompiledOnceWritesWhatTheFormatGivesAndKnowsWhetherItReadsTheClock)
{
    struct Case
    {
        const char16_t* format;
        bool dateOnly;
    };
    const Case cases[] = {
        {u"dd/MM/yyyy", true}, {u"MMMM d, yyyy", true}, {u"YY D", true},     {u"yyyy-MM-dd HH", false},
        {u"h tt", false},      {u"MM mm", false},       {u"ssss", false},    {u"ss.ms", false},
        {u"Not here", false},  {u"-- [Q] --", true},    {u"", true},
    };
    const SYSTEMTIME morning = MakeSystemTime(2031, 12, 25, 9, 41, 3, 250);
    for (const Case& c : cases) {
        const CustomDateFormat compiled(c.format);
        EXPECT_EQ(compiled.ReadsOnlyTheDate(), c.dateOnly) << Utf16ToUtf8(c.format);
        // One compiled object serves two different times, so a value kept from the first would
        // show in the second.
        for (const SYSTEMTIME& t : {m_afternoon, morning}) {
            // The leading character proves that Append adds to the text and does not replace it.
            std::u16string text = u"<";
            compiled.Append(text, t);
            EXPECT_EQ(text, u"<" + Custom(c.format, t)) << Utf16ToUtf8(c.format);
        }
    }
}

// An export asks for a date and a time format in turn for every row; formats met again, in any
// order and among more formats than are kept compiled, still give their own texts and current values.
TEST_F(LocaleFormat, CustomFormatsAskedForInTurnGiveTheirOwnTexts)
{
    const char16_t* formats[] = {u"yyyy-MM-dd", u"HH:mm:ss", u"h:mm tt", u"MMM-dd", u"ss.ms", u"d.M.yy"};
    const char16_t* afternoon[] = {u"2009-03-07", u"14:05:09", u"2:05 PM", u"Mar-07", u"09.007", u"7.3.09"};
    const SYSTEMTIME morning = MakeSystemTime(2031, 12, 25, 9, 41, 3, 250);
    const char16_t* later[] = {u"2031-12-25", u"09:41:03", u"9:41 AM", u"Dec-25", u"03.250", u"25.12.31"};
    for (int round = 0; round < 3; ++round) {
        for (size_t k = 0; k < std::size(formats); ++k) {
            // The middle round runs backwards: k = 0 picks index 5 and k = 5 picks index 0, so
            // formats come back in a different order.
            const size_t i = round == 1 ? std::size(formats) - 1 - k : k;
            EXPECT_EQ(Custom(formats[i], m_afternoon), afternoon[i]) << round << " " << i;
            EXPECT_EQ(Custom(formats[i], morning), later[i]) << round << " " << i;
            // Asking for the first format after each of the others imitates the alternation of an
            // export, and a result kept under the wrong format would show here.
            EXPECT_EQ(Custom(formats[0], morning), later[0]) << round << " " << i;
        }
    }
}

// Hour 0 and hour 12 are both written as 12 and differ in the designator alone; hour 9 shows the
// padding of hh.
TEST_F(LocaleFormat, CustomFormatTwelveHourClock)
{
    EXPECT_EQ(Custom(u"h:mm tt", MakeSystemTime(2030, 1, 1, 0, 7, 0, 0)), u"12:07 AM");
    EXPECT_EQ(Custom(u"h:mm tt", MakeSystemTime(2030, 1, 1, 12, 0, 0, 0)), u"12:00 PM");
    EXPECT_EQ(Custom(u"hh tt", MakeSystemTime(2030, 1, 1, 9, 0, 0, 0)), u"09 AM");
    // Dates past 2038 and at the end of the device time range.
    EXPECT_EQ(Custom(u"yyyy-MM-dd HH:mm:ss", MakeSystemTime(2106, 2, 7, 6, 28, 15, 0)), u"2106-02-07 06:28:15");
}

TEST_F(LocaleFormat, CustomFormatUsesTheLocaleNames)
{
    UserLocaleInfo german;
    // The array counts from zero, so index 2 is the name for wMonth 3.
    german.monthNames[2] = u"M\u00E4rz";
    german.amDesignator = u"vorm.";
    german.pmDesignator = u"nachm.";
    SetUserLocale(german);
    // Inserted names are not scanned for tokens again: the M of the month name and the h and m of
    // the designator come out unchanged.
    EXPECT_EQ(Custom(u"d. MMMM yyyy, h tt", m_afternoon), u"7. M\u00E4rz 2009, 2 nachm.");
}

TEST_F(LocaleFormat, LocaleDateAndTime)
{
    EXPECT_EQ(FormatDateLocale(m_afternoon), u"3/7/2009");
    EXPECT_EQ(FormatTimeLocale(m_afternoon), u"2:05:09 PM");
    EXPECT_EQ(FormatDateTimeLocale(m_afternoon), u"3/7/2009 2:05:09 PM");

    UserLocaleInfo other;
    // In locale patterns quoted text is copied without its quotes, and ddd gives the short weekday
    // name; custom formats have no such quoting.
    other.shortDatePattern = u"dd.MM.yy 'KW' ddd";
    other.timePattern = u"HH:mm:ss";
    SetUserLocale(other);
    EXPECT_EQ(FormatDateLocale(m_afternoon), u"07.03.09 KW Sat");
    EXPECT_EQ(FormatTimeLocale(m_afternoon), u"14:05:09");
    EXPECT_EQ(FormatDateLocale(MakeSystemTime(2106, 2, 7, 6, 28, 15, 0)), u"07.02.06 KW Sun");

    SYSTEMTIME bad = m_afternoon;
    bad.wMonth = 13;
    EXPECT_TRUE(FormatDateLocale(bad).IsNull());
    // The month is reset first, so that the hour is the one field out of range for the time check.
    bad = m_afternoon;
    bad.wHour = 24;
    EXPECT_TRUE(FormatTimeLocale(bad).IsNull());
}

// Items come from the installed locale, and an empty list separator or short date pattern is
// replaced by the built-in one. The no-override flag does not change which item is found.
TEST_F(LocaleFormat, LocaleItemsFallBackToDefaults)
{
    UserLocaleInfo semicolon;
    semicolon.listSeparator = u";";
    semicolon.decimalSeparator = u",";
    SetUserLocale(semicolon);
    EXPECT_EQ(GetLocaleInfoString(kLocaleListSeparator), u";");
    EXPECT_EQ(GetLocaleInfoString(kLocaleDecimalSeparator | kLocaleNoUserOverride), u",");

    // An item the locale could not supply is the default, never an error text in the data.
    UserLocaleInfo broken;
    broken.listSeparator.clear();
    broken.shortDatePattern.clear();
    SetUserLocale(broken);
    EXPECT_EQ(GetLocaleInfoString(kLocaleListSeparator), u",");
    EXPECT_EQ(GetLocaleInfoString(kLocaleShortDate), u"M/d/yyyy");
    EXPECT_EQ(FormatDateLocale(m_afternoon), u"3/7/2009");

    EXPECT_EQ(GetLocaleInfoString(kLocaleNativeDigits), u"0123456789");
    EXPECT_EQ(GetLocaleInfoString(kLocaleDayName1), u"Monday");
    // Day items run from Monday at offset 0 to Sunday at offset 6; month items run from January,
    // so offset 11 is December.
    EXPECT_EQ(GetLocaleInfoString(kLocaleDayName1 + 6), u"Sunday");
    EXPECT_EQ(GetLocaleInfoString(kLocaleAbbrevMonthName1 + 11), u"Dec");
    EXPECT_EQ(GetLocaleInfoText(kLocaleTimeFormat), u"h:mm:ss tt");
    EXPECT_TRUE(GetLocaleInfoString(0x7777).IsEmpty());
}

TEST(UserLocale, PatternsFromStrftime)
{
    struct Case
    {
        const char* posix;
        const char16_t* pattern;
    };
    // Letters between fields are quoted together with their neighbouring spaces, so "%H h %M"
    // becomes HH' h 'mm, while plain punctuation and the East Asian date characters stay bare. An
    // apostrophe becomes four: an opening quote, a doubled one for the character itself, and a
    // closing quote.
    const Case cases[] = {
        {"%d.%m.%Y", u"dd.MM.yyyy"},
        {"%m/%d/%y", u"MM/dd/yy"},
        {"%Y-%m-%d", u"yyyy-MM-dd"},
        {"%T", u"HH:mm:ss"},
        {"%I:%M:%S %p", u"hh:mm:ss tt"},
        {"%e %B %Y", u"d MMMM yyyy"},
        {"%-d/%-m/%Y", u"d/M/yyyy"},
        {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", u"yyyy\u5E74MM\u6708dd\u65E5"},
        {"%H h %M", u"HH' h 'mm"},
        {"%d'%m", u"dd''''MM"},
        {"%r", u"hh:mm:ss tt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PatternFromStrftime(c.posix), c.pattern) << c.posix;
    }
}

// The C library's date and time formats of each locale (glibc's D_FMT and T_FMT) give the short forms
// its desktop shows: the written Japanese, Chinese and Korean forms become numeric ones, two-digit
// years get four digits, and the German, French and Russian forms stay as they are.
TEST(UserLocale, DesktopShortDateAndTimeOfEachLocale)
{
    struct Case
    {
        const char* locale;
        const char* dateFormat;
        const char* timeFormat;
        const char16_t* shortDate;
        const char16_t* time;
        const char16_t* shown; // 2024-03-01 00:00:00
    };
    // The Japanese and Chinese rows have the same date format but expect yyyy/MM/dd and yyyy/M/d,
    // so the locale name takes part in the choice. In the last row yy still grows to yyyy between
    // quoted apostrophes, and an empty time format stays empty.
    const Case cases[] = {
        {"ja_JP.UTF-8", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
         "%H\xE6\x99\x82%M\xE5\x88\x86%S\xE7\xA7\x92", u"yyyy/MM/dd", u"H:mm:ss", u"2024/03/01 0:00:00"},
        {"zh_CN.UTF-8", "%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5",
         "%H\xE6\x97\xB6%M\xE5\x88\x86%S\xE7\xA7\x92", u"yyyy/M/d", u"H:mm:ss", u"2024/3/1 0:00:00"},
        {"de_DE.UTF-8", "%d.%m.%Y", "%T", u"dd.MM.yyyy", u"HH:mm:ss", u"01.03.2024 00:00:00"},
        {"fr_FR.UTF-8", "%d/%m/%Y", "%T", u"dd/MM/yyyy", u"HH:mm:ss", u"01/03/2024 00:00:00"},
        {"ru_RU.UTF-8", "%d.%m.%Y", "%T", u"dd.MM.yyyy", u"HH:mm:ss", u"01.03.2024 00:00:00"},
        {"en_US.UTF-8", "%m/%d/%Y", "%r", u"MM/dd/yyyy", u"hh:mm:ss tt", u"03/01/2024 12:00:00 AM"},
        {"en_GB.UTF-8", "%d/%m/%y", "%T", u"dd/MM/yyyy", u"HH:mm:ss", u"01/03/2024 00:00:00"},
        {"es_ES@euro", "%d/%m/%y", "%T", u"dd/MM/yyyy", u"HH:mm:ss", u"01/03/2024 00:00:00"},
        {"xx_XX", "'%y' %d", "", u"''''yyyy''' 'dd", u"", nullptr}, // quoted text stays
    };
    // There is no fixture here, so the test restores the locale itself. The checks in the loop are
    // EXPECT and not ASSERT, because an early return would skip the restore.
    const UserLocaleInfo saved = *GetUserLocale();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        const DesktopTimePatterns patterns = DesktopTimePatternsOf(c.locale, c.dateFormat, c.timeFormat);
        EXPECT_EQ(patterns.shortDate, c.shortDate);
        EXPECT_EQ(patterns.time, c.time);
        // A row without an expected text checks the patterns alone.
        if (c.shown) {
            UserLocaleInfo locale;
            locale.shortDatePattern = patterns.shortDate;
            locale.timePattern = patterns.time;
            SetUserLocale(locale);
            EXPECT_EQ(FormatDateTimeLocale(MakeSystemTime(2024, 3, 1, 0, 0, 0, 0)), c.shown);
        }
    }
    SetUserLocale(saved);
}
