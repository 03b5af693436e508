#pragma once
// Who hears from a calibration engine's reading thread: the wizard frame. Post is called on the
// reading thread and only queues the message for the owner's own thread (no widget work there).

#include <cstdint>

// The engine messages (the owner forwards them to its pages).
inline constexpr uint32_t WM_CALDATA_COMMITNOW = 0x411;       // accepted, no further step: commit now
inline constexpr uint32_t WM_CALDATA_NEWREADING = 0x459;      // after every reading cycle
inline constexpr uint32_t WM_CALDATA_ERROR = 0x461;           // the reading thread ends on a failure
inline constexpr uint32_t WM_CALDATA_STEPSTART = 0x46B;       // accepted, the next step begins
inline constexpr uint32_t WM_CALDATA_ENOUGHREADINGS = 0x47F;  // the step holds five collected readings

class ICalDataOwner
{
public:
    virtual void Post(uint32_t message) = 0;

protected:
    ~ICalDataOwner() = default;
};
