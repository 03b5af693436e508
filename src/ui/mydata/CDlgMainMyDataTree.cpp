// Building the My Data tree: the four folders under Home and every branch, from one read of the site
// database, the connection list and the working folder's files; the Site Data branch is brought up to
// date in place.
#include "ui/mydata/CDlgMainMyData.h"

#include "controls/CTreeCtrlEx.h"
#include "controls/WidgetTexts.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/StoreResultCodes.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/LogFileLock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr uint32_t kHomeText = 98;
constexpr uint32_t kNoSiteDataText = 101;
constexpr uint32_t kConnectionsText = 765;
constexpr uint32_t kSiteDataText = 352;
const QString kExportedDataFolderName = QStringLiteral("Exported Data");
const QString kManualsFolderName = QStringLiteral("Manuals");
const QString kSiteDataFolderName = QStringLiteral("Site Data");
const QString kManualExtension = QStringLiteral(".pdf");
const QString kCsvExtension = QStringLiteral(".csv");
const QString kTextExtension = QStringLiteral(".txt");

// Stored references may be written with "\".
QString ReferenceToPath(const QString& reference)
{
    QString path = reference;
    path.replace(QChar('\\'), QChar('/'));
    return path;
}

// Hidden and system entries are listed too. Sorting is by name alone, so folders and files come
// mixed and not folders first.
QFileInfoList SortedEntries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

// Uses the same filters as SortedEntries, so a folder with nothing but a hidden file does not
// count as empty.
bool IsEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool HasSubFolders(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

// What a tree item shows, beside its children.
struct ItemFace
{
    uint16_t kind;
    QString key;
    QString label;
    int image;
};

// The record is tested first; only items that have one are cast to MyDataTreeWidgetItem to read
// the image.
bool Shows(const QTreeWidgetItem* item, const ItemFace& face)
{
    const MyDataTreeItem_s* record = ItemRecord(item);
    return record && record->kind == face.kind && record->key == face.key &&
           static_cast<const MyDataTreeWidgetItem*>(item)->Image() == face.image &&
           item->text(0) == face.label;
}

// Joins the fields with the character U+0001 so that neighbours cannot run together: key "ab" with
// label "c" differs from key "a" with label "bc". It must cover the same four fields as Shows, or
// reuse and comparison would disagree.
QString FaceKey(uint16_t kind, int image, const QString& key, const QString& label)
{
    return QString::number(kind) + QChar(1) + QString::number(image) + QChar(1) + key + QChar(1) + label;
}

// Gives parent the children the faces describe, in their order: a child that shows a face already
// stays with its own children; the others are made (make) or deleted. fill(child, face index) then
// brings each child's own children up to date. Children that all stand where they are stay in place.
template <typename Make, typename Fill>
void ReconcileChildren(QTreeWidgetItem* parent, const std::vector<ItemFace>& faces, Make make, Fill fill)
{
    const int count = parent->childCount();
    // The cheap case first: same number of children and each showing its face in order. Then no
    // item leaves the tree and only the level below is brought up to date.
    bool standing = count == static_cast<int>(faces.size());
    for (int i = 0; standing && i < count; ++i) {
        standing = Shows(parent->child(i), faces[i]);
    }
    if (standing) {
        for (int i = 0; i < count; ++i) {
            fill(parent->child(i), static_cast<size_t>(i));
        }
        return;
    }
    // takeChildren passes the items to this method, which must either put each one back or delete
    // it. With old children A, B, C and faces C, D, the result is the old C and a new D, while A
    // and B are deleted.
    QList<QTreeWidgetItem*> old = parent->takeChildren();
    // Holds for each face the positions in old, first one first, so two children that look alike
    // are each reused once and not one of them twice.
    QHash<QString, std::deque<qsizetype>> byFace;
    for (qsizetype j = 0; j < old.size(); ++j) {
        const MyDataTreeItem_s* record = ItemRecord(old[j]);
        // A child without a record is not entered, so it cannot be reused and is deleted with the
        // others left over.
        if (record) {
            byFace[FaceKey(record->kind, static_cast<MyDataTreeWidgetItem*>(old[j])->Image(), record->key,
                           old[j]->text(0))]
                .push_back(j);
        }
    }
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(faces.size()));
    for (const ItemFace& face : faces) {
        QTreeWidgetItem* item = nullptr;
        const auto found = byFace.find(FaceKey(face.kind, face.image, face.key, face.label));
        if (found != byFace.end() && !found->empty()) {
            // Leaves a null in old at the place of the reused item. The deletion below then
            // reaches only the items nobody claimed, as deleting null does nothing.
            item = std::exchange(old[found->front()], nullptr);
            found->pop_front();
        }
        children.append(item ? item : make(face));
    }
    qDeleteAll(old);
    // The children go back in one step and before fill runs, so fill works on items that already
    // have their place in the tree.
    parent->addChildren(children);
    for (qsizetype i = 0; i < children.size(); ++i) {
        fill(children[i], static_cast<size_t>(i));
    }
}

