#pragma once
// The optical dissolved-oxygen probes (device types 12, 19, 20, 24, 31): the DO operation list over
// the probe's own registers 40118 to 40140 with the sensor of port 1, and the current-loop sample
// interval of the probes that have a current loop.

#include "families/CFamilyDeviceComm.h"
#include "families/CZephalSensorView.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

class CZephalComm : public CFamilyDeviceComm, public CZephalSensorView
{
public:
    explicit CZephalComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsZephalComm(const CDeviceComm* device) { return HasFamilyTag(device, kZephalTag); }
    std::shared_ptr<CZephalComm> AsZephalComm() override { return Self<CZephalComm>(kZephalTag); }
    ISensor_Zephal* GetZephalInterface() override { return this; }

    using CFamilyDeviceComm::FillLogMetaTags;
    // The view's meta-tag slot is not served; the device's own stays the frame's.
    uint32_t FillLogMetaTags(CTWLogFileCfg* cfg) override;

    // The device serial number of the identification record.
    uint32_t GetZephalSensorSerialNumber() override { return DeviceSerialNumber(); }
    // 1 when the sensor's next factory calibration date can be read.
    uint32_t IsSensorPresent() override;

    // Seconds between current-loop samples (register 47002, 500 ms time-out); the probe without a
    // current loop (type 19) answers 0 without a transaction.
    uint32_t SetCurrentLoopSampleInterval(uint16_t seconds);

protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }
    const char16_t* TracePrefix() const override { return u"Zephal Device: "; }

    CDeviceComm* ZephalDevice() const override { return const_cast<CZephalComm*>(this); }
    uint16_t ZephalPort() const override { return 1; }
    uint32_t CheckZephalObject() const override
    {
        return HasFamilyTag(this, kZephalTag) ? 0 : kDevInvalidObject;
    }
    uint32_t ReadStoredValue(Value which, float& value) override;
    uint32_t WriteStoredValue(Value which, float value) override;

private:
    uint16_t m_currentLoopIntervalRegister = 47002;
};

} // namespace TWSystem
