/*
 * Copies a parameter field by field; the constructor uses the assignment, so both share one list.
 */
#include "sitedb/CSensorPortParameter_s.h"

CSensorPortParameter_s::CSensorPortParameter_s(const CSensorPortParameter_s& other)
{
    *this = other;
}

CSensorPortParameter_s& CSensorPortParameter_s::operator=(const CSensorPortParameter_s& other)
{
    if (this == &other) {
        return *this;
    }
    // A new field must be added here too, or a copy silently keeps the default and an assignment
    // the target's old value.
    sensorSerialNumber = other.sensorSerialNumber;
    sensorPort = other.sensorPort;
    sensorTypeId = other.sensorTypeId;
    parameterNumber = other.parameterNumber;
    parameterId = other.parameterId;
    quality = other.quality;
    unitId = other.unitId;
    value = other.value;
    sentinelValue = other.sentinelValue;
    parameterName = other.parameterName;
    sensorTypeText = other.sensorTypeText;
    unitText = other.unitText;
    return *this;
}
