/*
 * Thin wrappers over the POSIX calls for a file written piece by piece: OpenTruncated gives the
 * descriptor, WriteAll fills it and CloseFile ends it.
 */
#include "platform/FileWrites.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

bool WriteAll(int fd, std::string_view bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 sets no errno; EIO keeps the caller from reading a stale
            // code.
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int OpenTruncated(const std::filesystem::path& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void CloseFile(int fd, bool flush)
{
    if (fd < 0) {
        return;
    }
    if (flush) {
        ::fsync(fd);
    }
    ::close(fd);
}

} // namespace platform
