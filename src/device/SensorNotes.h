#pragma once
// The note body the device writes into the active log when the instrument's measurement cache time-out
// changes (user note 9, version 1): sub-header 00 02, subtype, version, then the serial number (u32),
// the time-out (u16) and the user name as a u16 count and that many UTF-16 units, big-endian. The note
// classes of the log files build the same bytes; the device layer sits below them.

#include "foundation/CByteBuffer.h"
#include "foundation/CWideString.h"

#include <cstdint>

inline constexpr uint8_t kUserNoteMeasCacheTimeoutSubtype = 9;

// False when the buffer cannot grow (the body is then not to be sent).
bool BuildMeasCacheTimeoutNoteBody(uint32_t serialNumber, uint16_t cacheTimeoutMs,
                                   const CWideString& userName, CByteBuffer& body);
