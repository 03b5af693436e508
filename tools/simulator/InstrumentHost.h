#pragma once
// One instrument with its fault plan, shared by the servers that put it on a line. Every
// transaction runs under the host's lock, so a test may look at the instrument at any time
// and wait for a number of transactions without sleeping.

#include "Clock.h"
#include "FaultPlan.h"
#include "FrameInstrument.h"
#include "Instrument.h"
#include "TelemetryLink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace velsim {

class InstrumentHost
{
public:
    explicit InstrumentHost(const IClock& clock) : m_instrument(clock) {}

    bool Install(const InstrumentDescription& desc, std::string& error)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_instrument.Install(desc, error);
    }

    FaultPlan& Faults() { return m_faults; }

    // Puts a telemetry link in front of the instrument: it then answers only after a login.
    void EnableLink(const std::string& password)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_link.Enable(password);
    }
    // Calls f(const TelemetryLink&) under the lock.
    template <typename F> auto WithLink(F&& f) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_link);
    }

    // Runs one request frame through the instrument.
    FrameAnswer Transact(Framing framing, const Bytes& frame);

    // Calls f(Instrument&) under the lock.
    template <typename F> auto With(F&& f)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return f(m_instrument);
    }

    // Frames handled so far (every frame taken from the line, answered or not).
    uint64_t Frames() const;
    // Waits until at least n frames were handled; false on time-out.
    bool WaitForFrames(uint64_t n, std::chrono::milliseconds timeout) const;

private:
    // True when the link took the frame (answer filled, or none while logged out).
    bool LinkTransact(Framing framing, const Bytes& frame, FrameAnswer& answer);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    Instrument m_instrument;
    FaultPlan m_faults;
    TelemetryLink m_link;
    uint64_t m_frames = 0;
};

} // namespace velsim
