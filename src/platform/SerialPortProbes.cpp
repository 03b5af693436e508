/*
 * Arbitrates, per device path, between background probes and opens the user asked for. Both
 * classes meet in one process-wide map under one mutex: a lease registers its wake event there,
 * and a claim raises a count, signals that event and blocks until the lease is destroyed. A probe
 * must therefore close its port before its lease goes.
 */
#include "platform/SerialPortProbes.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace platform {

namespace {

struct PortUse
{
    // Claims waiting or alive on this path; while above zero, new leases are refused.
    int claims = 0;
    WakeEvent* probe = nullptr; // the wake event of the probe that holds the port
};

// Created on first use and never destroyed: a probe thread may still end after static destruction began.
struct PortUses
{
    std::mutex lock;
    std::condition_variable released;
    std::map<std::string, PortUse> ports;

    void DropIfUnused(std::map<std::string, PortUse>::iterator use)
    {
        if (use->second.claims == 0 && use->second.probe == nullptr) {
            ports.erase(use);
        }
    }
};

PortUses& Uses()
{
    static PortUses* uses = new PortUses;
    return *uses;
}

} // namespace

SerialProbeLease::SerialProbeLease(std::string path, std::stop_token stop)
    : m_path(std::move(path)), m_onStop(std::move(stop), Waker{&m_wake})
{
    PortUses& uses = Uses();
    const std::lock_guard lock(uses.lock);
    const auto use = uses.ports.try_emplace(m_path).first;
    m_held = use->second.claims == 0 && use->second.probe == nullptr;
    if (m_held) {
        use->second.probe = &m_wake;
    }
}

SerialProbeLease::~SerialProbeLease()
{
    if (!m_held) {
        return;
    }
    PortUses& uses = Uses();
    {
        const std::lock_guard lock(uses.lock);
        const auto use = uses.ports.find(m_path);
        // Cleared under the lock before m_wake is destroyed, so a claim can't signal a dead event.
        use->second.probe = nullptr;
        uses.DropIfUnused(use);
    }
    // One condition variable serves all paths, so every waiter is woken and checks its own entry.
    uses.released.notify_all();
}

SerialOpenClaim::SerialOpenClaim(std::string path) : m_path(std::move(path))
{
    PortUses& uses = Uses();
    std::unique_lock lock(uses.lock);
    // The entry stays while it is claimed.
    PortUse& use = uses.ports.try_emplace(m_path).first->second;
    ++use.claims;
    if (use.probe != nullptr) {
        use.probe->Signal();
    }
    uses.released.wait(lock, [&use] { return use.probe == nullptr; });
}

SerialOpenClaim::~SerialOpenClaim()
{
    PortUses& uses = Uses();
    const std::lock_guard lock(uses.lock);
    const auto use = uses.ports.find(m_path);
    --use->second.claims;
    uses.DropIfUnused(use);
}

} // namespace platform
