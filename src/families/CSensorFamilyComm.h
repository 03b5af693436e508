#pragma once
// The frame of a single-sensor family whose view measures at least pressure and temperature: the view
// is a second base of the device, its meta-tag slot reaches the device's, and the temperature and
// pressure readings and units go to the sensor of port 1 with the family's parameter numbers. Serial
// number and port are the instrument's serial number and port 1.

#include "families/CFamilyDeviceComm.h"
#include "families/ISensor_Interface.h"

#include <cstdint>

namespace TWSystem {

// Which parameter of the sensor of port 1 carries each quantity; 0: the instrument has none.
struct SensorParameterNumbers_s
{
    uint16_t pressure = 0;
    uint16_t temperature = 0;
    uint16_t level = 0;
};

// Tag is the family's own tag, which every operation checks.
template <class Interface, uint32_t Tag> class CSensorFamilyComm : public CFamilyDeviceComm, public Interface
{
public:
    using CFamilyDeviceComm::FillLogMetaTags;
    uint32_t FillLogMetaTags(CTWLogFileCfg* cfg) override;

    uint32_t GetTemperatureSensorSerialNumber() override { return DeviceSerialNumber(); }
    uint16_t GetTemperatureSensorPort() override { return 1; }
    uint32_t ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t GetTemperatureUnits(uint16_t& unitId) override;
    uint32_t SetTemperatureUnits(uint16_t unitId) override;

    uint32_t GetPressureSensorSerialNumber() override { return DeviceSerialNumber(); }
    uint16_t GetPressureSensorPort() override { return 1; }
    uint32_t GetPressureUnits(uint16_t& unitId) override;
    uint32_t SetPressureUnits(uint16_t unitId) override;
    uint32_t ReadPressure(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;

protected:
    CSensorFamilyComm(const TWSlaveIdRecord_s& record, TickSource ticks, SensorParameterNumbers_s parameters)
        : CFamilyDeviceComm(record, std::move(ticks)), m_parameters(parameters)
    {
    }
    ~CSensorFamilyComm() override = default;

    ISensor_Interface* GetOwnSensorInterface() override { return this; }
    // FamilyOperation with the family's tag.
    template <typename F> uint32_t Operation(F&& body, uint32_t exceptionCode = kDevUnexpectedExceptionCdc)
    {
        return FamilyOperation(Tag, std::forward<F>(body), exceptionCode);
    }
    const SensorParameterNumbers_s& Parameters() const { return m_parameters; }

    // A live reading, the unit or a unit change of a parameter of port 1; kSensorFeatureNotSupported
    // without a transaction for parameter number 0.
    uint32_t ReadParameter(uint16_t parameter, float& value, uint16_t& quality, uint16_t& unitId,
                           uint32_t cachedOnly);
    uint32_t GetUnitsOf(uint16_t parameter, uint16_t& unitId);
    uint32_t SetUnitsOf(uint16_t parameter, uint16_t unitId);

private:
    SensorParameterNumbers_s m_parameters;
};

} // namespace TWSystem
