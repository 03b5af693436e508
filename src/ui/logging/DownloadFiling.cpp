/*
 * Files downloaded logs in "Site Data" and enters them under their site in the location records
 * and the data tree. File takes one download: StoreDownloadedLog copies it and may merge it with
 * logs of the same id, the download's own file is removed, and FileDownloadUnderSite records the
 * result. FileDownloadsLeftBehind takes the downloads still in the private temp folder, drops
 * those whose bytes are already filed, sends the rest through File and moves failures to a folder
 * of their own. A download is removed only once its bytes are stored elsewhere, so an interruption
 * can leave a duplicate but loses no log.
 */
#include "ui/logging/DownloadFiling.h"

#include "controls/IMainView.h"
#include "controls/IPromptSink.h"
#include "controls/WaitCursor.h"
#include "controls/WidgetTexts.h"
#include "foundation/TextFormat.h"
#include "foundation/WorkingFolder.h"
#include "logfile/CTWLogFile.h"
#include "logfile/LogFileMerge.h"
#include "platform/StagedFile.h"
#include "services/CMVesk.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/PrivateTempFolder.h"
#include "services/SiteDatabaseUtilities.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/CLocationLogFile.h"
#include "sitedb/LogFileLock.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "ui/mydata/MyDataTreeRequests.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

constexpr uint32_t kSiteDataText = 352;
constexpr uint32_t kTreeItemLogFile = 9;
constexpr int kMaxLogName = 32;
// The characters mkstemp puts after the prefix.
constexpr size_t kUniqueSuffixLength = 6;

// The working folder's folder of downloads that could not be filed, out of the way of the filing.
constexpr char kUnfiledDownloadsFolder[] = "Unfiled Downloads";

// The error code overload keeps a failed removal from throwing. A download that stays behind for
// this reason is recognised by IsFiledAlready in a later FileDownloadsLeftBehind.
void RemoveFile(const QString& path)
{
    std::error_code error;
    std::filesystem::remove(path.toStdString(), error);
}

// Requires the prefix plus exactly six alphanumeric characters, so longer names that merely begin
// with the prefix are passed over. The cast to unsigned char is needed because isalnum is
// undefined for negative values.
bool IsDownloadName(const std::string& name)
{
    const size_t prefix = std::strlen(kDownloadFilePrefix);
    return name.size() == prefix + kUniqueSuffixLength && name.compare(0, prefix, kDownloadFilePrefix) == 0 &&
           std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// Compares sizes first, which spares reading files that can't match. Any failure to get a size or
// open a file counts as different, so a doubtful download isn't taken for filed and deleted.
bool SameBytes(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(a, error);
    if (error || std::filesystem::file_size(b, error) != size || error) {
        return false;
    }
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(64 * 1024);
    std::vector<char> y(x.size());
    // A short read ends the loop by setting eof: 100000 bytes are read as 65536 and then 34464. A
    // file that didn't open skips the loop without eof, which makes the result false.
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin())) {
            return false;
        }
    }
    return first.eof() && second.eof();
}

// An end of the program between the filing of a download and the removal of its own file leaves that
// file behind: its bytes are then a ".vml" of "Site Data", or of the archive when it was merged since.
bool IsFiledAlready(const std::filesystem::path& download)
{
    std::filesystem::path siteData;
    std::filesystem::path archive;
    // With either folder unknown the answer is "not filed", which leads to filing the download
    // rather than removing it.
    if (GetSiteDataFolder(siteData) != 0 || GetArchiveFolder(archive) != 0) {
        return false;
    }
    for (const std::filesystem::path& folder : {siteData, archive}) {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            std::error_code statError;
            if (entry.path().extension() == ".vml" && entry.is_regular_file(statError) &&
                SameBytes(download, entry.path())) {
                return true;
            }
        }
    }
    return false;
}

QString Format(const char16_t* format, const QString& argument)
{
    return QString::fromStdU16String(FormatTextOf(format, ToWideString(argument)));
}

} // namespace

// Silent while FileDownloadsLeftBehind runs, since that collects the failures into a single box at
// its end.
void DownloadFiling::Fail(const QString& text) const
{
    if (m_failuresInOwnBox) {
        GetPromptSink().ShowBox(m_owner, text, kMessageBoxIconError);
    }
}

DownloadFiling::DownloadFiling(CMVesk& vesk, ISettings& settings, QWidget* owner)
    : m_vesk(vesk), m_settings(settings), m_owner(owner)
{
}

