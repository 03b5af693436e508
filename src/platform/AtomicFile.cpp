/*
 * Fills a uniquely named temporary file beside the target, then renames it over the target. Only
 * that last rename touches the target, so an earlier failure just removes the temporary file. The
 * order matters: write, permissions, fsync, close, rename.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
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
            if (n == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error)
{
    error.clear();
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    // The code comes in by value, read from errno before close and unlink can change it.
    auto fail = [&](int code) {
        error = std::error_code(code, std::generic_category());
        ::close(fd);
        ::unlink(temporary.c_str());
        return false;
    };
    if (!WriteAll(fd, bytes)) {
        return fail(errno);
    }
    // Keep the permissions of the file being replaced; new files get 0644.
    struct stat existing{};
    const mode_t mode = ::stat(path.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : 0644;
    // mkstemp creates the file as 0600, hence the explicit mode. The fsync comes before the rename
    // so that the new name cannot reach the disk ahead of the data.
    if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
        return fail(errno);
    }
    // A failed close does not go through fail, which would close the descriptor a second time.
    if (::close(fd) != 0) {
        error = std::error_code(errno, std::generic_category());
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace platform
