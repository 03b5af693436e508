#pragma once
// Result codes of the sensor connections, the per-sensor operations of the device, the device
// commands and communication settings and the analog output (facility 0x0101; the device's other
// codes are in DeviceResultCodes.h).

#include <cstdint>

inline constexpr uint32_t kSensorInvalidObject = 0x81010179;       // "Invalid sensor this ptr."
inline constexpr uint32_t kDevInvalidParameterNumber = 0x81010162; // "invalid parameter number."
inline constexpr uint32_t kDevInvalidIndex = 0x8101016B;           // "invalid index."
inline constexpr uint32_t kDevInvalidAlarmSetpoint = 0x81010166;   // "invalid alarm setpoint."
inline constexpr uint32_t kDevInvalidSensorHeader = 0x8101017C;    // "Invalid sensor header blk size."
inline constexpr uint32_t kDevInvalidSensorBlock = 0x8101017D;     // "Invalid sensor parameter blk size."
inline constexpr uint32_t kDevSensorTypeUnknown =
    0x8101018E; // "Sensor type is not recognized by this version of software."

inline constexpr uint32_t kDevInvalidBaudId = 0x8101014C;     // "invalid baud rate id."
inline constexpr uint32_t kDevInvalidDataBitsId = 0x8101014D; // "invalid data bits id."
inline constexpr uint32_t kDevInvalidParityId = 0x8101014E;   // "invalid parity id."
inline constexpr uint32_t kDevInvalidStopBitsId = 0x8101014F; // "invalid stop bits id."
inline constexpr uint32_t kDevTransferActive = 0x81010188;    // "A file transfer is already active."

inline constexpr uint32_t kDevAnalogHoldActive = 0x81010165;   // "analog hold is active."
inline constexpr uint32_t kDevInvalidAnalogScale = 0x8101016D; // "invalid analog scale."

// An exception inside the scratch pad writes.
inline constexpr uint32_t kDevScratchPadException = 0x8000FFFF;
