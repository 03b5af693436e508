/*
 * Builds tree items that carry their record and image index, and finds the record again from a
 * plain Qt item.
 */
#include "ui/mydata/MyDataTreeItem.h"

MyDataTreeWidgetItem::MyDataTreeWidgetItem(const MyDataTreeItem_s& itemRecord, const QString& label,
                                           int image)
    : QTreeWidgetItem(kItemType), record(itemRecord)
{
    setText(0, label);
    setData(0, kImageRole, image);
}

void MyDataTreeWidgetItem::SetImage(int image, const QIcon& icon)
{
    // The index is stored beside the icon because Image() reads the index back; set both together.
    setData(0, kImageRole, image);
    setIcon(0, icon);
}

const MyDataTreeItem_s* ItemRecord(const QTreeWidgetItem* item)
{
    // The type number is what makes the cast valid, so no other item class in the tree may use
    // kItemType.
    return item && item->type() == MyDataTreeWidgetItem::kItemType
               ? &static_cast<const MyDataTreeWidgetItem*>(item)->record
               : nullptr;
}

MyDataTreeItem_s* ItemRecord(QTreeWidgetItem* item)
{
    return item && item->type() == MyDataTreeWidgetItem::kItemType
               ? &static_cast<MyDataTreeWidgetItem*>(item)->record
               : nullptr;
}
