#pragma once
// The multi-sensor sonde (device types 18 and 21): a device with four fixed sensor objects, one per
// sensor port 1 to 4, handed out as its sensor views. The objects live exactly as long as the device;
// the pointers given out are borrowed and carry no reference.

#include "families/CFamilyDeviceComm.h"
#include "families/GravlockSensors.h"

#include <cstdint>
#include <memory>

namespace TWSystem {

inline constexpr uint32_t kOlvarSensorTag = FamilyTag("OLVS");
inline constexpr uint32_t kOvr1SensorTag = FamilyTag("OVR1");
inline constexpr uint32_t kLevelSensorTag = FamilyTag("LVLS");
inline constexpr uint32_t kPhOrpSensorTag = FamilyTag("PHOR");

class CGravlockComm : public CFamilyDeviceComm
{
public:
    // The base device, the sonde's registers (probe map version 47000, external voltage 47004) and
    // the four sensor objects in port order.
    explicit CGravlockComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    // The sensor objects go in port order, after the class tag.
    ~CGravlockComm() override;

    // A live device object that is a multi-sensor sonde.
    static bool IsGravlockComm(const CDeviceComm* device) { return HasFamilyTag(device, kGravlockTag); }
    std::shared_ptr<CGravlockComm> AsGravlockComm() override { return Self<CGravlockComm>(kGravlockTag); }

    ISensor_Zephal* GetZephalInterface() override;
    ISensor_ConductivityPTL* GetConductivityPTLInterface() override;
    ISensor_PressureTempLevel* GetPressureTempLevelInterface() override;
    ISensor_pHORP* GetPHORPInterface() override;
    // The sensor object of port 1 to 4; kFailure, with the output as it was, for any other port. The
    // kind is not used.
    uint32_t GetSensorInterface(uint32_t port, uint32_t kind, ISensor_Interface*& sensor) override;

    COlvarSensor* GetOlvarSensor() const { return m_olvar.get(); }
    COVR1Sensor* GetOvr1Sensor() const { return m_ovr1.get(); }
    CLevelSensor* GetLevelSensor() const { return m_level.get(); }
    CPHORPSensor* GetPhOrpSensor() const { return m_phOrp.get(); }

private:
    std::unique_ptr<COlvarSensor> m_olvar;
    std::unique_ptr<COVR1Sensor> m_ovr1;
    std::unique_ptr<CLevelSensor> m_level;
    std::unique_ptr<CPHORPSensor> m_phOrp;
};

} // namespace TWSystem
