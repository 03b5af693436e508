#pragma once
// The instrument at frame level: request frame in, answer frame out, with the faults of the
// plan applied. Tests use it directly; the servers put it behind a pty or a socket.

#include "FaultPlan.h"
#include "Framing.h"
#include "Instrument.h"
#include "ModbusSlave.h"

#include <optional>

namespace velsim {

struct FrameAnswer
{
    Bytes bytes;                     // empty: no answer goes out
    uint32_t delayMs = 0;            // wait before the first byte
    std::optional<size_t> dropAfter; // send only this many bytes, then drop the line
};

class FrameInstrument
{
public:
    FrameInstrument(Instrument& instrument, Framing framing, FaultPlan* faults = nullptr);

    FrameAnswer Transact(const Bytes& requestFrame);
    Framing GetFraming() const { return m_framing; }

private:
    void SpoilChecksum(Bytes& frame) const;

    Instrument& m_instrument;
    ModbusSlave m_slave;
    Framing m_framing;
    FaultPlan* m_faults;
};

} // namespace velsim
