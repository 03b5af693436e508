#pragma once
// The items of the My Data tree: each carries its kind and its key text (a path, a name or an id).

#include <QString>
#include <QTreeWidgetItem>

#include <cstdint>

enum MyDataNodeType : uint16_t
{
    kNodeHome = 1,
    kNodeNoSiteData = 2,
    kNodeConnections = 3,
    kNodeConnection = 4,
    kNodeSiteData = 5,
    kNodeSiteGroup = 6,
    kNodeSite = 7,
    kNodeUnused = 8, // never made; treated as kNodeNoSiteData
    kNodeLogFile = 9,
    kNodeSiteConnection = 10,
    kNodeExportedData = 11,
    kNodeExportFolderWithFolders = 12,
    kNodeExportFolder = 13,
    kNodeExportedCsv = 14,
    kNodeExportedText = 15,
    kNodeManuals = 16,
    kNodeManual = 17,
    kNodeManualFolder = 18,
};

struct MyDataTreeItem_s
{
    uint16_t kind = 0;
    QString key;
};

// Images of the tree's image list, by index.
enum MyDataTreeImage : int
{
    kImageOpenFolder = 0,
    kImageGlobe = 1,
    kImageLogFile = 2,
    kImageWarning = 3,
    kImageSpreadsheet = 4,
    kImageTextPage = 5,
    kImageFolder = 6,
    kImageClosedFolder = 7,
    kImagePdf = 8,
    kImageNetwork = 9,
};

// A tree item with its record; the record lives exactly as long as the item.
class MyDataTreeWidgetItem : public QTreeWidgetItem
{
public:
    static constexpr int kItemType = QTreeWidgetItem::UserType + 151;
    static constexpr int kImageRole = Qt::UserRole + 1;

    MyDataTreeWidgetItem(const MyDataTreeItem_s& record, const QString& label, int image);

    MyDataTreeItem_s record;

    int Image() const { return data(0, kImageRole).toInt(); }
    void SetImage(int image, const QIcon& icon);
};

// The record of a tree item; null for none or an item without one.
const MyDataTreeItem_s* ItemRecord(const QTreeWidgetItem* item);
MyDataTreeItem_s* ItemRecord(QTreeWidgetItem* item);
