/*
 * Builds the note's body in a local buffer first, so a note that cannot be encoded returns before
 * the device is called.
 */
#include "logfile/ActiveLogNote.h"

#include "device/CDeviceComm.h"
#include "foundation/CByteBuffer.h"
#include "foundation/ResultCodes.h"

namespace TWSystem {

uint32_t WriteUserNoteToActiveLog(CDeviceComm& device, const CTWStdNote& note)
{
    CByteBuffer body;
    if (const uint32_t result = BuildUserNotePayload(body, note); result != kResultOk) {
        return result;
    }
    return device.WriteNoteToActiveLog(body);
}

} // namespace TWSystem
