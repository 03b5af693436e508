#pragma once
// The optical dissolved-oxygen probes (device types 12, 19, 20, 24, 31). Their view's operations come
// with the probe's own set-up; for now it answers the view's defaults.

#include "families/CFamilyDeviceComm.h"
#include "families/ISensor_Interface.h"

#include <memory>

namespace TWSystem {

class CZephalComm : public CFamilyDeviceComm, public ISensor_Zephal
{
public:
    explicit CZephalComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsZephalComm(const CDeviceComm* device) { return HasFamilyTag(device, kZephalTag); }
    std::shared_ptr<CZephalComm> AsZephalComm() override { return Self<CZephalComm>(kZephalTag); }
    ISensor_Zephal* GetZephalInterface() override { return this; }

    using CFamilyDeviceComm::FillLogMetaTags;
    uint32_t FillLogMetaTags(CTWLogFileCfg* cfg) override;

protected:
    ISensor_Interface* GetOwnSensorInterface() override { return this; }
};

} // namespace TWSystem
