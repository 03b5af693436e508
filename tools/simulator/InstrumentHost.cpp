#include "InstrumentHost.h"

namespace velsim {

FrameAnswer InstrumentHost::Transact(Framing framing, const Bytes& frame)
{
    FrameAnswer answer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        FrameInstrument fi(m_instrument, framing, &m_faults);
        answer = fi.Transact(frame);
        ++m_frames;
    }
    m_changed.notify_all();
    return answer;
}

uint64_t InstrumentHost::Frames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

bool InstrumentHost::WaitForFrames(uint64_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_frames >= n; });
}

} // namespace velsim
