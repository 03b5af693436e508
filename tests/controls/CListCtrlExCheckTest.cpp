/*
 * Checks the tick boxes, per-row data and single selection of a list control. The fixture gives
 * each test a fresh list with one column and rows 0 to 2, still without check boxes, so a test
 * must call SetCheckBoxes before it can expect a tick to hold. Results are read back through the
 * control's getters and, where flags or roles matter, through its model.
 */
#include "controls/CListCtrlEx.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

class CListCtrlExCheckTest : public testing::Test
{
protected:
    void SetUp() override
    {
        list.AddColumn(QStringLiteral("Name"), 200);
        for (int row = 0; row < 3; ++row) {
            list.InsertOrSetItem(row, 0, QStringLiteral("Row %1").arg(row));
        }
    }

    CListCtrlEx list;
};

TEST_F(CListCtrlExCheckTest, WithoutCheckBoxesNoRowShowsABoxOrTakesACheck)
{
    EXPECT_FALSE(list.SetCheck(0, true));
    EXPECT_FALSE(list.GetCheck(0));
    // An invalid variant, unlike an unchecked value, makes a Qt view draw no box.
    EXPECT_FALSE(list.model()->index(0, 0).data(Qt::CheckStateRole).isValid());
}

TEST_F(CListCtrlExCheckTest, CheckBoxesReachRowsAddedBeforeAndAfter)
{
    list.SetCheckBoxes(true);
    list.InsertOrSetItem(3, 0, QStringLiteral("Row 3"));
    for (int row = 0; row < 4; ++row) {
        const QModelIndex index = list.model()->index(row, 0);
        EXPECT_TRUE(index.flags() & Qt::ItemIsUserCheckable) << row;
        EXPECT_FALSE(list.GetCheck(row)) << row;
    }
    EXPECT_TRUE(list.SetCheck(3, true));
    EXPECT_TRUE(list.GetCheck(3));
    EXPECT_EQ(list.GetItemText(3, 0), QStringLiteral("Row 3"));
    // Rows run from 0 to 3 by now, so 4 is one past the end.
    EXPECT_FALSE(list.SetCheck(4, true));
    EXPECT_FALSE(list.GetCheck(-1));
}

TEST_F(CListCtrlExCheckTest, TheSpaceBarTicksAndClearsTheCurrentRow)
{
    list.SetCheckBoxes(true);
    list.show();
    // The key press names no row; the tick lands on row 1 because SelectItem makes it current.
    list.SelectItem(1);
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.GetCheck(1));
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.GetCheck(2));
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_FALSE(list.GetCheck(1));
}

TEST_F(CListCtrlExCheckTest, ItemDataStaysWithItsRowAndIsZeroElsewhere)
{
    EXPECT_TRUE(list.SetItemData(0, 5001));
    EXPECT_TRUE(list.SetItemData(2, -3));
    EXPECT_EQ(list.GetItemData(0), 5001);
    EXPECT_EQ(list.GetItemData(1), 0);
    EXPECT_EQ(list.GetItemData(2), -3);
    // Text for column 0 of an existing row inserts a row instead of overwriting, so 5001 moves
    // from row 0 to row 1.
    list.InsertOrSetItem(0, 0, QStringLiteral("New first"));
    EXPECT_EQ(list.GetItemData(1), 5001);
    EXPECT_FALSE(list.SetItemData(9, 1));
    EXPECT_EQ(list.GetItemData(9), 0);
}

TEST_F(CListCtrlExCheckTest, SelectingARowOfASingleSelectionListDeselectsTheOther)
{
    list.setSelectionMode(QAbstractItemView::SingleSelection);
    list.SelectItem(0);
    list.SelectItem(2);
    EXPECT_EQ(list.GetFirstSelectedItem(), 2);
    EXPECT_EQ(list.selectionModel()->selectedRows().size(), 1);
}

TEST_F(CListCtrlExCheckTest, SwitchingCheckBoxesOffTakesTheBoxesAway)
{
    list.SetCheckBoxes(true);
    list.SetCheck(0, true);
    list.SetCheckBoxes(false);
    EXPECT_FALSE(list.GetCheck(0));
    EXPECT_FALSE(list.model()->index(0, 0).flags() & Qt::ItemIsUserCheckable);
}

} // namespace
