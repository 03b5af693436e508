// The Sensor panel's list columns: wide enough for their titles and texts, and the widths the user
// gives kept for the next session.
#include "CalibrationFixture.h"

#include <QHeaderView>

namespace {

class SensorListColumnsTest : public CalibrationTest
{
protected:
    // Every cell and title of the column drawn whole: the view's own measure of the texts fits.
    static void ExpectColumnsFit(CListCtrlEx& list)
    {
        ASSERT_GT(list.GetItemCount(), 0);
        for (int column = 1; column < list.GetColumnCount(); ++column) {
            SCOPED_TRACE(column);
            EXPECT_LE(list.ContentWidth(column), list.header()->sectionSize(column));
            EXPECT_LE(list.header()->sectionSizeHint(column), list.header()->sectionSize(column));
            for (int row = 0; row < list.GetItemCount(); ++row) {
                const QString text = list.GetItemText(row, column);
                EXPECT_LT(list.fontMetrics().horizontalAdvance(text), list.header()->sectionSize(column))
                    << text.toStdString();
            }
        }
    }
};

TEST_F(SensorListColumnsTest, ColumnsFitTheirTextsAndKeepTheUsersWidthsAcrossARestart)
{
    velsim::InstrumentDescription sonde = velsim::InstrumentDescription::Defaults(18);
    ConnectTo(sonde);
    ASSERT_TRUE(panel->RefreshSensorList());
    ExpectColumnsFit(panel->List());

    // The user widens the sensor column; the next session shows it as the user left it, the other
    // columns fitted again.
    const int widened = panel->List().header()->sectionSize(1) + 80;
    panel->List().header()->resizeSection(1, widened);
    panel.reset();
    panel = std::make_unique<CDlgMainCalibrate>(facade, Settings());
    ASSERT_TRUE(panel->RefreshSensorList());
    EXPECT_EQ(panel->List().header()->sectionSize(1), widened);
    ExpectColumnsFit(panel->List());
}

} // namespace
