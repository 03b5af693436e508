#pragma once
// The level set-up that a log's meta tags carry, read through a level sensor's interface: the
// conditions at set-up (pressure offset, temperature, depth of probe and their units) and, for a log
// that records the level parameter, its measurement mode, specific gravity and reference. Each stops
// at the first failed read and returns its code; the tags set so far stay.

#include "families/ISensor_Interface.h"

#include <cstdint>

namespace TWSystem {

class CDeviceComm;

// The pressure offset, temperature and depth tags; the depth unit goes under depthUnitTag, before or
// after the pressure unit.
uint32_t FillLevelConditionTags(ISensor_PressureTempLevel& sensor, CTWLogFileCfg& cfg, uint16_t depthUnitTag,
                                bool depthUnitFirst);

// The mode tag (the level parameter's id) and the specific gravity; for a mode with a reference, the
// reference mode as the set-up's new-reference flag and the device's reminder bit give it (the device's
// software register bits follow), then the level and pressure references.
uint32_t FillLevelModeTags(ISensor_PressureTempLevel& sensor, CDeviceComm& device, uint16_t levelParameterId,
                           CTWLogFileCfg& cfg);

} // namespace TWSystem
