/*
 * Decodes a log directory entry whose layout depends on two versions: the block version decides
 * whether a record format version is present, and that one decides whether the GUIDs are. Parse
 * and Decode only set up a reader; Read does the work for both.
 */
#include "modbus/TWDirectoryRecord.h"

#include "foundation/CByteReader.h"
#include "foundation/ResultCodes.h"

#include <algorithm>

namespace {

constexpr uint32_t kNameUnits = 32;

} // namespace

void TWDirectoryRecord_s::Reset()
{
    *this = TWDirectoryRecord_s();
    logName.SetEmpty();
    siteName.SetEmpty();
}

uint32_t TWDirectoryRecord_s::Parse(const uint8_t* block, uint32_t length, uint16_t blockVersion)
{
    if (!block) {
        return kNullArgument;
    }
    const uint32_t blockSize = blockVersion >= 2 ? kDirectoryBlockSizeV2 : kDirectoryBlockSizeV1;
    // Bytes past the block size of this version are kept out of the reader, and a shorter block is
    // not read past its end.
    CByteReader reader(block, std::min(length, blockSize));
    return Read(reader, blockVersion);
}

uint32_t TWDirectoryRecord_s::Decode(const CByteBuffer& buffer, uint16_t blockVersion)
{
    CByteReader reader(buffer);
    return Read(reader, blockVersion);
}

uint32_t TWDirectoryRecord_s::Read(CByteReader& reader, uint16_t blockVersion)
{
    // Clears what an earlier decode left, so after a failure the fields not reached hold their
    // reset values.
    Reset();
    uint32_t result = kResultOk;
    // Keeps the first failure and returns whether to go on. Its argument is evaluated before the
    // call, so callers must stop on false or the reader would be used further.
    auto step = [&result](uint32_t code) {
        if (result == kResultOk) {
            result = code;
        }
        return result == kResultOk;
    };

    recordFormatVersion = 1;
    if (blockVersion > 1 && !step(reader.ReadUInt16(recordFormatVersion))) {
        return result;
    }
    const bool hasGuids = recordFormatVersion > 1;

    uint16_t word = 0;
    if (!step(reader.ReadUInt16(fileNumber)) || !step(reader.ReadUInt16(word))) {
        return result;
    }
    // A status outside 1 to 15 is stored as 0: 15 stays, 16 becomes 0.
    status = word >= 1 && word <= 15 ? word : 0;

    if (!step(reader.ReadString(kNameUnits, logName))) {
        return result;
    }
    if (hasGuids && !step(reader.ReadGuid(logId))) {
        return result;
    }
    if (!step(reader.ReadUInt16(word))) {
        return result;
    }
    logType = word >= 1 && word <= 6 ? word : 0;

    // The chain is used for its short circuit alone; the outcome is in result.
    step(reader.ReadUInt32(fileUsedSize)) && step(reader.ReadUInt16(noteSize)) &&
        step(reader.ReadUInt32(maxFileDataRecords)) && step(reader.ReadUInt32(fileUsedDataRecords)) &&
        step(reader.ReadDeviceTime(startTime)) && step(reader.ReadDeviceTime(dataStopTime)) &&
        step(reader.ReadDeviceTime(scheduledStopTime)) && step(reader.ReadString(kNameUnits, siteName)) &&
        (!hasGuids || step(reader.ReadGuid(siteId))) && step(reader.ReadDouble(latitude)) &&
        step(reader.ReadDouble(longitude)) && step(reader.ReadDouble(altitude));
    return result;
}
