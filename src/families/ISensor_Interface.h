#pragma once
// The typed views of an instrument's sensors. A family class carries one as its second base; the
// multi-sensor sonde hands out one sensor object per port. A view has no data and no reference count
// of its own: it lives as long as the object that carries it, and nobody deletes through it (the
// destructors are protected, so freeing a shared device through a view cannot compile). Casts return
// the same object viewed as the asked interface, or null, and add no reference.
//
// Contract of the operations: each returns 0 or a result code; an operation the implementing class
// does not serve returns kSensorFeatureNotSupported (the serial number and port queries answer 0).
// Readings take a `cachedOnly` word: 0 reads the sensor first, anything else returns the kept reading.
// Implementations hold the device lock for their whole run; the caller keeps a reference on the
// device for as long as it uses the pointer.
//
//   ISensor_Interface (kind 8)
//     ISensor_Temperature (never reported)
//       ISensor_PressureTemp (1)
//         ISensor_PressureTempLevel (2)
//           ISensor_ConductivityPTL (4)
//           ISensor_FlowHeadTemp (6)
//       ISensor_Zephal (5)
//       ISensor_pHORP (7)

#include "families/FamilyResultCodes.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CTimeSpanMs.h"
#include "foundation/ResultCodes.h"

#include <cstdint>

namespace TWSystem {

class CTWLogFileCfg;

inline constexpr uint32_t kSensorKindPressureTemp = 1;
inline constexpr uint32_t kSensorKindPressureTempLevel = 2;
inline constexpr uint32_t kSensorKindConductivityPTL = 4;
inline constexpr uint32_t kSensorKindZephal = 5;
inline constexpr uint32_t kSensorKindFlowHeadTemp = 6;
inline constexpr uint32_t kSensorKindPHORP = 7;
inline constexpr uint32_t kSensorKindBare = 8;

// Level modes: the parameter id that the level parameter reports.
inline constexpr uint16_t kLevelModeDepth = 3;
inline constexpr uint16_t kLevelModeDepthToWater = 4;
inline constexpr uint16_t kLevelModeSurfaceElevation = 5;

class ISensor_Temperature;
class ISensor_PressureTemp;
class ISensor_PressureTempLevel;
class ISensor_ConductivityPTL;
class ISensor_FlowHeadTemp;
class ISensor_Zephal;
class ISensor_pHORP;

class ISensor_Interface
{
public:
    virtual uint32_t GetInterfaceKind() const { return kSensorKindBare; }
    // Adds the instrument's meta tags to a log configuration; a family forwards it to its device.
    virtual uint32_t FillLogMetaTags(CTWLogFileCfg* /*cfg*/) { return kFailure; }
    virtual ISensor_Temperature* AsTemperature() { return nullptr; }
    virtual ISensor_PressureTemp* AsPressureTemp() { return nullptr; }
    virtual ISensor_PressureTempLevel* AsPressureTempLevel() { return nullptr; }
    // No interface has kind 3; the cast keeps the order of the kinds.
    virtual ISensor_Interface* AsKind3Interface() { return nullptr; }
    virtual ISensor_ConductivityPTL* AsConductivityPTL() { return nullptr; }
    virtual ISensor_Zephal* AsZephal() { return nullptr; }
    virtual ISensor_FlowHeadTemp* AsFlowHeadTemp() { return nullptr; }
    virtual ISensor_pHORP* AsPHORP() { return nullptr; }

protected:
    ISensor_Interface() = default;
    ISensor_Interface(const ISensor_Interface&) = default;
    ISensor_Interface& operator=(const ISensor_Interface&) = default;
    virtual ~ISensor_Interface() = default;
};

class ISensor_Temperature : public ISensor_Interface
{
public:
    ISensor_Temperature* AsTemperature() override { return this; }

