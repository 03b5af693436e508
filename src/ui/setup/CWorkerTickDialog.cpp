/*
 * Pairs one std::thread with a QTimer for a derived dialog: StartWorker starts both, the derived
 * OnTick follows the job from the timer, and StopTicks and JoinWorker end them separately.
 */
#include "ui/setup/CWorkerTickDialog.h"

#include <QTimer>

#include <atomic>
#include <system_error>

namespace {

std::atomic<int> g_tickMs{CWorkerTickDialog::kDefaultTickMs};

} // namespace

void CWorkerTickDialog::SetTickInterval(int ms)
{
    g_tickMs = ms;
}

int CWorkerTickDialog::TickInterval()
{
    return g_tickMs;
}

CWorkerTickDialog::CWorkerTickDialog(QWidget* parent) : QDialog(parent), m_timer(new QTimer(this))
{
    // The period is taken once here, so a later SetTickInterval does not change this dialog's
    // timer.
    m_timer->setInterval(TickInterval());
    connect(m_timer, &QTimer::timeout, this, &CWorkerTickDialog::OnTick);
}

CWorkerTickDialog::~CWorkerTickDialog()
{
    JoinWorker();
}

bool CWorkerTickDialog::StartWorker(std::function<void()> job)
{
    m_timer->start();
    try {
        // A former worker must be joined first, since assigning to a joinable std::thread ends the
        // program.
        m_worker = std::thread(std::move(job));
    } catch (const std::system_error&) {
        return false;
    }
    m_started = true;
    return true;
}

void CWorkerTickDialog::JoinWorker()
{
    // False before a start and after a join, so a repeated call does nothing. Destroying a
    // joinable std::thread would end the program, which is why the destructor comes through here.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

void CWorkerTickDialog::StopTicks()
{
    m_timer->stop();
}
