/*
 * Runs the handler on the waker's own thread: Wake signals the event, the notifier sees it
 * readable there, and OnWoken makes up the count.
 */
#include "controls/ThreadWake.h"

ThreadWake::ThreadWake(std::function<void()> handler) : m_handler(std::move(handler))
{
    if (m_event.Fd() >= 0) {
        m_notifier.emplace(m_event.Fd(), QSocketNotifier::Read);
        connect(&*m_notifier, &QSocketNotifier::activated, this, &ThreadWake::OnWoken);
    }
}

void ThreadWake::Wake()
{
    if (m_notifier) {
        m_event.Signal();
    } else {
        // No event from the system: Qt's queue carries the wake instead.
        QMetaObject::invokeMethod(this, &ThreadWake::OnWoken, Qt::QueuedConnection);
    }
}

void ThreadWake::OnWoken()
{
    // Several signals can arrive as one activation.
    const uint64_t wakes = m_notifier ? m_event.Reset() : 1;
    for (uint64_t i = 0; i < wakes; ++i) {
        m_handler();
    }
}
