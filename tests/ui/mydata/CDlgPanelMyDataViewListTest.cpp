/*
 * Checks the log list view against a small hand-built log: the text of its cells, which time
 * columns are visible and which row is selected. The fixture first sets digits, elapsed-time unit
 * and UTC in the settings. A test then creates the view, hands it a log, calls RefreshList(1) and
 * only afterwards reads the list. Columns 0 to 2 hold date, time and elapsed time, so channel k of
 * the log stands in column k + 3.
 */
#include "MyDataTestSupport.h"

#include "controls/CListCtrlEx.h"
#include "controls/WidgetTexts.h"
#include "foundation/TimeZone.h"
#include "services/GraphTemplate.h"
#include "sitedb/UnitsAndTimes.h"
#include "support/ScopedEnvironment.h"
#include "ui/mydata/CDlgPanelMyDataViewList.h"

#include <QHeaderView>

namespace {

constexpr uint16_t kTwoDigitParameter = 2;
// Must stay out of the array given to SetParameterConfigs, because the tests expect this channel
// to show three decimals for want of a digit setting.
constexpr uint16_t kUnsetParameter = 4711;

LogChannelHeader Channel(uint16_t parameterId)
{
    LogChannelHeader header;
    header.parameterId = parameterId;
    header.unitId = 17;
    return header;
}

} // namespace

class ListViewTest : public MyDataFixture
{
protected:
    void SetUp() override
    {
        MyDataFixture::SetUp();
        BuildParameterDigitSettings();
        ParameterSettingArray<CParameterDigitSetting_st> digits;
        digits.push_back(
            std::make_unique<CParameterDigitSetting_st>(CParameterDigitSetting_st{kTwoDigitParameter, 2}));
        ASSERT_EQ(m_settings->SetParameterConfigs(digits), 1);
        m_settings->SetElapsedTimeUnits(1); // seconds
        m_settings->SetUseUtc(true);
    }

