// The Logging panel's list: order, texts and icons of the rows, selection across refreshes, the
// directory cache and the stored column widths.

#include "LoggingPanelFixture.h"

#include "controls/CListCtrlEx.h"
#include "foundation/TimeZone.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/qt/TextFit.h"
#include "ui/logging/LoggingCommandStates.h"

#include <QHeaderView>
#include <QTest>

#include <tuple>

namespace {

// Columns count from 0. The state column, 7, is defined in the fixture because other tests need it
// as well.
constexpr int kSiteColumn = 1;
constexpr int kLogNameColumn = 2;
constexpr int kStartColumn = 4;
constexpr int kScheduledStopColumn = 5;
constexpr int kStopColumn = 6;
constexpr int kUsedSizeColumn = 8;

// Builds a record for tests that hand records over without an instrument. Reset comes first, so a
// field not set here has its reset value and not a chance one. stopSeconds becomes the data stop
// time, which the directory sort compares.
TWDirectoryRecord_s Record(uint16_t number, uint32_t status, uint32_t stopSeconds)
{
    TWDirectoryRecord_s record;
    record.Reset();
    record.fileNumber = number;
    record.status = status;
    record.logType = 1;
    record.dataStopTime = CDeviceTime(stopSeconds, 0);
    return record;
}

} // namespace

TEST_F(LoggingPanelTest, RowsPutActiveLogsFirstWithTheirStatusIcons)
{
    ShowPanelWith({Log(1, u"Third", 14, {kT3}), Log(2, u"Live", 12), Log(3, u"Gone", 15, {kT2}),
                   Log(4, u"First", 14, {kT1})});
    CListCtrlEx& list = panel->List();
    ASSERT_EQ(list.GetItemCount(), 4);
    // The running log leads. The others follow with the latest stop first, whether stopped or
    // deleted: kT3, then the deleted log at kT2, then kT1.
    const QString expected[][2] = {{"Live", "Running"}, {"Third", "Stopped"}, {"Gone", "Deleted"},
                                   {"First", "Stopped"}};
    const int icons[] = {2, 4, 5, 4};
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(list.GetItemText(row, kLogNameColumn), expected[row][0]) << row;
        EXPECT_EQ(list.GetItemText(row, kStatusColumn), expected[row][1]) << row;
        EXPECT_EQ(list.GetItemImage(row), icons[row]) << row;
    }
    EXPECT_EQ(list.GetHeaderImage(0), 0);
    EXPECT_EQ(list.GetItemText(1, kSiteColumn), "North field");
    // Row 1 is log 1, whose single data row at kT3 makes its stop. The expected text goes through
    // the same conversion and formatting functions, so no fixed date text or time zone is written
    // into the test.
    EXPECT_EQ(list.GetItemText(1, kStopColumn),
              ToQString(FormatDateText(UtcToDisplayTime(CDeviceTime(kT3, 0).ToSystemTime()), false, true)));
}

TEST_F(LoggingPanelTest, ReadyLogWithoutStartShowsManualAndTheSiteItHolds)
{
    // Without row times the fixture's Log sets no start, and a log without a start is shown as
    // "Manual". The scheduled stop stays blank in the same case.
    ShowPanelWith({Log(5, u"Waiting", 10)});
    EXPECT_EQ(Cell(5, kStartColumn), "Manual");
    EXPECT_EQ(Cell(5, kSiteColumn), "North field");
    EXPECT_EQ(Cell(5, kScheduledStopColumn), "");
    EXPECT_EQ(Cell(5, kStatusColumn), "Ready");
    EXPECT_EQ(panel->List().GetItemImage(0), 1);
}

