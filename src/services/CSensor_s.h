#pragma once
// One active sensor of the connected instrument as the sensor lists show it: its type, serial number,
// port and calibration dates (display time; a date that could not be read or converted is invalid).

#include "foundation/CWideString.h"
#include "sitedb/COleDateTime.h"

#include <cstdint>

struct CSensor_s
{
    CWideString sensorTypeText = u"";
    uint32_t serialNumber = 0;
    COleDateTime lastFactoryCalDate;
    COleDateTime nextFactoryCalDate;
    COleDateTime lastUserCalDate;
    COleDateTime nextUserCalDate;
    uint16_t sensorPort = 0;
    uint16_t sensorTypeId = 0;
};
