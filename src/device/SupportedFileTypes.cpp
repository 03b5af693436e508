/*
 * Checks the version and the length of the file before decoding its four-byte records into the
 * list.
 */
#include "device/SupportedFileTypes.h"

#include "device/DeviceResultCodes.h"

uint32_t ParseSupportedFileTypes(const CByteBuffer& file, CDynArray<SupportedFileType_s>& types)
{
    types.RemoveAll();
    const uint8_t* bytes = file.GetData();
    const auto word = [bytes](uint32_t offset) {
        return static_cast<uint16_t>(bytes[offset] << 8 | bytes[offset + 1]);
    };
    if (file.GetLength() < 4 || word(0) != 1) {
        return kDevInvalidLogTypeFile;
    }
    const uint16_t count = word(2);
    // Two types need exactly 4 + 4 * 2 = 12 bytes. With a count of 0, extra bytes are ignored and
    // the list stays empty.
    if (file.GetLength() != 4u + 4u * count) {
        return count == 0 ? 0 : kDevInvalidLogTypeRecord;
    }
    for (uint32_t i = 0; i < count; ++i) {
        SupportedFileType_s type;
        const uint16_t logType = word(4 + 4 * i);
        type.logType = logType >= 1 && logType <= 6 ? logType : 0;
        type.version = word(6 + 4 * i);
        types.Add(type);
    }
    return 0;
}
