#pragma once
// The level and pressure loggers (device types 1, 2, 4, 6, 8, 15, 16, 30): pressure 1, temperature 2 and
// level 3 of the sensor of port 1, with their set-up registers from 40100.

#include "families/CLevelFamilyComm.h"

#include <memory>

namespace TWSystem {

class CPellixComm : public CLevelFamilyComm<ISensor_PressureTempLevel, kPellixTag>
{
public:
    explicit CPellixComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsPellixComm(const CDeviceComm* device) { return HasFamilyTag(device, kPellixTag); }
    std::shared_ptr<CPellixComm> AsPellixComm() override { return Self<CPellixComm>(kPellixTag); }
    ISensor_PressureTempLevel* GetPressureTempLevelInterface() override { return this; }

protected:
    const char16_t* TracePrefix() const override { return u"Pellix Device: "; }
};

} // namespace TWSystem
