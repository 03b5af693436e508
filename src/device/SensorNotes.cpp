#include "device/SensorNotes.h"

#include "foundation/CByteWriter.h"

#include <algorithm>

bool BuildMeasCacheTimeoutNoteBody(uint32_t serialNumber, uint16_t cacheTimeoutMs,
                                   const CWideString& userName, CByteBuffer& body)
{
    body.Free();
    CByteWriter writer(body);
    // A note record holds at most 242 payload bytes: 6 for the values, 2 for the count, the name's rest.
    const uint32_t nameLength =
        std::min<uint32_t>(static_cast<uint32_t>(userName.GetLength()), (242 - 8) / 2);
    bool ok = writer.WriteUInt16(0x0002) && writer.WriteUInt8(kUserNoteMeasCacheTimeoutSubtype) &&
              writer.WriteUInt8(1) && writer.WriteUInt32(serialNumber) &&
              writer.WriteUInt16(cacheTimeoutMs) && writer.WriteUInt16(static_cast<uint16_t>(nameLength));
    if (ok && nameLength > 0) {
        ok = writer.WriteString(userName, nameLength);
    }
    if (!ok) {
        body.Free();
    }
    return ok;
}