// The site's connections that are saved, by id.
void SiteConnectionFaces(ISettings& settings, const CLocation& site, std::vector<ItemFace>& faces)
{
    for (const CWideString& id : site.connectionIds) {
        CConnectionParams connection;
        // An id that is not among the saved connections is passed over; the site keeps it in its
        // list.
        if (!id.IsEmpty() && settings.FindSavedConnection(id, connection) == 1) {
            ItemFace face{kNodeSiteConnection, ToQString(connection.idText), ToQString(connection.name),
                          kImageNetwork};
            // The id becomes the key and the name the label; an entry lacking either gets no item.
            if (!face.key.isEmpty() && !face.label.isEmpty()) {
                faces.push_back(std::move(face));
            }
        }
    }
}

// The site's logs whose files are in "Site Data" (siteDataFiles, its listing; null when it could not be
// listed); the names of the others go to missing. A log below a sub-folder of "Site Data" is looked up
// on its own, and with its finding recorded in nestedLogs when given.
void SiteLogFaces(const CLocation& site, const QString& siteDataFolder, const QSet<QString>* siteDataFiles,
                  std::vector<ItemFace>& faces, std::vector<CWideString>& missing,
                  std::vector<std::pair<QString, bool>>* nestedLogs)
{
    for (const auto& logFile : site.logFiles) {
        const QString name = ToQString(logFile->fileName);
        const QString reference = ReferenceToPath(name);
        bool exists = false;
        if (reference.contains(QChar('/')) || !siteDataFiles) {
            const QString path = siteDataFolder + QChar('/') + reference;
            exists = QFileInfo(path).isFile();
            if (nestedLogs) {
                // Both results are recorded, found and not found, so that UpdateSiteDataBranch
                // notices a file that has appeared as well as one that has gone.
                nestedLogs->emplace_back(path, exists);
            }
        } else {
            // Compares the whole name, case included, without asking the file system for each log.
            exists = siteDataFiles->contains(reference);
        }
        if (!exists) {
            // Passed on as the site stores it, not in the form with "/", because the names are
            // handed back to the site to remove its references.
            missing.push_back(logFile->fileName);
        } else if (!name.isEmpty()) {
            faces.push_back({kNodeLogFile, name, name, kImageLogFile});
        }
    }
}

} // namespace

// The folder always comes back with a trailing "/", so callers can append a name directly: D:/Work
// becomes D:/Work/. On false the caller's string is unchanged.
bool CDlgMainMyData::GetWorkingFolder(QString& folder) const
{
    CWideString path;
    if (m_settings.GetWorkingDirectory(path) != 0 || path.IsEmpty()) {
        return false;
    }
    folder = ToQString(path);
    if (!folder.endsWith(QChar('/'))) {
        folder += QChar('/');
    }
    return true;
}

