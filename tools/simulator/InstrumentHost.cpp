/*
 * Offers each request frame to the telemetry link first and runs what the link leaves through a
 * FrameInstrument made for that one call, then counts the frame whichever path it took and wakes
 * those waiting on the count.
 */
#include "InstrumentHost.h"

namespace velsim {

FrameAnswer InstrumentHost::Transact(Framing framing, const Bytes& frame)
{
    FrameAnswer answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!LinkTransact(framing, frame, answer)) {
            FrameInstrument fi(m_instrument, framing, &m_faults);
            answer = fi.Transact(frame);
        }
        ++m_frames;
    }
    // Notified after the lock is released, so a woken waiter can take the mutex at once.
    m_changed.notify_all();
    return answer;
}

bool InstrumentHost::LinkTransact(Framing framing, const Bytes& frame, FrameAnswer& answer)
{
    if (!m_link.Enabled()) {
        return false;
    }
    Adu request;
    if (DecodeFrame(framing, frame, request) != DecodeStatus::Ok) {
        return false;
    }
    if (request.unit == kLinkAddress) {
        Adu reply;
        reply.unit = request.unit;
        reply.transactionId = request.transactionId;
        reply.pdu = m_link.Respond(request.pdu);
        answer.bytes = EncodeFrame(framing, reply);
        return true;
    }
    // Nothing reaches the instrument before a login.
    return !m_link.LoggedIn();
}

uint64_t InstrumentHost::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool InstrumentHost::WaitForFrames(uint64_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The count is tested before sleeping, so frames handled before the call are not missed.
    return m_changed.wait_for(lock, timeout, [&] { return m_frames >= n; });
}

} // namespace velsim
