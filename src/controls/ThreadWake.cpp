#include "controls/ThreadWake.h"

ThreadWake::ThreadWake(std::function<void()> handler)
{
    // Made here, on the waker's thread: the queued call holds nothing a worker wrote.
    connect(this, &ThreadWake::Woken, this, std::move(handler), Qt::QueuedConnection);
}

void ThreadWake::Wake()
{
    emit Woken();
}