// Makes sure that Home and its four folders stand, refills the branches and then selects the
// earlier item again. Returns 1 when the working folder is known and 0 when not. Item pointers
// held by a caller may be dead afterwards.
int CDlgMainMyData::RebuildDataTree(bool expandFolders)
{
    m_rebuilding = true;
    m_updatingTree = true;
    // Held until the method returns, so the files are listed, the sites updated and the selection
    // restored under one lock.
    std::lock_guard lock(GetLogFileLock());
    // Copied before the tree is cleared and put back after the fixed items are made, so that the
    // search at the end looks for the item selected at the start, whatever the clearing does to
    // the members.
    const QString location = m_selectedLocation;
    const QString log = m_selectedLog;
    const uint16_t kind = m_selectedNodeType;

    QString folder;
    const bool known = GetWorkingFolder(folder);
    const QString prefix = known ? folder : QString();
    // Nothing stays selected or expanded from before, as when every item is made anew.
    m_tree->clearSelection();
    m_tree->setCurrentItem(nullptr);
    m_tree->collapseAll();
    // The fixed items are kept as long as their keys and labels are still right. A changed working
    // folder changes the keys, and then the whole tree is made anew.
    if (!FixedItemsStand(prefix, known)) {
        while (m_tree->topLevelItemCount() > 0) {
            DeleteItemAndChildren(m_tree->topLevelItem(0));
        }
        // The remembered state describes items that have just been deleted; leaving it valid could
        // keep the new Site Data folder empty.
        m_siteDataBuild.valid = false;
        QTreeWidgetItem* home =
            InsertItem(nullptr, prefix, MessageText(kHomeText), kImageOpenFolder, kNodeHome);
        // The order of these four insertions is relied on: the branches are fetched below as
        // children 0 to 3, and FixedItemsStand compares them in the same order.
        InsertItem(home, MessageText(kConnectionsText), MessageText(kConnectionsText), kImageOpenFolder,
                   kNodeConnections);
        InsertItem(home, known ? folder + kSiteDataFolderName : QString(), MessageText(kSiteDataText),
                   kImageOpenFolder, kNodeSiteData);
        InsertItem(home, known ? folder + kExportedDataFolderName : QString(),
                   ProgramTextString(u"Exported Data"), kImageOpenFolder, kNodeExportedData);
        InsertItem(home, known ? folder + kManualsFolderName : QString(), ProgramTextString(u"Manuals"),
                   kImageOpenFolder, kNodeManuals);
    }
    m_selectedLocation = location;
    m_selectedLog = log;
    m_selectedNodeType = kind;
    m_rebuilding = true;

    QTreeWidgetItem* home = RootItem();
    QTreeWidgetItem* connections = home->child(0);
    QTreeWidgetItem* siteData = home->child(1);
    QTreeWidgetItem* exported = home->child(2);
    QTreeWidgetItem* manuals = home->child(3);
    // These three branches are emptied and read again at each rebuild. Site Data is left out
    // because UpdateSiteDataBranch reuses its items.
    for (QTreeWidgetItem* branch : {connections, exported, manuals}) {
        qDeleteAll(branch->takeChildren());
    }
    int result = 0;
    if (known) {
        // Must come before UpdateSiteDataBranch: it notices a changed connection list and marks
        // the Site Data branch as outdated, since site items show connection names.
        AddConnectionsBranch(connections);
        UpdateSiteDataBranch(siteData, folder + kSiteDataFolderName);
        if (expandFolders) {
            ExpandFirstLevel();
        }
        AddExportedDataBranch(exported, folder + kExportedDataFolderName);
        AddManualsBranch(manuals, folder + kManualsFolderName, kManualExtension);
        if (expandFolders) {
            ExpandFirstLevel();
        }
        result = 1;
    } else {
        // Without a working folder there are no sites to show, so a single warning item takes
        // their place and the remembered build is dropped.
        qDeleteAll(siteData->takeChildren());
        m_siteDataBuild.valid = false;
        InsertItem(siteData, QString(), MessageText(kNoSiteDataText), kImageWarning, kNodeNoSiteData);
    }
    m_updatingTree = false;
    // The tree now agrees with what was read, so earlier changes no longer force
    // UpdateSiteDataBranch to read the database.
    m_treeChanged = false;
    m_rebuilding = false;
    // When the earlier item no longer exists, Home becomes the current item.
    if (!SelectTreeItem(m_selectedLocation, m_selectedLog, m_selectedNodeType)) {
        m_tree->setCurrentItem(home);
    }
    return result;
}

