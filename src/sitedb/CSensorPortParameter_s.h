#pragma once
// One parameter of one sensor port: its ids, names and unit, and its value when one was read.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"

#include <cstdint>

struct CSensorPortParameter_s
{
    CSensorPortParameter_s() = default;
    // Copies every field but the supported units: the copy starts with none.
    CSensorPortParameter_s(const CSensorPortParameter_s& other);
    // Copies the same fields; the target keeps its own supported units.
    CSensorPortParameter_s& operator=(const CSensorPortParameter_s& other);

    uint32_t sensorSerialNumber = 0;
    uint16_t sensorPort = 0xFFFF; // the "sensor connection" of log set-ups and wizard records
    uint16_t sensorTypeId = 0xFFFF;
    uint16_t parameterNumber = 0xFFFF; // from 1
    uint16_t parameterId = 0xFFFF;
    uint16_t quality = 0xFFFF;
    uint16_t unitId = 0xFFFF;
    float value = 0.0f;
    float sentinelValue = 0.0f;
    CWideString parameterName = u"";
    CWideString sensorTypeText = u"";
    CWideString unitText = u"";
    CDynArray<uint16_t> supportedUnits;
};
