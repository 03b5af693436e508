#pragma once
// The base of the progress dialogs of long instrument jobs: the job runs on one worker thread of the
// dialog, a window timer ticks on the user-interface thread to show its progress and to end the dialog
// once the job is done. The worker is joined before the dialog ends and, at the latest, when it goes.

#include <QDialog>

#include <functional>
#include <thread>

class QTimer;

class CWorkerTickDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kDefaultTickMs = 1000;

    // The tick period of every such dialog made afterwards (tests shorten it).
    static void SetTickInterval(int ms);
    static int TickInterval();

    // Joins a worker still running (the derived dialog has asked it to stop, if it can be stopped).
    ~CWorkerTickDialog() override;

protected:
    explicit CWorkerTickDialog(QWidget* parent);

    // Starts the job on the worker thread and the tick; false when no thread could be made (the tick
    // runs all the same, so the dialog can still end).
    bool StartWorker(std::function<void()> job);
    bool WorkerStarted() const { return m_started; }
    // Waits for the worker thread to end; nothing when none runs.
    void JoinWorker();
    void StopTicks();
    // Each tick, on the user-interface thread.
    virtual void OnTick() = 0;

private:
    QTimer* m_timer;
    std::thread m_worker;
    bool m_started = false;
};