// Tells whether Home and its folders can stay. The faces here must match what RebuildDataTree
// inserts, in order, key, label and image; any difference would make each rebuild start from an
// empty tree.
bool CDlgMainMyData::FixedItemsStand(const QString& workingFolder, bool known) const
{
    QTreeWidgetItem* home = RootItem();
    // The number of top items is tested first, so home is used only when the tree has exactly one.
    if (m_tree->topLevelItemCount() != 1 || home->childCount() != 4 ||
        !Shows(home, {kNodeHome, workingFolder, MessageText(kHomeText), kImageOpenFolder})) {
        return false;
    }
    const ItemFace folders[] = {
        {kNodeConnections, MessageText(kConnectionsText), MessageText(kConnectionsText), kImageOpenFolder},
        {kNodeSiteData, known ? workingFolder + kSiteDataFolderName : QString(), MessageText(kSiteDataText),
         kImageOpenFolder},
        {kNodeExportedData, known ? workingFolder + kExportedDataFolderName : QString(),
         ProgramTextString(u"Exported Data"), kImageOpenFolder},
        {kNodeManuals, known ? workingFolder + kManualsFolderName : QString(), ProgramTextString(u"Manuals"),
         kImageOpenFolder}};
    for (int i = 0; i < 4; ++i) {
        if (!Shows(home->child(i), folders[i])) {
            return false;
        }
    }
    return true;
}

void CDlgMainMyData::AddConnectionsBranch(QTreeWidgetItem* parent)
{
    std::vector<CConnectionParams> connections;
    m_settings.GetSavedConnections(connections);
    std::vector<std::pair<QString, QString>> listed;
    for (const CConnectionParams& connection : connections) {
        // Connections that get no item here are recorded as well, because SiteConnectionFaces does
        // not ask whether a connection is a default one.
        listed.emplace_back(ToQString(connection.idText), ToQString(connection.name));
        if (connection.defaultConnection == 0) {
            InsertTreeItem(parent, listed.back().first, listed.back().second, kImageNetwork, kNodeConnection);
        }
    }
    // The sites show the names of their connections.
    if (listed != m_siteDataBuild.connections) {
        m_siteDataBuild.valid = false;
        m_siteDataBuild.connections = std::move(listed);
    }
}