// Returns false only when the log couldn't be stored, in which case the download's file is left in
// place for the caller. Trouble with the site afterwards is reported by FileDownloadUnderSite but
// still gives true, because the log is in "Site Data" by then. On success m_fileName and
// m_siteName describe this download until the next call.
bool DownloadFiling::File(const QString& downloadPath)
{
    // Held to the end of the method, so that the copy, the merge and the entry under the site
    // happen as one step for other holders of this lock.
    std::unique_lock lock(GetLogFileLock());
    WaitCursor wait;
    CWideString filedPath;
    bool merged = false;
    if (StoreDownloadedLog(ToWideString(downloadPath), filedPath, merged) != 1) {
        return false;
    }
    // In "Site Data" now: the download's own file goes at once, so that nothing files it twice.
    RemoveFile(downloadPath);
    m_siteName = QStringLiteral("Default Site");
    LogDataSiteHeader header;
    // Reads the filed log, which after a merge is the merged one. If it can't be read or names no
    // site, the default name above stands.
    if (m_vesk.GetLogFileDataInfo(filedPath, header) == 0 && !header.siteName.IsEmpty()) {
        m_siteName = ToQString(header.siteName);
    }
    m_filedPath = ToQString(filedPath);
    m_fileName = QString::fromStdString(std::filesystem::path(filedPath.ToUtf8()).filename().string());
    FileDownloadUnderSite(m_siteName, m_fileName);
    if (merged) {
        // The earlier downloads went to the archive: the tree is built again from what is filed.
        PostMyDataTreeRebuild();
    }
    return true;
}

void DownloadFiling::FileDownloadUnderSite(const QString& siteName, const QString& fileName)
{
    ILocationMaster* locations = GetLocationMasterInterface();
    IMainView* view = GetMainView();
    if (!locations) {
        return;
    }
    const CWideString site = ToWideString(siteName);
    CLocationHeader header;
    // Sites that fail to load are treated like a missing site, so the creation below is tried in
    // both cases.
    if (locations->LoadSites(header, 0) != 0 || !header.SiteExists(site)) {
        CLocation created;
        created.name = site;
        if (view && locations->AddSiteRecord(created) == 0) {
            view->FillDashboardSiteCombo();
            // The tree is told of the new site before the log file is posted further down, which
            // names that site as its parent.
            PostMyDataTreeChange({.action = kTreeActionAddItem,
                                  .parentKind = kTreeNodeSiteData,
                                  .parentName = MessageText(kSiteDataText),
                                  .itemKind = kTreeNodeSite,
                                  .itemText = siteName,
                                  .itemKey = siteName},
                                 false);
        } else if (const CWideString damaged = DamagedSiteDatabaseText(CWideString(FormatTextOf(
                       ProgramText(u"The download is filed in \"Site Data\", but not under its site \"%s\"."),
                       site)));
                   !damaged.IsEmpty()) {
            Fail(ToQString(damaged));
        } else {
            Fail(ProgramTextString(u"Error creating new site after download"));
        }
    }
    CLocationLogFile logFile;
    logFile.fileName = ToWideString(fileName);
    locations->AddLogFileToSite(site, logFile, 1);
    if (view) {
        PostMyDataTreeChange({.action = kTreeActionInsert,
                              .parentKind = kTreeNodeSite,
                              .parentName = siteName,
                              .itemKind = kTreeItemLogFile,
                              .itemText = fileName,
                              .itemKey = fileName},
                             false);
    }
}

// Returns 1 once the copy exists and 0 after reporting why it doesn't. The download itself is only
// read; removing it is up to File. filedPath is set only on success.
int DownloadFiling::StoreDownloadedLog(const CWideString& downloadPath, CWideString& filedPath, bool& merged)
{
    merged = false;
    TWSystem::CTWLogFile log;
    if (log.Load(downloadPath, kLoadConfiguration) != 0) {
        Fail(ProgramTextString(u"Failed to load downloaded log file"));
        return 0;
    }
    const GUID logGuid = log.GetLogGuid();
    CWideString logName = log.GetLogName();
    // Names are cut to their first 32 characters before the file name is made: a name of 40 loses
    // its last 8.
    if (logName.GetLength() > kMaxLogName) {
        CWideString shortened;
        shortened.AssignLeft(logName.GetBuffer(), kMaxLogName);
        logName = shortened;
    }
    const CWideString target = MakeLogFileName(logName, CWideString());
    std::error_code error;
    if (!platform::CopyFileAtomically(downloadPath.ToUtf8(), target.ToUtf8(), platform::ExistingTarget::Keep,
                                      error)) {
        Fail(QString::fromStdU16String(FormatTextOf(
            u"Failed to copy temp download file: %s\nto target path: %s", downloadPath, target)));
        return 0;
    }
    // The copy counts as filed from here on. A merge that fails or yields no path leaves filedPath
    // on the copy and merged false, and the result is still 1.
    filedPath = target;
    if (m_settings.GetAppendLogFiles()) {
        CDynArray<CWideString> messages;
        CWideString mergedPath;
        if (MergeLogFilesWithSameId(logGuid, mergedPath, messages, CWideString(), CWideString()) == 0 &&
            !mergedPath.IsEmpty()) {
            filedPath = mergedPath;
            merged = true;
        }
    }
    return 1;
}

