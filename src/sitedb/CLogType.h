#pragma once
// The sampling settings of a log set-up: log type, start time, intervals and the settings of the
// linear-average and event types.

#include "foundation/CDynArray.h"
#include "logfile/CTWLogFileCfg.h"
#include "sitedb/CObject.h"
#include "sitedb/COleDateTime.h"

#include <array>
#include <cstdint>

class CLogType : public CObject
{
public:
    CLogType();

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    uint16_t logType = 1;        // 1 to 6
    uint16_t logTypeVersion = 1; // 1 or 2, from the instrument's supported file types
    COleDateTime startTime;      // 1970-01-01 00:00 UTC as display time
    CDynArray<LogIntervalSetting> intervals;
    uint16_t linearAverageSampleCount = 0;
    uint16_t linearAverageSecondCount = 0;
    uint16_t eventSampleCount = 2;
    uint16_t eventSensorConnection = 1;
    uint16_t eventParameterNumber = 1;
    uint16_t eventCheckBits = 0; // bits 0 to 2: event tests 1 to 3
    std::array<float, 3> eventThresholds = {0.0f, 0.0f, 0.0f};
    uint32_t stepLinearOption = 0; // not stored
    uint32_t eventOption = 0;      // not stored
};
