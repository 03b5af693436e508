#pragma once
// Note bodies that the device object itself writes into an instrument's active log. The body is what
// the instrument appends to a log's notes for a user note: the sub-header 00 02, the user-note subtype
// and version bytes, then the payload (big-endian). The note classes of the log files build the same
// bytes for every other kind; the device layer sits below them and builds its own one kind here.

#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CWideString.h"

#include <cstdint>

inline constexpr uint8_t kUserNoteManualTimeSync = 18;

// Manual time sync: the time set as a SYSTEMTIME (eight u16), then the user name as a u16 count and
// that many UTF-16 units. False when the buffer cannot grow (the body is then not to be sent).
bool BuildManualTimeSyncNoteBody(const CDeviceTime& timeSet, const CWideString& userName, CByteBuffer& body);
