#pragma once
// The multiparameter sondes (device types 5 and 10): conductivity with, on the type-5 sonde, pressure,
// temperature and level of the sensor of port 1; set-up registers from 40120 and the dynamic specific
// gravity at 40154. The conductivity operations keep the view's defaults for now.

#include "families/CLevelFamilyComm.h"

#include <array>
#include <cstdint>
#include <memory>

namespace TWSystem {

class COvrinComm : public CLevelFamilyComm<ISensor_ConductivityPTL, kOvrinTag>
{
public:
    explicit COvrinComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});

    static bool IsOvrinComm(const CDeviceComm* device) { return HasFamilyTag(device, kOvrinTag); }
    std::shared_ptr<COvrinComm> AsOvrinComm() override { return Self<COvrinComm>(kOvrinTag); }
    ISensor_ConductivityPTL* GetConductivityPTLInterface() override { return this; }
    // The sonde without pressure and level parameters has no such view.
    ISensor_PressureTempLevel* GetPressureTempLevelInterface() override
    {
        return IsOvrinComm(this) && HasPressureAndLevel() ? this : nullptr;
    }

protected:
    const char16_t* TracePrefix() const override { return u"Ovrin Device: "; }
    // A dynamic specific gravity in use replaces the fixed one in the log's tags.
    uint32_t FillOwnTags(CTWLogFileCfg& cfg) override;

    // The parameter numbers of conductivity parameters 1 to 6 on the sensor of port 1.
    const std::array<uint16_t, 6>& ConductivityParameters() const { return m_conductivityParameters; }

private:
    std::array<uint16_t, 6> m_conductivityParameters;
};

} // namespace TWSystem