    virtual uint32_t GetTemperatureSensorSerialNumber() { return 0; }
    virtual uint16_t GetTemperatureSensorPort() { return 0; }
    virtual uint32_t ReadTemperature(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                     uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetTemperatureUnits(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetTemperatureUnits(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }

protected:
    ISensor_Temperature() = default;
    ~ISensor_Temperature() override = default;
};

class ISensor_PressureTemp : public ISensor_Temperature
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindPressureTemp; }
    ISensor_PressureTemp* AsPressureTemp() override { return this; }

    virtual uint32_t GetPressureSensorSerialNumber() { return 0; }
    virtual uint16_t GetPressureSensorPort() { return 0; }
    virtual uint32_t GetPressureUnits(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPressureUnits(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t ReadPressure(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                  uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    // Written with the sensor held in continuous calibration mode.
    virtual uint32_t SetPressureOffset(float /*offset*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetPressureOffset(float& /*offset*/) { return kSensorFeatureNotSupported; }
    // The present pressure becomes the offset; noted in an active log.
    virtual uint32_t ZeroPressure() { return kSensorFeatureNotSupported; }
    // Offset and both level references back to 0; noted in an active log.
    virtual uint32_t RestorePressureFactoryCal() { return kSensorFeatureNotSupported; }
    // kFailure when no log is active.
    virtual uint32_t LogZeroPressureNote() { return kSensorFeatureNotSupported; }

protected:
    ISensor_PressureTemp() = default;
    ~ISensor_PressureTemp() override = default;
};

class ISensor_PressureTempLevel : public ISensor_PressureTemp
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindPressureTempLevel; }
    ISensor_PressureTempLevel* AsPressureTempLevel() override { return this; }

    virtual uint32_t GetLevelSensorSerialNumber() { return 0; }
    virtual uint16_t GetLevelSensorPort() { return 0; }
    virtual uint32_t GetLevelUnits(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetLevelUnits(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t ReadLevel(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                               uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t ReadDepthOfProbe(float& /*depth*/) { return kSensorFeatureNotSupported; }
    // Water above the probe from the live pressure and the specific gravity, in the level unit.
    virtual uint32_t ReadDepthOfProbeEx(float& /*depth*/, uint16_t& /*depthUnitId*/, float& /*pressure*/,
                                        uint16_t& /*pressureUnitId*/)
    {
        return kSensorFeatureNotSupported;
    }
    // Only in level modes 4 and 5.
    virtual uint32_t SetLevelReference(float /*reference*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetLevelReference(float& /*reference*/) { return kSensorFeatureNotSupported; }
    // Accepted and traced; the instrument keeps its own.
    virtual uint32_t SetPressureReference(float /*reference*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetPressureReference(float& /*reference*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetLevelMode(uint16_t /*mode*/) { return kSensorFeatureNotSupported; }
    // The last SetLevelMode's write of the mode was acknowledged, though what followed it may have failed.
    virtual bool LevelModeWritten() const { return false; }
    // A stored value outside 3..5 reads as 3.
    virtual uint32_t GetLevelMode(uint32_t& /*mode*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetSpecificGravity(float /*gravity*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetSpecificGravity(float& /*gravity*/) { return kSensorFeatureNotSupported; }
    // 0 switches the dynamic specific gravity off.
    virtual uint32_t SetDynamicSGFactor(float /*factor*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetDynamicSGLocation(double /*latitudeDegrees*/, double /*elevationMeters*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetDynamicSGFactor(float& /*factor*/) { return kSensorFeatureNotSupported; }
    virtual bool IsDynamicSGSupported() { return false; }
    // Both level references to 0; noted in an active log.
    virtual uint32_t ResetLevelReference() { return kSensorFeatureNotSupported; }
    // kFailure when no log is active.
    virtual uint32_t LogLevelReferenceNote() { return kSensorFeatureNotSupported; }

protected:
    ISensor_PressureTempLevel() = default;
    ~ISensor_PressureTempLevel() override = default;
};

// Six conductivity parameters, numbered 1 to 6 in the order of the family's conductivity parameter
// numbers; 2 is the specific conductance and 4 the total dissolved solids. A number outside 1..6 is
// kInvalidArgument where the operation is served.
class ISensor_ConductivityPTL : public ISensor_PressureTempLevel
{
public:
    uint32_t GetInterfaceKind() const override { return kSensorKindConductivityPTL; }
    ISensor_ConductivityPTL* AsConductivityPTL() override { return this; }

    virtual uint32_t ReadConductivityParam(uint32_t /*number*/, float& /*value*/, uint16_t& /*quality*/,
                                           uint16_t& /*unitId*/, uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetConductivityParamUnits(uint32_t /*number*/, uint16_t& /*unitId*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t SetConductivityParamUnits(uint32_t /*number*/, uint16_t /*unitId*/)
    {
        return kSensorFeatureNotSupported;
    }
    // Noted in an active log.
    virtual uint32_t SetTDSFactor(float /*factor*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetTDSFactor(float& /*factor*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetCellConstant(float /*constant*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetCellConstant(float& /*constant*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetCellOffset(float /*offset*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetCellOffset(float& /*offset*/) { return kSensorFeatureNotSupported; }
    // Reference temperature, linear coefficient and the eight curve coefficients.
    virtual uint32_t GetSpecCondCoefficients(float& /*referenceTemperature*/, float& /*alpha*/,
                                             CDynArray<float>& /*beta*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t SetSpecCondLinear(float /*referenceTemperature*/, float /*alpha*/)
    {
        return kSensorFeatureNotSupported;
    }
    // Noted in an active log.
    virtual uint32_t SetSpecCondCoefficients(float /*referenceTemperature*/, float /*alpha*/,
                                             CDynArray<float> /*beta*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetConductivitySensorSerialNumber() { return 0; }
    virtual uint16_t GetConductivitySensorPort() { return 0; }
    // kFailure when no log is active.
    virtual uint32_t LogConductivityCalNote(float /*referenceTemperature*/, float /*coefficient*/)
    {
        return kSensorFeatureNotSupported;
    }

protected:
    ISensor_ConductivityPTL() = default;
    ~ISensor_ConductivityPTL() override = default;
};

// The level operations serve the head; two flow channels and the flow formula's coefficients, which the
// instrument evaluates, come on top.
class ISensor_FlowHeadTemp : public ISensor_PressureTempLevel
{
public:
    struct FlowCoefficients_s
    {
        float k0 = 0.0f;
        float k1 = 0.0f;
        float k2 = 0.0f;
        float k3 = 0.0f;
        float k4 = 0.0f;
        float n = 0.0f;
    };

    uint32_t GetInterfaceKind() const override { return kSensorKindFlowHeadTemp; }
    ISensor_FlowHeadTemp* AsFlowHeadTemp() override { return this; }

    virtual uint32_t GetFlowChannel1SerialNumber() { return 0; }
    virtual uint32_t GetFlowChannel2SerialNumber() { return 0; }
    virtual uint16_t GetFlowChannel1Port() { return 0; }
    virtual uint16_t GetFlowChannel2Port() { return 0; }
    virtual uint32_t GetFlowChannel1Units(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetFlowChannel1Units(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetFlowChannel2Units(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetFlowChannel2Units(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t ReadFlowChannel1(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                      uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t ReadFlowChannel2(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                      uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    // K0 to K4 and N in this order; the first failure stops, the ones before it stay written.
    virtual uint32_t SetFlowCoefficients(const FlowCoefficients_s& /*coefficients*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetFlowCoefficients(FlowCoefficients_s& /*coefficients*/)
    {
        return kSensorFeatureNotSupported;
    }

protected:
    ISensor_FlowHeadTemp() = default;
    ~ISensor_FlowHeadTemp() override = default;
};

// Optical dissolved oxygen: parameter 1 the oxygen concentration, 2 the temperature, 3 and 4 further
// readings; the salinity and barometric pressure the sensor compensates with (live and default) and
// its stored calibration. Setting a default also sets the live value.
class ISensor_Zephal : public ISensor_Temperature
{
public:
    // The stored values, in register order (two registers each).
    enum class Value : uint16_t
    {
        LiveSalinity,
        DefaultSalinity,
        LiveBarometricPressure,
        DefaultBarometricPressure,
        CalReadingDO100,
        CalReadingTemperature100,
        CalReadingSalinity100,
        CalReadingBarometricPressure100,
        CalReadingDO0,
        CalReadingTemperature0,
        CalSlope,
        CalOffset,
    };

    // Sensor states of GetSensorState.
    enum SensorState : uint32_t
    {
        kStateNormal = 0,
        kStateWearIndicated = 1,
        kStateExpired = 2,
        kStatePossiblyDamaged = 3,
        kStateNotDetected = 4,
        kStateUndetermined = 5,
    };

    uint32_t GetInterfaceKind() const override { return kSensorKindZephal; }
    ISensor_Zephal* AsZephal() override { return this; }

    // Parameters 1, 3 and 4: reading, unit and sentinel.
    virtual uint32_t ReadParameter(uint16_t /*parameter*/, float& /*value*/, uint16_t& /*quality*/,
                                   uint16_t& /*unitId*/, uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetParameterUnits(uint16_t /*parameter*/, uint16_t& /*unitId*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t SetParameterUnits(uint16_t /*parameter*/, uint16_t /*unitId*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetParameterSentinel(uint16_t /*parameter*/, float& /*sentinel*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t SetParameterSentinel(uint16_t /*parameter*/, float /*sentinel*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t SensorCalModeOn() { return kSensorFeatureNotSupported; }
    virtual uint32_t SensorCalModeOff() { return kSensorFeatureNotSupported; }
    virtual uint32_t UpdateSensorCalibration() { return kSensorFeatureNotSupported; }
    virtual uint32_t GetValue(Value /*which*/, float& /*value*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetValue(Value /*which*/, float /*value*/) { return kSensorFeatureNotSupported; }
    // The named forms of the stored values.
    uint32_t GetLiveSalinity(float& value) { return GetValue(Value::LiveSalinity, value); }
    uint32_t SetLiveSalinity(float value) { return SetValue(Value::LiveSalinity, value); }
    uint32_t GetDefaultSalinity(float& value) { return GetValue(Value::DefaultSalinity, value); }
    uint32_t SetDefaultSalinity(float value) { return SetValue(Value::DefaultSalinity, value); }
    uint32_t GetLiveBarometricPressure(float& value) { return GetValue(Value::LiveBarometricPressure, value); }
    uint32_t SetLiveBarometricPressure(float value) { return SetValue(Value::LiveBarometricPressure, value); }
    uint32_t GetDefaultBarometricPressure(float& value) { return GetValue(Value::DefaultBarometricPressure, value); }
    uint32_t SetDefaultBarometricPressure(float value) { return SetValue(Value::DefaultBarometricPressure, value); }
    uint32_t GetCalReadingDO100(float& value) { return GetValue(Value::CalReadingDO100, value); }
    uint32_t SetCalReadingDO100(float value) { return SetValue(Value::CalReadingDO100, value); }
    uint32_t GetCalReadingTemperature100(float& value) { return GetValue(Value::CalReadingTemperature100, value); }
    uint32_t SetCalReadingTemperature100(float value) { return SetValue(Value::CalReadingTemperature100, value); }
    uint32_t GetCalReadingSalinity100(float& value) { return GetValue(Value::CalReadingSalinity100, value); }
    uint32_t SetCalReadingSalinity100(float value) { return SetValue(Value::CalReadingSalinity100, value); }
    uint32_t GetCalReadingBarometricPressure100(float& value) { return GetValue(Value::CalReadingBarometricPressure100, value); }
    uint32_t SetCalReadingBarometricPressure100(float value) { return SetValue(Value::CalReadingBarometricPressure100, value); }
    uint32_t GetCalReadingDO0(float& value) { return GetValue(Value::CalReadingDO0, value); }
    uint32_t SetCalReadingDO0(float value) { return SetValue(Value::CalReadingDO0, value); }
    uint32_t GetCalReadingTemperature0(float& value) { return GetValue(Value::CalReadingTemperature0, value); }
    uint32_t SetCalReadingTemperature0(float value) { return SetValue(Value::CalReadingTemperature0, value); }
    uint32_t GetCalSlope(float& value) { return GetValue(Value::CalSlope, value); }
    uint32_t SetCalSlope(float value) { return SetValue(Value::CalSlope, value); }
    uint32_t GetCalOffset(float& value) { return GetValue(Value::CalOffset, value); }
    uint32_t SetCalOffset(float value) { return SetValue(Value::CalOffset, value); }
    virtual uint32_t GetZephalSensorSerialNumber() { return 0; }
    virtual uint16_t GetZephalSensorPort() { return 0; }
    // 1 when the sensor answers, else 0.
    virtual uint32_t IsSensorPresent() { return 0; }
    // 1 when the factory calibration is due or its date cannot be had.
    virtual uint32_t IsFactoryCalExpired() { return 1; }
    // 0 once the due date is reached.
    virtual uint32_t GetTimeUntilFactoryCalDue(CTimeSpanMs& /*span*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetNextFactoryCalDate(CDeviceTime& /*date*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetSensorState(uint32_t& /*state*/) { return kSensorFeatureNotSupported; }

protected:
    ISensor_Zephal() = default;
    ~ISensor_Zephal() override = default;
};

// pH and ORP: parameter 1 pH, 2 pH millivolts, 3 ORP; up to three pH calibration points (1..3) with
// two slope and offset segments (1..2), and one ORP point with its slope and offset. A point or segment
// outside its range is kDevInvalidParameter without a transaction.
class ISensor_pHORP : public ISensor_Temperature
{
public:
    struct CalPoint_s
    {
        float value = 0.0f; // buffer pH or ORP solution value
        float millivolts = 0.0f;
        float temperature = 0.0f;
    };

    uint32_t GetInterfaceKind() const override { return kSensorKindPHORP; }
    ISensor_pHORP* AsPHORP() override { return this; }

    virtual uint32_t ReadPH(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/, uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t ReadPHMillivolts(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                      uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t ReadORP(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/, uint32_t /*cachedOnly*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetPHUnits(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPHUnits(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetPHMillivoltsUnits(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPHMillivoltsUnits(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetORPUnits(uint16_t& /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetORPUnits(uint16_t /*unitId*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetPHCalPointCount(uint16_t& /*count*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPHCalPointCount(uint16_t /*count*/) { return kSensorFeatureNotSupported; }
    // Buffer pH, millivolts, temperature in this order; the first failure stops.
    virtual uint32_t GetPHCalPoint(uint16_t /*point*/, CalPoint_s& /*values*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPHCalPoint(uint16_t /*point*/, const CalPoint_s& /*values*/)
    {
        return kSensorFeatureNotSupported;
    }
    virtual uint32_t GetPHCalSlope(uint16_t /*segment*/, float& /*slope*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPHCalSlope(uint16_t /*segment*/, float /*slope*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetPHCalOffset(uint16_t /*segment*/, float& /*offset*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetPHCalOffset(uint16_t /*segment*/, float /*offset*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetORPCalWord(uint16_t& /*word*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetORPCalWord(uint16_t /*word*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetORPCalPoint(CalPoint_s& /*values*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetORPCalPoint(const CalPoint_s& /*values*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetORPCalSlope(float& /*slope*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetORPCalSlope(float /*slope*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetORPCalOffset(float& /*offset*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t SetORPCalOffset(float /*offset*/) { return kSensorFeatureNotSupported; }
    virtual uint32_t GetPHORPSensorSerialNumber() { return 0; }
    virtual uint16_t GetPHORPSensorPort() { return 0; }

protected:
    ISensor_pHORP() = default;
    ~ISensor_pHORP() override = default;
};

} // namespace TWSystem
