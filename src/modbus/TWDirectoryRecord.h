#pragma once
// One entry of an instrument's log directory, decoded from the 190-byte block of record format
// version 1 or the 224-byte block of version 2 (big-endian; names are 32 UTF-16 units, doubles
// and 32-bit values high word first).
//
// Version-2 block: 0 version word, 2 file number, 4 status, 6 log name (64), 70 log id (16),
// 86 log type, 88 file used size (4), 92 note size, 94 max data records (4), 98 used data records (4),
// 102 start, 108 data stop, 114 scheduled stop (6 each), 120 site name (64), 184 site id (16),
// 200 latitude, 208 longitude, 216 altitude (8 each). A version-1 block has neither the version
// word nor the two GUIDs; so has a version-2 block whose version word says 1.

#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <cstdint>

class CByteReader;

inline constexpr uint32_t kDirectoryBlockSizeV1 = 190;
inline constexpr uint32_t kDirectoryBlockSizeV2 = 224;

struct TWDirectoryRecord_s
{
    // Every number, time and GUID 0; both names null.
    TWDirectoryRecord_s() = default;

    // Every number, time and GUID 0; both names empty (not null).
    void Reset();

    // Decodes a directory block of the given block version (2: 224 bytes, otherwise 190). Only the
    // `length` bytes given are read: kNullArgument for a null block, kBufferOverrun when the block ends
    // before a field (the fields read so far stay set), else 0.
    uint32_t Parse(const uint8_t* block, uint32_t length, uint16_t blockVersion);
    // The same over a buffer, as the directory read of the vendor function answer gives it.
    uint32_t Decode(const CByteBuffer& buffer, uint16_t blockVersion);

    uint32_t logType = 0; // 1 to 6; 0 when the block held another value
    uint32_t status = 0;  // log state 1 to 15; 0 when the block held 0 or 16 and above
    uint16_t recordFormatVersion = 0;
    uint16_t fileNumber = 0;
    uint16_t noteSize = 0;
    uint32_t fileUsedSize = 0;
    uint32_t maxFileDataRecords = 0;
    uint32_t fileUsedDataRecords = 0;
    double latitude = 0.0;
    double longitude = 0.0;
    double altitude = 0.0;
    CDeviceTime startTime;
    CDeviceTime dataStopTime;
    CDeviceTime scheduledStopTime;
    CWideString logName;
    CWideString siteName;
    GUID logId{};  // zero unless the record format version is above 1
    GUID siteId{}; // zero unless the record format version is above 1

private:
    uint32_t Read(CByteReader& reader, uint16_t blockVersion);
};
