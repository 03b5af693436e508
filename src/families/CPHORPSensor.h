#pragma once
// The sonde's pH/ORP sensor (port 4, tag PHOR): pH, pH millivolts and ORP readings and the stored pH
// and ORP calibration in the port's sensor block. It measures no temperature: its temperature
// operations are the level sensor's (not owned, of the same owner). Nothing is traced or noted.

#include "families/CSondeSensor.h"
#include "families/ISensor_Interface.h"

#include <cstdint>

namespace TWSystem {

class CLevelSensor;

class CPHORPSensor : public ISensor_pHORP, public CSondeSensor
{
public:
    CPHORPSensor(CGravlockComm* owner, CLevelSensor* levelSensor, uint32_t port, uint32_t tag)
        : CSondeSensor(owner, port, tag), m_levelSensor(levelSensor)
    {
    }
    ~CPHORPSensor() override { m_levelSensor = nullptr; }

    CLevelSensor* GetLevelSensor() const { return m_levelSensor; }

    uint32_t GetTemperatureSensorSerialNumber() override { return 0; }
    uint16_t GetTemperatureSensorPort() override { return 0; }
    uint32_t ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t GetTemperatureUnits(uint16_t& unitId) override;
    uint32_t SetTemperatureUnits(uint16_t unitId) override;

    uint32_t ReadPH(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t ReadPHMillivolts(float& value, uint16_t& quality, uint16_t& unitId,
                              uint32_t cachedOnly) override;
    uint32_t ReadORP(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t GetPHUnits(uint16_t& unitId) override;
    uint32_t SetPHUnits(uint16_t unitId) override;
    uint32_t GetPHMillivoltsUnits(uint16_t& unitId) override;
    uint32_t SetPHMillivoltsUnits(uint16_t unitId) override;
    uint32_t GetORPUnits(uint16_t& unitId) override;
    uint32_t SetORPUnits(uint16_t unitId) override;
    uint32_t GetPHCalPointCount(uint16_t& count) override;
    uint32_t SetPHCalPointCount(uint16_t count) override;
    uint32_t GetPHCalPoint(uint16_t point, CalPoint_s& values) override;
    uint32_t SetPHCalPoint(uint16_t point, const CalPoint_s& values) override;
    uint32_t GetPHCalSlope(uint16_t segment, float& slope) override;
    uint32_t SetPHCalSlope(uint16_t segment, float slope) override;
    uint32_t GetPHCalOffset(uint16_t segment, float& offset) override;
    uint32_t SetPHCalOffset(uint16_t segment, float offset) override;
    uint32_t GetORPCalWord(uint16_t& word) override;
    uint32_t SetORPCalWord(uint16_t word) override;
    uint32_t GetORPCalPoint(CalPoint_s& values) override;
    uint32_t SetORPCalPoint(const CalPoint_s& values) override;
    uint32_t GetORPCalSlope(float& slope) override;
    uint32_t SetORPCalSlope(float slope) override;
    uint32_t GetORPCalOffset(float& offset) override;
    uint32_t SetORPCalOffset(float offset) override;
    // The serial number of the sensor of the port; 0 for an unusable object or an unreadable serial.
    uint32_t GetPHORPSensorSerialNumber() override;
    uint16_t GetPHORPSensorPort() override { return static_cast<uint16_t>(GetPortNumber()); }

protected:
    // The tag, and a level sensor that is another object.
    uint32_t CheckSensor() const override;

private:
    // The three values of a calibration point from its first offset on, stopping at the first failure.
    uint32_t ReadPoint(const uint16_t (&offsets)[3], CalPoint_s& values);
    uint32_t WritePoint(const uint16_t (&offsets)[3], const CalPoint_s& values);

    CLevelSensor* m_levelSensor;
};

} // namespace TWSystem
