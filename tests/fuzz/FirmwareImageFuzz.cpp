// Feeds arbitrary bytes as a firmware image file: it loads and verifies, or is refused.

#include "device/CFirmwareImage.h"
#include "foundation/CWideString.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("velmora-fuzz-firmware-" + std::to_string(getpid()) + ".hex");
    // The temporary stream is flushed and closed at the end of this statement, so Load sees the
    // whole input.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CFirmwareImage image;
    if (image.Load(CWideString::FromUtf8(file.string())) == 0) {
        image.GetDeviceTypeId();
        image.GetVersion();
    }
    // Called whether or not the image loaded, so that raw bytes reach the hex parser even when
    // Load refuses the file.
    uint8_t checksum = 0;
    CFirmwareImage::ParseHexByte(static_cast<uint32_t>(size), reinterpret_cast<const char*>(data), checksum);
    return 0;
}
