#pragma once
// The barometric loggers (device types 3, 9, 17): pressure 1 and temperature 2 of the sensor of port 1;
// the pressure set-up operations are not theirs.

#include "families/CSensorFamilyComm.h"

#include <memory>

namespace TWSystem {

class CBrannocComm : public CSensorFamilyComm<ISensor_PressureTemp, kBrannocTag>
{
public:
    explicit CBrannocComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsBrannocComm(const CDeviceComm* device) { return HasFamilyTag(device, kBrannocTag); }
    std::shared_ptr<CBrannocComm> AsBrannocComm() override { return Self<CBrannocComm>(kBrannocTag); }
    ISensor_PressureTemp* GetPressureTempInterface() override { return this; }

    using CSensorFamilyComm::FillLogMetaTags;
    // The frame's tags and the two counters (each only when it can be read).
    uint32_t FillLogMetaTags(CTWLogFileCfg& cfg) override;
};

} // namespace TWSystem
