#pragma once
// The instrument's list of the log file types it supports (device file 65002): version 1 and a count
// (u16 each, high byte first), then per type its log type and its version (u16 each). A log type
// outside 1 to 6 is kept as 0 (unknown).

#include "device/CDeviceCache.h"
#include "foundation/CByteBuffer.h"
#include "foundation/CDynArray.h"

#include <cstdint>

// 0 with the types in file order (none for a count of 0); kDevInvalidLogTypeFile for a file shorter
// than 4 bytes or of another version, kDevInvalidLogTypeRecord when its length is not that of its
// count. The types are emptied first.
uint32_t ParseSupportedFileTypes(const CByteBuffer& file, CDynArray<SupportedFileType_s>& types);
