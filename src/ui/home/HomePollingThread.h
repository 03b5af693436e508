#pragma once
// The Home panel's polling thread: one cycle per poll interval, measured from cycle start to cycle
// start, until stopped. There is at most one in the process. Start and Stop run on the user-interface
// thread; Stop wakes a waiting thread at once and returns when the thread has ended (after at most its
// current device read). No lock is held across the cycle's read or its wait.

#include "services/HomePollClock.h"
#include "sitedb/SensorReading_s.h"

#include <atomic>
#include <cstdint>
#include <thread>

// What one cycle does, called on the polling thread.
class IHomePollCycle
{
public:
    virtual ~IHomePollCycle() = default;
    // Numbers the reading, reads the sensors into it and caches it; false when there is no reading.
    virtual bool ReadCycle(CSensorReadingForAnInstance& reading) = 0;
    virtual void PostToViews(const CSensorReadingForAnInstance& reading) = 0;
    // Read again at every cycle.
    virtual uint32_t PollIntervalSeconds() = 0;
};

inline constexpr uint32_t kPollingThreadNotCreated = 0x80004005;

class HomePollingThread
{
public:
    HomePollingThread(IHomePollClock& clock, IHomePollCycle& cycle);
    ~HomePollingThread();
    HomePollingThread(const HomePollingThread&) = delete;
    HomePollingThread& operator=(const HomePollingThread&) = delete;

    // True while a polling thread of the process runs.
    static bool IsAnyRunning();
    // 0, or kPollingThreadNotCreated when the thread could not be made (or another one runs).
    uint32_t Start();
    void Stop();

private:
    void Run();

    IHomePollClock& m_clock;
    IHomePollCycle& m_cycle;
    HomeWakeEvent m_wake;
    std::thread m_thread;
};
