/*
 * A mutex-guarded flag and a condition variable make the wake event, and the system clock supplies
 * the times. A signal sent before a wait stays pending until a wait or Reset clears it.
 */
#include "services/HomePollClock.h"

#include "foundation/CalendarTime.h"

#include <chrono>

void HomeWakeEvent::Signal()
{
    std::lock_guard guard(m_lock);
    m_signalled = true;
    m_changed.notify_all();
}

void HomeWakeEvent::Reset()
{
    std::lock_guard guard(m_lock);
    m_signalled = false;
}

bool HomeWakeEvent::WaitFor(uint32_t ms)
{
    std::unique_lock lock(m_lock);
    // The predicate keeps a spurious wake-up or a Nudge from ending the wait early.
    const bool signalled = m_changed.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_signalled; });
    m_signalled = false;
    return signalled;
}

// released() runs with m_lock held, so it must not call back into this event.
bool HomeWakeEvent::WaitUntil(const std::function<bool()>& released)
{
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return m_signalled || released(); });
    const bool signalled = m_signalled;
    m_signalled = false;
    return signalled;
}

// Taking the lock keeps the notification from falling between a waiter's check and its sleep.
void HomeWakeEvent::Nudge()
{
    std::lock_guard guard(m_lock);
    m_changed.notify_all();
}

SYSTEMTIME SystemHomePollClock::NowUtc()
{
    const auto now = std::chrono::system_clock::now();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    return UnixTimeToSystemTime(ms / 1000, static_cast<uint16_t>(ms % 1000));
}

TickSource SystemHomePollClock::Ticks()
{
    return GetTickCountMs;
}

bool SystemHomePollClock::WaitForWake(HomeWakeEvent& event, uint32_t ms)
{
    return event.WaitFor(ms);
}