// Catches up on a merge that may not have happened when the program ended after the copy was
// filed. It reads the log's id from the download, so it has to run before that file is removed.
// With appending switched off, the log isn't even loaded.
void DownloadFiling::FinishMergeOf(const QString& download)
{
    TWSystem::CTWLogFile log;
    if (!m_settings.GetAppendLogFiles() || log.Load(ToWideString(download), kLoadConfiguration) != 0) {
        return;
    }
    std::unique_lock lock(GetLogFileLock());
    CDynArray<CWideString> messages;
    CWideString mergedPath;
    if (MergeLogFilesWithSameId(log.GetLogGuid(), mergedPath, messages, CWideString(), CWideString()) == 0) {
        PostMyDataTreeRebuild();
    }
}

// Without a private temp folder the list is empty, which the caller sees as nothing to do.
std::vector<QString> DownloadFiling::DownloadsLeftBehind()
{
    std::vector<QString> downloads;
    std::filesystem::path folder;
    if (!GetPrivateTempFolder(folder)) {
        return downloads;
    }
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        std::error_code statError;
        // is_regular_file follows links, so a link to a regular file would pass it; the separate
        // symlink test keeps links out.
        if (IsDownloadName(entry.path().filename().string()) && entry.is_regular_file(statError) &&
            !entry.is_symlink(statError)) {
            downloads.push_back(QString::fromStdString(entry.path().string()));
        }
    }
    // Directory order is unspecified; sorting makes the order of filing and of the names in the
    // message boxes repeatable.
    std::sort(downloads.begin(), downloads.end());
    return downloads;
}

// Returns where the download is now: the new path, or the old one when the copy failed and the
// file stayed put. Either way the path can be shown to the user.
QString DownloadFiling::MoveOutOfTheWay(const QString& download) const
{
    const std::filesystem::path folder =
        std::filesystem::path(m_settings.GetWorkingDirectoryWithSlash().ToUtf8()) / kUnfiledDownloadsFolder;
    const std::filesystem::path source = download.toStdString();
    const std::filesystem::path target = folder / (source.filename().string() + ".vml");
    std::error_code error;
    // A failure here isn't examined on its own, since without the folder the copy below fails and
    // the download stays where it is.
    std::filesystem::create_directories(folder, error);
    if (!platform::CopyFileAtomically(source.string(), target.string(), platform::ExistingTarget::Keep,
                                      error)) {
        return download;
    }
    RemoveFile(download);
    return QString::fromStdString(target.string());
}

// Returns how many downloads were filed now; those found already filed are not counted. Both boxes
// are shown after the loop, so no box interrupts the filing.
int DownloadFiling::FileDownloadsLeftBehind()
{
    QStringList filed;
    QStringList kept;
    // The one box below tells of every download that could not be filed.
    m_failuresInOwnBox = false;
    for (const QString& download : DownloadsLeftBehind()) {
        if (IsFiledAlready(download.toStdString())) {
            // Filed once is enough: the log-file sync files it under its site.
            FinishMergeOf(download);
            RemoveFile(download);
        } else if (File(download)) {
            // Must be read straight after File, as the next download overwrites both members.
            filed << QStringLiteral("%1 (%2)").arg(m_fileName, m_siteName);
        } else {
            // Out of the private folder, so that no later start offers it again.
            kept << MoveOutOfTheWay(download);
        }
    }
    // Restored before the summary boxes, so that a later single File call reports its failures
    // itself again.
    m_failuresInOwnBox = true;
    if (!filed.isEmpty()) {
        GetPromptSink().ShowBox(m_owner,
                                Format(ProgramText(u"Downloads left unfiled when the program last ended are "
                                                   u"now filed in \"Site Data\":\n%s"),
                                       filed.join(QLatin1Char('\n'))),
                                kMessageBoxIconInformation);
    }
    if (!kept.isEmpty()) {
        GetPromptSink().ShowBox(m_owner,
                                Format(ProgramText(u"Downloads left unfiled when the program last ended "
                                                   u"could not be filed; they are kept in:\n%s"),
                                       kept.join(QLatin1Char('\n'))),
                                kMessageBoxIconWarning);
    }
    return static_cast<int>(filed.size());
}