// First decides whether anything can have changed: files, folder, connections, tree or database.
// If so, it groups the sites and reconciles three levels: groups and ungrouped sites, the sites in
// a group, and each site's connections and logs.
void CDlgMainMyData::UpdateSiteDataBranch(QTreeWidgetItem* parent, const QString& siteDataFolder)
{
    bool filesChanged = false;
    const QSet<QString>* siteDataFiles = m_siteDataListing.Files(siteDataFolder, filesChanged);
    SiteDataBuild& build = m_siteDataBuild;
    // Logs in sub-folders are not part of the listing of "Site Data", so each is checked again
    // against the result of the last build. With none recorded this is true.
    const bool nestedLogsStand =
        std::all_of(build.nestedLogs.begin(), build.nestedLogs.end(),
                    [](const auto& log) { return QFileInfo(log.first).isFile() == log.second; });
    if (!build.valid || m_treeChanged || filesChanged || build.folder != siteDataFolder || !nestedLogsStand) {
        // Drops the remembered fingerprint, so the sites are loaded even if the database itself is
        // the same and only files or connections have changed.
        build.databaseFingerprint = 0;
    }
    // Stays false until the load has succeeded, so a failed read makes the next call start from
    // the beginning.
    build.valid = false;
    // A database that cannot be read leaves the branch empty; the start-up check has said so already.
    CLocationHeader database;
    bool changed = true;
    if (m_sites.LoadSitesWhenChanged(database, 0, build.databaseFingerprint, changed) != kStoreOk) {
        qDeleteAll(parent->takeChildren());
        return;
    }
    build.valid = true;
    // Neither the database nor anything tested above has changed, so the branch is already right
    // and its items are left alone.
    if (!changed) {
        return;
    }
    build.folder = siteDataFolder;
    build.nestedLogs.clear();

    // Group names trimmed, each once under its first spelling; sites by their group, case ignored.
    std::vector<QString> groups;
    QHash<QString, std::vector<const CLocation*>> sitesByGroup;
    // Looks at records of every kind, not just sites, so a group can appear without a site in it.
    // With "North" and later "NORTH" the second finds the folded name "north" and adds nothing;
    // the label stays "North".
    for (const auto& record : database.locations) {
        CWideString group = record->group;
        group.Trim();
        const QString folded = ToQString(group).toLower();
        if (!group.IsEmpty() && !sitesByGroup.contains(folded)) {
            groups.push_back(ToQString(group));
            sitesByGroup.insert(folded, {});
        }
    }
    // These lists point into database, which is local to this call, so nothing that outlives the
    // method may keep the pointers.
    std::vector<const CLocation*> ungrouped;
    for (const auto& record : database.locations) {
        if (record->kind != kLocationKindSite) {
            continue;
        }
        if (record->group.IsEmpty()) {
            ungrouped.push_back(record.get());
        } else if (auto found = sitesByGroup.find(ToQString(record->group).toLower());
                   found != sitesByGroup.end()) {
            found->push_back(record.get());
        }
    }

    const auto make = [this](const ItemFace& face) {
        return MakeItem(face.key, face.label, face.image, face.kind);
    };
    // A site's items: its connections, then the logs found.
    const auto fillSite = [&](QTreeWidgetItem* item, const CLocation& site) {
        std::vector<ItemFace> faces;
        SiteConnectionFaces(m_settings, site, faces);
        std::vector<CWideString> missing;
        SiteLogFaces(site, siteDataFolder, siteDataFiles, faces, missing, &build.nestedLogs);
        // A reference is dropped only when "Site Data" could be listed: an unreachable folder loses nothing.
        if (!missing.empty() && siteDataFiles) {
            m_sites.RemoveLogFilesFromSite(site.name, missing);
        }
        // Connections and logs have no children of their own, so there is nothing to fill below
        // them.
        ReconcileChildren(item, faces, make, [](QTreeWidgetItem*, size_t) {});
    };
    // Adds to faces and shown together and leaves a site without a name out of both, so that a
    // position in one leads to the same site in the other.
    const auto siteFaces = [](const std::vector<const CLocation*>& sites, std::vector<ItemFace>& faces,
                              std::vector<const CLocation*>& shown) {
        for (const CLocation* site : sites) {
            if (!site->name.IsEmpty()) {
                const QString name = ToQString(site->name);
                faces.push_back({kNodeSite, name, name, kImageGlobe});
                shown.push_back(site);
            }
        }
    };
    std::vector<ItemFace> faces;
    for (const QString& group : groups) {
        // Groups have no key, so the label alone identifies one; DeleteTreeItem relies on this
        // too.
        faces.push_back({kNodeSiteGroup, QString(), group, kImageOpenFolder});
    }
    std::vector<const CLocation*> shownUngrouped;
    siteFaces(ungrouped, faces, shownUngrouped);
    ReconcileChildren(parent, faces, make, [&](QTreeWidgetItem* item, size_t index) {
        // Faces hold the groups first and then the ungrouped sites. With two groups, index 3 is
        // therefore shownUngrouped[1].
        if (index >= groups.size()) {
            fillSite(item, *shownUngrouped[index - groups.size()]);
            return;
        }
        std::vector<ItemFace> groupFaces;
        std::vector<const CLocation*> shown;
        // Lower case again, because the lists were stored under the folded group name.
        siteFaces(sitesByGroup.value(groups[index].toLower()), groupFaces, shown);
        ReconcileChildren(item, groupFaces, make,
                          [&](QTreeWidgetItem* siteItem, size_t site) { fillSite(siteItem, *shown[site]); });
    });
}

