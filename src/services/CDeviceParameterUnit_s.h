#pragma once
// One unit that the connected instrument supports for one parameter of one of its sensors.

#include "foundation/CWideString.h"

#include <cstdint>

struct CDeviceParameterUnit_s
{
    uint16_t deviceTypeId = 0;
    uint16_t sensorPort = 0;
    uint16_t parameterNumber = 0; // 1-based within the sensor
    uint16_t parameterId = 0;     // catalogue parameter id
    uint16_t unitId = 0;          // catalogue unit id
    CWideString unitName = u"";
    CWideString unitAbbreviation = u"";
};
