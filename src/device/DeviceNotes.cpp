#include "device/DeviceNotes.h"

#include "foundation/CByteWriter.h"

#include <algorithm>

bool BuildManualTimeSyncNoteBody(const CDeviceTime& timeSet, const CWideString& userName, CByteBuffer& body)
{
    body.Free();
    CByteWriter writer(body);
    // A note record holds at most 242 payload bytes: 16 for the time, 2 for the count, the name's rest.
    const uint32_t nameLength =
        std::min<uint32_t>(static_cast<uint32_t>(userName.GetLength()), (242 - 18) / 2);
    bool ok = writer.WriteUInt16(0x0002) && writer.WriteUInt8(kUserNoteManualTimeSync) &&
              writer.WriteUInt8(0) && writer.WriteSystemTime(timeSet.ToSystemTime()) &&
              writer.WriteUInt16(static_cast<uint16_t>(nameLength));
    if (ok && nameLength > 0) {
        ok = writer.WriteString(userName, nameLength);
    }
    if (!ok) {
        body.Free();
    }
    return ok;
}
