/*
 * Runs the background pass that brings the site database in line with the log files on disk. The
 * thread alternates a pass with a timed sleep; a pass loads the sites afresh, lists both folders
 * and hands the files one by one to SyncFile, which writes missing records and posts requests for
 * the tree. Starting, stopping and the loop share the run, sleep and stopped flags under one
 * mutex, and one condition variable both wakes the sleeper and tells a stopper that the thread has
 * ended.
 */
#include "app/LogFileSync.h"

#include "app/CVelmoraDoc.h"
#include "app/LogFileSite.h"
#include "foundation/MessageBoxes.h"
#include "foundation/Paths.h"
#include "foundation/TextFormat.h"
#include "services/ILocationMaster.h"
#include "services/ISettings.h"
#include "services/IViewNotifier.h"
#include "sitedb/CLocationHeader.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

#include <utility>

namespace {

std::unique_ptr<MyDataTreeRefreshRequest_s> Request(uint32_t action, uint32_t parentKind,
                                                    const CWideString& parent, uint32_t itemKind,
                                                    const CWideString& item)
{
    auto request = std::make_unique<MyDataTreeRefreshRequest_s>();
    request->actionCode = action;
    request->parentKind = parentKind;
    request->parentName = parent;
    request->itemKind = itemKind;
    request->itemText = item;
    request->itemKey = item;
    return request;
}

} // namespace

LogFileSync::LogFileSync(ISettings& settings, ILocationMaster& sites, IViewNotifier* receiver)
    : m_settings(settings), m_sites(sites), m_receiver(receiver)
{
}

LogFileSync::~LogFileSync()
{
    Join();
}

bool LogFileSync::StartSyncLogFilesThread()
{
    std::unique_lock lock(m_mutex);
    if (m_thread.joinable() && !m_stopped) {
        m_run = true;
        return true;
    }
    if (m_thread.joinable()) {
        lock.unlock();
        // A thread that has ended is still joinable, and assigning a new one over it would
        // terminate the program, so it is joined first. It has already set m_stopped, so the wait
        // is short.
        m_thread.join();
        lock.lock();
    }
    m_run = true;
    m_sleepSet = false;
    m_stopped = false;
    try {
        m_thread = std::thread(&LogFileSync::ThreadMain, this);
    } catch (const std::system_error&) {
        m_stopped = true;
        return false;
    }
    return true;
}

// m_stopped starts true, so a stop before any start returns true at once. After a timeout the
// thread is still joinable, and Join has to finish it.
bool LogFileSync::StopSyncLogFilesThread(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_run = false;
    m_sleepSet = true;
    m_wake.notify_all();
    return m_wake.wait_for(lock, timeout, [this] { return m_stopped; });
}

