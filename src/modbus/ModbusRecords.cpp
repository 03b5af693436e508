/*
 * Moves the file set-up record to and from its wire form field by field, and holds the default
 * serial settings. Write and Read must keep the same field order.
 */
#include "modbus/ModbusRecords.h"

#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"

namespace {

bool WriteDeviceTime(CByteWriter& writer, const CDeviceTime& time)
{
    // Six bytes per time, so the record takes 2 + 2 + 4 + 6 + 6 = 20.
    return writer.WriteUInt32(time.GetSeconds()) && writer.WriteUInt16(time.GetFraction());
}

} // namespace

bool TWFileSetupRecord_s::Write(CByteWriter& writer) const
{
    return writer.WriteUInt16(command) && writer.WriteUInt16(fileNumber) && writer.WriteUInt32(size) &&
           WriteDeviceTime(writer, startTime) && WriteDeviceTime(writer, stopTime);
}

uint32_t TWFileSetupRecord_s::Read(CByteReader& reader)
{
    uint32_t result = 0;
    // Stops at the first field that fails; the fields before it are already overwritten by then.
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
