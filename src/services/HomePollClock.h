#pragma once
// The time of the Home polling: the UTC clock of the readings, the millisecond ticks that time a
// cycle and the wait between cycles. The program uses the system's; tests hand in one that runs in
// zero time. Any thread may call.

#include "foundation/CStopWatch.h"
#include "foundation/SystemTypes.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

// An auto-reset event: a signal ends one wait (the current or the next).
class HomeWakeEvent
{
public:
    void Signal();
    void Reset();
    // True when signalled within the time (the signal is then consumed).
    bool WaitFor(uint32_t ms);
    // Waits until signalled (true, consumed) or until released() holds (false). Nudge makes a waiter
    // check released() again.
    bool WaitUntil(const std::function<bool()>& released);
    void Nudge();

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_signalled = false;
};

class IHomePollClock
{
public:
    virtual ~IHomePollClock() = default;
    virtual SYSTEMTIME NowUtc() = 0;
    virtual TickSource Ticks() = 0;
    // Waits up to ms for the event; true when the event ended the wait.
    virtual bool WaitForWake(HomeWakeEvent& event, uint32_t ms) = 0;
};

class SystemHomePollClock : public IHomePollClock
{
public:
    SYSTEMTIME NowUtc() override;
    TickSource Ticks() override;
    bool WaitForWake(HomeWakeEvent& event, uint32_t ms) override;
};
