#pragma once
// The control units (device types 0x8000 to 0x8002): pressure 1 and temperature 2 of the sensor of port
// 1, reached through GetSensorInterface only. A control unit takes no log set-up.

#include "families/CSensorFamilyComm.h"

#include <memory>

namespace TWSystem {

class CQuenbyComm : public CSensorFamilyComm<ISensor_PressureTemp, kQuenbyTag>
{
public:
    explicit CQuenbyComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsQuenbyComm(const CDeviceComm* device) { return HasFamilyTag(device, kQuenbyTag); }
    std::shared_ptr<CQuenbyComm> AsQuenbyComm() override { return Self<CQuenbyComm>(kQuenbyTag); }

    using CSensorFamilyComm::FillLogMetaTags;
    // kFailure, adding nothing: no log set-up can be written to a control unit.
    uint32_t FillLogMetaTags(CTWLogFileCfg& cfg) override;
};

} // namespace TWSystem
