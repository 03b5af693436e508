#pragma once
// A polling clock for tests: UTC time and ticks move only when a wait is released, and the ticks also
// move by a set cost per frame the instrument answered, so a cycle's reads take that much time.
// Each wait blocks until the test releases it or a stop signals the event; the test waits for the
// thread to reach its n-th wait instead of sleeping.

#include "foundation/CalendarTime.h"
#include "services/HomePollClock.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class FakeHomePollClock : public IHomePollClock
{
public:
    explicit FakeHomePollClock(int64_t startUnixSeconds) : m_startSeconds(startUnixSeconds) {}

    // Ticks added per frame the instrument handled (frames() counts them).
    void CostPerFrame(uint32_t ms, std::function<uint64_t()> frames)
    {
        std::lock_guard guard(m_lock);
        m_costPerFrame = ms;
        m_frames = std::move(frames);
    }

    SYSTEMTIME NowUtc() override
    {
        std::lock_guard guard(m_lock);
        return UnixTimeToSystemTime(m_startSeconds + int64_t(m_ms / 1000), static_cast<uint16_t>(m_ms % 1000));
    }
    TickSource Ticks() override
    {
        return [this] {
            std::lock_guard guard(m_lock);
            return static_cast<uint32_t>(m_ms + (m_frames ? m_frames() * m_costPerFrame : 0));
        };
    }
    bool WaitForWake(HomeWakeEvent& event, uint32_t ms) override
    {
        size_t index = 0;
        {
            std::lock_guard guard(m_lock);
            m_waits.push_back(ms);
            index = m_waits.size();
            m_event = &event;
        }
        m_changed.notify_all();
        const bool signalled = event.WaitUntil([&] {
            std::lock_guard guard(m_lock);
            return m_released >= index;
        });
        std::lock_guard guard(m_lock);
        m_event = nullptr;
        if (!signalled) {
            m_ms += ms;
        }
        return signalled;
    }

    // Blocks until the thread has entered its n-th wait (false after a generous limit: a hang).
    bool WaitForWaits(size_t n)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] { return m_waits.size() >= n; });
    }
    // Ends the current wait as if its time had passed.
    void ReleaseWait()
    {
        HomeWakeEvent* event = nullptr;
        {
            std::lock_guard guard(m_lock);
            ++m_released;
            event = m_event;
        }
        if (event) {
            event->Nudge();
        }
    }
    std::vector<uint32_t> Waits() const
    {
        std::lock_guard guard(m_lock);
        return m_waits;
    }
    void Advance(uint32_t ms)
    {
        std::lock_guard guard(m_lock);
        m_ms += ms;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    int64_t m_startSeconds;
    uint64_t m_ms = 0;
    uint32_t m_costPerFrame = 0;
    std::function<uint64_t()> m_frames;
    std::vector<uint32_t> m_waits;
    size_t m_released = 0;
    HomeWakeEvent* m_event = nullptr;
};
