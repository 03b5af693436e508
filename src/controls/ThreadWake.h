#pragma once
// Wakes a handler on the thread its waker was made on, from any thread: how a worker tells the
// user-interface thread that something waits there for it. A wake carries nothing: it is a queued
// call by name of a slot without arguments, to the waker, no widget, so no code of ours looks into
// the event that brings it. What the worker hands over it keeps under a lock of its own, which the
// handler takes; the race checker sees that lock, not the ones inside Qt's event queue.
//
//     ThreadWake m_wake{[this] { TakeWhatWaits(); }};   // made on the user-interface thread
//     m_wake.Wake();                                     // any thread, after leaving the data under the lock

#include <QObject>

#include <functional>

class ThreadWake : public QObject
{
    Q_OBJECT

public:
    explicit ThreadWake(std::function<void()> handler);

    // Any thread. The handler runs once for each wake, on the waker's thread and never within Wake;
    // wakes still queued when the waker goes are dropped.
    void Wake();

private slots:
    void OnWoken();

private:
    const std::function<void()> m_handler;
};
