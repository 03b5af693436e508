#pragma once
// A flag and a 32-bit value, each under a lock of its own, through which a worker thread and the
// user interface exchange a state without any other locking. Get and Set are single locked steps.

#include <cstdint>
#include <mutex>

class CLockedFlag
{
public:
    explicit CLockedFlag(bool initial = false) : m_value(initial) {}
    CLockedFlag(const CLockedFlag&) = delete;
    CLockedFlag& operator=(const CLockedFlag&) = delete;

    CLockedFlag& Set(bool value)
    {
        std::lock_guard guard(m_lock);
        m_value = value;
        return *this;
    }

    bool Get() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }

private:
    mutable std::mutex m_lock;
    bool m_value;
};

class CLockedValue
{
public:
    CLockedValue() = default;
    CLockedValue(const CLockedValue&) = delete;
    CLockedValue& operator=(const CLockedValue&) = delete;

    CLockedValue& Set(uint32_t value)
    {
        std::lock_guard guard(m_lock);
        m_value = value;
        return *this;
    }

    uint32_t Get() const
    {
        std::lock_guard guard(m_lock);
        return m_value;
    }

private:
    mutable std::mutex m_lock;
    uint32_t m_value = 0;
};
