/*
 * Serializes the level choices, copies the reference part from one record to another, and maps
 * measurement modes to logged parameters. LevelModeHasReference derives its answer from
 * LevelModeToParameterId, so a new mode is entered in that one switch and both stay in step.
 */
#include "sitedb/CLevelConfigurationData_s.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CLevelConfigurationData_s::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLevelConfigurationData_s");
}

void CLevelConfigurationData_s::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteDWord(kVersion);
        archive.WriteWord(levelSubCategory);
        archive.WriteWord(waterType);
        archive.WriteFloat(specificGravity);
        archive.WriteFloat(dynamicSpecificGravityFactor);
        archive.WriteDWord(advancedSpecificGravityUsed);
        archive.WriteFloat(advancedDensity);
        archive.WriteDouble(advancedLatitude);
        archive.WriteDouble(advancedElevation);
        archive.WriteWord(advancedElevationUnitId);
        archive.WriteWord(levelReferenceMode);
        archive.WriteFloat(levelReferenceValue);
        archive.WriteDWord(remindMeLater);
        return;
    }
    version = archive.ReadDWord();
    // Nothing after the version is read for version 0, and the fields keep the values they had.
    if (version < 1) {
        return;
    }
    levelSubCategory = archive.ReadWord();
    waterType = archive.ReadWord();
    specificGravity = archive.ReadFloat();
    // Version 1 lacks this factor in the middle of the record. Reading it anyway would shift each
    // later field by four bytes.
    if (version >= 2) {
        dynamicSpecificGravityFactor = archive.ReadFloat();
    }
    advancedSpecificGravityUsed = archive.ReadDWord();
    advancedDensity = archive.ReadFloat();
    advancedLatitude = archive.ReadDouble();
    advancedElevation = archive.ReadDouble();
    advancedElevationUnitId = archive.ReadWord();
    levelReferenceMode = archive.ReadWord();
    levelReferenceValue = archive.ReadFloat();
    remindMeLater = archive.ReadDWord();
}

void CLevelConfigurationData_s::CopyReferenceTo(CLevelConfigurationData_s& other) const
{
    other.levelReferenceMode = levelReferenceMode;
    other.levelReferenceValue = levelReferenceValue;
    // Serialize does not store this pressure, so a record that was just loaded does not have it
    // from the file.
    other.referencePressure = referencePressure;
    other.remindMeLater = remindMeLater;
}

uint16_t LevelModeToParameterId(uint16_t measurementMode)
{
    switch (measurementMode) {
    case 4:
        return 4; // level depth to water
    case 5:
    case 7:
    case 8:
        return 5; // level surface elevation
    default:
        return 3; // depth
    }
}

bool LevelModeHasReference(uint16_t measurementMode)
{
    constexpr uint16_t kDepthParameterId = 3;
    // Modes 3 and 6 map to parameter 3 and give false; mode 4 maps to 4 and mode 7 to 5, so both
    // give true.
    return LevelModeToParameterId(measurementMode) != kDepthParameterId;
}
