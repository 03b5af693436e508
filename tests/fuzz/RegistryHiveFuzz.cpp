// Feeds arbitrary bytes as a ".reg" hive file (UTF-8 or UTF-16 with its mark): it must parse or be
// refused, and a parsed hive written back must read back to the same text.

#include "platform/RegistryFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::RegistryFile file;
    if (!platform::RegistryFile::Parse(text, platform::RegistryHive::CurrentUser, file)) {
        return 0;
    }
    const std::string once = file.Serialise(platform::RegistryHive::CurrentUser);
    platform::RegistryFile again;
    if (!platform::RegistryFile::Parse(once, platform::RegistryHive::CurrentUser, again) ||
        again.Serialise(platform::RegistryHive::CurrentUser) != once) {
        std::abort();
    }
    return 0;
}
