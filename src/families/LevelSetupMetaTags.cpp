/*
 * Copies level set-up values from a sensor into a log configuration's meta tags. Values travel
 * from a sensor read into a local and then into a tag, and a local is tagged only once its read
 * has returned 0. The first function handles the conditions at set-up. The second handles the
 * measurement mode and also works on the device's software register bits, so it can change the
 * device as well as the configuration.
 */
#include "families/LevelSetupMetaTags.h"

#include "device/CDeviceComm.h"
#include "families/CFamilyDeviceComm.h"
#include "families/FamilyMetaTagIds.h"
#include "logfile/CTWLogFileCfg.h"

namespace TWSystem {

uint32_t FillLevelConditionTags(ISensor_PressureTempLevel& sensor, CTWLogFileCfg& cfg, uint16_t depthUnitTag,
                                bool depthUnitFirst)
{
    float offset = 0.0f;
    if (const uint32_t result = sensor.GetPressureOffset(offset); result != 0) {
        return result;
    }
    cfg.SetMetaTag(kMetaTagLevelRefPressureOffset, offset);
    float temperature = 0.0f;
    uint16_t quality = 0;
    uint16_t temperatureUnit = 0;
    if (const uint32_t result = sensor.ReadTemperature(temperature, quality, temperatureUnit, 0);
        result != 0) {
        return result;
    }
    cfg.SetMetaTag(kMetaTagLevelRefTemp, temperature);
    cfg.SetMetaTag(kMetaTagLevelRefTempUnitId, temperatureUnit);
    float depth = 0.0f;
    uint16_t depthUnit = 0;
    float pressure = 0.0f;
    uint16_t pressureUnit = 0;
    if (const uint32_t result = sensor.ReadDepthOfProbeEx(depth, depthUnit, pressure, pressureUnit);
        result != 0) {
        return result;
    }
    cfg.SetMetaTag(kMetaTagLevelRefDepthOfProbe, depth);
    cfg.SetMetaTag(kMetaTagLevelRefHeadPressure, pressure);
    // Both units came from the same read, so the flag moves only the position of this tag. Exactly
    // one of the two tests on it passes, and the depth unit is written once.
    if (depthUnitFirst) {
        cfg.SetMetaTag(depthUnitTag, depthUnit);
    }
    cfg.SetMetaTag(kMetaTagLevelRefPressureUnitId, pressureUnit);
    if (!depthUnitFirst) {
        cfg.SetMetaTag(depthUnitTag, depthUnit);
    }
    return 0;
}

uint32_t FillLevelModeTags(ISensor_PressureTempLevel& sensor, CDeviceComm& device, uint16_t levelParameterId,
                           CTWLogFileCfg& cfg)
{
    // Set before any read, so the mode is recorded even when the gravity read fails.
    cfg.SetMetaTag(kMetaTagLevelMeasurementMode, levelParameterId);
    float gravity = 0.0f;
    if (const uint32_t result = sensor.GetSpecificGravity(gravity); result != 0) {
        return result;
    }
    cfg.SetMetaTag(kMetaTagSpecificGravity, gravity);
    // Depth mode ends here, with the register bits and reference tags untouched.
    if (levelParameterId == kLevelModeDepth) {
        return 0;
    }
    bool reminder = false;
    // Read ahead of the flag test, so a failure here returns before any register bit or reference
    // tag changes.
    if (const uint32_t result = device.GetSoftwareRegisterBit(kSoftwareBitLevelReferenceReminder, reminder);
        result != 0) {
        return result;
    }
    // The flag wins over the reminder: with both set, the mode is 1 and the reminder is cleared.
    // The reminder alone gives 4. With neither, no mode tag is written and the bits stay as they
    // are.
    if (cfg.GetFlagBit1()) {
        // The log set-up takes a new level reference: the reminder is done with.
        device.DisableSoftwareRegisterBit(kSoftwareBitLevelReferenceReminder);
        cfg.RemoveMetaTag(kMetaTagRemindMeLater);
        device.EnableSoftwareRegisterBit(kSoftwareBitLevelReferenceSet);
        cfg.SetMetaTag(kMetaTagLevelReferenceMode, uint16_t{1});
    } else if (reminder) {
        device.DisableSoftwareRegisterBit(kSoftwareBitLevelReferenceSet);
        cfg.SetMetaTag(kMetaTagRemindMeLater, DWordValue(1));
        cfg.SetMetaTag(kMetaTagLevelReferenceMode, uint16_t{4});
    }
    float reference = 0.0f;
    const uint32_t referenceResult = sensor.GetLevelReference(reference);
    if (referenceResult == 0) {
        cfg.SetMetaTag(kMetaTagLevelReferenceVal, reference);
    }
    float pressureReference = 0.0f;
    const uint32_t pressureResult = sensor.GetPressureReference(pressureReference);
    if (pressureResult == 0) {
        cfg.SetMetaTag(kMetaTagLevelRefPressure, pressureReference);
    }
    // Both references are read even if the first fails, so a good pressure reference is still
    // tagged. The level code takes precedence: level 5 and pressure 7 return 5, level 0 and
    // pressure 7 return 7.
    return referenceResult != 0 ? referenceResult : pressureResult;
}

} // namespace TWSystem
