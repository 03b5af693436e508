#pragma once
// A line clock that moves only when the line waits: a sleep moves it on at once, and a read on a line in
// memory (SimMemoryLine) moves it to the next answer's arrival or to the read's deadline. What a line does
// then depends on line time alone, whatever the machine's load, and a wait costs no real time. Put it in
// place with ScopedLineClock. Any thread may use it.

#include "foundation/LineClock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class SteppedLineClock : public ILineClock
{
public:
    uint64_t NowUs() const override { return m_us.load(); }
    uint32_t NowMs() const { return static_cast<uint32_t>(NowUs() / 1000); }

    void SleepUs(uint64_t us) override
    {
        const uint64_t now = m_us.fetch_add(us) + us;
        std::function<void(uint64_t)> moved;
        {
            std::lock_guard guard(m_lock);
            moved = m_moved;
        }
        if (moved) {
            moved(now);
        }
    }

    // Moves the clock on to `us`; a time already passed leaves it as it is.
    void AdvanceTo(uint64_t us)
    {
        uint64_t now = m_us.load();
        while (now < us && !m_us.compare_exchange_weak(now, us)) {
        }
    }

    // Told the new time after each sleep (not after AdvanceTo), on the sleeper's thread: a line in memory
    // lets its instrument catch up.
    void OnSleep(std::function<void(uint64_t nowUs)> moved)
    {
        std::lock_guard guard(m_lock);
        m_moved = std::move(moved);
    }

private:
    std::atomic<uint64_t> m_us{1'000'000'000};
    std::mutex m_lock;
    std::function<void(uint64_t)> m_moved;
};
