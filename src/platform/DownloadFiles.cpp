/*
 * Makes the uniquely named file a download is written to; mkostemp fills in the X's in place, so
 * pattern then holds the real name.
 */
#include "platform/DownloadFiles.h"

#include <cstdio>
#include <fcntl.h>
#include <stdlib.h>
#include <string>

namespace platform {

int CreateDownloadFile(const std::filesystem::path& folder, std::filesystem::path& path)
{
    std::string pattern = (folder / ".velmora-download-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC); // mode 0600
    path = fd >= 0 ? std::filesystem::path(pattern) : std::filesystem::path();
    return fd;
}

} // namespace platform
