// Building the My Data tree: the four folders under Home and every branch, from one read of the site
// database, the connection list and the working folder's files.
#include "ui/mydata/CDlgMainMyData.h"

#include "controls/CTreeCtrlEx.h"
#include "controls/WidgetTexts.h"
#include "foundation/Paths.h"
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
#include <mutex>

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

QFileInfoList SortedEntries(const QString& folder)
{
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                      QDir::Name);
}

// The files of "Site Data", or false when the folder cannot be listed.
bool ListSiteDataFiles(const QString& folder, QSet<QString>& files)
{
    std::vector<std::string> names;
    if (!ListRegularFileNames(QFile::encodeName(folder).toStdString(), names)) {
        return false;
    }
    files.reserve(static_cast<qsizetype>(names.size()));
    for (const std::string& name : names) {
        files.insert(
            QFile::decodeName(QByteArray::fromRawData(name.data(), static_cast<qsizetype>(name.size()))));
    }
    return true;
}

bool IsEmptyFolder(const QString& folder)
{
    return QDir(folder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

bool HasSubFolders(const QString& folder)
{
    return !QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

} // namespace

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

int CDlgMainMyData::RebuildDataTree(bool expandFolders)
{
    m_rebuilding = true;
    std::lock_guard lock(GetLogFileLock());
    const QString location = m_selectedLocation;
    const QString log = m_selectedLog;
    const uint16_t kind = m_selectedNodeType;
    while (m_tree->topLevelItemCount() > 0) {
        DeleteItemAndChildren(m_tree->topLevelItem(0));
    }
    m_selectedLocation = location;
    m_selectedLog = log;
    m_selectedNodeType = kind;
    m_rebuilding = true;

    QString folder;
    const bool known = GetWorkingFolder(folder);
    const QString prefix = known ? folder : QString();
    QTreeWidgetItem* home = InsertItem(nullptr, prefix, MessageText(kHomeText), kImageOpenFolder, kNodeHome);
    QTreeWidgetItem* connections =
        InsertItem(home, MessageText(kConnectionsText), MessageText(kConnectionsText), kImageOpenFolder,
                   kNodeConnections);
    QTreeWidgetItem* siteData = InsertItem(home, known ? folder + kSiteDataFolderName : QString(),
                                           MessageText(kSiteDataText), kImageOpenFolder, kNodeSiteData);
    QTreeWidgetItem* exported =
        InsertItem(home, known ? folder + kExportedDataFolderName : QString(),
                   ProgramTextString(u"Exported Data"), kImageOpenFolder, kNodeExportedData);
    QTreeWidgetItem* manuals = InsertItem(home, known ? folder + kManualsFolderName : QString(),
                                          ProgramTextString(u"Manuals"), kImageOpenFolder, kNodeManuals);
    int result = 0;
    if (known) {
        AddConnectionsBranch(connections);
        AddSiteDataBranch(siteData, folder + kSiteDataFolderName);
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
        InsertItem(siteData, QString(), MessageText(kNoSiteDataText), kImageWarning, kNodeNoSiteData);
    }
    m_rebuilding = false;
    if (!SelectTreeItem(m_selectedLocation, m_selectedLog, m_selectedNodeType)) {
        m_tree->setCurrentItem(home);
    }
    return result;
}

void CDlgMainMyData::AddConnectionsBranch(QTreeWidgetItem* parent)
{
    std::vector<CConnectionParams> connections;
    m_settings.GetSavedConnections(connections);
    for (const CConnectionParams& connection : connections) {
        if (connection.defaultConnection == 0) {
            InsertTreeItem(parent, ToQString(connection.idText), ToQString(connection.name), kImageNetwork,
                           kNodeConnection);
        }
    }
}

void CDlgMainMyData::AddSiteDataBranch(QTreeWidgetItem* parent, const QString& siteDataFolder)
{
    // A database that cannot be read leaves the branch empty; the start-up check has said so already.
    CLocationHeader database;
    if (m_sites.LoadSites(database, 0) != kStoreOk) {
        return;
    }
    QSet<QString> files;
    const QSet<QString>* siteDataFiles = ListSiteDataFiles(siteDataFolder, files) ? &files : nullptr;

    // Group names trimmed, each once under its first spelling; sites by their group, case ignored.
    std::vector<QString> groups;
    QHash<QString, std::vector<const CLocation*>> sitesByGroup;
    for (const auto& record : database.locations) {
        CWideString group = record->group;
        group.Trim();
        const QString folded = ToQString(group).toLower();
        if (!group.IsEmpty() && !sitesByGroup.contains(folded)) {
            groups.push_back(ToQString(group));
            sitesByGroup.insert(folded, {});
        }
    }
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
    // Built apart from the tree and handed over at once: one insertion instead of one per item.
    QList<QTreeWidgetItem*> branch;
    const auto addSites = [&](QTreeWidgetItem* under, const std::vector<const CLocation*>& sites) {
        for (const CLocation* site : sites) {
            if (site->name.IsEmpty()) {
                continue;
            }
            const QString name = ToQString(site->name);
            QTreeWidgetItem* item = MakeItem(name, name, kImageGlobe, kNodeSite);
            AddSiteConnections(item, *site);
            AddSiteLogFiles(item, *site, siteDataFolder, siteDataFiles);
            if (under) {
                under->addChild(item);
            } else {
                branch.append(item);
            }
        }
    };
    for (const QString& group : groups) {
        QTreeWidgetItem* groupItem = MakeItem(QString(), group, kImageOpenFolder, kNodeSiteGroup);
        addSites(groupItem, sitesByGroup.value(group.toLower()));
        branch.append(groupItem);
    }
    addSites(nullptr, ungrouped);
    parent->addChildren(branch);
}

void CDlgMainMyData::AddSiteConnections(QTreeWidgetItem* siteItem, const QString& siteName)
{
    CLocation site;
    if (m_sites.GetSite(ToWideString(siteName), site) == kStoreOk) {
        AddSiteConnections(siteItem, site);
    }
}

void CDlgMainMyData::AddSiteConnections(QTreeWidgetItem* siteItem, const CLocation& site)
{
    for (const CWideString& id : site.connectionIds) {
        CConnectionParams connection;
        if (!id.IsEmpty() && m_settings.FindSavedConnection(id, connection) == 1) {
            InsertTreeItem(siteItem, ToQString(connection.idText), ToQString(connection.name), kImageNetwork,
                           kNodeSiteConnection);
        }
    }
}

void CDlgMainMyData::AddSiteLogFiles(QTreeWidgetItem* siteItem, const QString& siteName)
{
    QString folder;
    CLocation site;
    if (GetWorkingFolder(folder) && m_sites.GetSite(ToWideString(siteName), site) == kStoreOk) {
        const QString siteDataFolder = folder + kSiteDataFolderName;
        QSet<QString> files;
        AddSiteLogFiles(siteItem, site, siteDataFolder,
                        ListSiteDataFiles(siteDataFolder, files) ? &files : nullptr);
    }
}

void CDlgMainMyData::AddSiteLogFiles(QTreeWidgetItem* siteItem, const CLocation& site,
                                     const QString& siteDataFolder, const QSet<QString>* siteDataFiles)
{
    std::vector<CWideString> missing;
    for (const auto& logFile : site.logFiles) {
        const QString name = ToQString(logFile->fileName);
        const QString reference = ReferenceToPath(name);
        const bool exists = reference.contains(QChar('/')) || !siteDataFiles
                                ? QFileInfo(siteDataFolder + QChar('/') + reference).isFile()
                                : siteDataFiles->contains(reference);
        if (exists) {
            InsertTreeItem(siteItem, name, name, kImageLogFile, kNodeLogFile);
        } else {
            missing.push_back(logFile->fileName);
        }
    }
    // A reference is dropped only when "Site Data" could be listed: an unreachable folder loses nothing.
    if (!missing.empty() && siteDataFiles) {
        m_sites.RemoveLogFilesFromSite(site.name, missing);
    }
}

void CDlgMainMyData::AddExportedDataBranch(QTreeWidgetItem* parent, const QString& folder)
{
    const MyDataTreeItem_s* parentRecord = ItemRecord(parent);
    const bool inExportFolder = parentRecord && (parentRecord->kind == kNodeExportFolderWithFolders ||
                                                 parentRecord->kind == kNodeExportFolder);
    for (const QFileInfo& entry : SortedEntries(folder)) {
        const QString path = entry.filePath();
        if (entry.isDir()) {
            if (IsEmptyFolder(path)) {
                continue;
            }
            const bool withFolders = HasSubFolders(path);
            QTreeWidgetItem* item =
                InsertTreeItem(parent, path, entry.fileName(), withFolders ? kImageOpenFolder : kImageGlobe,
                               withFolders ? kNodeExportFolderWithFolders : kNodeExportFolder);
            if (item) {
                AddExportedDataBranch(item, path);
            }
        } else if (inExportFolder) {
            const QString name = entry.fileName();
            if (name.endsWith(kCsvExtension, Qt::CaseSensitive)) {
                InsertTreeItem(parent, path, name, kImageSpreadsheet, kNodeExportedCsv);
            } else if (name.endsWith(kTextExtension, Qt::CaseSensitive)) {
                InsertTreeItem(parent, path, name, kImageTextPage, kNodeExportedText);
            }
        }
    }
}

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
            InsertTreeItem(parent, path, name.left(name.size() - extension.size()), kImagePdf, kNodeManual);
        }
    }
}

void CDlgMainMyData::AddExportedCsvItem(const QString& filePath, const QString& folderPath)
{
    QTreeWidgetItem* home = RootItem();
    if (!home) {
        return;
    }
    QTreeWidgetItem* exported = nullptr;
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
        if (record && (record->kind == kNodeExportFolder || record->kind == kNodeExportFolderWithFolders) &&
            record->key == folderPath) {
            folderItem = exported->child(i);
        }
    }
    if (!folderItem) {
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
    InsertTreeItem(folderItem, filePath,
                   name.left(std::max<qsizetype>(0, name.size() - kCsvExtension.size())), kImageLogFile,
                   kNodeExportedCsv);
    folderItem->setExpanded(true);
    exported->setExpanded(true);
}