TEST_F(LoggingPanelTest, HandedInRecordsShowTheirSizeAndState)
{
    // No connection is made. The rows are filled from records built here, which allows states that
    // are awkward to bring about on an instrument.
    MakePanel();
    struct Case
    {
        uint32_t usedBytes;
        uint32_t status;
        const char* size;
        const char* text;
        int icon;
    };
    // Sizes are shown in whole units of 1024 bytes, rounded down: 2048 gives "2" and 1023 gives
    // "0". State 3 carries its number in the text, state 5 has a text of its own, and 0 and 7 are
    // plainly "Invalid"; these four share icon 7.
    const Case cases[] = {
        {2048, 14, "2", "Stopped", 4}, {1023, 11, "0", "Pending", 6}, {0, 3, "0", "Invalid 3", 7},
        {0, 5, "0", "Exceeds Mem", 7}, {0, 7, "0", "Invalid", 7},     {0, 0, "0", "Invalid", 7},
    };
    for (const Case& c : cases) {
        TWDirectoryRecord_s record = Record(9, c.status, kT1);
        record.fileUsedSize = c.usedBytes;
        record.siteName = u"Pond";
        panel->FillLogListRows(record, LocalTimeConversion(false));
        // Each case uses log number 9, so the number cannot tell the rows apart. The row just
        // filled is taken from the end of the list.
        const int row = panel->List().GetItemCount() - 1;
        EXPECT_EQ(panel->List().GetItemText(row, kUsedSizeColumn), c.size) << c.text;
        EXPECT_EQ(panel->List().GetItemText(row, kStatusColumn), c.text);
        EXPECT_EQ(panel->List().GetItemImage(row), c.icon) << c.text;
        // Invalid logs (states 1 to 5) show no site; ready and pending logs show the site they hold.
        const bool site = c.status == 14 || c.status == 0 || c.status == 7 || c.status == 11;
        EXPECT_EQ(panel->List().GetItemText(row, kSiteColumn), site ? "Pond" : "") << c.text;
    }
}

// The sort is static and works on a plain array, so this test needs neither the fixture nor a
// panel.
TEST(LoggingDirectoryOrder, ActiveStatesComeFirstEarliestStopFirst)
{
    CDynArray<TWDirectoryRecord_s> records;
    for (const auto& [number, status, stop] : std::vector<std::tuple<uint16_t, uint32_t, uint32_t>>{
             {1, 14, 300}, {2, 12, 500}, {3, 13, 100}, {4, 15, 200}, {5, 10, 400}, {6, 3, 50}}) {
        records.Add(Record(number, status, stop));
    }
    CDlgMainLogging::SortDirectoryRecords(records);
    std::vector<uint16_t> order;
    for (const TWDirectoryRecord_s& r : records) {
        order.push_back(r.fileNumber);
    }
    // States 3, 13, 10 and 12 form the front group, by rising stop time: 50, 100, 400, 500. The
    // stopped and deleted logs follow the other way round, latest first: 300, then 200. State 3
    // thus sorts with the active logs.
    EXPECT_EQ(order, (std::vector<uint16_t>{6, 3, 5, 2, 1, 4}));
}

TEST_F(LoggingPanelTest, RefreshKeepsTheSelectedLogOrFallsBackToTheFirstRow)
{
    // The stop times fall from log 1 to log 3, so log 3 is on row 2. Choosing it keeps a selection
    // that was held apart from the fallback to row 0.
    ShowPanelWith({Log(1, u"A", 14, {kT3}), Log(2, u"B", 14, {kT2}), Log(3, u"C", 14, {kT1})});
    Select(3);
    ASSERT_EQ(panel->GetSelectedLogNumber(), 3);
    ASSERT_EQ(panel->RefreshLogList(), 1);
    EXPECT_EQ(panel->GetSelectedLogNumber(), 3);
    EXPECT_EQ(panel->List().GetFirstSelectedItem(), 2);

    // A log that is not listed (any more) selects row 0.
    panel->SelectLogByNumber(77);
    EXPECT_EQ(panel->List().GetFirstSelectedItem(), 0);
}

