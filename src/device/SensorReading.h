#pragma once
// One cached reading of one parameter of a sensor, as a sensor connection keeps it: the reading's
// identity, the measured value with its quality and unit, and when and how it was read.

#include "foundation/SystemTypes.h"

#include <cstdint>

struct SensorReading
{
    // A reading never made: zeros, time stamp 1970-01-01 00:00:00.000 and result 0x80004005.
    SensorReading();
    // The value becomes the reading's own sentinel, the time stamp 1970 and the result 0x80004005;
    // the identity stays.
    void Invalidate();
    // 0 after a good read.
    bool IsValid() const { return result == 0; }

    uint16_t deviceAddress = 0;
    uint16_t deviceTypeId = 0;
    uint16_t portNumber = 0;
    uint16_t sensorTypeId = 0;
    uint16_t parameterNumber = 0; // 1-based position of the block in the sensor
    uint16_t parameterId = 0;     // catalogue parameter id
    uint16_t unitId = 0;          // catalogue unit id
    uint16_t quality = 0;         // sensor status 0..7
    uint16_t supportedUnits = 0;  // bit b: the parameter's first unit + b is offered
    uint32_t deviceSerialNumber = 0;
    uint32_t sensorSerialNumber = 0;
    float value = 0.0f;
    float sentinelValue = 0.0f;
    SYSTEMTIME timeStamp; // UTC
    uint32_t result;
};

// 1970-01-01 00:00:00.000, a Thursday.
SYSTEMTIME SensorReadingEpoch();
