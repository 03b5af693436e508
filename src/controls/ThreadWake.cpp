#include "controls/ThreadWake.h"

ThreadWake::ThreadWake(std::function<void()> handler) : m_handler(std::move(handler)) {}

void ThreadWake::Wake()
{
    QMetaObject::invokeMethod(this, "OnWoken", Qt::QueuedConnection);
}

void ThreadWake::OnWoken()
{
    m_handler();
}
