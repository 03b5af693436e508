#pragma once
// Result codes of the device objects, the file command sequences and the factory (facility 0x0101;
// the channel's own codes are in ModbusResultCodes.h).

#include <cstdint>

inline constexpr uint32_t kDevUnexpectedException = 0x8101012D; // "ModbusComm - unexpected exception CDevice"
inline constexpr uint32_t kDevCancelled = 0x8101013F;           // "transaction cancelled."
inline constexpr uint32_t kDevUnknownFileError = 0x81010142;    // "unknown file error."
inline constexpr uint32_t kDevMaxPacketExceeded = 0x81010146;   // "max packet size exceeded."
inline constexpr uint32_t kDevBootSwitchFailed = 0x8101014A;    // "switch to boot code failed."
inline constexpr uint32_t kDevInvalidParameter = 0x81010148;    // "invalid parameter."
inline constexpr uint32_t kDevEmptyRead = 0x81010151;           // "empty read."
inline constexpr uint32_t kDevInvalidLogDirFile = 0x81010152;   // "invalid log directory file."
inline constexpr uint32_t kDevInvalidLogDirRecord = 0x81010153; // "invalid log directory record."
inline constexpr uint32_t kDevFileTooLarge = 0x81010156;        // "file too large."
inline constexpr uint32_t kDevUnknownWriteError = 0x8101015A;   // "unknown write error."
inline constexpr uint32_t kDevInvalidLogTypeFile = 0x8101015B;  // "invalid log type file."
inline constexpr uint32_t kDevInvalidLogTypeRecord = 0x8101015C; // "invalid log type record."
inline constexpr uint32_t kDevInvalidSensorPort = 0x8101015D;   // "invalid sensor port number"
inline constexpr uint32_t kDevInvalidFlashFile = 0x81010160;    // "invalid flash file format."
inline constexpr uint32_t kDevInvalidFlashVersion = 0x81010161; // "invalid flash file version."
inline constexpr uint32_t kDevInvalidBitNumber = 0x81010163;    // "invalid bit number."
inline constexpr uint32_t kDevNoActiveLog = 0x81010164;         // "no active log"
inline constexpr uint32_t kDevInvalidPath = 0x81010167;         // "invalid path."
inline constexpr uint32_t kDevFileDoesNotExist = 0x81010168;    // "file does not exist."
inline constexpr uint32_t kDevUnexpectedExceptionCdc = 0x8101016E; // "unexpected exception CDC."
inline constexpr uint32_t kDevNoApplication = 0x81010171;          // "no application firmware running."
inline constexpr uint32_t kDevChanged = 0x81010176;                // "device changed."
inline constexpr uint32_t kDevInvalidObject = 0x81010178;          // "Invalid device this ptr."
inline constexpr uint32_t kDevNotSupported = 0x81010186; // "The requested feature is not supported."

// Success-class: the instrument runs its boot code; the device object exists for a firmware load.
inline constexpr uint32_t kDevBootCodeRunning = 0x01010170;