// For a single site item that has just been added or renamed. When the site cannot be read, the
// item stays without connections.
void CDlgMainMyData::AddSiteConnections(QTreeWidgetItem* siteItem, const QString& siteName)
{
    CLocation site;
    if (m_sites.GetSite(ToWideString(siteName), site) == kStoreOk) {
        AddSiteConnections(siteItem, site);
    }
}

// Only appends and does not look for children already there, so the item must not have its
// connections yet; OnTreeRefreshRequest deletes the children of a renamed site first.
void CDlgMainMyData::AddSiteConnections(QTreeWidgetItem* siteItem, const CLocation& site)
{
    std::vector<ItemFace> faces;
    SiteConnectionFaces(m_settings, site, faces);
    for (const ItemFace& face : faces) {
        InsertTreeItem(siteItem, face.key, face.label, face.image, face.kind);
    }
}

// Needs the working folder and the site's record; if either is not available, no logs are added
// and no reference is dropped.
void CDlgMainMyData::AddSiteLogFiles(QTreeWidgetItem* siteItem, const QString& siteName)
{
    QString folder;
    CLocation site;
    if (GetWorkingFolder(folder) && m_sites.GetSite(ToWideString(siteName), site) == kStoreOk) {
        const QString siteDataFolder = folder + kSiteDataFolderName;
        bool changed = false;
        AddSiteLogFiles(siteItem, site, siteDataFolder, m_siteDataListing.Files(siteDataFolder, changed));
    }
}

void CDlgMainMyData::AddSiteLogFiles(QTreeWidgetItem* siteItem, const CLocation& site,
                                     const QString& siteDataFolder, const QSet<QString>* siteDataFiles)
{
    std::vector<ItemFace> faces;
    std::vector<CWideString> missing;
    // No list for nested logs is given: that record belongs to the full build in
    // UpdateSiteDataBranch.
    SiteLogFaces(site, siteDataFolder, siteDataFiles, faces, missing, nullptr);
    for (const ItemFace& face : faces) {
        InsertTreeItem(siteItem, face.key, face.label, face.image, face.kind);
    }
    // A reference is dropped only when "Site Data" could be listed: an unreachable folder loses nothing.
    if (!missing.empty() && siteDataFiles) {
        m_sites.RemoveLogFilesFromSite(site.name, missing);
    }
}

// Goes down the folders recursively and takes its rules from the parent's kind: files lying
// directly in "Exported Data" get no item, only those inside a folder below it. Folder and file
// keys are full paths.
void CDlgMainMyData::AddExportedDataBranch(QTreeWidgetItem* parent, const QString& folder)
{
    const MyDataTreeItem_s* parentRecord = ItemRecord(parent);
    const bool inExportFolder = parentRecord && (parentRecord->kind == kNodeExportFolderWithFolders ||
                                                 parentRecord->kind == kNodeExportFolder);
    for (const QFileInfo& entry : SortedEntries(folder)) {
        const QString path = entry.filePath();
        if (entry.isDir()) {
            // Skipped before an item is made, so an empty export folder does not appear in the
            // tree.
            if (IsEmptyFolder(path)) {
                continue;
            }
            // Decides the kind and image of the folder, and through the kind also which question
            // DeleteTreeItem asks.
            const bool withFolders = HasSubFolders(path);
            QTreeWidgetItem* item =
                InsertTreeItem(parent, path, entry.fileName(), withFolders ? kImageOpenFolder : kImageGlobe,
                               withFolders ? kNodeExportFolderWithFolders : kNodeExportFolder);
            if (item) {
                AddExportedDataBranch(item, path);
            }
        } else if (inExportFolder) {
            const QString name = entry.fileName();
            // The ending is compared with its case: run1.csv is shown, run1.CSV is not. Files with
            // other endings are left out.
            if (name.endsWith(kCsvExtension, Qt::CaseSensitive)) {
                InsertTreeItem(parent, path, name, kImageSpreadsheet, kNodeExportedCsv);
            } else if (name.endsWith(kTextExtension, Qt::CaseSensitive)) {
                InsertTreeItem(parent, path, name, kImageTextPage, kNodeExportedText);
            }
        }
    }
}

