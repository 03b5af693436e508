#pragma once
// Progress and cancel of one long operation, shared between the worker that runs it and the thread
// that watches it: the worker advances the count and checks IsCancelled; a progress dialog reads the
// total and count and calls SetCancel(1). Every call is one locked step; the stopwatch has a lock of
// its own and no call holds both.

#include "foundation/CStopWatch.h"

#include <cstdint>
#include <mutex>

class CProgressStatus
{
public:
    explicit CProgressStatus(TickSource ticks = {}) : m_stopWatch(std::move(ticks)) {}
    CProgressStatus(const CProgressStatus&) = delete;
    CProgressStatus& operator=(const CProgressStatus&) = delete;

    void SetCancel(uint32_t cancel); // 1 asks the running operation to stop
    uint32_t GetCancel() const;
    bool IsCancelled() const;

    // Clears cancel, total, count and both status words, then stops the stopwatch (a running
    // measurement is completed and counted).
    void Reset();

    void SetTotal(uint32_t total); // and the count back to 0
    uint32_t GetTotal() const;
    void SetCount(uint32_t count);
    uint32_t IncrementCount(); // the new count
    uint32_t GetCount() const;
    // The total and the count of one moment, for a watcher (two calls could straddle a restart).
    void GetProgress(uint32_t& total, uint32_t& count) const;

    // Two words kept for the owner of the operation.
    void SetStatus(uint32_t first, uint32_t second);
    void GetStatus(uint32_t& first, uint32_t& second) const;

    CStopWatch& GetStopWatch() { return m_stopWatch; }
    const CStopWatch& GetStopWatch() const { return m_stopWatch; }

private:
    CStopWatch m_stopWatch;
    mutable std::mutex m_lock;
    uint32_t m_status1 = 0;
    uint32_t m_status2 = 0;
    uint32_t m_cancel = 0;
    uint32_t m_total = 0;
    uint32_t m_count = 0;
};
