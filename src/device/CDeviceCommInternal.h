#pragma once
// Shared by the source files of CDeviceComm: the entry guard of its operations.

#include "device/CDeviceComm.h"
#include "device/DeviceResultCodes.h"

namespace TWSystem {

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

// The device time advanced by ms milliseconds in seconds and 1/65536 fractions, saturating at the last
// device time.
CDeviceTime AdvanceDeviceTime(const CDeviceTime& time, uint32_t ms);

} // namespace TWSystem
