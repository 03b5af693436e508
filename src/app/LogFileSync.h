#pragma once
// Keeps the site database in step with the ".vml" files put into "Site Data" (and its "Post Corrected
// Files") by hand or by other tools: every 5000 ms a pass lists them, reads the site each names, adds a
// missing site and a missing log-file reference, and asks My Data to show the new site and log.
#include "foundation/CWideString.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    void SyncFile(CLocationHeader& header, const CWideString& path, const CWideString& relative);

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
};
