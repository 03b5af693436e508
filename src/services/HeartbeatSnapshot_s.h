#pragma once
// The last state reading of the heartbeat: the instrument's clock (display time, as the services read
// it), the PC's clock (UTC) when it was stored, the status word, battery and memory use and the active
// log. A new snapshot has both times zero and every number 0.

#include "foundation/CDeviceTime.h"
#include "sitedb/COleDateTime.h"

#include <cstdint>

struct HeartbeatSnapshot_s
{
    COleDateTime deviceTime{0.0, COleDateTime::kValid};
    CDeviceTime pcTime;
    uint32_t deviceStatus = 0;
    uint16_t batteryUsedPercent = 0;
    uint16_t memoryUsedPercent = 0;
    uint16_t activeFileNumber = 0;
    uint32_t activeFileStatus = 0; // 12 running, 13 suspended
};
