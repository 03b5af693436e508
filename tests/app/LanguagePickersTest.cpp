// The date pickers of the log download options and of the log wizard's start and stop page name the
// months in the program's language, whatever locale the process was started in, and write dates and times
// as the texts of the same window do.

#include "AppTestSupport.h"

#include "../ui/logging/FakeLogSetupWizardHost.h"

#include "app/LanguageSelection.h"
#include "controls/ControlIds.h"
#include "controls/WidgetTexts.h"
#include "foundation/UserLocale.h"
#include "services/CMVesk.h"
#include "services/CSettingsStore.h"
#include "services/CWinRegistryHandler.h"
#include "services/ServiceDates.h"
#include "sitedb/UnitsAndTimes.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"
#include "ui/logging/CDlgWizardLogSetupStartStop.h"

#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QToolButton>

namespace {

constexpr int kGerman = 5;
// The middle of the month keeps the date in March in whatever time zone it is shown.
constexpr uint32_t kMarch15 = 1710496800; // 2024-03-15 10:00:00 UTC

} // namespace

class LanguagePickersTest : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The language is applied before a test builds its window, so the pickers are created with
        // German already chosen.
        ApplyLanguage(kGerman);
    }
    void TearDown() override
    {
        ApplyLanguage(0);
        // The language and the locale are set through free functions, not on an object of the
        // fixture, so both are put back here or a later test would start with them.
        SetUserLocale(UserLocaleInfo());
    }

    CMVesk vesk;
    CWinRegistryHandler registry;
    // Built from registry, so it has to be declared after it: members are constructed in the order
    // of their declaration.
    CSettingsStore settings{registry};
};

TEST_F(LanguagePickersTest, TheDownloadOptionsShowTheGermanDateAndCalendar)
{
    TWDirectoryRecord_s record;
    record.Reset();
    record.startTime = CDeviceTime(kMarch15, 0);
    // One day (86400 seconds) later, so both pickers stand in March and the same month check
    // serves for each.
    record.dataStopTime = CDeviceTime(kMarch15 + 86400, 0);
    settings.SetLastDownload(2, DeviceTimeToDisplayDate(record.startTime),
                             DeviceTimeToDisplayDate(record.dataStopTime));

    // A German short date, as the texts of the window show it.
    UserLocaleInfo locale;
    locale.shortDatePattern = u"dd.MM.yy";
    locale.timePattern = u"HH:mm:ss";
    SetUserLocale(locale);
    CDlgPopupDownloadOptions options(vesk, settings, 1, record);

    const QLocale german(QLocale::German, QLocale::Germany);
    for (int id : {CDlgPopupDownloadOptions::kStartDate, CDlgPopupDownloadOptions::kEndDate}) {
        auto* picker = FindControl<QDateTimeEdit>(&options, id);
        ASSERT_NE(picker, nullptr) << id;
        // Guards the checks below: März differs from the English name, so the month button's text
        // tells the languages apart.
        ASSERT_EQ(picker->date().month(), 3) << id;
        EXPECT_EQ(picker->text(), german.toString(picker->date(), QLocale::ShortFormat)) << id;
        // Qt hands out a calendar widget only when the popup is enabled, so this is asserted
        // before calendarWidget() is used.
        ASSERT_TRUE(picker->calendarPopup()) << id;
        // QCalendarWidget has no accessor for its month button; it is found by the object name Qt
        // gives it.
        auto* month = picker->calendarWidget()->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_NE(month, nullptr) << id;
        EXPECT_EQ(month->text(), QStringLiteral("März")) << id;
    }
}

TEST_F(LanguagePickersTest, TheStartAndStopPickersNameTheMonthInGerman)
{
    // A short date that writes the month's name.
    UserLocaleInfo locale;
    // MMMM writes the month in full; a numeric pattern would read the same in either language.
    locale.shortDatePattern = u"d MMMM yyyy";
    locale.timePattern = u"HH:mm:ss";
    SetUserLocale(locale);
    FakeLogSetupWizardHost host(vesk, settings);

    CDlgWizardLogSetupStartStop page(host);

    for (int id : {CDlgWizardLogSetupStartStop::kStartPicker, CDlgWizardLogSetupStartStop::kStopPicker}) {
        auto* picker = FindControl<QDateTimeEdit>(&page, id);
        ASSERT_NE(picker, nullptr) << id;
        picker->setDateTime(QDateTime::fromSecsSinceEpoch(kMarch15, Qt::UTC));
        // The picker shows hours and minutes only, although the time pattern above also has
        // seconds.
        EXPECT_EQ(picker->text(), QStringLiteral("15 März 2024 10:00")) << id;
    }
}

TEST_F(LanguagePickersTest, TheDownloadOptionsPickersShowDatesAndTimesAsTheTextsDo)
{
    // German windows take the German 24-hour clock, whatever the desktop's locale.
    TWDirectoryRecord_s record;
    record.Reset();
    record.startTime = CDeviceTime(kMarch15, 0);
    record.dataStopTime = CDeviceTime(kMarch15 + 86400, 0);
    settings.SetLastDownload(2, DeviceTimeToDisplayDate(record.startTime),
                             DeviceTimeToDisplayDate(record.dataStopTime));

    CDlgPopupDownloadOptions options(vesk, settings, 1, record);

    // The expected text is built from the start the dialog itself reports, so the comparison does
    // not depend on the time zone.
    const COleDateTime start = options.PickerStart();
    auto* date = FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kStartDate);
    auto* time = FindControl<QDateTimeEdit>(&options, CDlgPopupDownloadOptions::kStartTime);
    ASSERT_NE(date, nullptr);
    ASSERT_NE(time, nullptr);
    // Date and time sit in two separate pickers; joined by a space they must equal the single text
    // that the formatter gives for the same moment.
    EXPECT_EQ(date->text() + QLatin1Char(' ') + time->text(), ToQString(FormatDateTimeText(start, false, false)));
    EXPECT_FALSE(time->text().endsWith(QStringLiteral("AM")) || time->text().endsWith(QStringLiteral("PM")))
        << time->text().toStdString();
}