// Unlike the exports, files directly in the top folder are shown here, and empty folders get an
// item as well.
void CDlgMainMyData::AddManualsBranch(QTreeWidgetItem* parent, const QString& folder,
                                      const QString& extension)
{
    const MyDataTreeItem_s* parentRecord = ItemRecord(parent);
    const bool inManualFolder =
        parentRecord && (parentRecord->kind == kNodeManuals || parentRecord->kind == kNodeManualFolder);
    for (const QFileInfo& entry : SortedEntries(folder)) {
        const QString path = entry.filePath();
        if (entry.isDir()) {
            if (QTreeWidgetItem* item =
                    InsertTreeItem(parent, path, entry.fileName(), kImageOpenFolder, kNodeManualFolder)) {
                AddManualsBranch(item, path, extension);
            }
        } else if (inManualFolder && entry.fileName().endsWith(extension, Qt::CaseSensitive)) {
            const QString name = entry.fileName();
            // The label loses the ending while the key keeps the full path: Guide.pdf has 9
            // characters, 4 are cut off, and the item reads "Guide".
            InsertTreeItem(parent, path, name.left(name.size() - extension.size()), kImagePdf, kNodeManual);
        }
    }
}

// Adds one exported file without reading the folder again, and makes the item for its folder if
// needed. A file that is already listed changes nothing, so a call after a rebuild does no harm.
void CDlgMainMyData::AddExportedCsvItem(const QString& filePath, const QString& folderPath)
{
    QTreeWidgetItem* home = RootItem();
    if (!home) {
        return;
    }
    QTreeWidgetItem* exported = nullptr;
    // Starts at 1 because child 0 of Home is Connections.
    for (int i = 1; i < home->childCount() && !exported; ++i) {
        const MyDataTreeItem_s* record = ItemRecord(home->child(i));
        if (record && record->kind == kNodeExportedData) {
            exported = home->child(i);
        }
    }
    if (!exported) {
        return;
    }
    // The folder may already be shown as either kind of export folder.
    QTreeWidgetItem* folderItem = nullptr;
    for (int i = 0; i < exported->childCount() && !folderItem; ++i) {
        const MyDataTreeItem_s* record = ItemRecord(exported->child(i));
        // The paths are compared exactly, so folderPath must be spelled as AddExportedDataBranch
        // spells its keys, with "/" and the same case; otherwise a second folder item is made.
        if (record && (record->kind == kNodeExportFolder || record->kind == kNodeExportFolderWithFolders) &&
            record->key == folderPath) {
            folderItem = exported->child(i);
        }
    }
    if (!folderItem) {
        // Takes the part after the last "/" as the label: for D:/Work/Exported Data/North it is
        // "North".
        folderItem = InsertTreeItem(exported, folderPath, folderPath.section(QChar('/'), -1), kImageGlobe,
                                    kNodeExportFolder);
        if (!folderItem) {
            return;
        }
    }
    for (int i = 0; i < folderItem->childCount(); ++i) {
        const MyDataTreeItem_s* record = ItemRecord(folderItem->child(i));
        if (record && record->key == filePath) {
            return;
        }
    }
    const QString name = filePath.section(QChar('/'), -1);
    // Cuts four characters, which fits .txt as well as .csv. The lower limit of 0 gives a name
    // shorter than that an empty label and keeps the length from going negative.
    InsertTreeItem(folderItem, filePath,
                   name.left(std::max<qsizetype>(0, name.size() - kCsvExtension.size())), kImageLogFile,
                   kNodeExportedCsv);
    // Both levels are opened so that the added file can be seen; this is not reached when the file
    // was already listed.
    folderItem->setExpanded(true);
    exported->setExpanded(true);
}
