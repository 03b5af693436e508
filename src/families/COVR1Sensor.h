#pragma once
// The sonde's conductivity sensor (port 2, tag OVR1): six conductivity readings (parameters 1, 3, 4,
// 5, 6, 7 of the port), the temperature (parameter 2), and the TDS factor, cell constant and offset
// and specific-conductance compensation in the port's sensor block. Pressure and level belong to the
// level sensor of port 3: here they answer kFailure without a transaction. Nothing is traced or noted.

#include "families/CSondeSensor.h"
#include "families/ISensor_Interface.h"

#include <cstdint>

namespace TWSystem {

class COVR1Sensor : public ISensor_ConductivityPTL, public CSondeSensor
{
public:
    COVR1Sensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : CSondeSensor(owner, port, tag) {}
    ~COVR1Sensor() override = default;

    uint32_t GetTemperatureSensorSerialNumber() override { return 0; }
    uint16_t GetTemperatureSensorPort() override { return 0; }
    uint32_t ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t GetTemperatureUnits(uint16_t& unitId) override;
    uint32_t SetTemperatureUnits(uint16_t unitId) override;

    uint32_t GetPressureSensorSerialNumber() override { return 0; }
    uint16_t GetPressureSensorPort() override { return 0; }
    uint32_t GetPressureUnits(uint16_t& unitId) override;
    uint32_t SetPressureUnits(uint16_t unitId) override;
    uint32_t ReadPressure(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t SetPressureOffset(float offset) override;
    uint32_t GetPressureOffset(float& offset) override;
    uint32_t ZeroPressure() override;
    uint32_t RestorePressureFactoryCal() override;
    uint32_t LogZeroPressureNote() override;

    uint32_t GetLevelSensorSerialNumber() override { return 0; }
    uint16_t GetLevelSensorPort() override { return 0; }
    uint32_t GetLevelUnits(uint16_t& unitId) override;
    uint32_t SetLevelUnits(uint16_t unitId) override;
    uint32_t ReadLevel(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t ReadDepthOfProbe(float& depth) override;
    uint32_t ReadDepthOfProbeEx(float& depth, uint16_t& depthUnitId, float& pressure,
                                uint16_t& pressureUnitId) override;
    uint32_t SetLevelReference(float reference) override;
    uint32_t GetLevelReference(float& reference) override;
    uint32_t SetPressureReference(float reference) override;
    uint32_t GetPressureReference(float& reference) override;
    uint32_t SetLevelMode(uint16_t mode) override;
    uint32_t GetLevelMode(uint32_t& mode) override;
    uint32_t SetSpecificGravity(float gravity) override;
    uint32_t GetSpecificGravity(float& gravity) override;
    uint32_t SetDynamicSGFactor(float factor) override;
    uint32_t SetDynamicSGLocation(double latitudeDegrees, double elevationMeters) override;
    uint32_t GetDynamicSGFactor(float& factor) override;
    bool IsDynamicSGSupported() override { return false; }
    uint32_t ResetLevelReference() override;
    uint32_t LogLevelReferenceNote() override;

    uint32_t ReadConductivityParam(uint32_t number, float& value, uint16_t& quality, uint16_t& unitId,
                                   uint32_t cachedOnly) override;
    uint32_t GetConductivityParamUnits(uint32_t number, uint16_t& unitId) override;
    uint32_t SetConductivityParamUnits(uint32_t number, uint16_t unitId) override;
    uint32_t SetTDSFactor(float factor) override;
    uint32_t GetTDSFactor(float& factor) override;
    uint32_t SetCellConstant(float constant) override;
    uint32_t GetCellConstant(float& constant) override;
    uint32_t SetCellOffset(float offset) override;
    uint32_t GetCellOffset(float& offset) override;
    // Exactly eight curve coefficients; the first failed read stops, the values before it stay.
    uint32_t GetSpecCondCoefficients(float& referenceTemperature, float& alpha,
                                     CDynArray<float>& beta) override;
    // The two values and eight zero coefficients.
    uint32_t SetSpecCondLinear(float referenceTemperature, float alpha) override;
    // A curve shorter than eight is padded with 0.0; coefficients past the eighth are not written.
    uint32_t SetSpecCondCoefficients(float referenceTemperature, float alpha, CDynArray<float> beta) override;
    // The serial number of the sensor of the port; 0 for an unusable object or an unreadable serial.
    uint32_t GetConductivitySensorSerialNumber() override;
    uint16_t GetConductivitySensorPort() override { return static_cast<uint16_t>(GetPortNumber()); }
    // The sensor keeps no calibration note: 0, nothing written.
    uint32_t LogConductivityCalNote(float /*referenceTemperature*/, float /*coefficient*/) override
    {
        return 0;
    }

protected:
    // An owner carrying the device tag, and the object's own tag.
    uint32_t CheckSensor() const override;

private:
    // The reference temperature, alpha and eight coefficients, stopping at the first failure.
    uint32_t WriteCompensation(float referenceTemperature, float alpha, const float* beta);
};

} // namespace TWSystem
