/*
 * Computes the pause between polling cycles and the time since polling began.
 */
#include "ui/home/HomePollTiming.h"

#include "foundation/CalendarTime.h"

#include <cmath>

uint32_t PollWaitMs(uint32_t intervalSeconds, uint32_t cycleMs)
{
    // Widened before multiplying, as 4294968 s in milliseconds no longer fits 32 bits.
    const uint64_t interval = uint64_t(intervalSeconds) * 1000;
    // With 5 s, a 1200 ms cycle leaves 3800 ms, a 6000 ms cycle the full 5000.
    const uint64_t wait = interval > cycleMs ? interval - cycleMs : interval;
    return wait > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(wait);
}

double ElapsedWholeSeconds(const SYSTEMTIME& start, const SYSTEMTIME& now)
{
    // File times count 100 ns, so the difference is exact.
    const int64_t span = static_cast<int64_t>(SystemTimeToFileTime64(now) - SystemTimeToFileTime64(start));
    const double seconds = static_cast<double>(span) / 1e7;
    // 2.5 becomes 3 and -2.5 becomes -3.
    return std::trunc(seconds + (seconds >= 0 ? 0.5 : -0.5));
}
