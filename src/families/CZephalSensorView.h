#pragma once
// The optical dissolved-oxygen operation list, shared by the stand-alone probe and the sonde's DO
// sensor object: both reach the sensor through a device and a port; they differ only in how the
// stored values are read and written (the probe's own registers, or the port's sensor block), in the
// checks that come first and in what answers for the serial number and the sensor's presence.

#include "families/ISensor_Interface.h"

#include <cstdint>

namespace TWSystem {

class CDeviceComm;

class CZephalSensorView : public ISensor_Zephal
{
public:
    uint32_t GetTemperatureSensorSerialNumber() override;
    uint16_t GetTemperatureSensorPort() override { return ZephalPort(); }
    uint32_t ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t GetTemperatureUnits(uint16_t& unitId) override;
    uint32_t SetTemperatureUnits(uint16_t unitId) override;

    uint32_t ReadParameter(uint16_t parameter, float& value, uint16_t& quality, uint16_t& unitId,
                           uint32_t cachedOnly) override;
    uint32_t GetParameterUnits(uint16_t parameter, uint16_t& unitId) override;
    uint32_t SetParameterUnits(uint16_t parameter, uint16_t unitId) override;
    uint32_t GetParameterSentinel(uint16_t parameter, float& sentinel) override;
    uint32_t SetParameterSentinel(uint16_t parameter, float sentinel) override;
    uint32_t SensorCalModeOn() override;
    uint32_t SensorCalModeOff() override;
    uint32_t UpdateSensorCalibration() override;
    uint32_t GetValue(Value which, float& value) override;
    // A default is also made the live value once it is stored; the result is the default's.
    uint32_t SetValue(Value which, float value) override;
    uint16_t GetZephalSensorPort() override { return ZephalPort(); }
    uint32_t IsFactoryCalExpired() override;
    uint32_t GetTimeUntilFactoryCalDue(CTimeSpanMs& span) override;
    uint32_t GetNextFactoryCalDate(CDeviceTime& date) override;
    uint32_t GetSensorState(uint32_t& state) override;

    // The probe register of a stored value (40118 on, two registers each).
    static uint16_t ValueRegister(Value which)
    {
        return static_cast<uint16_t>(40118 + 2 * static_cast<uint16_t>(which));
    }
    // The state the status word of a good oxygen reading stands for.
    static uint32_t StateOfStatus(uint16_t status);

protected:
    CZephalSensorView() = default;
    ~CZephalSensorView() override = default;

    // The device the sensor is reached through; null when there is none.
    virtual CDeviceComm* ZephalDevice() const = 0;
    virtual uint16_t ZephalPort() const = 0;
    // 0 when the object may serve the temperature and serial operations, else kDevInvalidObject.
    virtual uint32_t CheckZephalObject() const = 0;
    virtual uint32_t ReadStoredValue(Value which, float& value) = 0;
    virtual uint32_t WriteStoredValue(Value which, float value) = 0;

    // The serial number of the sensor at the port; 0 for an unusable object or an unreadable serial.
    uint32_t PortSerialNumber() const;
};

} // namespace TWSystem