    // Rows at 0 s and 1.5 s; the second holds only its first cell, the third one without a reading.
    MyDataLogSnapshot Log()
    {
        auto log = std::make_shared<MyDataLoadedLog>();
        for (const uint16_t parameter :
             {kTwoDigitParameter, kUnsetParameter, uint16_t(5000), uint16_t(5001)}) {
            log->headers.Add(Channel(parameter));
        }
        // The 4 matches the number of headers added above, so a change to the channel list has to
        // be carried over here and into the full row.
        log->rows.RemoveAll(4);
        const LogDataValue full[] = {{12.3456f, 0}, {1.0f, 0}, {7.0f, 0}, {8.0f, 0}};
        log->rows.AddRow(CDeviceTime(1'700'000'000, 0), full, 4);
        const LogDataValue shortRow[] = {{1.0f, 0}};
        // The second argument counts a fraction of a second in 65536ths: 0x8000 / 0x10000 = 0.5,
        // which puts this row 1.5 s after the first.
        log->rows.AddRow(CDeviceTime(1'700'000'001, 0x8000), shortRow, 1);
        // The status alone must blank the first cell, since its 0.0 would otherwise print as a
        // number. The 2.0 behind it shows that the rest of the row is still read.
        const LogDataValue noReading[] = {{0.0f, LogDataValue::kNoReading}, {2.0f, 0}};
        log->rows.AddRow(CDeviceTime(1'700'000'002, 0), noReading, 2);
        // Has to follow the AddRow calls because it is read back from row 0.
        log->firstRowTime = log->rows.GetTime(0).ToSystemTime();
        return log;
    }
};

TEST_F(ListViewTest, CellsFollowTheChannelsAndTheSettings)
{
    CDlgPanelMyDataViewList view(*m_settings);
    view.Create(nullptr);
    view.SetLogData(Log());
    ASSERT_EQ(view.RefreshList(1), 0);
    CListCtrlEx& list = view.List();
    ASSERT_EQ(list.GetItemCount(), 3);
    ASSERT_EQ(list.GetColumnCount(), 7);
    QString title;
    list.GetColumnTitle(0, title);
    EXPECT_EQ(title, QStringLiteral("Date"));
    list.GetColumnTitle(1, title);
    EXPECT_EQ(title, QStringLiteral("Time"));
    EXPECT_FALSE(list.header()->sectionsClickable());
    EXPECT_TRUE(list.HasGridLines());

    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("0.000"));
    EXPECT_EQ(list.GetItemText(1, 2), QStringLiteral("1.500"));
    EXPECT_EQ(list.GetItemText(0, 3), QStringLiteral("12.35")); // two display digits
    EXPECT_EQ(list.GetItemText(0, 4), QStringLiteral("1.000")); // no digit setting
    EXPECT_EQ(list.GetItemText(0, 5), QStringLiteral("7.000")); // 5000 listed
    EXPECT_EQ(list.GetItemText(0, 6), QStringLiteral("8.000")); // 5001 listed
    EXPECT_EQ(list.GetItemText(1, 3), QStringLiteral("1.00"));
    EXPECT_EQ(list.GetItemText(1, 4), QString()); // past the short row's cells
    EXPECT_EQ(list.GetItemText(1, 6), QString());
    EXPECT_EQ(list.GetItemText(2, 3), QString()); // no reading
    EXPECT_EQ(list.GetItemText(2, 4), QStringLiteral("2.000"));
    EXPECT_EQ(list.GetItemText(0, 1), ToQString(FormatTimeText(Log()->rows.GetTime(0).ToSystemTime(), true)));

    // The units of the moment: milliseconds now.
    m_settings->SetElapsedTimeUnits(0);
    // The list is not refilled between the setting and this read, so the elapsed text has to
    // follow the unit by itself: 1.5 s * 1000 = 1500.000.
    EXPECT_EQ(list.GetItemText(1, 2), QStringLiteral("1500.000"));
}

// A zone changed while the list is shown moves no row of it to the new zone; the next fill shows them
// all in it.
TEST_F(ListViewTest, RowsShowTheZoneOfTheirFillUntilTheNextFill)
{
    const ScopedEnvironment berlin("TZ", "Europe/Berlin");
    m_settings->SetUseUtc(false);
    CDlgPanelMyDataViewList view(*m_settings);
    view.Create(nullptr);
    view.SetLogData(Log());
    ASSERT_EQ(view.RefreshList(1), 0);
    CListCtrlEx& list = view.List();
    const SYSTEMTIME utc = Log()->rows.GetTime(0).ToSystemTime();
    // Converts with whatever zone is in force at the call, so the same lambda gives the Berlin
    // text before the switch and the Tokyo text after it.
    const auto localTime = [&utc] {
        return ToQString(FormatTimeText(UtcToLocalSystemTime(utc, false), true));
    };
    const QString berlinTime = localTime();
    EXPECT_EQ(list.GetItemText(0, 1), berlinTime);

    const ScopedEnvironment tokyo("TZ", "Asia/Tokyo");
    const QString tokyoTime = localTime();
    // Guards the next check, which would prove nothing if both zones gave the same text. Row 0 is
    // 22:13:20 UTC, so 23:13:20 in Berlin and 07:13:20 in Tokyo.
    ASSERT_NE(tokyoTime, berlinTime);
    EXPECT_EQ(list.GetItemText(0, 1), berlinTime);
    EXPECT_EQ(list.GetItemText(0, 2), QStringLiteral("0.000"));
    ASSERT_EQ(view.RefreshList(1), 0);
    EXPECT_EQ(list.GetItemText(0, 1), tokyoTime);
}

TEST_F(ListViewTest, ASensorErrorCellIsMarked)
{
    // Copies the log so that a row can be appended; the new row gets index 3 behind the three of
    // Log().
    auto log = std::make_shared<MyDataLoadedLog>(*Log());
    // The upper half of 0x10003 must not matter: 0x10003 & 0xFFFF = 3, the same status as in the
    // first cell.
    const LogDataValue errorRow[] = {{-0.5f, 3}, {2.0f, 0x10003}};
    log->rows.AddRow(CDeviceTime(1'700'000'003, 0), errorRow, 2);
    CDlgPanelMyDataViewList view(*m_settings);
    view.Create(nullptr);
    view.SetLogData(log);
    ASSERT_EQ(view.RefreshList(1), 0);
    CListCtrlEx& list = view.List();
    ASSERT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemText(3, 3), QStringLiteral("-0.50 (ERR)"));
    EXPECT_EQ(list.GetItemText(3, 4), QStringLiteral("2.000 (ERR)")); // the low 16 bits are the status
    EXPECT_EQ(list.GetItemText(0, 3), QStringLiteral("12.35"));
}

TEST_F(ListViewTest, TimeDisplayModesPickTheTimeColumns)
{
    CDlgPanelMyDataViewList view(*m_settings);
    view.Create(nullptr);
    view.SetLogData(Log());
    view.RefreshList(1);
    CListCtrlEx& list = view.List();
    struct Case
    {
        int mode;
        bool date, time, elapsed;
    };
    // All modes run on one view in turn, so columns hidden by one mode must come back in a later
    // one. Mode 7 has no meaning of its own and shows all three columns like mode 0.
    for (const Case& c : {Case{3, false, true, false}, Case{1, false, false, true},
                          Case{2, true, true, false}, Case{0, true, true, true}, Case{7, true, true, true}}) {
        SCOPED_TRACE(c.mode);
        view.SetTimeDisplayMode(c.mode);
        EXPECT_EQ(list.IsColumnVisible(0), c.date);
        EXPECT_EQ(list.IsColumnVisible(1), c.time);
        EXPECT_EQ(list.IsColumnVisible(2), c.elapsed);
        EXPECT_TRUE(list.IsColumnVisible(3));
    }
}

TEST_F(ListViewTest, SelectRowSelectsAndKeepsOtherFlagsAlone)
{
    CDlgPanelMyDataViewList view(*m_settings);
    view.Create(nullptr);
    view.SetLogData(Log());
    view.RefreshList(1);
    // The fraction is cut off, not rounded: 2.7 selects row 2, while rounding would ask for row 3,
    // past the last of the three rows.
    view.SelectRow(2.7);
    EXPECT_EQ(view.List().GetFirstSelectedItem(), 2);
    // A refresh without the flag changes nothing.
    view.SetLogData(std::make_shared<MyDataLoadedLog>());
    view.RefreshList(0);
    // Seven is three time columns plus the four channels of the first log. The log now set has no
    // channels, so the count shows that the old columns still stand.
    EXPECT_EQ(view.List().GetColumnCount(), 7);
}
