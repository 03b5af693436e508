/*
 * Sends every time reading and sleep through one shared atomic pointer, where null means the
 * machine's steady clock. ScopedLineClock swaps the pointer and later restores the former value,
 * so nested scopes must end in reverse order.
 */
#include "foundation/LineClock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

class MachineClock : public ILineClock
{
public:
    uint64_t NowUs() const override
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    }
    void SleepUs(uint64_t us) override { std::this_thread::sleep_for(std::chrono::microseconds(us)); }
};

MachineClock& Machine()
{
    static MachineClock machine;
    return machine;
}

std::atomic<ILineClock*>& Installed()
{
    static std::atomic<ILineClock*> installed{nullptr};
    return installed;
}

ILineClock& Current()
{
    ILineClock* clock = Installed().load();
    return clock ? *clock : Machine();
}

} // namespace

namespace LineClock {

uint64_t NowUs()
{
    return Current().NowUs();
}

uint32_t NowMs()
{
    // Divided in 64 bits before the cut, so the count runs through all 2^32 values, about 49.7
    // days.
    return static_cast<uint32_t>(NowUs() / 1000);
}

void SleepUs(uint64_t us)
{
    if (us > 0) {
        Current().SleepUs(us);
    }
}

void SleepMs(uint32_t ms)
{
    // Widened before the product: 5000000 ms are 5000000000 us, more than 32 bits hold.
    SleepUs(uint64_t{ms} * 1000);
}

TickSource Ticks()
{
    return [] { return NowMs(); };
}

} // namespace LineClock

ScopedLineClock::ScopedLineClock(ILineClock& clock) : m_previous(Installed().exchange(&clock)) {}

ScopedLineClock::~ScopedLineClock()
{
    Installed().store(m_previous);
}