TEST_F(LoggingPanelTest, F5ReadsTheInstrumentFromThenOn)
{
    ShowPanelWith({Log(2, u"Live", 12)});
    // With the heartbeat off, no background polling comes between the change on the instrument and
    // the refresh that must still show the old state.
    services.EnableHeartbeatPolling(false);
    host.With([](velsim::Instrument& i) {
        // The command goes straight to the simulated instrument, past the panel, which therefore
        // has no notice that log 2 has stopped.
        i.Logs().Command(0xF014, 2);
        return 0;
    });
    ASSERT_EQ(panel->RefreshLogList(), 1);
    EXPECT_EQ(Cell(2, kStatusColumn), "Running") << "the device's directory cache still holds it";

    panel->List().setFocus();
    // Just the release of the key is sent, so the panel must act on that and not on the press.
    QTest::keyRelease(&panel->List(), Qt::Key_F5);
    EXPECT_FALSE(panel->UsesDirectoryCache());
    EXPECT_EQ(Cell(2, kStatusColumn), "Stopped");

    host.With([](velsim::Instrument& i) {
        i.Logs().Command(0xF015, 2);
        return 0;
    });
    // A plain refresh, without F5, now sees the second change: the cache stays off after the first
    // F5 and is not merely skipped once.
    ASSERT_EQ(panel->RefreshLogList(), 1);
    EXPECT_EQ(Cell(2, kStatusColumn), "Deleted");
}

TEST_F(LoggingPanelTest, ColumnWidthsAreStoredWhenThePanelGoes)
{
    MakePanel();
    ASSERT_EQ(panel->List().GetColumnCount(), 9);
    EXPECT_EQ(panel->List().header()->sectionSize(3), 160);
    // 222 differs from the width the column had, so finding it again shows that it was stored and
    // not set anew as a default.
    panel->List().header()->resizeSection(2, 222);
    page.reset();
    // The widths are read from the settings after the panel is destroyed, because that is when
    // they have to be stored.
    panel.reset();
    // One entry more than the list has columns. The tenth keeps its -1 if exactly the nine columns
    // are written back.
    std::vector<int> widths(10, -1);
    settings.GetLoggingListColumnWidths(widths);
    EXPECT_EQ(widths[9], -1) << "nine columns stored";
    EXPECT_EQ(widths[0], 35);
    EXPECT_EQ(widths[2], 222);

    // A second panel on the same settings must take up the stored width when it is built.
    MakePanel();
    EXPECT_EQ(panel->List().header()->sectionSize(2), 222);
}

TEST_F(LoggingPanelTest, RussianRowsAndTitlesShowWholeWithoutTheTablesTab)
{
    constexpr int kRussian = 14;
    // The language is chosen before the panel is built, so that column titles and cells both come
    // from the Russian tables. TearDown goes back to English.
    SelectTextTables(kRussian);
    ShowPanelWith({Log(5, u"Waiting", 10), Log(2, u"Live", 12), Log(1, u"Old", 14, {kT1})});
    CListCtrlEx& list = panel->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    for (int row = 0; row < list.GetItemCount(); ++row) {
        const QString status = list.GetItemText(row, kStatusColumn);
        // An empty text would also be drawn "whole", so emptiness has to be ruled out before the
        // drawn text is compared.
        EXPECT_FALSE(status.isEmpty()) << row;
        EXPECT_FALSE(status.startsWith(QLatin1Char('\t'))) << row;
        // Whole as drawn in the column's width, not cut to "Останов…".
        EXPECT_EQ(DrawnCellText(list, list.model()->index(row, kStatusColumn)), status) << row;
    }
    // The table keeps its tab; the cell shows the text after it.
    EXPECT_EQ(Cell(5, kStartColumn), QString::fromUtf16(GetMessageStringTable().GetString(39)).mid(1));
    // The start column's title is the system table's translation of the English "Start Time".
    QString title;
    ASSERT_TRUE(list.GetColumnTitle(kStartColumn, title));
    EXPECT_EQ(title, QString::fromUtf16(GetSystemString(10152)));
}

