#pragma once
// An exception answer raised anywhere inside the instrument model; the slave turns it into
// the function code with bit 7 set and this code.

#include <cstdint>

namespace velsim {

enum ExceptionCode : uint8_t
{
    kIllegalFunction = 0x01,
    kIllegalAddress = 0x02,
    kIllegalValue = 0x03,
    kDeviceFailure = 0x04,
    kBusy = 0x06,
    kWriteReadOnly = 0x82,
    kIllegalFieldValue = 0x84,
    kBadDeviceCommandSequence = 0x85,
    kBadFileCommandSequence = 0x86,
    kBadFileCommand = 0x87,
    kBadFileNumber = 0x88,
    kBadFileSize = 0x89,
    kBadFileBlock = 0x8A,
    kBadFileInterval = 0x8B,
    kNoSensorOnPort = 0x94,
    kLogMemoryFull = 0xA1,
    kLogDirectoryFull = 0xA2,
    kLogConfigNotEditable = 0xA3,
    kBadLogCommandSequence = 0xA4,
};

struct ModbusException
{
    uint8_t code;
};

} // namespace velsim
