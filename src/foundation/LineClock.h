#pragma once
// The time an instrument line runs on. Every wait of the channel, the transports and the device objects
// on a line (read time-outs, the gaps between frames, busy and retry delays, the quiet-line and
// late-answer windows) reads its clock and sleeps here. It is the machine's monotonic clock unless a
// ScopedLineClock puts another in place: a test's clock on which a wait costs no real time, so that
// what a line does is the same on a quiet and on a loaded machine.

#include "foundation/CStopWatch.h"

#include <cstdint>

class ILineClock
{
public:
    virtual ~ILineClock() = default;
    // Microseconds since an arbitrary start; never goes back. Any thread may call it.
    virtual uint64_t NowUs() const = 0;
    // Returns once `us` microseconds of line time have passed.
    virtual void SleepUs(uint64_t us) = 0;
};

namespace LineClock {

uint64_t NowUs();
// Milliseconds that wrap at 2^32, as a tick counter does.
uint32_t NowMs();
void SleepUs(uint64_t us);
void SleepMs(uint32_t ms);
// A tick source on the line's clock (read at every tick, so a clock put in place later counts).
TickSource Ticks();

} // namespace LineClock

// Puts a clock in place of the machine's for as long as it lives; the one before comes back after.
// Made and ended while no line waits (a test's set-up and tear-down).
class ScopedLineClock
{
public:
    explicit ScopedLineClock(ILineClock& clock);
    ~ScopedLineClock();
    ScopedLineClock(const ScopedLineClock&) = delete;
    ScopedLineClock& operator=(const ScopedLineClock&) = delete;

private:
    ILineClock* m_previous;
};
