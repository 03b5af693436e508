#pragma once
// The level set-up choices of the log-setup wizard ("LevelCfgWizard.dat" holds one record). Only
// the fields from the level sub-category on are stored.

#include "sitedb/CObject.h"

#include <cstdint>

class CLevelConfigurationData_s : public CObject
{
public:
    static constexpr uint32_t kVersion = 2;

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    // Copies the level reference mode and value, the reference pressure and the reminder flag.
    void CopyReferenceTo(CLevelConfigurationData_s& other) const;

    uint32_t version = kVersion; // as read
    float reservedValue = 0.0f;
    float depthOfProbe = 0.0f;
    uint16_t reservedWord = 0;
    float referencePressureOffset = 0.0f;
    float referencePressure = 0.0f;
    uint16_t referencePressureUnitId = 0;
    float referenceTemperature = 0.0f;
    uint16_t referenceTemperatureUnitId = 0;
    float levelOffset = 0.0f;
    uint16_t measurementMode = 0; // 3 to 8, see LevelModeToParameterId
    uint16_t levelSubCategory = 0;
    uint16_t waterType = 1; // 6 selects the dynamic specific-gravity factor
    float specificGravity = 0.999f;
    float dynamicSpecificGravityFactor = 0.0f;
    uint32_t advancedSpecificGravityUsed = 0;
    float advancedDensity = 1.0f;
    double advancedLatitude = 0.0;
    double advancedElevation = 0.0;
    uint16_t advancedElevationUnitId = 38;
    uint16_t levelReferenceMode = 3; // 1 offset, 3 set the reference to the value
    float levelReferenceValue = 0.0f;
    uint32_t remindMeLater = 0;
};

// The level parameter a measurement mode logs: 4 depth to water; 5, 7 and 8 surface elevation;
// anything else depth (3).
uint16_t LevelModeToParameterId(uint16_t measurementMode);
// Whether the output of a measurement mode is taken from a level reference: every mode but the two
// depths, whose logged parameter is the depth over the sensor.
bool LevelModeHasReference(uint16_t measurementMode);
