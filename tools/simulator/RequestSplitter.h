#pragma once
// Cuts a byte stream from the line into request frames. Serial lines carry no frame marks in RTU,
// so an RTU frame's length follows from its function code; a silence drops a partial frame.

#include "Framing.h"

#include <deque>
#include <memory>

namespace velsim {

class RequestSplitter
{
public:
    virtual ~RequestSplitter() = default;
    // Adds received bytes; complete frames become available through Next.
    virtual void Feed(const uint8_t* data, size_t size) = 0;
    // Takes the next complete frame; false when none is ready.
    virtual bool Next(Bytes& frame) = 0;
    // The line was quiet for a frame gap: a partial frame is discarded (RTU ends an unknown
    // function's frame here instead).
    virtual void OnSilence() = 0;
    virtual bool HasPartial() const = 0;

    static std::unique_ptr<RequestSplitter> Create(Framing f);
};

// RTU request length by function code once enough bytes are there; 0 while unknown yet,
// SIZE_MAX for a function whose length cannot be told (ended by silence).
size_t RtuRequestLength(const uint8_t* data, size_t size);

} // namespace velsim
