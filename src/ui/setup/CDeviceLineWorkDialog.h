#pragma once
// The progress dialog of a long job on one serial line (the device search, the reset of every
// instrument's communication settings): the job runs on a worker thread of the dialog, a timer shows its
// progress, Cancel asks first and stops the job. The job's result code starts as E_FAIL and is kept
// when the dialog closes.

#include <QDialog>

#include <atomic>
#include <cstdint>
#include <thread>

class CMVesk;
class CStaticProgressBarEx;
class QTimer;

class CDeviceLineWorkDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr uint32_t kResultNotRun = 0x80004005;

    ~CDeviceLineWorkDialog() override;

    void SetPortNumber(uint16_t port) { m_port = port; }
    uint32_t GetResultCode() const { return m_result; }

    int exec() override;

protected:
    CDeviceLineWorkDialog(CMVesk& vesk, uint32_t cancelQuestionId, QWidget* parent);

    // Runs on the worker thread; its result becomes the result code.
    virtual uint32_t RunJob(CMVesk& vesk, uint16_t port) = 0;
    // On the user-interface thread once the job has ended (not after a cancel).
    virtual void OnJobDone() = 0;

    uint16_t Port() const { return m_port; }
    void reject() override;

private:
    void Poll();
    void JoinWorker();

    CMVesk& m_vesk;
    uint32_t m_cancelQuestionId;
    uint16_t m_port = 1;
    CStaticProgressBarEx* m_progress;
    QTimer* m_timer;
    std::thread m_worker;
    std::atomic<bool> m_done{false};
    std::atomic<uint32_t> m_jobResult{kResultNotRun};
    uint32_t m_result = kResultNotRun;
};
