#pragma once
// A manual-reset event that poll() can wait on beside other descriptors (an eventfd): a thread blocked
// on a line wakes when another thread signals it.

#include <cstdint>

namespace platform {

class WakeEvent
{
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    // -1 when the system gave no event; Signal and Reset then do nothing.
    int Fd() const { return m_fd; }
    void Signal();
    // How often it was signalled since the last reset.
    uint64_t Reset();

private:
    int m_fd;
};

} // namespace platform
