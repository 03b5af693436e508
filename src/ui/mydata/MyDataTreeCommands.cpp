/*
 * Carries out the tree's commands on the location master, the settings store and the files, and
 * reports back by return value, often after a message box. An export runs in two steps:
 * CollectExportLogFiles turns the selected item into a list of logs, and ExportLogFiles writes
 * that list and then shows the failures. A site connection is copied through the settings store,
 * so CopySiteConnection has to succeed before PasteSiteConnection has anything to add. The
 * services differ in their success codes, some returning 0 and others 1, so check each comparison
 * before changing it.
 */
#include "ui/mydata/MyDataTreeCommands.h"

#include "ui/mydata/LogExportRun.h"

#include "controls/IPromptSink.h"
#include "controls/WidgetTexts.h"
#include "foundation/IMessageSink.h"
#include "foundation/SafeFileName.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/MessageTexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr uint32_t kGroupSitesUnreadableText = 669;
constexpr uint32_t kSitesUnreadableText = 670;
constexpr uint32_t kAddConnectionFailedText = 674;
constexpr uint32_t kMoveFailedText = 701;
constexpr uint32_t kConnectionInUseText = 769;
constexpr uint32_t kFileNotFoundText = 111;
constexpr uint32_t kNoAssociationText = 115;
constexpr int kShellFileNotFound = 2;
constexpr int kShellNoAssociation = 27;
// The one result of AddSiteConnection that makes a paste try another name.
constexpr int kDuplicateName = 1010;
constexpr char kPostCorrectedFolder[] = "Post Corrected Files";
constexpr char kCopyOfFormat[] = "Copy of %1";

// Accepts a bare file name only: "L1.VML" passes, "sub/L1.vml" does not. The length test refuses
// ".vml" alone, and the last test refuses a name that MakeSafeFileName would alter.
bool IsPlainVmlName(const QString& name)
{
    return name.endsWith(QStringLiteral(".vml"), Qt::CaseInsensitive) && name.size() > 4 &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QStringLiteral("..") &&
           ToQString(MakeSafeFileName(ToWideString(name))) == name;
}

} // namespace

MyDataCommandStates CommandStatesForKind(uint16_t kind, bool deviceReady, bool hasCopiedConnection)
{
    MyDataCommandStates states;
    switch (kind) {
    case kNodeNoSiteData:
        states.deleteItem = true;
        break;
    case kNodeConnections:
        states.newConnection = true;
        break;
    case kNodeConnection:
    case kNodeSiteConnection:
        states.deleteItem = true;
        // Connecting is offered only while no device is ready.
        states.connect = !deviceReady;
        break;
    case kNodeSiteData:
        states.newSiteGroup = true;
        states.newSite = true;
        break;
    case kNodeSiteGroup:
        states.deleteItem = states.exportCsv = states.exportText = states.newSite = true;
        break;
    case kNodeSite:
        states.deleteItem = states.exportCsv = states.exportText = true;
        states.paste = hasCopiedConnection;
        break;
    case kNodeLogFile:
        states.deleteItem = states.exportCsv = states.exportText = states.exportLogAs = states.print = true;
        break;
    default:
        // The exported and manual items from kind 12 to 18 can be deleted; the home item and the
        // exported data root allow nothing.
        states.deleteItem = kind >= kNodeExportFolderWithFolders && kind <= kNodeManualFolder;
        break;
    }
    return states;
}

bool CollectExportLogFiles(uint16_t kind, const QString& label, const QString& parentLabel,
                           std::vector<LogFileHierarchyInfo_s>& logs)
{
    ILocationMaster* sites = GetLocationMasterInterface();
    if (!sites) {
        return false;
    }
    // The label of a log item is used as its reference, and the site is looked up only for its
    // group and stored name.
    if (kind == kNodeLogFile) {
        CLocation site;
        if (sites->GetSite(ToWideString(parentLabel), site) == 0) {
            logs.push_back({ToQString(site.group), ToQString(site.name), label});
        }
        // An unreadable site still gives true here, with nothing added and no box, so the caller
        // must expect an empty list.
        return true;
    }
    std::vector<CWideString> names;
    if (kind == kNodeSite) {
        names.push_back(ToWideString(label));
    } else if (kind == kNodeSiteGroup) {
        // This free function reports success as 1, unlike the location master's method of the same
        // name below, which reports it as 0.
        if (GetSiteNames(ToWideString(label), names) != 1) {
            MessageBoxFormat(kMessageBoxOk, kGroupSitesUnreadableText);
            return false;
        }
    } else if (kind == kNodeSiteData) {
        if (sites->GetSiteNames(names, true, false) != 0) {
            MessageBoxFormat(kMessageBoxOk, kSitesUnreadableText);
            return false;
        }
    } else {
        return false;
    }
    for (const CWideString& name : names) {
        CLocation site;
        if (sites->GetSite(name, site) != 0) {
            // One unreadable site does not stop the export of the others.
            continue;
        }
        for (const auto& log : site.logFiles) {
            if (log && !log->fileName.IsEmpty()) {
                // Entries are appended; whatever the caller's list already held stays in it.
                logs.push_back({ToQString(site.group), ToQString(site.name), ToQString(log->fileName)});
            }
        }
    }
    return true;
}

