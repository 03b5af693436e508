#pragma once
// Wakes a handler on the thread its waker was made on, from any thread: how a worker tells the
// user-interface thread that something waits there for it. A wake carries nothing: the worker only
// signals an event descriptor, which that thread's event loop watches, so no Qt object is made or
// queued on the worker and the race checker sees the hand-over itself (Qt's event queue is locked
// where it cannot see). What the worker hands over it keeps under a lock of its own, which the
// handler takes.
//
//     ThreadWake m_wake{[this] { TakeWhatWaits(); }};   // made on the user-interface thread
//     m_wake.Wake();                                     // any thread, after leaving the data under the lock

#include "platform/WakeEvent.h"

#include <QObject>
#include <QSocketNotifier>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class ThreadWake : public QObject
{
    Q_OBJECT

public:
    explicit ThreadWake(std::function<void()> handler);

    // Any thread. The handler runs once for each wake, on the waker's thread and never within Wake;
    // wakes still queued when the waker goes are dropped.
    void Wake();

private:
    void OnWoken();

    const std::function<void()> m_handler;
    platform::WakeEvent m_event;
    std::optional<QSocketNotifier> m_notifier; // after the event: lets go of its descriptor first
};

// Items handed from any thread to the thread the hand-over was made on, taken there one at a time in
// the order given: each is left under the hand-over's own lock before the wake and taken under it.
template <class T>
class ThreadHandOver
{
public:
    explicit ThreadHandOver(std::function<void(T)> take) : m_take(std::move(take)) {}

    // Any thread.
    void Give(T item)
    {
        {
            const std::lock_guard lock(m_lock);
            m_items.push_back(std::move(item));
        }
        m_wake.Wake();
    }

    // The items not taken yet, which the handler then never sees. Any thread.
    std::deque<T> TakeAll()
    {
        const std::lock_guard lock(m_lock);
        return std::exchange(m_items, {});
    }

private:
    void TakeEach()
    {
        for (;;) {
            std::optional<T> item;
            {
                const std::lock_guard lock(m_lock);
                if (m_items.empty()) {
                    return;
                }
                item.emplace(std::move(m_items.front()));
                m_items.pop_front();
            }
            m_take(std::move(*item));
        }
    }

    const std::function<void(T)> m_take;
    std::mutex m_lock;
    std::deque<T> m_items;
    ThreadWake m_wake{[this] { TakeEach(); }}; // last: gone first, so no handler runs on what went
};
