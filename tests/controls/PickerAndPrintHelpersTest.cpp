/*
 * Checks helpers that take their result from state outside the widget: the user locale for the
 * formats of date and time pickers, the screen DPI and a stored setting for a list's font, and the
 * prompt's answer for printing a text. The locale is shared by the whole process, so a test that
 * sets it puts the default back before the next one runs.
 */
#include "ControlsTestSupport.h"
#include "controls/CDpiTools.h"
#include "controls/CListCtrlEx.h"
#include "controls/ListAndRichEditHelpers.h"
#include "controls/PickerFormat.h"
#include "controls/WidgetTexts.h"
#include "foundation/UserLocale.h"
#include "services/CSettingsStore.h"
#include "services/CWinRegistryHandler.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/TempDir.h"
#include "support/qt/RecordingPromptSink.h"

#include <gtest/gtest.h>

#include <QDateTimeEdit>
#include <QFile>
#include <QTextEdit>

namespace {

struct PickerFormatCase
{
    const char16_t* shortDate;
    const char16_t* time;
    const char* format;
};

class PickerFormatTest : public testing::TestWithParam<PickerFormatCase>
{
protected:
    // Runs after each case, failed or not, so no case leaves its locale to the tests that follow.
    void TearDown() override { SetUserLocale(UserLocaleInfo()); }
};

TEST_P(PickerFormatTest, TakesTheLocalesDateAndClock)
{
    UserLocaleInfo locale;
    locale.shortDatePattern = GetParam().shortDate;
    locale.timePattern = GetParam().time;
    SetUserLocale(locale);
    QDateTimeEdit picker;
    SetPickerLocaleDateTimeFormat(&picker);
    EXPECT_EQ(picker.displayFormat(), QString::fromLatin1(GetParam().format));
}

// The combined format drops the seconds, pads the hour to two digits and keeps the locale's
// separators: "H.mm.ss" becomes "HH.mm". The "tt" marker turns into Qt's "AP", and a lone "y" into
// "yy", as Qt has no one-letter year.
INSTANTIATE_TEST_SUITE_P(Locales, PickerFormatTest,
                         testing::Values(PickerFormatCase{u"M/d/yyyy", u"h:mm:ss tt", "M/d/yyyy hh:mm AP"},
                                         PickerFormatCase{u"dd.MM.yyyy", u"HH:mm:ss", "dd.MM.yyyy HH:mm"},
                                         PickerFormatCase{u"yyyy-MM-dd", u"H.mm.ss", "yyyy-MM-dd HH.mm"},
                                         PickerFormatCase{u"d/M/y", u"HH:mm", "d/M/yy HH:mm"}));

// A date picker and a time picker of a window show what its texts show.
TEST(PickerFormatTest, DateAndTimePickersTakeTheLocalesDateAndTimeAsTextsDo)
{
    // Unlike the combined format, the separate time format keeps the seconds and the single-digit
    // hour, so "h:mm:ss tt" gives 3:21:27 AM; "H.mm" has no seconds and gives 3.21.
    const struct
    {
        const char16_t* shortDate;
        const char16_t* time;
        const char* date;
        const char* clock;
        const char* shown; // 2026-12-18 03:21:27
    } cases[] = {
        {u"M/d/yyyy", u"h:mm:ss tt", "M/d/yyyy", "h:mm:ss AP", "12/18/2026 3:21:27 AM"},
        {u"dd.MM.yy", u"HH:mm:ss", "dd.MM.yy", "HH:mm:ss", "18.12.26 03:21:27"},
        {u"yyyy-MM-dd", u"H.mm", "yyyy-MM-dd", "H.mm", "2026-12-18 3.21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        UserLocaleInfo locale;
        locale.shortDatePattern = c.shortDate;
        locale.timePattern = c.time;
        SetUserLocale(locale);
        EXPECT_EQ(PickerLocaleDateFormat(), QString::fromLatin1(c.date));
        EXPECT_EQ(PickerLocaleTimeFormat(), QString::fromLatin1(c.clock));
        QDateTimeEdit date;
        date.setDisplayFormat(PickerLocaleDateFormat());
        QDateTimeEdit time;
        time.setDisplayFormat(PickerLocaleTimeFormat());
        // Day 18 cannot pass for a month, and hour 3 tells a padded format from an unpadded one.
        const QDateTime shown(QDate(2026, 12, 18), QTime(3, 21, 27));
        date.setDateTime(shown);
        time.setDateTime(shown);
        EXPECT_EQ(date.text() + QLatin1Char(' ') + time.text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(ToQString(FormatDateTimeText(COleDateTime(2026, 12, 18, 3, 21, 27), false, false)),
                  QString::fromLatin1(c.shown));
    }
    // This test uses no fixture with a TearDown, so it resets the locale itself.
    SetUserLocale(UserLocaleInfo());
}

TEST(SelectSensorListFontTest, TheLargeFontSettingPicksTwentyElseFourteenScaled)
{
    // 144 DPI is one and a half times the usual 96, so 14 becomes 21 pixels and 20 becomes 30.
    const ScopedScreenDpi dpi(144, 144);
    CWinRegistryHandler registry;
    CSettingsStore settings(registry);
    CListCtrlEx list;
    settings.SetLargeFontForLogSensorList(0);
    ASSERT_EQ(settings.GetLargeFontForLogSensorList(), 0u);
    SelectSensorListFont(list, settings);
    EXPECT_EQ(list.font().pixelSize(), 21);
    settings.SetLargeFontForLogSensorList(1);
    ASSERT_EQ(settings.GetLargeFontForLogSensorList(), 1u);
    // The same list is used again, so the new size must replace the one set before.
    SelectSensorListFont(list, settings);
    EXPECT_EQ(list.font().pixelSize(), 30);
}

TEST(PrintRichEditContentsTest, PrintsEveryPageThroughThePromptAndNothingOnCancel)
{
    QTextEdit edit;
    QString text;
    for (int line = 0; line < 400; ++line) {
        text += QStringLiteral("Reading %1: 12.5 m\n").arg(line);
    }
    edit.setPlainText(text);
    TempDir folder;
    const QString pdf = QString::fromStdString((folder.Path() / "log.pdf").string());
    RecordingPromptSink prompts;
    // No PDF target has been given yet, which stands for the user cancelling: the result is 0 and
    // no file appears.
    EXPECT_EQ(PrintRichEditContents(true, edit), 0);
    EXPECT_FALSE(QFile::exists(pdf));

    prompts.PrintToPdf(pdf);
    EXPECT_EQ(PrintRichEditContents(true, edit), 1);
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The character after "Page" keeps the "/Type /Pages" tree node out of the count; 400 lines
    // must give more than one page.
    EXPECT_GT(content.count("/Type /Page\n") + content.count("/Type /Page "), 1);
}

} // namespace
