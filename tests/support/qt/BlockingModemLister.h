#pragma once
// Stands for the serial-line modem probe of the modem lists: on the worker it blocks until the test
// releases it with the names to give, or until the probe is stopped. It notes every call, whether one
// came on the user-interface thread (that call returns at once instead of blocking the test) and
// whether a stop ended the wait. Installed for its lifetime.

#include "ui/preferences/ModemListProbe.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

class BlockingModemLister
{
public:
    BlockingModemLister()
        : m_uiThread(std::this_thread::get_id()),
          m_previous(ModemListProbe::SetLister(
              [this](CDynArray<CWideString>& names, std::stop_token stop) { return List(names, stop); }))
    {
    }
    ~BlockingModemLister() { ModemListProbe::SetLister(std::move(m_previous)); }
    BlockingModemLister(const BlockingModemLister&) = delete;
    BlockingModemLister& operator=(const BlockingModemLister&) = delete;

    void Release(std::vector<CWideString> names)
    {
        std::lock_guard lock(m_lock);
        m_names = std::move(names);
        m_released = true;
        m_changed.notify_all();
    }
    // True once a probe waits inside the lister (false when none came within a generous bound).
    bool WaitUntilEntered()
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_waiting; });
    }

    int Calls() const
    {
        std::lock_guard lock(m_lock);
        return m_calls;
    }
    bool CalledOnUiThread() const
    {
        std::lock_guard lock(m_lock);
        return m_calledOnUiThread;
    }
    bool EndedByStop() const
    {
        std::lock_guard lock(m_lock);
        return m_endedByStop;
    }
    int Returns() const
    {
        std::lock_guard lock(m_lock);
        return m_returns;
    }

private:
    uint32_t List(CDynArray<CWideString>& names, std::stop_token stop)
    {
        std::unique_lock lock(m_lock);
        ++m_calls;
        if (std::this_thread::get_id() == m_uiThread) {
            m_calledOnUiThread = true;
            ++m_returns;
            return 0;
        }
        m_waiting = true;
        m_changed.notify_all();
        const bool released = m_changed.wait(lock, stop, [this] { return m_released; });
        m_waiting = false;
        m_endedByStop = !released;
        if (released) {
            for (const CWideString& name : m_names) {
                names.Add(name);
            }
        }
        ++m_returns;
        return 0;
    }

    const std::thread::id m_uiThread;
    mutable std::mutex m_lock;
    std::condition_variable_any m_changed;
    std::vector<CWideString> m_names;
    bool m_released = false;
    bool m_waiting = false;
    bool m_endedByStop = false;
    bool m_calledOnUiThread = false;
    int m_calls = 0;
    int m_returns = 0;
    ModemListProbe::Lister m_previous;
};
