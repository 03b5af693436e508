#include "modbus/ModbusRecords.h"

#include "modbus/ModbusResultCodes.h"
#include "foundation/CByteBuffer.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"

namespace {

bool WriteDeviceTime(CByteWriter& writer, const CDeviceTime& time)
{
    return writer.WriteUInt32(time.GetSeconds()) && writer.WriteUInt16(time.GetFraction());
}

} // namespace

bool TWFileSetupRecord_s::Write(CByteWriter& writer) const
{
    return writer.WriteUInt16(command) && writer.WriteUInt16(fileNumber) && writer.WriteUInt32(size) &&
           WriteDeviceTime(writer, startTime) && WriteDeviceTime(writer, stopTime);
}

uint32_t TWSlaveIdRecord_s::Decode(const CByteBuffer& data, bool highWordFirst)
{
    if (data.GetLength() != 23) {
        return kMbSlaveIdFormat;
    }
    CByteReader reader(data);
    reader.SetHighWordFirst(highWordFirst);
    uint8_t slaveId = 0;
    uint8_t format = 0;
    uint16_t signature = 0;
    TWSlaveIdRecord_s parsed;
    uint32_t result = 0;
    if ((result = reader.ReadUInt8(slaveId)) != 0 || (result = reader.ReadUInt8(parsed.runIndicator)) != 0 ||
        (result = reader.ReadUInt8(format)) != 0 || (result = reader.ReadUInt16(signature)) != 0) {
        return result;
    }
    if (slaveId != 0x57 || signature != 0x5457 || format != 1) {
        return kMbSlaveIdFormat;
    }
    uint16_t baudCode = 0;
    if ((result = reader.ReadUInt16(parsed.deviceTypeId)) != 0 ||
        (result = reader.ReadUInt16(parsed.firmwareVersion)) != 0 ||
        (result = reader.ReadUInt16(parsed.bootVersion)) != 0 ||
        (result = reader.ReadUInt16(parsed.hardwareVersion)) != 0 ||
        (result = reader.ReadUInt16(parsed.registerMapVersion)) != 0 ||
        (result = reader.ReadUInt32(parsed.serialNumber)) != 0 ||
        (result = reader.ReadUInt16(parsed.maxPacketSize)) != 0 || (result = reader.ReadUInt16(baudCode)) != 0) {
        return result;
    }
    parsed.maxBaudId = static_cast<uint32_t>(baudCode) + 5;
    *this = parsed;
    return 0;
}

uint32_t TWFileSetupRecord_s::Read(CByteReader& reader)
{
    uint32_t result = 0;
    if ((result = reader.ReadUInt16(command)) != 0 || (result = reader.ReadUInt16(fileNumber)) != 0 ||
        (result = reader.ReadUInt32(size)) != 0 || (result = reader.ReadDeviceTime(startTime)) != 0 ||
        (result = reader.ReadDeviceTime(stopTime)) != 0) {
        return result;
    }
    return 0;
}

void TWCommSettings_s::SetDefaults()
{
    address = 1;
    baudIndex = 6;
    dataBitsIndex = 1;
    parityIndex = 0;
    stopBitsIndex = 0;
    framingIndex = 0;
}
