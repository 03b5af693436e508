/*
 * Gives a sonde sensor object access to its port by way of the owning device. The port operations
 * first ask the derived class's CheckSensor; a nonzero answer is returned as it is and the owner
 * is not touched, otherwise the owner's own result comes back unchanged.
 */
#include "families/CSondeSensor.h"

#include "families/CGravlockComm.h"

namespace TWSystem {

uint32_t CSondeSensor::ReadPortValue(uint16_t parameter, float& value, uint16_t& quality, uint16_t& unitId,
                                     uint32_t cachedOnly)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result
                       : m_owner->ReadSensorValue(m_port, parameter, value, quality, unitId, cachedOnly != 0);
}

uint32_t CSondeSensor::GetPortUnits(uint16_t parameter, uint16_t& unitId)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_owner->GetParameterUnits(m_port, parameter, unitId);
}

uint32_t CSondeSensor::SetPortUnits(uint16_t parameter, uint16_t unitId)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_owner->SetParameterUnits(m_port, parameter, unitId);
}

// The offset counts within the port's block, as SensorBlockOffset yields it: register 40102
// becomes 101. A refusal leaves value as the caller set it.
uint32_t CSondeSensor::ReadBlockFloat(uint16_t offset, float& value)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_owner->ReadSensorFloat(m_port, offset, value);
}

uint32_t CSondeSensor::WriteBlockFloat(uint16_t offset, float value)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_owner->WriteSensorFloat(m_port, offset, value);
}

uint32_t CSondeSensor::ReadBlockUShort(uint16_t offset, uint16_t& value)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_owner->ReadSensorUShort(m_port, offset, value);
}

uint32_t CSondeSensor::WriteBlockUShort(uint16_t offset, uint16_t value)
{
    const uint32_t result = CheckSensor();
    return result != 0 ? result : m_owner->WriteSensorUShort(m_port, offset, value);
}

uint32_t CSondeSensor::SensorSerialNumber() const
{
    uint32_t serial = 0;
    // CheckSensor must stay first, since m_owner may be null when it refuses. Both kinds of
    // failure end as 0, so a caller can't tell them apart.
    if (CheckSensor() != 0 || m_owner->GetSensorSerialNumber(m_port, serial) != 0) {
        return 0;
    }
    return serial;
}

} // namespace TWSystem
