/*
 * Serves the temperature and conductivity side of a combined sensor and refuses the pressure and
 * level side of the same interface. Conductivity parameters are numbered from 1 by the caller and
 * translated through a table to the port's own numbers before the base class reads them. Set-up
 * values are floats in the port's sensor block, each read or written on its own. The pressure,
 * level and dynamic gravity methods return kFailure without contacting the device or touching
 * their output arguments.
 */
#include "families/COVR1Sensor.h"

#include "device/Catalogue.h"
#include "families/CGravlockComm.h"

#include <array>

namespace TWSystem {

namespace {

// Number 2 is the gap in the conductivity table below, which goes from 1 straight to 3.
constexpr uint16_t kOvr1TemperatureParameter = 2;
// The port's parameters behind conductivity parameters 1 to 6.
constexpr std::array<uint16_t, 6> kConductivityParameters{1, 3, 4, 5, 6, 7};

// Each value is a float filling two registers. Between the first beta at 40136 and the TDS factor
// at 40152 there is room for (40152 - 40136) / 2 = 8 coefficients, so kSpecCondCoefficientCount
// must not exceed 8 or the last betas would overwrite the TDS factor.
constexpr uint16_t kCellOffsetOffset = SensorBlockOffset(40128);
constexpr uint16_t kCellConstantOffset = SensorBlockOffset(40130);
constexpr uint16_t kReferenceTemperatureOffset = SensorBlockOffset(40132);
constexpr uint16_t kAlphaOffset = SensorBlockOffset(40134);
constexpr uint16_t kFirstBetaOffset = SensorBlockOffset(40136);
constexpr uint16_t kTdsFactorOffset = SensorBlockOffset(40152);

// Steps two registers for each float: index 3 lies 6 registers after the first beta. The index is
// not checked; the callers' loops keep it below kSpecCondCoefficientCount.
uint16_t BetaOffset(uint32_t index)
{
    return static_cast<uint16_t>(kFirstBetaOffset + 2 * index);
}

// Numbers start at 1, so 2 gives port parameter 3 and 6 gives 7, while 0 and 7 are refused. The
// test for 0 also protects the lookup, since number - 1 would wrap round to a huge unsigned index.
// On false, parameter is left alone.
bool ConductivityParameter(uint32_t number, uint16_t& parameter)
{
    if (number < 1 || number > kConductivityParameters.size()) {
        return false;
    }
    parameter = kConductivityParameters[number - 1];
    return true;
}

} // namespace

// Asks for more than the tag: the owner must also pass IsDeviceComm. That test runs only when
// IsUsable has succeeded.
uint32_t COVR1Sensor::CheckSensor() const
{
    return IsUsable(kOvr1SensorTag) && CDeviceComm::IsDeviceComm(GetDevice()) ? 0 : kDevInvalidObject;
}

// Temperature and conductivity readings ----------------------------------------------------------------

uint32_t COVR1Sensor::ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId, uint32_t cachedOnly)
{
    return ReadPortValue(kOvr1TemperatureParameter, value, quality, unitId, cachedOnly);
}

uint32_t COVR1Sensor::GetTemperatureUnits(uint16_t& unitId)
{
    return GetPortUnits(kOvr1TemperatureParameter, unitId);
}

uint32_t COVR1Sensor::SetTemperatureUnits(uint16_t unitId)
{
    return SetPortUnits(kOvr1TemperatureParameter, unitId);
}

// A number outside 1 to 6 gives kInvalidArgument before any port access, and value, quality and
// unitId keep what the caller had in them. The two unit methods below treat the number the same
// way.
uint32_t COVR1Sensor::ReadConductivityParam(uint32_t number, float& value, uint16_t& quality,
                                            uint16_t& unitId, uint32_t cachedOnly)
{
    uint16_t parameter = 0;
    return ConductivityParameter(number, parameter)
               ? ReadPortValue(parameter, value, quality, unitId, cachedOnly)
               : kInvalidArgument;
}

uint32_t COVR1Sensor::GetConductivityParamUnits(uint32_t number, uint16_t& unitId)
{
    uint16_t parameter = 0;
    return ConductivityParameter(number, parameter) ? GetPortUnits(parameter, unitId) : kInvalidArgument;
}

uint32_t COVR1Sensor::SetConductivityParamUnits(uint32_t number, uint16_t unitId)
{
    uint16_t parameter = 0;
    return ConductivityParameter(number, parameter) ? SetPortUnits(parameter, unitId) : kInvalidArgument;
}

// Set-up values ----------------------------------------------------------------------------------------

uint32_t COVR1Sensor::SetTDSFactor(float factor)
{
    // Like the other single set-up values, this is one block write, with no trace line and no
    // calibration mode added here.
    return WriteBlockFloat(kTdsFactorOffset, factor);
}

uint32_t COVR1Sensor::GetTDSFactor(float& factor)
{
    return ReadBlockFloat(kTdsFactorOffset, factor);
}

uint32_t COVR1Sensor::SetCellConstant(float constant)
{
    return WriteBlockFloat(kCellConstantOffset, constant);
}

uint32_t COVR1Sensor::GetCellConstant(float& constant)
{
    return ReadBlockFloat(kCellConstantOffset, constant);
}

uint32_t COVR1Sensor::SetCellOffset(float offset)
{
    return WriteBlockFloat(kCellOffsetOffset, offset);
}

uint32_t COVR1Sensor::GetCellOffset(float& offset)
{
    return ReadBlockFloat(kCellOffsetOffset, offset);
}