TEST_F(LoggingPanelTest, StatusTextsShowWholeAtTheDefaultWidthInEachLanguage)
{
    // English, Japanese, French, German ("Angehalten", not "Angehal…") and Russian ("Остановлен").
    Connect(Instrument({Log(5, u"Waiting", 10), Log(2, u"Live", 12), Log(1, u"Old", 14, {kT1})}));
    for (const int language : {0, 1, 2, 5, 14}) {
        SelectTextTables(language);
        // The panel is built anew for each language on the one connection made above.
        // ShowPanelWith would install the instrument and connect again each time.
        MakePanel();
        ASSERT_EQ(panel->RefreshLogList(), 1);
        CListCtrlEx& list = panel->List();
        ASSERT_EQ(list.GetItemCount(), 3);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const QString status = list.GetItemText(row, kStatusColumn);
            // The drawn text is what fits into the cell. If the column is too narrow it is
            // shortened and no longer equals the cell's full text.
            EXPECT_EQ(DrawnCellText(list, list.model()->index(row, kStatusColumn)), status)
                << "language " << language << " row " << row;
        }
        SelectTextTables(0);
        page.reset();
        panel.reset();
    }
}

TEST_F(LoggingPanelTest, LogTypeNamesShowWholeAtTheDefaultWidthInEachLanguage)
{
    constexpr int kTypeColumn = 3;
    // Linear to event; Russian "Линейный усредненный", not "Линейный усредн…".
    std::vector<velsim::LogDescription> logs;
    // One log for each type from 1 to 6, with the type serving as file number too. They all stop
    // at kT1, so the sort by time does not separate them; the checks below cover every row without
    // tying a row to a type.
    for (uint16_t type = 1; type <= 6; ++type) {
        velsim::LogDescription log = Log(type, u"Typed", 14, {kT1});
        log.logType = type;
        logs.push_back(log);
    }
    Connect(Instrument(logs));
    for (const int language : {0, 1, 2, 5, 14}) {
        SelectTextTables(language);
        MakePanel();
        ASSERT_EQ(panel->RefreshLogList(), 1);
        CListCtrlEx& list = panel->List();
        ASSERT_EQ(list.GetItemCount(), 6);
        for (int row = 0; row < list.GetItemCount(); ++row) {
            const QString type = list.GetItemText(row, kTypeColumn);
            // This catches a type that has no name in one of the languages, which the comparison
            // of drawn and full text would let through.
            EXPECT_FALSE(type.isEmpty()) << "language " << language << " row " << row;
            EXPECT_EQ(DrawnCellText(list, list.model()->index(row, kTypeColumn)), type)
                << "language " << language << " row " << row;
        }
        SelectTextTables(0);
        page.reset();
        panel.reset();
    }
}

TEST_F(LoggingPanelTest, DateColumnsShowTheirWholeTextsAtTheirDefaultWidths)
{
    // 2024-05-01 12:00:00 UTC and later: the widest dates of the list.
    constexpr uint32_t kMay1 = 1714564800;
    // The start is set one hour before the first row and the stop is the last row. The two columns
    // therefore show 11:00 and 13:00 UTC of that day, converted for display.
    ShowPanelWith({Log(1, u"Old", 14, {kMay1, kMay1 + 3600})});
    CListCtrlEx& list = panel->List();
    ASSERT_EQ(list.GetItemCount(), 1);
    for (const int column : {kStartColumn, kStopColumn}) {
        const QString text = list.GetItemText(0, column);
        ASSERT_FALSE(text.isEmpty()) << column;
        // The text is measured in the list's own font, with 8 pixels added for the cell's margins.
        // A text 120 pixels wide thus needs a column of at least 128.
        EXPECT_LE(list.fontMetrics().horizontalAdvance(text) + 8, list.header()->sectionSize(column))
            << column << " " << text.toStdString();
    }
}
