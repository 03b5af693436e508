#pragma once
// The multi-sensor sonde (device types 18 and 21): a device with four fixed sensor objects, one per
// sensor port 1 to 4, handed out as its sensor views. The objects live exactly as long as the device;
// the pointers given out are borrowed and carry no reference.

#include "families/CFamilyDeviceComm.h"
#include "families/CLevelSensor.h"
#include "families/COVR1Sensor.h"
#include "families/COlvarSensor.h"
#include "families/CPHORPSensor.h"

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

    // The frame's tags, then the level set-up of a log that records the level sensor's level.
    using CFamilyDeviceComm::FillLogMetaTags;
    uint32_t FillLogMetaTags(CTWLogFileCfg& cfg) override;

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
    // What the sensor objects reach of their owner beyond the per-port sensor access.
    friend class COlvarSensor;
    friend class COVR1Sensor;
    friend class CLevelSensor;
    friend class CPHORPSensor;

    // body under the owner's lock once its channel is there; kDevInvalidObject for a device that is no
    // live sonde, exceptionCode for an exception.
    template <typename F>
    uint32_t SensorOperation(F&& body, uint32_t exceptionCode = kDevUnexpectedExceptionCdc);
    // A line of the owner's trace stream with the sensor's prefix and the owner's address.
    CTraceStream& SensorTrace(const char16_t* prefix, uint32_t level = 1) const { return Trace(level, prefix); }
    // A float straight to one of the owner's registers with the "Write Register TO" time-out plus
    // extraMs; inside SensorOperation.
    uint32_t WriteOwnerFloat(uint16_t reg, float value, uint32_t extraMs);
    // Switches the dynamic specific gravity off (register 47003), on the owner's channel.
    uint32_t ClearDynamicGravity();

    std::unique_ptr<COlvarSensor> m_olvar;
    std::unique_ptr<COVR1Sensor> m_ovr1;
    std::unique_ptr<CLevelSensor> m_level;
    std::unique_ptr<CPHORPSensor> m_phOrp;
};

template <typename F> uint32_t CGravlockComm::SensorOperation(F&& body, uint32_t exceptionCode)
{
    return Guarded(false, [&]() -> uint32_t {
        if (!IsGravlockComm(this)) {
            return kDevInvalidObject;
        }
        try {
            return body();
        } catch (...) {
            return exceptionCode;
        }
    });
}

} // namespace TWSystem
