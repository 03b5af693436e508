/*
 * Signals add one to an eventfd counter, which poll reports as readable until Reset reads it back
 * to zero.
 */
#include "platform/WakeEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

// Non-blocking, so Reset without a signal returns 0 at once.
WakeEvent::WakeEvent() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeEvent::~WakeEvent()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void WakeEvent::Signal()
{
    const uint64_t one = 1;
    if (m_fd >= 0) {
        (void)!::write(m_fd, &one, sizeof one);
    }
}

uint64_t WakeEvent::Reset()
{
    uint64_t count = 0;
    if (m_fd >= 0 && ::read(m_fd, &count, sizeof count) != sizeof count) {
        count = 0;
    }
    return count;
}

} // namespace platform
