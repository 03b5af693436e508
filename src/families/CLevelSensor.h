#pragma once
// The sonde's level sensor (port 3, tag LVLS): pressure (parameter 1), temperature (2) and level (3)
// of the port, and the level set-up in the port's sensor block. Set-up operations run under the
// owner's lock, trace to the owner's stream as "Level Sensor: " and the owner's address, hold the
// sensor in calibration mode where the instrument needs it and note changes in an active log.

#include "device/DeviceResultCodes.h"
#include "families/CSondeSensor.h"
#include "families/ISensor_Interface.h"
#include "foundation/CTraceStream.h"

#include <cstdint>

namespace TWSystem {

class CDeviceComm;

class CLevelSensor : public ISensor_PressureTempLevel, public CSondeSensor
{
public:
    CLevelSensor(CGravlockComm* owner, uint32_t port, uint32_t tag) : CSondeSensor(owner, port, tag) {}
    ~CLevelSensor() override = default;

    // The port's sensor serial number; 0 for an unusable object or an unreadable serial.
    uint32_t GetTemperatureSensorSerialNumber() override { return SensorSerialNumber(); }
    uint16_t GetTemperatureSensorPort() override { return Port(); }
    uint32_t ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t GetTemperatureUnits(uint16_t& unitId) override;
    uint32_t SetTemperatureUnits(uint16_t unitId) override;

    uint32_t GetPressureSensorSerialNumber() override { return SensorSerialNumber(); }
    uint16_t GetPressureSensorPort() override { return Port(); }
    uint32_t GetPressureUnits(uint16_t& unitId) override;
    uint32_t SetPressureUnits(uint16_t unitId) override;
    uint32_t ReadPressure(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly) override;
    uint32_t SetPressureOffset(float offset) override;
    uint32_t GetPressureOffset(float& offset) override;
    uint32_t ZeroPressure() override;
    uint32_t RestorePressureFactoryCal() override;
    // The sensor keeps no zero-pressure note: 0, nothing written.
    uint32_t LogZeroPressureNote() override { return 0; }

    uint32_t GetLevelSensorSerialNumber() override { return SensorSerialNumber(); }
    uint16_t GetLevelSensorPort() override { return Port(); }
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
    bool LevelModeWritten() const override { return m_levelModeWritten; }
    uint32_t GetLevelMode(uint32_t& mode) override;
    // On the sonde the result is that of switching its dynamic specific gravity off.
    uint32_t SetSpecificGravity(float gravity) override;
    uint32_t GetSpecificGravity(float& gravity) override;
    uint32_t ResetLevelReference() override;
    // The sensor writes no level-reference note.
    uint32_t LogLevelReferenceNote() override { return kFailure; }

    // The pressure offset, traced; no calibration mode of its own.
    uint32_t WritePressureOffset(float offset);
    // A log that records this port's level parameter gets the level set-up as the level logger's log
    // does (conditions, mode, gravity, reference); any other log nothing. The first failed read.
    uint32_t FillLevelLogTags(CTWLogFileCfg& cfg);

protected:
    uint32_t CheckSensor() const override;

private:
    bool m_levelModeWritten = false;
    uint16_t Port() const { return static_cast<uint16_t>(GetPortNumber()); }
    // The tag check, then body under the owner's lock once its channel is there.
    template <typename F> uint32_t Operation(F&& body, uint32_t exceptionCode = kDevUnexpectedExceptionCdc);
    CTraceStream& Trace(uint32_t level = 1) const;
    uint32_t TraceFailure(const char16_t* text, uint32_t code) const;
    // A traced float of the sensor block: the action line, the read, then the failure or " - success".
    uint32_t GetTracedFloat(uint16_t offset, float& value, const char16_t* actionText,
                            const char16_t* failureText);
    uint32_t WriteTracedFloat(uint16_t offset, float value, const char16_t* failureText);
    // Writes the note while a log is active; its result is not the caller's.
    void NoteFactoryRestore(uint32_t serialNumber, uint32_t restoreKind);
};

} // namespace TWSystem
