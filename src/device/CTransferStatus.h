#pragma once
// Progress of one running file transfer of a device: the worker sets sizes and stage, a progress dialog
// reads them from another thread. Every call is one locked step; the status lock is always taken
// before the stopwatch's own lock, never the other way round.

#include "foundation/CStopWatch.h"

#include <cstdint>
#include <mutex>

class CTransferStatus
{
public:
    explicit CTransferStatus(TickSource ticks = {}) : m_clock(std::move(ticks)) {}
    CTransferStatus(const CTransferStatus&) = delete;
    CTransferStatus& operator=(const CTransferStatus&) = delete;

    // Percent, sizes and stage back to 0; the clock starts now.
    void Start();
    void SetTotalBytes(uint32_t totalBytes);
    // Percent follows: bytes done of the total, rounded; 0 while the total is 0.
    void SetBytesDone(uint32_t bytesDone);
    // The stage of the running transfer (1 starting .. 4 data), or its result code once it ended.
    void SetStage(uint32_t stage);

    // Seconds left is what the bytes still to come take at the rate so far: 0 while no time has passed
    // or no byte is done (no rate yet). Returns 0.
    uint32_t GetProgress(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone, double& secondsLeft,
                         uint32_t& stage) const;
    uint32_t GetStage() const;

private:
    mutable std::mutex m_lock;
    CStopWatch m_clock;
    uint16_t m_percent = 0;
    uint32_t m_totalBytes = 0;
    uint32_t m_bytesDone = 0;
    uint32_t m_stage = 0;
};
