/*
 * Runs the poll cycle on a thread of its own: read, post to the views, wait, repeat. One
 * process-wide flag both admits a single thread and tells it to go on; Run tests it after each
 * step that can take time. Stop clears the flag, wakes the wait and joins, so the clock and cycle
 * objects must outlive that call.
 */
#include "ui/home/HomePollingThread.h"

#include "foundation/CStopWatch.h"
#include "ui/home/HomePollTiming.h"

#include <system_error>

namespace {

std::atomic<bool> g_pollingRunning{false};

} // namespace

HomePollingThread::HomePollingThread(IHomePollClock& clock, IHomePollCycle& cycle) : m_clock(clock), m_cycle(cycle)
{
}

HomePollingThread::~HomePollingThread()
{
    Stop();
}

bool HomePollingThread::IsAnyRunning()
{
    return g_pollingRunning.load();
}

bool HomePollingThread::Running()
{
    return g_pollingRunning.load();
}

uint32_t HomePollingThread::Start()
{
    // The order matters: an object that already has a thread returns before touching the flag, and
    // the exchange lets just one of several objects claim it.
    if (m_thread.joinable() || g_pollingRunning.exchange(true)) {
        return kPollingThreadNotCreated;
    }
    // Drops the signal left by an earlier Stop, which could otherwise cut the first wait short.
    m_wake.Reset();
    try {
        m_thread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        // Gives the claim back, or no later Start could succeed.
        g_pollingRunning = false;
        return kPollingThreadNotCreated;
    }
    return 0;
}

void HomePollingThread::Stop()
{
    // An object that started nothing must not clear the flag, which may belong to another object's
    // thread.
    if (!m_thread.joinable()) {
        return;
    }
    // Cleared before the thread ends, and only here: a later start's flag is never cleared by an old
    // thread.
    g_pollingRunning = false;
    m_wake.Signal();
    m_thread.join();
}

void HomePollingThread::Run()
{
    CStopWatch stopWatch(m_clock.Ticks());
    while (Running()) {
        stopWatch.Start();
        CSensorReadingForAnInstance reading;
        const bool read = m_cycle.ReadCycle(reading);
        if (!Running()) {
            break; // stopped during the read: cached, but no longer shown
        }
        if (read) {
            m_cycle.PostToViews(reading);
        }
        if (!Running()) {
            break;
        }
        stopWatch.Stop();
        const uint32_t wait = PollWaitMs(m_cycle.PollIntervalSeconds(), stopWatch.GetElapsedMs());
        if (!Running()) {
            break;
        }
        // An interval of 0 s gives no wait, and the next cycle follows at once.
        if (wait != 0) {
            m_clock.WaitForWake(m_wake, wait);
        }
    }
}
