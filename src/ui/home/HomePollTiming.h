#pragma once
// The arithmetic of the polling cycle.

#include "foundation/SystemTypes.h"

#include <cstdint>

// Milliseconds to wait after a cycle: the interval less the cycle's own time when the cycle was
// shorter, else the whole interval.
uint32_t PollWaitMs(uint32_t intervalSeconds, uint32_t cycleMs);
// Whole seconds from start to now (UTC), halves rounded away from zero.
double ElapsedWholeSeconds(const SYSTEMTIME& start, const SYSTEMTIME& now);