// The folder prefix is matched ignoring case and returned in its own spelling: "post corrected
// files\L1.vml" becomes "Post Corrected Files/L1.vml". A further folder after the prefix, or
// another folder in its place, gives an empty result.
QString SiteDataLogPath(const QString& reference)
{
    QString normalised = reference;
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString prefix = QString::fromLatin1(kPostCorrectedFolder) + QLatin1Char('/');
    if (normalised.startsWith(prefix, Qt::CaseInsensitive)) {
        const QString name = normalised.mid(prefix.size());
        return IsPlainVmlName(name) ? prefix + name : QString();
    }
    return IsPlainVmlName(normalised) ? normalised : QString();
}

int ExportLogFiles(CMVesk& vesk, const std::vector<LogFileHierarchyInfo_s>& logs, bool csv)
{
    LogExportRun run(logs, csv);
    run.Run(vesk);
    // The boxes wait until the run has returned, so they do not hold up the remaining logs.
    ShowExportFailures(run);
    return run.FilesWritten();
}

void ShowExportFailures(const LogExportRun& run)
{
    for (const LogExportRun::Failure& failure : run.Failures()) {
        GetPromptSink().ShowBox(nullptr, failure.text, failure.style);
    }
}

bool CopySiteConnection(const QString& siteName, const QString& connectionName)
{
    const QString site = siteName.trimmed();
    const QString name = connectionName.trimmed();
    ILocationMaster* sites = GetLocationMasterInterface();
    ISettings* settings = GetSettingsInterface();
    // Names are tested after trimming, so one made of blanks is refused before the lookup.
    if (site.isEmpty() || name.isEmpty() || !sites || !settings) {
        return false;
    }
    CConnectionParams connection;
    if (sites->GetSiteConnection(ToWideString(site), ToWideString(name), connection) != 1) {
        return false;
    }
    return settings->SaveCopiedConnection(connection) == 1;
}

bool HasCopiedConnection()
{
    ISettings* settings = GetSettingsInterface();
    CWideString path;
    // Only the path of the copy is asked for, not its content, so a paste can still fail on
    // loading it.
    return settings && settings->GetCopiedConnectionPath(path) == 1;
}

bool PasteSiteConnection(const QString& siteName)
{
    const QString site = siteName.trimmed();
    ILocationMaster* sites = GetLocationMasterInterface();
    ISettings* settings = GetSettingsInterface();
    CConnectionParams connection;
    if (site.isEmpty() || !sites || !settings || settings->LoadCopiedConnection(connection) != 1) {
        return false;
    }
    const QString copyName = QString::fromLatin1(kCopyOfFormat).arg(ToQString(connection.name));
    connection.name = ToWideString(copyName);
    // The loop ends on success or on a result other than the duplicate code. Each new name is
    // built from copyName, not from the last attempt, so the suffixes do not pile up: "Copy of A",
    // "Copy of A-1", "Copy of A-2".
    for (int counter = 1;; ++counter) {
        const int result = sites->AddSiteConnection(ToWideString(site), connection);
        if (result == 0) {
            return true;
        }
        if (result != kDuplicateName) {
            MessageBoxFormat(kMessageBoxOk, kAddConnectionFailedText);
            return false;
        }
        // The name goes in literally: a "%2" the user typed is no place marker.
        connection.name = ToWideString(copyName + QLatin1Char('-') + QString::number(counter));
    }
}

bool MoveSiteToGroup(const QString& siteName, const QString& newGroup)
{
    ILocationMaster* sites = GetLocationMasterInterface();
    if (sites && sites->SetSiteText(ToWideString(siteName), ToWideString(newGroup)) == 1) {
        return true;
    }
    // The site name is put after the message text. The box also appears when there is no location
    // master.
    GetPromptSink().ShowBox(nullptr, MessageText(kMoveFailedText) + siteName, kMessageBoxOk);
    return false;
}

bool DeleteSavedConnectionUnlessUsed(const QString& connectionId)
{
    ILocationMaster* sites = GetLocationMasterInterface();
    ISettings* settings = GetSettingsInterface();
    if (!sites || !settings) {
        return false;
    }
    // The use in sites is checked before the deletion, because a site's list would otherwise name
    // a connection that is gone.
    if (sites->IsNameInAnySiteList(ToWideString(connectionId)) == 1) {
        MessageBoxFormat(kMessageBoxIconInformation, kConnectionInUseText);
        return false;
    }
    return settings->DeleteSavedConnection(ToWideString(connectionId)) != 0;
}

int OpenFileWithShell(const QString& path)
{
    // Testing for the file first tells a missing file (2) from a failed opening (27), since
    // openUrl reports both only as false. A folder passes this test too.
    if (!QFileInfo::exists(path)) {
        MessageBoxFormat(kMessageBoxIconInformation, kFileNotFoundText);
        return kShellFileNotFound;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        MessageBoxFormat(kMessageBoxIconInformation, kNoAssociationText);
        return kShellNoAssociation;
    }
    return 0;
}
