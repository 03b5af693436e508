#pragma once
// A millisecond clock that only moves when something sleeps on it, so code that waits runs in zero
// time. Safe to share between threads.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class FakeClock
{
public:
    uint32_t Now() const { return m_now.load(); }
    void Advance(uint32_t ms) { m_now.fetch_add(ms); }
    void Sleep(uint32_t ms)
    {
        {
            std::lock_guard guard(m_lock);
            m_sleeps.push_back(ms);
        }
        Advance(ms);
    }
    std::vector<uint32_t> Sleeps() const
    {
        std::lock_guard guard(m_lock);
        return m_sleeps;
    }
    void ClearSleeps()
    {
        std::lock_guard guard(m_lock);
        m_sleeps.clear();
    }

    std::function<uint32_t()> Ticks()
    {
        return [this] { return Now(); };
    }
    std::function<void(uint32_t)> Sleeper()
    {
        return [this](uint32_t ms) { Sleep(ms); };
    }

private:
    std::atomic<uint32_t> m_now{1000};
    mutable std::mutex m_lock;
    std::vector<uint32_t> m_sleeps;
};
