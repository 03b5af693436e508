#pragma once
// Result codes of the family classes and the sensor interfaces (facility 0x0101; the device's own
// codes are in DeviceResultCodes.h and SensorResultCodes.h).

#include <cstdint>

// "Sensor feature requested is not supported by this device."
inline constexpr uint32_t kSensorFeatureNotSupported = 0x8101018D;
// An exception inside the depth-of-probe computation (the generic unexpected-failure code).
inline constexpr uint32_t kDepthOfProbeException = 0x8000FFFF;
