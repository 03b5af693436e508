#pragma once
// The My Data panel: a tree of the working folder (connections, site groups and sites with their
// connections and logs, exported files, manuals) beside the right pane that shows the selected item,
// with a draggable splitter between them. A rebuild gives the tree a fresh build from the site
// database, the connection list and the folders would give, collapsed, with the remembered selection
// found again; it keeps the items of the Site Data branch that such a build would make the same, and
// reads nothing again that did not change since (the database's bytes, the listing of "Site Data").
// The tree's commands (menu, Delete, exports, drag and drop, refresh requests) live in their own source.

#include "services/MyDataTreeRefreshRequest.h"
#include "ui/mydata/MyDataTreeItem.h"
#include "ui/mydata/SiteDataListing.h"

#include <QIcon>
#include <QSet>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CDlgControlPanelMyData;
class CDlgPanelMyDataRight;
class CLocation;
class CMVesk;
class CTreeCtrlEx;
class ILocationMaster;
class ISettings;
class QMenu;
class QTreeWidgetItem;
struct MyDataTreeRefreshRequest_s;

class CDlgMainMyData : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 151;
    static constexpr int kTreeId = 2022;
    static constexpr int kSplitterWidth = 7;

    CDlgMainMyData(CMVesk& device, ISettings& settings, ILocationMaster& sites, QWidget* parent = nullptr);
    ~CDlgMainMyData() override;

    // The tool-bar panel whose buttons follow the right pane (not owned; it tells the panel itself).
    void SetControlPanel(CDlgControlPanelMyData* panel) { m_controlPanel = panel; }

    // 1 when the working folder is known and the branches were filled, 0 with the placeholder shown.
    int RebuildDataTree(bool expandFolders);
    bool SelectTreeItem(const QString& location, const QString& log, uint16_t kind);
    void ExpandRootItem();
    void ExpandFirstLevel();
    void SaveTreeSelection();
    void LockControls(bool lock);
    void DestroyPlotControls();
    uint16_t GetSelectedItemKind() const;

    // Each returns 1 and fills its out text for an accepted kind, empties it and returns 0 for another
    // kind; without a selection it returns 1 (GetSelectedSiteGroup 0) and leaves the text alone.
    int GetSelectedLogFile(QString& fileName) const;
    int GetSelectedExportedFile(QString& path) const;
    int GetSelectedConnection(QString& id, QString& name) const;
    int GetSelectedSiteGroup(QString& groupName) const;
    int GetSelectedSite(QString& siteName) const;
    int GetSelectedManual(QString& path) const;
    int ApplySelectedConnectionForm();

    // Depth first from start through its children, then its following siblings; labels ignore case.
    QTreeWidgetItem* FindItemByLabel(const QString& label, uint16_t kind, QTreeWidgetItem* start) const;
    // The item or its first matching descendant (siblings are not searched); label and key ignore case.
    QTreeWidgetItem* FindItemByLabelKeyAndKind(const QString& label, const QString& key, uint16_t kind,
                                               QTreeWidgetItem* item) const;
    void RenameConnectionItems(QTreeWidgetItem* item, const QString& key, const QString& label);
    // Appended to the parent's children (the root when parent is null); null for an empty key or label.
    QTreeWidgetItem* InsertTreeItem(QTreeWidgetItem* parent, const QString& key, const QString& label,
                                    int image, uint16_t kind);
    void DeleteItemAndChildren(QTreeWidgetItem* item);
    // A site's connections and log files under its item.
    void AddSiteConnections(QTreeWidgetItem* siteItem, const QString& siteName);
    void AddSiteLogFiles(QTreeWidgetItem* siteItem, const QString& siteName);
    // After a single export into a folder one level below Exported Data.
    void AddExportedCsvItem(const QString& filePath, const QString& folderPath);

    // What a selection shows (the tree's delayed selection notice).
    void OnTreeSelectionChanged();
    void ShowLogInRightPane();
    // After the graph settings of a log or the default ones changed: the log graph on show redraws.
    void OnGraphViewRefreshRequest();
    void SetDataViewMode(int mode);
    void UpdateViewToolbar();

    CTreeCtrlEx& Tree() const { return *m_tree; }
    CDlgPanelMyDataRight& RightPane() const { return *m_rightPane; }
    QTreeWidgetItem* RootItem() const;
    bool IsRebuilding() const { return m_rebuilding; }
    double GetTreeWidthPercent() const { return m_treeWidthPercent; }
    // The image of an index, as the image list holds it (empty past its end).
    QIcon TreeImage(int image) const;
    // The working folder with a trailing "/"; false when it is unknown.
    bool GetWorkingFolder(QString& folder) const;

    // The tree's commands (CDlgMainMyDataCommands.cpp) -------------------------------------------------
    // Context menu 131 and the main view's command flags for the selected kind (0: none).
    void UpdateCommandStates(uint16_t kind);
    // Delete by kind after its question; 1 when an item was deleted.
    int DeleteTreeItem();
    void ExportSelectionToFiles(bool csv);
    // The single export of the selected log, to a file the user chooses.
    void ExportLogAs();
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    void OnNewSiteGroup();
    void OnNewSite();
    void OnNewConnection();
    void PrintView();
    // Properties are never offered; the command does nothing.
    void ShowSelectedItemProperties();
    // The site form of the right pane (the receiver of the site-edit state request).
    QObject* GetSiteForm() const;
    // Applies a tree refresh request; a null request rebuilds the tree.
    void OnTreeRefreshRequest(std::unique_ptr<MyDataTreeRefreshRequest_s> request, bool select);
    // A site dropped on a site group or on Site Data moves there; any other drop is refused.
    void OnTreeDropItem(QTreeWidgetItem* dragged, QTreeWidgetItem* target);
    void OnTreeDoubleClick(QTreeWidgetItem* item);
    QMenu* ContextMenu() const { return m_contextMenu; }
    // The keys of the panel and its windows that a child did not take: Enter opens the selected file,
    // Escape is swallowed, Delete and F5 act on the tree while it has the focus. True when taken.
    bool PreTranslateMessage(QWidget* receiver, QEvent* event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    CMVesk& m_device;
    ISettings& m_settings;
    ILocationMaster& m_sites;

private:
    void InitControls();
    void InitTreeCommands();
    void OnTreeRightClick(const QPoint& point);
    void MoveSiteToGroup(QTreeWidgetItem* site, QTreeWidgetItem* target);
    bool DeleteLogFileItem(QTreeWidgetItem* item);
    bool DeleteSiteGroupWithSites(const QString& groupName);
    void OpenSelectedFile();
    void CreateTreeImageList();
    void LayoutPanes();
    QRect SplitterRect() const;
    void RememberSelection();
    // An item apart from the tree, with its record and image.
    QTreeWidgetItem* MakeItem(const QString& key, const QString& label, int image, uint16_t kind);
    QTreeWidgetItem* InsertItem(QTreeWidgetItem* parent, const QString& key, const QString& label, int image,
                                uint16_t kind);
    // Home and its four folders as a fresh build makes them, or false (the tree is then built anew).
    bool FixedItemsStand(const QString& workingFolder, bool known) const;
    void AddConnectionsBranch(QTreeWidgetItem* parent);
    // Brings the Site Data branch to what a fresh build would show; leaves it as it is when neither the
    // database, the connections, the listing of "Site Data" nor the branch itself changed since.
    void UpdateSiteDataBranch(QTreeWidgetItem* parent, const QString& siteDataFolder);
    void AddSiteConnections(QTreeWidgetItem* siteItem, const CLocation& site);
    void AddSiteLogFiles(QTreeWidgetItem* siteItem, const CLocation& site, const QString& siteDataFolder,
                         const QSet<QString>* siteDataFiles);
    void AddExportedDataBranch(QTreeWidgetItem* parent, const QString& folder);
    void AddManualsBranch(QTreeWidgetItem* parent, const QString& folder, const QString& extension);
    void ShowKeyInRightPane(QTreeWidgetItem* item);
    const MyDataTreeItem_s* SelectedRecord() const;

    CTreeCtrlEx* m_tree = nullptr;
    CDlgPanelMyDataRight* m_rightPane = nullptr;
    CDlgControlPanelMyData* m_controlPanel = nullptr;
    std::vector<QIcon> m_images;
    bool m_rebuilding = false;
    double m_treeWidthPercent = 35.0;
    QString m_selectedLocation;
    QString m_selectedLog;
    uint16_t m_selectedNodeType = 0;
    bool m_dragging = false;
    int m_dragStartX = 0;
    QWidget* m_tracker = nullptr;
    QMenu* m_contextMenu = nullptr;

    // What the Site Data branch was last built from; valid is false when it must be looked at again.
    struct SiteDataBuild
    {
        bool valid = false;
        QString folder;
        uint64_t databaseFingerprint = 0;
        std::vector<std::pair<QString, QString>> connections; // id and name of every saved one
        std::vector<std::pair<QString, bool>> nestedLogs;     // logs below a sub-folder: path, found
    };
    SiteDataBuild m_siteDataBuild;
    SiteDataListing m_siteDataListing;
    bool m_updatingTree = false; // the rebuild itself changes the tree
    bool m_treeChanged = true;   // anything else changed it since the last rebuild
};
