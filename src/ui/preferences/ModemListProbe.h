#pragma once
// The names for a modem list, found off the user-interface thread: looking for modems writes "AT" to
// every serial port and waits up to half a second on each, so a worker thread does it and hands the
// names back through our own hand-over. The window that shows the list owns the probe; Cancel (the destructor
// too) stops the worker and joins it, and no result of a cancelled run arrives. User-interface thread
// only, apart from the lister, which runs on the worker.

#include "controls/ThreadWake.h"
#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <QObject>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <stop_token>
#include <thread>

class ModemListProbe : public QObject
{
    Q_OBJECT
public:
    // Fills the names and gives 0, or a negative code when no list is to be used; ends soon after a stop
    // is requested.
    using Lister = std::function<uint32_t(CDynArray<CWideString>& names, std::stop_token stop)>;

    explicit ModemListProbe(QObject* parent = nullptr);
    ~ModemListProbe() override;
    ModemListProbe(const ModemListProbe&) = delete;
    ModemListProbe& operator=(const ModemListProbe&) = delete;

    // Starts a run unless one runs.
    void Start();
    // Stops the run (if any) and returns once its worker has ended.
    void Cancel();
    bool IsRunning() const { return m_worker.joinable(); }

    // The lister of every run started afterwards (CModemComm::EnumerateModems unless replaced); returns
    // the one it replaces. For tests.
    static Lister SetLister(Lister lister);

signals:
    // A run ended without being cancelled; found is false when the lister gave no list.
    void Finished(const QStringList& names, bool found);

private:
    struct Result
    {
        uint64_t run;
        QStringList names;
        bool found;
    };
    void OnWorkerEnded(const Result& result);

    // Numbers the runs, so that a result handed over just before a cancel is dropped.
    uint64_t m_run = 0;
    ThreadHandOver<Result> m_results{[this](Result result) { OnWorkerEnded(result); }};
    std::jthread m_worker;
};
