/*
 * Checks and decodes the identification data of a Report Slave ID answer. Fields are read in wire
 * order into a local record, which is copied out only after the last one succeeded, so a failure
 * leaves the caller's record as it was.
 */
#include "modbus/SlaveIdRecord.h"

#include "modbus/ModbusResultCodes.h"
#include "foundation/CByteReader.h"

uint32_t DecodeSlaveIdRecord(const CByteBuffer& data, bool highWordFirst, TWSlaveIdRecord_s& record)
{
    // The reads below use all of it: 5 bytes of head, 10 of words, 4 of serial number and 4 of
    // words.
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
    // Baud code 1 becomes index 6, the record's default.
    parsed.maxBaudId = static_cast<uint32_t>(baudCode) + 5;
    record = parsed;
    return 0;
}
