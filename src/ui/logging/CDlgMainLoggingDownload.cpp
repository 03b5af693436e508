// The Download command of the Logging panel: the options and transfer dialogs bring the log into a
// private temporary file; filing copies it into "Site Data" under a new name (never over a file that
// is there), merges it with earlier downloads of the same log when the user wants that, and files it
// under its site in the site database and the My Data tree.

#include "ui/logging/CDlgMainLogging.h"

#include "controls/CListCtrlEx.h"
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
#include "sitedb/CLocationHeader.h"
#include "sitedb/CLocationLogFile.h"
#include "sitedb/LogFileLock.h"
#include "sitedb/MessageTexts.h"
#include "ui/logging/CDlgPopupDownloadOptions.h"
#include "ui/mydata/MyDataTreeRequests.h"

#include <filesystem>
#include <mutex>
#include <system_error>

namespace {

constexpr uint32_t kStoppedWhileActiveText = 919;
constexpr uint32_t kNotDownloadedText = 90;
constexpr uint32_t kViewNowText = 91;
constexpr uint32_t kSiteDataText = 352;
constexpr uint32_t kTreeItemLogFile = 9;
constexpr int kMaxLogName = 32;

int Ask(QWidget* owner, uint32_t textId)
{
    return GetPromptSink().ShowBox(owner, MessageText(textId), kMessageBoxYesNo | kMessageBoxIconQuestion);
}

void Fail(QWidget* owner, const QString& text)
{
    GetPromptSink().ShowBox(owner, text, kMessageBoxIconError);
}

bool IsActive(uint32_t state)
{
    return state == 12 || state == 13;
}

void RemoveFile(const QString& path)
{
    if (!path.isEmpty()) {
        std::error_code error;
        std::filesystem::remove(path.toStdString(), error);
    }
}

} // namespace

int CDlgMainLogging::DownloadSelectedLog()
{
    const TWDirectoryRecord_s* selected = SelectedRecord();
    if (!selected) {
        return 0;
    }
    const TWDirectoryRecord_s record = *selected;
    if (!IsActive(record.status)) {
        for (const TWDirectoryRecord_s& other : m_directory) {
            if (IsActive(other.status) && Ask(this, kStoppedWhileActiveText) != kMessageBoxIdYes) {
                return 0;
            }
        }
    }
    QString tempPath;
    {
        CDlgPopupDownloadOptions options(m_vesk, m_settings, record.fileNumber, record, this);
        const int answer = options.exec();
        tempPath = options.GetTempFilePath();
        if (answer != QDialog::Accepted) {
            RemoveFile(tempPath);
            return 1;
        }
    }

    QString siteName = QStringLiteral("Default Site");
    QString fileName;
    {
        std::unique_lock lock(GetLogFileLock());
        WaitCursor wait;
        CWideString filedPath;
        bool merged = false;
        const bool filed = StoreDownloadedLog(record, ToWideString(tempPath), filedPath, merged) == 1;
        RemoveFile(tempPath);
        if (!filed) {
            Fail(this, MessageText(kNotDownloadedText));
            return 0;
        }
        LogDataSiteHeader header;
        if (m_vesk.GetLogFileDataInfo(filedPath, header) == 0 && !header.siteName.IsEmpty()) {
            siteName = ToQString(header.siteName);
        }
        fileName = QString::fromStdString(std::filesystem::path(filedPath.ToUtf8()).filename().string());
        FileDownloadUnderSite(siteName, fileName);
        if (merged) {
            // The earlier downloads went to the archive: the tree is built again from what is filed.
            PostMyDataTreeRebuild();
        }
    }
    if (Ask(this, kViewNowText) == kMessageBoxIdYes) {
        if (IMainView* view = GetMainView()) {
            view->ShowItemInMyData(siteName, fileName);
        }
    }
    List().setFocus();
    return 1;
}

void CDlgMainLogging::FileDownloadUnderSite(const QString& siteName, const QString& fileName)
{
    ILocationMaster* locations = GetLocationMasterInterface();
    IMainView* view = GetMainView();
    if (!locations) {
        return;
    }
    const CWideString site = ToWideString(siteName);
    CLocationHeader header;
    if (locations->LoadSites(header, 0) != 0 || !header.SiteExists(site)) {
        CLocation created;
        created.name = site;
        if (view && locations->AddSiteRecord(created) == 0) {
            view->FillDashboardSiteCombo();
            PostMyDataTreeChange({.action = kTreeActionAddItem,
                                  .parentKind = kTreeNodeSiteData,
                                  .parentName = MessageText(kSiteDataText),
                                  .itemKind = kTreeNodeSite,
                                  .itemText = siteName,
                                  .itemKey = siteName},
                                 false);
        } else {
            Fail(this, ProgramTextString(u"Error creating new site after download"));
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

int CDlgMainLogging::StoreDownloadedLog(TWDirectoryRecord_s record, const CWideString& tempPath,
                                        CWideString& filedPath, bool& merged)
{
    merged = false;
    (void)record;
    TWSystem::CTWLogFile log;
    if (log.Load(tempPath, kLoadConfiguration) != 0) {
        Fail(this, ProgramTextString(u"Failed to load downloaded log file"));
        return 0;
    }
    const GUID logGuid = log.GetLogGuid();
    CWideString logName = log.GetLogName();
    if (logName.GetLength() > kMaxLogName) {
        CWideString shortened;
        shortened.AssignLeft(logName.GetBuffer(), kMaxLogName);
        logName = shortened;
    }
    const CWideString target = MakeLogFileName(logName, CWideString());
    std::error_code error;
    if (!platform::CopyFileAtomically(tempPath.ToUtf8(), target.ToUtf8(), platform::ExistingTarget::Keep,
                                      error)) {
        Fail(this, QString::fromStdU16String(FormatTextOf(
                       u"Failed to copy temp download file: %s\nto target path: %s", tempPath, target)));
        return 0;
    }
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
