#pragma once
// Times operations on a millisecond tick counter and keeps statistics of completed runs. Safe to use
// from several threads; every call is one locked step, the tick source read before it.

#include <cstdint>
#include <functional>
#include <mutex>

// A millisecond tick counter that wraps at 2^32. Elapsed times are differences of ticks, so the wrap
// does no harm as long as one run is shorter than 49 days.
using TickSource = std::function<uint32_t()>;

// Milliseconds of the system's monotonic clock (unaffected by changes of the wall clock).
uint32_t GetTickCountMs();

class CStopWatch
{
public:
    // An empty source uses GetTickCountMs; tests pass a fake to run in zero time.
    explicit CStopWatch(TickSource ticks = {});
    CStopWatch(const CStopWatch& other);            // copies the state, not the lock
    CStopWatch& operator=(const CStopWatch& other); // the same; keeps this watch's tick source
    ~CStopWatch() = default;

    void Start();
    // Completes a run and counts it; does nothing unless running.
    void Stop();
    // Milliseconds from the start to now while running, else to the last stop.
    uint32_t GetElapsedMs() const;
    void Reset();

    bool IsRunning() const;
    uint32_t GetMaximumMs() const;
    uint32_t GetMinimumMs() const; // 0xFFFFFFFF before the first completed run
    double GetTotalMs() const;
    double GetRuns() const;

private:
    struct State
    {
        uint32_t start = 0;
        uint32_t stop = 0;
        uint32_t maximum = 0;
        uint32_t minimum = 0xFFFFFFFF;
        bool running = false;
        double total = 0.0;
        double runs = 0.0;
    };

    uint32_t Now() const;
    uint32_t ElapsedLocked(uint32_t now) const;

    TickSource m_ticks;
    mutable std::mutex m_lock;
    State m_state;
};
