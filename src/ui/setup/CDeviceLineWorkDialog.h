#pragma once
// The progress dialog of a long job on one serial line (the device search, the reset of every
// instrument's communication settings): the job runs on the dialog's worker, each tick shows the tries
// done of the total, and the dialog ends by itself with OK once the job has stored its result. Cancel,
// Escape and the close box ask first, then ask the job to stop, wait for it and end with Cancel. The
// result code starts as E_FAIL and keeps whatever the job stored, also after a cancel.

#include "ui/setup/CWorkerTickDialog.h"

#include <atomic>
#include <cstdint>

class CMVesk;
class QLabel;
class QProgressBar;

class CDeviceLineWorkDialog : public CWorkerTickDialog
{
    Q_OBJECT
public:
    static constexpr uint32_t kResultNotRun = 0x80004005;
    static constexpr int kProgressBar = 1483;
    static constexpr int kProgressText = 1907;

    // Asks a running job to stop and waits for it.
    ~CDeviceLineWorkDialog() override;

    void SetPortNumber(uint16_t port) { m_port = port; }
    uint32_t GetResultCode() const { return m_result; }

    int exec() override;
    void reject() override;

    // The bar position for count tries done of total: the integer part of count / total * 100 + 0.05.
    static int ProgressPercent(uint32_t count, uint32_t total);

protected:
    CDeviceLineWorkDialog(CMVesk& vesk, uint32_t captionId, uint32_t cancelQuestionId, QWidget* parent);

    // Runs on the worker thread; its result becomes the result code.
    virtual uint32_t RunJob(CMVesk& vesk, uint16_t port) = 0;
    // On the user-interface thread once the job has ended by itself (not after a cancel).
    virtual void OnJobDone() = 0;

    uint16_t Port() const { return m_port; }
    // Asks a running job to stop and waits for it; a derived dialog whose members the job uses calls
    // it in its own destructor.
    void StopJob();

private:
    void OnTick() override;
    void TakeResult();

    CMVesk& m_vesk;
    uint32_t m_cancelQuestionId;
    uint16_t m_port = 1;
    QProgressBar* m_progress;
    QLabel* m_progressText;
    std::atomic<bool> m_done{false};
    std::atomic<uint32_t> m_jobResult{kResultNotRun};
    uint32_t m_result = kResultNotRun;
};