// The object is checked before beta is emptied, so an unusable sensor leaves the caller's array
// intact. Later failures do not: if reading the third coefficient fails, beta has its full size
// but only elements 0 and 1 come from the sensor. Use the outputs only when the result is 0.
uint32_t COVR1Sensor::GetSpecCondCoefficients(float& referenceTemperature, float& alpha,
                                              CDynArray<float>& beta)
{
    if (const uint32_t result = CheckSensor(); result != 0) {
        return result;
    }
    beta.RemoveAll();
    if (!beta.SetSize(kSpecCondCoefficientCount)) {
        return kOutOfMemory;
    }
    if (const uint32_t result = ReadBlockFloat(kReferenceTemperatureOffset, referenceTemperature);
        result != 0) {
        return result;
    }
    if (const uint32_t result = ReadBlockFloat(kAlphaOffset, alpha); result != 0) {
        return result;
    }
    for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
        if (const uint32_t result = ReadBlockFloat(BetaOffset(i), beta[i]); result != 0) {
            return result;
        }
    }
    return 0;
}

// beta must point to at least kSpecCondCoefficientCount floats; both callers pass an array of
// exactly that size. The writes are not undone on failure: if the one for index 2 fails, the
// reference temperature, alpha and the first two betas are already new while the rest are old.
uint32_t COVR1Sensor::WriteCompensation(float referenceTemperature, float alpha, const float* beta)
{
    if (const uint32_t result = WriteBlockFloat(kReferenceTemperatureOffset, referenceTemperature);
        result != 0) {
        return result;
    }
    if (const uint32_t result = WriteBlockFloat(kAlphaOffset, alpha); result != 0) {
        return result;
    }
    for (uint32_t i = 0; i < kSpecCondCoefficientCount; ++i) {
        if (const uint32_t result = WriteBlockFloat(BetaOffset(i), beta[i]); result != 0) {
            return result;
        }
    }
    return 0;
}

uint32_t COVR1Sensor::SetSpecCondLinear(float referenceTemperature, float alpha)
{
    // The zeros have to be written out, or the coefficients of an earlier curve would stay in the
    // sensor beside the new alpha.
    const std::array<float, kSpecCondCoefficientCount> zeros{};
    return WriteCompensation(referenceTemperature, alpha, zeros.data());
}

uint32_t COVR1Sensor::SetSpecCondCoefficients(float referenceTemperature, float alpha, CDynArray<float> beta)
{
    // Starts as all zeros, so a short array is padded: three given coefficients fill the first
    // three places and the rest are written as 0. Elements beyond kSpecCondCoefficientCount are
    // ignored without an error.
    std::array<float, kSpecCondCoefficientCount> curve{};
    for (uint32_t i = 0; i < kSpecCondCoefficientCount && i < beta.GetCount(); ++i) {
        curve[i] = beta[i];
    }
    return WriteCompensation(referenceTemperature, alpha, curve.data());
}

uint32_t COVR1Sensor::GetConductivitySensorSerialNumber()
{
    return SensorSerialNumber();
}

// Pressure and level: the level sensor's -------------------------------------------------------------

uint32_t COVR1Sensor::GetPressureUnits(uint16_t& /*unitId*/)
{
    // A caller that holds only the interface must test the result before using unitId, which is
    // not set here. The same goes for the outputs of the other refused methods.
    return kFailure;
}
uint32_t COVR1Sensor::SetPressureUnits(uint16_t /*unitId*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::ReadPressure(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                   uint32_t /*cachedOnly*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetPressureOffset(float /*offset*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::GetPressureOffset(float& /*offset*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::ZeroPressure()
{
    return kFailure;
}
uint32_t COVR1Sensor::RestorePressureFactoryCal()
{
    return kFailure;
}
// Differs from CLevelSensor, whose version returns 0 although it writes nothing either.
uint32_t COVR1Sensor::LogZeroPressureNote()
{
    return kFailure;
}
uint32_t COVR1Sensor::GetLevelUnits(uint16_t& /*unitId*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetLevelUnits(uint16_t /*unitId*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::ReadLevel(float& /*value*/, uint16_t& /*quality*/, uint16_t& /*unitId*/,
                                uint32_t /*cachedOnly*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::ReadDepthOfProbe(float& /*depth*/)
{
    return kFailure;
}
// The outputs stay as the caller left them, whereas CLevelSensor zeroes all four before it starts.
uint32_t COVR1Sensor::ReadDepthOfProbeEx(float& /*depth*/, uint16_t& /*depthUnitId*/, float& /*pressure*/,
                                         uint16_t& /*pressureUnitId*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetLevelReference(float /*reference*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::GetLevelReference(float& /*reference*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetPressureReference(float /*reference*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::GetPressureReference(float& /*reference*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetLevelMode(uint16_t /*mode*/)
{
    return kFailure;
}
// No default mode is supplied, unlike CLevelSensor, which sets kLevelModeDepth even when it fails.
uint32_t COVR1Sensor::GetLevelMode(uint32_t& /*mode*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetSpecificGravity(float /*gravity*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::GetSpecificGravity(float& /*gravity*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetDynamicSGFactor(float /*factor*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::SetDynamicSGLocation(double /*latitudeDegrees*/, double /*elevationMeters*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::GetDynamicSGFactor(float& /*factor*/)
{
    return kFailure;
}
uint32_t COVR1Sensor::ResetLevelReference()
{
    return kFailure;
}
// Gives the same result as the level sensor's version, where SetLevelReference ignores it.
uint32_t COVR1Sensor::LogLevelReferenceNote()
{
    return kFailure;
}

} // namespace TWSystem
