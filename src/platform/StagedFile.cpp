#include "platform/StagedFile.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

StagedFile::~StagedFile()
{
    Discard();
}

bool StagedFile::Open(const std::filesystem::path& target)
{
    if (IsOpen()) {
        errno = EBUSY;
        return false;
    }
    struct stat existing
    {
    };
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    std::string temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return false;
    }
    // Keep the permissions of the file being replaced; new files get 0644.
    if (::fchmod(fd, exists ? (existing.st_mode & 07777) : 0644) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        errno = error;
        return false;
    }
    m_fd = fd;
    m_position = 0;
    m_target = target;
    m_temporary = temporary;
    return true;
}

bool StagedFile::Write(const void* bytes, std::size_t n)
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    if (!WriteAll(m_fd, std::string_view(static_cast<const char*>(bytes), n))) {
        // The position is unknown after a partial write; ask the file.
        const int error = errno;
        const off_t now = ::lseek(m_fd, 0, SEEK_CUR);
        m_position = now < 0 ? m_position : static_cast<uint64_t>(now);
        errno = error;
        return false;
    }
    m_position += n;
    return true;
}

bool StagedFile::Seek(uint64_t position)
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    if (position > static_cast<uint64_t>(INT64_MAX) ||
        ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        if (errno == 0) {
            errno = EINVAL;
        }
        return false;
    }
    m_position = position;
    return true;
}

bool StagedFile::Commit()
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    const int fd = m_fd;
    m_fd = -1;
    if (::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(m_temporary.c_str());
        errno = error;
        return false;
    }
    if (::close(fd) != 0 || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        errno = error;
        return false;
    }
    return true;
}

void StagedFile::Discard()
{
    if (!IsOpen()) {
        return;
    }
    const int error = errno;
    ::close(m_fd);
    ::unlink(m_temporary.c_str());
    m_fd = -1;
    errno = error;
}

} // namespace platform
