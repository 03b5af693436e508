#pragma once
// Shared by the source files of CDeviceComm: the entry guard of its operations and the feature bits of
// the I/O configuration register.

#include "device/CDeviceComm.h"
#include "device/DeviceResultCodes.h"

namespace TWSystem {

inline constexpr uint16_t kIoConfigRegister = 49500;
inline constexpr uint16_t kIoSdi12 = 0x1;
inline constexpr uint16_t kIoAnalogOutput = 0x2;
inline constexpr uint16_t kIoDataLogging = 0x4;

template <typename F> uint32_t CDeviceComm::Guarded(bool needApplication, F&& body)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        if (const uint32_t result = CheckState(needApplication); result != 0) {
            return result;
        }
        return body();
    } catch (...) {
        return kDevUnexpectedException;
    }
}

template <typename F> uint32_t CDeviceComm::Guarded(bool needApplication, F&& body) const
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        if (const uint32_t result = CheckState(needApplication); result != 0) {
            return result;
        }
        return body();
    } catch (...) {
        return kDevUnexpectedException;
    }
}

template <typename F> uint32_t CDeviceComm::RunTransfer(F&& flow, bool needApplication)
{
    return Guarded(needApplication, [&]() -> uint32_t {
        std::lock_guard transferGuard(m_transferLock);
        m_transferActive.Set(true);
        m_transferStatus->Start();
        m_progress.Reset();
        uint32_t result = kDevUnexpectedException;
        try {
            result = flow();
        } catch (...) {
        }
        m_transferStage = 0;
        m_transferStatus->SetStage(result);
        m_transferActive.Set(false);
        return result;
    });
}

// A packet size within what one message of ours may take (20..1024).
uint16_t ClampPacketSize(uint16_t bytes);

// The device time advanced by ms milliseconds in seconds and 1/65536 fractions, saturating at the last
// device time.
CDeviceTime AdvanceDeviceTime(const CDeviceTime& time, uint32_t ms);

} // namespace TWSystem
