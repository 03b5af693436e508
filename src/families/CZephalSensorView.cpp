/*
 * Carries out the oxygen sensor's operations for an object that supplies the device, the port, the
 * object check and the access to stored values. Temperature operations start with
 * CheckZephalObject, while most others only need a device and answer kFailure without one. Stored
 * values go through GetValue and SetValue, where writing a default also sets its live value. The
 * calibration deadline is worked out from the sensor's due date and the device's clock, and the
 * sensor state from the status that comes with an oxygen reading.
 */
#include "families/CZephalSensorView.h"

#include "device/CDeviceComm.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusResultCodes.h"

namespace TWSystem {

namespace {

constexpr uint16_t kOxygenParameter = 1;
constexpr uint16_t kZephalTemperatureParameter = 2;
// "Attempting a sensor operation on a port with no sensor."
constexpr uint32_t kNoSensorOnPort = kMbExceptionBase + 0x94;

// The oxygen parameter and the two further readings; the temperature has its own operations.
bool IsZephalParameter(uint16_t parameter)
{
    return parameter == kOxygenParameter || parameter == 3 || parameter == 4;
}

// The live value that a default is copied to.
bool LiveOfDefault(ISensor_Zephal::Value which, ISensor_Zephal::Value& live)
{
    switch (which) {
    case ISensor_Zephal::Value::DefaultSalinity:
        live = ISensor_Zephal::Value::LiveSalinity;
        return true;
    case ISensor_Zephal::Value::DefaultBarometricPressure:
        live = ISensor_Zephal::Value::LiveBarometricPressure;
        return true;
    default:
        // Live and calibration values have no counterpart; live is left unset, so callers must
        // test the result first. This also ends the repeated call in SetValue.
        return false;
    }
}

} // namespace

uint32_t CZephalSensorView::PortSerialNumber() const
{
    CDeviceComm* device = ZephalDevice();
    uint32_t serial = 0;
    // The order matters: the device is used only after the object check and the null test have
    // passed. An unreadable serial number also ends as 0.
    if (CheckZephalObject() != 0 || !device || device->GetSensorSerialNumber(ZephalPort(), serial) != 0) {
        return 0;
    }
    return serial;
}

uint32_t CZephalSensorView::GetTemperatureSensorSerialNumber()
{
    return PortSerialNumber();
}

uint32_t CZephalSensorView::ReadTemperature(float& value, uint16_t& quality, uint16_t& unitId,
                                            uint32_t cachedOnly)
{
    // On a refusal the outputs keep what the caller put in them, as nothing is cleared here.
    if (const uint32_t result = CheckZephalObject(); result != 0) {
        return result;
    }
    return ZephalDevice()->ReadSensorValue(ZephalPort(), kZephalTemperatureParameter, value, quality, unitId,
                                           cachedOnly != 0);
}

uint32_t CZephalSensorView::GetTemperatureUnits(uint16_t& unitId)
{
    if (const uint32_t result = CheckZephalObject(); result != 0) {
        return result;
    }
    return ZephalDevice()->GetParameterUnits(ZephalPort(), kZephalTemperatureParameter, unitId);
}

uint32_t CZephalSensorView::SetTemperatureUnits(uint16_t unitId)
{
    if (const uint32_t result = CheckZephalObject(); result != 0) {
        return result;
    }
    return ZephalDevice()->SetParameterUnits(ZephalPort(), kZephalTemperatureParameter, unitId);
}

uint32_t CZephalSensorView::ReadParameter(uint16_t parameter, float& value, uint16_t& quality,
                                          uint16_t& unitId, uint32_t cachedOnly)
{
    CDeviceComm* device = ZephalDevice();
    if (!device) {
        return kFailure;
    }
    // Tested before the device is asked, so a wrong number costs no transaction: 1, 3 and 4 go on,
    // while 2 and 5 get kInvalidArgument.
    if (!IsZephalParameter(parameter)) {
        return kInvalidArgument;
    }
    return device->ReadSensorValue(ZephalPort(), parameter, value, quality, unitId, cachedOnly != 0);
}

uint32_t CZephalSensorView::GetParameterUnits(uint16_t parameter, uint16_t& unitId)
{
    CDeviceComm* device = ZephalDevice();
    if (!device) {
        return kFailure;
    }
    // The unit, like the sentinel in the methods below, can be reached for the same parameters as
    // a reading.
    return IsZephalParameter(parameter) ? device->GetParameterUnits(ZephalPort(), parameter, unitId)
                                        : kInvalidArgument;
}

uint32_t CZephalSensorView::SetParameterUnits(uint16_t parameter, uint16_t unitId)
{
    CDeviceComm* device = ZephalDevice();
    if (!device) {
        return kFailure;
    }
    return IsZephalParameter(parameter) ? device->SetParameterUnits(ZephalPort(), parameter, unitId)
                                        : kInvalidArgument;
}

uint32_t CZephalSensorView::GetParameterSentinel(uint16_t parameter, float& sentinel)
{
    CDeviceComm* device = ZephalDevice();
    if (!device) {
        return kFailure;
    }
    return IsZephalParameter(parameter) ? device->GetParameterSentinelValue(ZephalPort(), parameter, sentinel)
                                        : kInvalidArgument;
}

uint32_t CZephalSensorView::SetParameterSentinel(uint16_t parameter, float sentinel)
{
    CDeviceComm* device = ZephalDevice();
    if (!device) {
        return kFailure;
    }
    return IsZephalParameter(parameter) ? device->SetParameterSentinelValue(ZephalPort(), parameter, sentinel)
                                        : kInvalidArgument;
}

uint32_t CZephalSensorView::SensorCalModeOn()
{
    CDeviceComm* device = ZephalDevice();
    return device ? device->SensorCalModeOn(ZephalPort()) : kFailure;
}

uint32_t CZephalSensorView::SensorCalModeOff()
{
    CDeviceComm* device = ZephalDevice();
    return device ? device->SensorCalModeOff(ZephalPort()) : kFailure;
}

uint32_t CZephalSensorView::UpdateSensorCalibration()
{
    CDeviceComm* device = ZephalDevice();
    return device ? device->UpdateSensorCalibration(ZephalPort()) : kFailure;
}

uint32_t CZephalSensorView::GetValue(Value which, float& value)
{
    return ZephalDevice() ? ReadStoredValue(which, value) : kFailure;
}

uint32_t CZephalSensorView::SetValue(Value which, float value)
{
    if (!ZephalDevice()) {
        return kFailure;
    }
    const uint32_t result = WriteStoredValue(which, value);
    Value live{};
    // Setting DefaultSalinity to 35 writes 35 there and then 35 to LiveSalinity; the second call
    // finds no further counterpart and stops. If writing the default fails, the live value is left
    // alone.
    if (result == 0 && LiveOfDefault(which, live)) {
        // Through the interface, after the default's own write has let the device go.
        SetValue(live, value);
    }
    // This is the result of the value asked for; the outcome of the copy to the live value is not
    // part of it.
    return result;
}

uint32_t CZephalSensorView::GetNextFactoryCalDate(CDeviceTime& date)
{
    CDeviceComm* device = ZephalDevice();
    return device ? device->GetSensorNextFactoryCalDate(ZephalPort(), date) : kFailure;
}

uint32_t CZephalSensorView::GetTimeUntilFactoryCalDue(CTimeSpanMs& span)
{
    // Emptied first, so each failure below leaves an empty span and not an old one.
    span = CTimeSpanMs();
    CDeviceComm* device = ZephalDevice();
    if (!device) {
        return kFailure;
    }
    CDeviceTime due;
    if (const uint32_t result = device->GetSensorNextFactoryCalDate(ZephalPort(), due); result != 0) {
        return result;
    }
    // The device's own clock is the reference, not that of the host, so the answer depends on how
    // the device's time is set.
    CDeviceTime now;
    if (const uint32_t result = device->GetDeviceTime(now); result != 0) {
        return result;
    }
    // Once the due date has passed, the span stays empty instead of turning negative, and the
    // result is still 0.
    if (!(now > due)) {
        span = due.Difference(now);
    }
    return 0;
}

uint32_t CZephalSensorView::IsFactoryCalExpired()
{
    CTimeSpanMs span;
    // A deadline that can't be determined counts as expired, be it for a missing device, an
    // unreadable due date or an unreadable clock.
    if (GetTimeUntilFactoryCalDue(span) != 0) {
        return 1;
    }
    // A passed due date arrives as an empty span, so zero has to count as expired too.
    return span.GetTotalSeconds() <= 0.0 ? 1 : 0;
}

uint32_t CZephalSensorView::StateOfStatus(uint16_t status)
{
    // Codes without a case of their own count as normal: 5 gives kStateWearIndicated, while 0 or 4
    // gives kStateNormal.
    switch (status) {
    case 5:
        return kStateWearIndicated;
    case 2:
        return kStateExpired;
    case 3:
        return kStatePossiblyDamaged;
    case 7:
        return kStateNotDetected;
    default:
        return kStateNormal;
    }
}

uint32_t CZephalSensorView::GetSensorState(uint32_t& state)
{
    state = kStateNormal;
    float value = 0.0f;
    uint16_t status = 0;
    uint16_t unit = 0;
    // The reading is made for its quality word, which carries the sensor's status; value and unit
    // are received but not used. The last argument 0 asks for more than a cached value.
    const uint32_t result = ReadParameter(kOxygenParameter, value, status, unit, 0);
    // A port without a sensor is a valid answer here, so the call succeeds. This test must come
    // before the general one, which would report the same code as an undetermined state and a
    // failure.
    if (result == kNoSensorOnPort) {
        state = kStateNotDetected;
        return 0;
    }
    if (result != 0) {
        // The state is set on failure as well, so a caller who ignores the result doesn't see
        // kStateNormal.
        state = kStateUndetermined;
        return result;
    }
    state = StateOfStatus(status);
    return 0;
}

} // namespace TWSystem
