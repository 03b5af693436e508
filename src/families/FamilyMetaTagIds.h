#pragma once
// Ids of the meta tags that the family classes add to a log configuration (positions in the name
// table of the log files).

#include <cstdint>

inline constexpr uint16_t kMetaTagLevelMeasurementMode = 18;
inline constexpr uint16_t kMetaTagSpecificGravity = 19;
inline constexpr uint16_t kMetaTagLevelReferenceMode = 20;
inline constexpr uint16_t kMetaTagRemindMeLater = 21;
inline constexpr uint16_t kMetaTagLevelReferenceVal = 22;
inline constexpr uint16_t kMetaTagLevelUnitId = 23;
inline constexpr uint16_t kMetaTagLevelRefDepthOfProbe = 24;
inline constexpr uint16_t kMetaTagLevelRefPressureOffset = 25;
inline constexpr uint16_t kMetaTagLevelRefPressure = 26;
inline constexpr uint16_t kMetaTagLevelRefPressureUnitId = 27;
inline constexpr uint16_t kMetaTagLevelRefTemp = 28;
inline constexpr uint16_t kMetaTagLevelRefTempUnitId = 29;
inline constexpr uint16_t kMetaTagLevelRefHeadPressure = 36;
inline constexpr uint16_t kMetaTagDynamicSpecificGravityFactor = 37;
inline constexpr uint16_t kMetaTagTDSFactor = 38;
inline constexpr uint16_t kMetaTagSpecificConductivityMethod = 41;
inline constexpr uint16_t kMetaTagSpecCondCoeffRefTemp = 42;
inline constexpr uint16_t kMetaTagSpecCondCoeffAlpha = 43;
inline constexpr uint16_t kMetaTagSpecCondCoeffBeta0 = 44; // to Beta7 at 51
inline constexpr uint16_t kMetaTagLogSetupBattMeasCnt = 259;
inline constexpr uint16_t kMetaTagLogSetupTotalMeasCnt = 260;
inline constexpr uint16_t kMetaTagLogSetupHeadUnitId = 265;
inline constexpr uint16_t kMetaTagLogSetupHeadRefMode = 266;
inline constexpr uint16_t kMetaTagLogSetupHeadRefVal = 267;
inline constexpr uint16_t kMetaTagLogSetupHeadRefPressure = 268;

// Bits of the device's software register that the level set-up uses.
inline constexpr uint32_t kSoftwareBitLevelReferenceSet = 2;
inline constexpr uint32_t kSoftwareBitLevelReferenceReminder = 31;
