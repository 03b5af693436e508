#pragma once
// Result codes of the Modbus channel and its messages (facility 0x0101).

#include <cstdint>

inline constexpr uint32_t kMbUnexpectedException = 0x8101012E;     // "ModbusComm - unexpected exception"
inline constexpr uint32_t kMbInvalidRtuMessage = 0x8101012F;       // "ModbusComm - invalid RTU message."
inline constexpr uint32_t kMbInvalidAsciiMessage = 0x81010130;     // "ModbusComm - invalid ASCII message."
inline constexpr uint32_t kMbInvalidIpMessage = 0x81010131;        // "invalid IP message."
inline constexpr uint32_t kMbNotInitialized = 0x81010132;          // "message not initialized."
inline constexpr uint32_t kMbInvalidResponseFormat = 0x81010133;   // "invalid response format."
inline constexpr uint32_t kMbInvalidResponseCrc = 0x81010134;      // "invalid response CRC."
inline constexpr uint32_t kMbInvalidResponseLength = 0x81010135;   // "invalid response length."
inline constexpr uint32_t kMbInvalidResponseAddress = 0x81010136;  // "invalid response device address."
inline constexpr uint32_t kMbInvalidResponseFunction = 0x81010137; // "invalid response function code."
inline constexpr uint32_t kMbInvalidDeviceAddress = 0x81010138;    // "invalid device address."
inline constexpr uint32_t kMbInvalidDataAddress = 0x81010139;      // "invalid data address."
inline constexpr uint32_t kMbInvalidWriteData = 0x8101013B;        // "invalid write data blk."
inline constexpr uint32_t kMbInvalidConnectionType = 0x8101013D;   // "invalid connection type."
inline constexpr uint32_t kMbNoConnection = 0x8101013E;            // "no connection."
inline constexpr uint32_t kMbTransactionCancelled = 0x8101013F;    // "transaction cancelled."
inline constexpr uint32_t kMbSlaveIdFormat = 0x81010145;           // "slave id format not supported."
inline constexpr uint32_t kMbInvalidMode = 0x81010147;             // "invalid transmission mode."
inline constexpr uint32_t kMbConnectionMismatch = 0x81010149;      // "connection mismatch."
inline constexpr uint32_t kMbInvalidRegisterCount = 0x8101014B;    // "invalid number of registers."
inline constexpr uint32_t kMbInvalidModbusAddress = 0x81010150;    // "invalid modbus address."
inline constexpr uint32_t kMbBlockReadMinimum = 0x8101017B; // "Unable to meet blk read minimum requirements."
inline constexpr uint32_t kMbIpSequence = 0x81010187; // "The modbus IP packet sequence number was in error."

// An exception answer with exception code c gives kMbExceptionBase + c.
inline constexpr uint32_t kMbExceptionBase = 0x81010000;
inline constexpr uint32_t kMbSlaveBusy = 0x81010006; // "Modbus Exception - Slave device busy."
// An exception answer: the instrument received the request and refused it.
inline constexpr bool IsExceptionAnswerCode(uint32_t code)
{
    return (code & 0xFFFFFF00u) == kMbExceptionBase;
}

// Success-class results of the device search.
inline constexpr uint32_t kMbSearchCancelled = 0x01010173; // "search cancelled."
inline constexpr uint32_t kMbSearchNotFound = 0x01010174;  // "search device not found."
