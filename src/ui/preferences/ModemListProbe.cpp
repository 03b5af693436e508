/*
 * Runs the modem lister on a worker thread and passes its names through m_results to
 * OnWorkerEnded, which joins the worker and emits Finished. A run counts as running until its
 * worker is joined, not merely until the lister returns.
 */
#include "ui/preferences/ModemListProbe.h"

#include "controls/WidgetTexts.h"
#include "transport/CModemComm.h"

#include <utility>

namespace {

ModemListProbe::Lister& CurrentLister()
{
    static ModemListProbe::Lister lister = [](CDynArray<CWideString>& names, std::stop_token stop) {
        return TWTools::CModemComm::EnumerateModems(names, std::move(stop));
    };
    return lister;
}

} // namespace

ModemListProbe::ModemListProbe(QObject* parent) : QObject(parent) {}

ModemListProbe::~ModemListProbe()
{
    Cancel();
}

ModemListProbe::Lister ModemListProbe::SetLister(Lister lister)
{
    return std::exchange(CurrentLister(), std::move(lister));
}

void ModemListProbe::Start()
{
    if (IsRunning()) {
        return;
    }
    const uint64_t run = ++m_run;
    // The lister is copied on the calling thread, so a SetLister during the run does not touch the
    // copy in use.
    m_worker = std::jthread([this, run, lister = CurrentLister()](std::stop_token stop) {
        CDynArray<CWideString> modems;
        const bool found = lister(modems, stop) == 0;
        QStringList names;
        for (uint32_t i = 0; i < modems.GetCount(); ++i) {
            names.push_back(ToQString(modems[i]));
        }
        // The probe outlives this call: its destructor joins the worker first.
        m_results.Give({run, names, found});
    });
}

void ModemListProbe::Cancel()
{
    if (!IsRunning()) {
        return;
    }
    // The number is raised so that a result already handed over no longer matches, even after a
    // restart: run 1, cancel makes 2, the next run is 3.
    ++m_run;
    m_worker.request_stop();
    m_worker.join();
}

void ModemListProbe::OnWorkerEnded(const Result& result)
{
    if (result.run != m_run || !IsRunning()) {
        return;
    }
    // The worker's last act was the hand-over: the join is at once.
    m_worker.join();
    emit Finished(result.names, result.found);
}
