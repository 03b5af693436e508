#pragma once
// Keeps the site database in step with the ".vml" files put into "Site Data" (and its "Post Corrected
// Files") by hand or by other tools: every 5000 ms a pass lists them, reads the site each names, adds a
// missing site and a missing log-file reference, and asks My Data to show the new site and log. A file
// that cannot be read as a log in two passes running, unchanged between them (so not one still being
// copied in), is named with why in one box of the pass, once for each state of the file.
#include "foundation/CWideString.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CLocationHeader;
class ILocationMaster;
class ISettings;
class IViewNotifier;

inline constexpr std::chrono::milliseconds kLogSyncPeriod{5000};
inline constexpr uint32_t kTreeActionAddLogFile = 1;
inline constexpr uint32_t kSiteDataText = 352;
inline constexpr char16_t kPostCorrectedFolder[] = u"Post Corrected Files";

class LogFileSync
{
public:
    // receiver null: the requests are dropped (no My Data panel to show them).
    LogFileSync(ISettings& settings, ILocationMaster& sites, IViewNotifier* receiver);
    ~LogFileSync(); // stops and joins
    LogFileSync(const LogFileSync&) = delete;
    LogFileSync& operator=(const LogFileSync&) = delete;

    // Starts the thread, or keeps one that still runs. False when it cannot be made.
    bool StartSyncLogFilesThread();
    // Asks the thread to stop (it ends after the file at hand) and waits at most the timeout: true
    // when it ended in time.
    bool StopSyncLogFilesThread(std::chrono::milliseconds timeout = kLogSyncPeriod);
    // Stops and waits for the thread, however long its file takes.
    void Join();

    // One pass on the calling thread, as the thread runs it (to its end: no stop is asked here).
    void RunPass() { RunPass(false); }

private:
    void RunPass(bool endWhenStopped);
    void ThreadMain();
    bool IsRunning();
    // A file that cannot be read as a log adds its path and why to unreadable when it is to be told.
    void SyncFile(CLocationHeader& header, const CWideString& path, const CWideString& relative,
                  std::vector<CWideString>& unreadable);
    // Whether a file that could not be read is to be told now: seen so, unchanged, by the pass before
    // and not told yet.
    bool TellUnreadable(const std::string& path);

    struct FileState
    {
        uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool told = false;
        bool operator==(const FileState& other) const
        {
            return size == other.size && written == other.written;
        }
    };

    ISettings& m_settings;
    ILocationMaster& m_sites;
    IViewNotifier* m_receiver;

    std::mutex m_mutex; // guards the flags below
    std::condition_variable m_wake;
    bool m_run = false;
    bool m_sleepSet = false;
    bool m_stopped = true;
    std::thread m_thread;
    std::mutex m_postLock; // held around each post of a new log
    std::map<std::string, FileState> m_unreadable; // files found unreadable, by path; used by the pass
};
