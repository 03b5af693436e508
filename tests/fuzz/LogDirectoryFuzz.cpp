// Feeds arbitrary bytes as a block of the instrument's log directory (device file 65001): the first
// byte picks the block version, the rest is the block, as long as it is or cut short.

#include "modbus/TWDirectoryRecord.h"
#include "foundation/CByteBuffer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) {
        return 0;
    }
    const uint16_t version = data[0] & 1 ? 2 : 1;
    TWDirectoryRecord_s record;
    const uint32_t result = record.Parse(data + 1, static_cast<uint32_t>(size - 1), version);
    TWDirectoryRecord_s decoded;
    const CByteBuffer block(data + 1, static_cast<uint32_t>(size - 1));
    // The block as a buffer reads the same.
    if (decoded.Decode(block, version) != result) {
        std::abort();
    }
    if (result == 0) {
        // Names are cut from fixed fields: never longer than the block.
        if (static_cast<size_t>(record.logName.GetLength()) > size ||
            static_cast<size_t>(record.siteName.GetLength()) > size) {
            std::abort();
        }
        if (record.logType > 6 || record.status > 15) {
            std::abort();
        }
    }
    return 0;
}
