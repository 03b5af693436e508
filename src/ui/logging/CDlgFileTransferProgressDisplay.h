#pragma once
// Runs one log download on a worker thread, shows its progress once a second, lets the user cancel and
// reports the result. exec() gives Accepted after a download that completed, Rejected after a cancel
// and kFailed after a failure (of the transfer or of its filing); the file lands in a new file of the
// private temporary folder, which the filer files or the caller owns afterwards. However the dialog ends, its
// worker is cancelled and joined before it goes.

#include "foundation/CStopWatch.h"
#include "sitedb/COleDateTime.h"

#include <QDialog>
#include <QString>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

class CMVesk;
class QLabel;
class QProgressBar;

class CDlgFileTransferProgressDisplay : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kTemplateId = 139;
    static constexpr int kTransferText = 2041;
    static constexpr int kEstimateText = 2042;
    static constexpr int kProgressBar = 1484;
    static constexpr int kTimerId = 21123;
    static constexpr int kFailed = 3;
    static constexpr uint32_t kResultCancelled = 0x8101013F;
    static constexpr uint32_t kResultNotConnected = 0x83010065;
    static constexpr uint32_t kResultNoDirectory = 0x830100BC;
    static constexpr uint32_t kResultTempNotDeleted = 0x830100BB;

    explicit CDlgFileTransferProgressDisplay(CMVesk& vesk, QWidget* parent = nullptr);
    ~CDlgFileTransferProgressDisplay() override;

    // 0 all data, 1 data since the start, 2 from the start to the end; the times are display times.
    void SetTransfer(uint16_t logNumber, uint32_t mode, const COleDateTime& start, const COleDateTime& end);
    // Files a download that completed (result 0) before "Download Complete" is shown, so that an end of
    // the program at that box loses nothing; false after the filer's own box ends the dialog as failed.
    // Without a filer the caller owns the file.
    void SetFiler(std::function<bool(const QString& downloadPath)> filer) { m_filer = std::move(filer); }
    int exec() override;

    uint32_t GetResultCode() const { return m_result.load(); }
    QString GetTempFilePath() const { return m_tempPath; }
    // One tick of the progress timer (the timer runs it once a second).
    void OnTransferTimer();
    // The Cancel button and Escape: asks 1345 while the transfer runs; Yes cancels it and waits for it.
    // A transfer that has ended (also while the question was up) ends the dialog as it finished.
    void reject() override;

private:
    void RunWorker();
    void StopWorker();
    void OnDownloadFinished();
    // After a download that completed: empty when its Download note went into the instrument's log,
    // else what failed and what the log holds, read back.
    QString DownloadNoteFailureText();
    // Hides this window and the dialogs it stands over (the download options); answers the window that
    // stays on the screen below them, to own the closing box.
    QWidget* HideDownloadWindows();
    QString ElapsedText() const;

    CMVesk& m_vesk;
    uint16_t m_logNumber = 0;
    uint32_t m_mode = 0;
    COleDateTime m_start;
    COleDateTime m_end;
    QString m_tempPath;
    std::function<bool(const QString&)> m_filer;
    QLabel* m_transfer = nullptr;
    QLabel* m_estimate = nullptr;
    QProgressBar* m_progress = nullptr;
    QTimer m_timer;
    CStopWatch m_watch;
    bool m_inTick = false;
    bool m_asking = false;   // the cancel question is up
    bool m_finished = false; // the end was shown: one finish, one box
    std::thread m_worker;
    std::mutex m_waitLock;
    std::condition_variable m_wake;
    bool m_cancelled = false;
    std::atomic<uint32_t> m_result{0x80004005};
    std::atomic<bool> m_done{false};
};
