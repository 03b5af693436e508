// Feeds arbitrary bytes as the instrument's list of supported log types (device file 65002).

#include "device/DeviceResultCodes.h"
#include "device/SupportedFileTypes.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CByteBuffer file(data, static_cast<uint32_t>(size));
    CDynArray<SupportedFileType_s> types;
    types.Add(SupportedFileType_s{1, 1});
    const uint32_t result = ParseSupportedFileTypes(file, types);
    if (result != 0 && result != kDevInvalidLogTypeFile && result != kDevInvalidLogTypeRecord) {
        std::abort();
    }
    // A list is only what the file holds: nothing on failure, four bytes a type otherwise.
    if ((result != 0 && !types.IsEmpty()) || (!types.IsEmpty() && size != 4u + 4u * types.GetCount())) {
        std::abort();
    }
    for (const SupportedFileType_s& type : types) {
        if (type.logType > 6) {
            std::abort();
        }
    }
    return 0;
}
