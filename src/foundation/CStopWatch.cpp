/*
 * Measures runs between Start and Stop, where Stop adds the finished run to the statistics that
 * the getters read. All of this lives in one State guarded by m_lock, so copying or resetting a
 * watch handles it as a whole.
 */
#include "foundation/CStopWatch.h"

#include <algorithm>
#include <chrono>

uint32_t GetTickCountMs()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    // The cast keeps the low 32 bits, which is what makes the counter wrap.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

CStopWatch::CStopWatch(TickSource ticks) : m_ticks(std::move(ticks)) {}

CStopWatch::CStopWatch(const CStopWatch& other) : m_ticks(other.m_ticks)
{
    // Only the source needs locking, as no other thread can know the new object yet. m_ticks is
    // read without the lock because it does not change after construction.
    std::lock_guard guard(other.m_lock);
    m_state = other.m_state;
}

CStopWatch& CStopWatch::operator=(const CStopWatch& other)
{
    if (this != &other) {
        State state;
        {
            // The state passes through a local so that the two locks are never held together; a =
            // b and b = a on two threads therefore cannot deadlock.
            std::lock_guard guard(other.m_lock);
            state = other.m_state;
        }
        std::lock_guard guard(m_lock);
        m_state = state;
    }
    return *this;
}

uint32_t CStopWatch::Now() const
{
    // Calling an empty std::function would throw.
    return m_ticks ? m_ticks() : GetTickCountMs();
}

uint32_t CStopWatch::ElapsedLocked(uint32_t now) const
{
    const uint32_t end = m_state.running ? now : m_state.stop;
    // The caller must hold m_lock. A start of 0xFFFFFFF0 and an end of 0x10 give 0x20, or 32 ms.
    return end - m_state.start; // unsigned: right across the wrap of the counter
}

// The tick source is read before the lock is taken: it may take locks of its own (a test's clock),
// which are then never taken under this one.
void CStopWatch::Start()
{
    const uint32_t now = Now();
    std::lock_guard guard(m_lock);
    // Starting a running watch again drops the time so far without counting a run.
    m_state.start = m_state.stop = now;
    m_state.running = true;
}

void CStopWatch::Stop()
{
    const uint32_t now = Now();
    std::lock_guard guard(m_lock);
    // Keeps a second Stop from counting the same run twice.
    if (!m_state.running) {
        return;
    }
    m_state.running = false;
    // Must precede ElapsedLocked, which reads stop once running is false.
    m_state.stop = now;
    const uint32_t elapsed = ElapsedLocked(now);
    m_state.total += elapsed;
    m_state.runs += 1;
    m_state.minimum = std::min(m_state.minimum, elapsed);
    m_state.maximum = std::max(m_state.maximum, elapsed);
}

uint32_t CStopWatch::GetElapsedMs() const
{
    const uint32_t now = Now();
    std::lock_guard guard(m_lock);
    return ElapsedLocked(now);
}

void CStopWatch::Reset()
{
    std::lock_guard guard(m_lock);
    // A run in progress is dropped uncounted; the tick source stays.
    m_state = State();
}

bool CStopWatch::IsRunning() const
{
    std::lock_guard guard(m_lock);
    return m_state.running;
}

uint32_t CStopWatch::GetMaximumMs() const
{
    std::lock_guard guard(m_lock);
    return m_state.maximum;
}

uint32_t CStopWatch::GetMinimumMs() const
{
    std::lock_guard guard(m_lock);
    return m_state.minimum;
}

double CStopWatch::GetTotalMs() const
{
    std::lock_guard guard(m_lock);
    return m_state.total;
}

double CStopWatch::GetRuns() const
{
    std::lock_guard guard(m_lock);
    return m_state.runs;
}
