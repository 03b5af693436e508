/*
 * Lets the DO operations of CZephalSensorView work on a sonde port: a stored value's register
 * becomes an offset into the port's sensor block, which the owner reads or writes.
 */
#include "families/COlvarSensor.h"

#include "families/CGravlockComm.h"

namespace TWSystem {

CDeviceComm* COlvarSensor::ZephalDevice() const
{
    return GetDevice();
}

uint32_t COlvarSensor::CheckSensor() const
{
    return IsUsable(kOlvarSensorTag) && CDeviceComm::IsDeviceComm(GetDevice()) ? 0 : kDevInvalidObject;
}

uint32_t COlvarSensor::IsSensorPresent()
{
    return SensorSerialNumber() != 0 ? 1 : 0;
}

uint32_t COlvarSensor::ReadStoredValue(Value which, float& value)
{
    // GetDevice() is used unchecked, so CheckSensor must have passed.
    return GetDevice()->ReadSensorFloat(GetPortNumber(), SensorBlockOffset(ValueRegister(which)), value);
}

uint32_t COlvarSensor::WriteStoredValue(Value which, float value)
{
    return GetDevice()->WriteSensorFloat(GetPortNumber(), SensorBlockOffset(ValueRegister(which)), value);
}

} // namespace TWSystem