void LogFileSync::Join()
{
    {
        std::lock_guard lock(m_mutex);
        m_run = false;
        m_sleepSet = true;
        m_wake.notify_all();
    }
    // Joined outside the lock: the thread takes the mutex to see m_run cleared and to set
    // m_stopped, so holding it here would deadlock.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool LogFileSync::IsRunning()
{
    std::lock_guard lock(m_mutex);
    return m_run;
}

void LogFileSync::ThreadMain()
{
    while (IsRunning()) {
        RunPass(true);
        std::unique_lock lock(m_mutex);
        // The flag is tested before sleeping, so a stop that came during the pass is not missed,
        // though its notify found no sleeper.
        m_wake.wait_for(lock, kLogSyncPeriod, [this] { return m_sleepSet; });
        m_sleepSet = false;
    }
    std::lock_guard lock(m_mutex);
    m_stopped = true;
    m_wake.notify_all();
}

void LogFileSync::RunPass(bool endWhenStopped)
{
    CWideString workingFolder;
    m_settings.GetWorkingDirectory(workingFolder);
    CLocationHeader header;
    if (m_sites.LoadSites(header, 1) != 0) {
        return;
    }
    const CWideString siteData = CombinePath(workingFolder, u"Site Data");
    CDynArray<FileListEntry> files;
    ListFiles(siteData, u"*.vml", false, &files);
    // Marks where the second listing begins: with 3 direct files, indexes 0 to 2 keep the bare
    // name and index 3 gets the subfolder in front.
    const size_t directCount = files.GetCount();
    ListFiles(CombinePath(siteData, kPostCorrectedFolder), u"*.vml", false, &files);

    std::vector<CWideString> unreadable;
    for (uint32_t i = 0; i < files.GetCount(); ++i) {
        // A stopper waits for the file at hand only, not for the whole folder.
        if (endWhenStopped && !IsRunning()) {
            return;
        }
        const CWideString name = files[i].GetFileName();
        // Stored references keep the Windows separator.
        const CWideString relative =
            i < directCount
                ? name
                : CWideString(std::u16string(kPostCorrectedFolder) + u"\\" + std::u16string(name.View()));
        SyncFile(header, files[i].path, relative, unreadable);
    }
    if (!unreadable.empty()) {
        std::u16string lines;
        for (const CWideString& line : unreadable) {
            lines += (lines.empty() ? u"" : u"\n") + std::u16string(line.View());
        }
        ShowMessageBox(
            CWideString(FormatTextOf(ProgramText(u"These files in \"Site Data\" cannot be read as logs:\n%s"),
                                     lines.c_str())),
            kMessageBoxIconWarning);
    }
}

bool LogFileSync::TellUnreadable(const std::string& path)
{
    std::error_code error;
    FileState now;
    now.size = std::filesystem::file_size(path, error);
    now.written = std::filesystem::last_write_time(path, error);
    if (error) {
        return false;
    }
    // A first sight of 4096 bytes is stored and gives false; the next pass finds the same size and
    // time, sets told and gives true; a third gives false. Growth to 8192 bytes replaces the
    // record with told false, so the count starts again.
    const auto seen = m_unreadable.find(path);
    if (seen == m_unreadable.end() || !(seen->second == now)) {
        m_unreadable[path] = now;
        return false;
    }
    return !std::exchange(seen->second.told, true);
}

void LogFileSync::SyncFile(CLocationHeader& header, const CWideString& path, const CWideString& relative,
                           std::vector<CWideString>& unreadable)
{
    CWideString siteName;
    if (const uint32_t read = ReadLogFileSiteName(path, siteName); read != 0) {
        if (TellUnreadable(path.ToUtf8())) {
            unreadable.push_back(path + u": " + UnreadableLogReason(read));
        }
        return;
    }
    if (siteName.View().empty()) {
        siteName = kDefaultSiteName;
    }
    CLocation* site = nullptr;
    header.FindLocation(siteName, site);
    if (!site) {
        auto added = std::make_unique<CLocation>();
        added->name = siteName;
        // The database comes first: when it refuses the site, the header stays without it, and a
        // later file naming that site tries again.
        if (m_sites.AddSiteRecord(*added) != 0) {
            return;
        }
        // The raw pointer outlives the move below, since only ownership of the heap object passes
        // to the header.
        site = added.get();
        header.locations.push_back(std::move(added));
        if (m_receiver) {
            m_receiver->FillDashboardSiteCombo();
            m_receiver->PostMyDataTreeRefreshRequest(Request(kTreeActionAddItem, kTreeNodeSiteData,
                                                             LoadMessageText(kSiteDataText), kTreeNodeSite,
                                                             siteName));
        }
    }
    for (const auto& logFile : site->logFiles) {
        // Case is ignored, so "Run1.VML" counts as already referenced by "run1.vml".
        if (logFile->fileName.CompareNoCase(relative) == 0) {
            return;
        }
    }
    CLocationLogFile reference;
    reference.fileName = relative;
    if (m_sites.AddLogFileToSite(site->name, reference, 1) == 0 && m_receiver) {
        std::lock_guard lock(m_postLock);
        m_receiver->PostMyDataTreeRefreshRequest(
            Request(kTreeActionAddLogFile, kTreeNodeSite, site->name, kTreeNodeLogFile, relative));
    }
}
