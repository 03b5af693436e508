// The item and header images of the report list.

#include "controls/CListCtrlEx.h"

#include <gtest/gtest.h>

#include <QHeaderView>

namespace {

// Builds the pictures the tests refer to by index: 0 red, 1 green, 2 blue. One plain colour each
// lets a single pixel tell which picture was used.
std::vector<QPixmap> ThreeImages()
{
    std::vector<QPixmap> images;
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QPixmap image(32, 32);
        image.fill(colour);
        images.push_back(image);
    }
    return images;
}

} // namespace

TEST(CListCtrlExImages, RowsAndHeaderItemsShowImagesByIndex)
{
    CListCtrlEx list;
    list.AddColumn("State", 40);
    list.AddColumn("Name", 100);
    list.SetImageList(ThreeImages());
    // The icon size follows the pictures, without a separate call to set it.
    EXPECT_EQ(list.iconSize(), QSize(32, 32));
    ASSERT_TRUE(list.InsertOrSetItem(0, 0, QString()));
    ASSERT_TRUE(list.InsertOrSetItem(1, 0, QString()));

    EXPECT_EQ(list.GetItemImage(0), -1) << "no image until one is set";
    EXPECT_TRUE(list.SetItemImage(0, 2));
    EXPECT_TRUE(list.SetItemImage(1, 0));
    EXPECT_EQ(list.GetItemImage(0), 2);
    EXPECT_EQ(list.GetItemImage(1), 0);
    // Read through the model, as a view does, index 2 has to come out blue.
    const QIcon icon = list.model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::blue));

    EXPECT_TRUE(list.SetHeaderImage(0, 1));
    EXPECT_EQ(list.GetHeaderImage(0), 1);
    EXPECT_EQ(list.GetHeaderImage(1), -1);
    EXPECT_FALSE(list.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
}

TEST(CListCtrlExImages, IndexesOutOfRangeAreRefused)
{
    CListCtrlEx list;
    list.AddColumn("State", 40);
    list.SetImageList(ThreeImages());
    list.InsertOrSetItem(0, 0, QString());
    // Three pictures make 0 to 2 the valid indexes, so 3 is just past the end. With one row and
    // one column, row 1 and column 1 are refused even for a valid picture index.
    EXPECT_FALSE(list.SetItemImage(0, 3));
    EXPECT_FALSE(list.SetItemImage(0, -1));
    EXPECT_FALSE(list.SetItemImage(1, 0));
    EXPECT_FALSE(list.SetHeaderImage(1, 0));
    EXPECT_FALSE(list.SetHeaderImage(0, 3));
    // The refused calls have left the row without an image.
    EXPECT_EQ(list.GetItemImage(0), -1);
}
