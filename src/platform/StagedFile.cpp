#include "platform/StagedFile.h"

#include "platform/FileWrites.h"
#include "platform/SecureRandom.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kNameAttempts = 16;
// The longest file name the Linux file systems take, in bytes.
constexpr size_t kMaxFileNameBytes = 255;
// What a temporary's name adds to the copy of its target's name: the dot, the marker and the suffix.
constexpr size_t kTemporaryNameExtra = 1 + StagedFile::kTemporaryMarker.size() + 6;

std::filesystem::path FolderOf(const std::filesystem::path& target)
{
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Six random letters and digits, the length mkstemp uses.
std::string RandomSuffix()
{
    static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char bytes[6] = {};
    FillSecureRandom(bytes, sizeof bytes);
    std::string suffix;
    for (const unsigned char byte : bytes) {
        suffix.push_back(kAlphabet[byte % (sizeof kAlphabet - 1)]);
    }
    return suffix;
}

// The target's name, cut where needed (never inside a UTF-8 character) so that the temporary's name
// stays within the file system's limit however long the target's is.
std::string TargetNameInTemporary(const std::filesystem::path& target)
{
    std::string name = target.filename().string();
    constexpr size_t kRoom = kMaxFileNameBytes - kTemporaryNameExtra;
    if (name.size() > kRoom) {
        size_t cut = kRoom;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        name.resize(cut);
    }
    return name;
}

std::filesystem::path TemporaryPath(const std::filesystem::path& folder, const std::filesystem::path& target)
{
    return folder /
           ("." + TargetNameInTemporary(target) + std::string(StagedFile::kTemporaryMarker) + RandomSuffix());
}

bool SameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void SyncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// From this size on a replaced file is let go on a thread of its own: below it, freeing the file costs
// less than starting the thread.
constexpr off_t kLetGoLaterFrom = 1 << 20;

// A handle of the file that the rename replaces, or -1. With its last name and its last handle the
// system frees a file's blocks and drops its cached pages, for a large file much of the save's time:
// held over the rename, the handle lets that happen after the save (LetGo). Only a large regular file
// whose one name is the target is held, and only where it opens at once.
int HoldReplaced(const std::filesystem::path& target)
{
    const int fd = ::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat held{};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_nlink != 1 ||
        held.st_size < kLetGoLaterFrom) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Closes a handle of HoldReplaced on a thread of its own, which ends with the close; at once where no
// thread can be started.
void LetGo(int fd)
{
    if (fd < 0) {
        return;
    }
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace

void RemoveStaleTemporaries(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) {
        return;
    }
    for (const auto& entry : entries) {
        if (!StagedFile::IsTemporaryName(entry.path().filename().string())) {
            continue;
        }
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat opened{};
        struct stat named{};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::lstat(entry.path().c_str(), &named) == 0 && SameFile(opened, named)) {
            ::unlink(entry.path().c_str());
        }
        ::close(fd);
    }
}

bool StagedFile::IsTemporaryName(std::string_view fileName)
{
    const size_t marker = fileName.rfind(kTemporaryMarker);
    return fileName.size() > 1 && fileName.front() == '.' && marker != std::string_view::npos && marker > 1 &&
           fileName.size() == marker + kTemporaryMarker.size() + 6;
}

StagedFile::~StagedFile()
{
    Discard();
}

bool StagedFile::Open(const std::filesystem::path& target, mode_t newFileMode, Permissions permissions)
{
    if (IsOpen()) {
        errno = EBUSY;
        return false;
    }
    struct stat existing{};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (!target.has_filename()) {
        errno = EINVAL;
        return false;
    }
    const std::filesystem::path folder = FolderOf(target);
    RemoveStaleTemporaries(folder);
    const mode_t mode =
        exists && permissions == Permissions::KeepReplaced ? (existing.st_mode & 07777) : newFileMode;
    m_target = target;
    m_temporary.clear();
    m_fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    m_anonymous = m_fd >= 0;
    // Held until the end, so that no other writer takes the file for one that was left over once it
    // has a name. Where the file system has no such locks no writer can take any, so none is removed.
    if (m_anonymous) {
        (void)::flock(m_fd, LOCK_EX | LOCK_NB);
    }
    if (!m_anonymous && !OpenNamed(folder, mode)) {
        return false;
    }
    // The umask must not narrow the permissions of a replaced file.
    if (::fchmod(m_fd, mode) != 0) {
        const int error = errno;
        Discard();
        errno = error;
        return false;
    }
    m_position = 0;
    m_writeBackFrom = 0;
    return true;
}

bool StagedFile::OpenNamed(const std::filesystem::path& folder, mode_t mode)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path temporary = TemporaryPath(folder, m_target);
        const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) {
            if (errno != EEXIST) {
                return false;
            }
            continue;
        }
        // Another writer's clean-up may have taken the new file before it was locked: then try again.
        struct stat opened{};
        struct stat named{};
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
        if (locked && ::fstat(fd, &opened) == 0 &&
            ::lstat(temporary.c_str(), &named) == 0 && SameFile(opened, named)) {
            m_fd = fd;
            m_temporary = temporary;
            return true;
        }
        ::close(fd);
    }
    return false;
}

bool StagedFile::GiveName()
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path temporary = TemporaryPath(FolderOf(m_target), m_target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = temporary;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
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

void StagedFile::StartWriteBack()
{
    if (!IsOpen() || m_position <= m_writeBackFrom) {
        return;
    }
    // A hint only: where the system declines, Commit's flush writes the whole file.
    (void)::sync_file_range(m_fd, static_cast<off_t>(m_writeBackFrom),
                            static_cast<off_t>(m_position - m_writeBackFrom), SYNC_FILE_RANGE_WRITE);
    m_writeBackFrom = m_position;
}

bool StagedFile::Seek(uint64_t position)
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    if (position > static_cast<uint64_t>(INT64_MAX) || ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) < 0) {
        if (errno == 0) {
            errno = EINVAL;
        }
        return false;
    }
    m_position = position;
    m_writeBackFrom = std::min(m_writeBackFrom, position);
    return true;
}

bool StagedFile::Commit()
{
    return Place(true);
}

bool StagedFile::CommitNew()
{
    return Place(false);
}

bool StagedFile::Place(bool replace)
{
    if (!IsOpen()) {
        errno = EBADF;
        return false;
    }
    // The bytes and what reading them needs (size, blocks); the folder's flush below carries the name.
    bool placed = ::fdatasync(m_fd) == 0;
    if (placed && !replace && m_anonymous) {
        // Linking the anonymous file under the target's name fails where the name exists.
        const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
        placed = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0;
    } else if (placed && !replace) {
        placed = MoveWithoutReplacing(m_temporary, m_target);
    } else if (placed) {
        placed = !m_anonymous || GiveName();
        const int replaced = placed ? HoldReplaced(m_target) : -1;
        placed = placed && ::rename(m_temporary.c_str(), m_target.c_str()) == 0;
        if (placed) {
            LetGo(replaced);
        } else if (replaced >= 0) {
            // The file keeps its name: closing it frees nothing.
            const int error = errno;
            ::close(replaced);
            errno = error;
        }
    }
    if (!placed) {
        const int error = errno;
        Discard();
        errno = error;
        return false;
    }
    m_temporary.clear();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) {
        return false; // in place, but the system reports a failed write-back
    }
    // The rename itself reaches the disk with the folder.
    SyncFolder(FolderOf(m_target));
    return true;
}

void StagedFile::Discard()
{
    if (!IsOpen()) {
        return;
    }
    const int error = errno;
    ::close(m_fd);
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
    }
    m_fd = -1;
    m_temporary.clear();
    errno = error;
}

bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        return false;
    }
    // File systems without RENAME_NOREPLACE: a hard link fails just as atomically on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0) {
        return false;
    }
    if (::unlink(from.c_str()) != 0) {
        // Both names would stay: the new one is taken away again and the move reported failed.
        const int error = errno;
        ::unlink(to.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t newFileMode)
{
    StagedFile file;
    return file.Open(path, newFileMode) && file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error,
                         mode_t newFileMode)
{
    error.clear();
    if (WriteFileAtomically(path, bytes, newFileMode)) {
        return true;
    }
    error = std::error_code(errno, std::generic_category());
    return false;
}

bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        ExistingTarget existing, std::error_code& error)
{
    error.clear();
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::error_code(errno, std::generic_category());
        return false;
    }
    StagedFile file;
    bool ok = file.Open(target);
    char buffer[64 * 1024];
    while (ok) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = file.Write(buffer, static_cast<size_t>(n));
    }
    if (ok) {
        ok = existing == ExistingTarget::Replace ? file.Commit() : file.CommitNew();
    }
    const int reason = errno;
    ::close(in);
    if (!ok) {
        file.Discard();
        error = std::error_code(reason, std::generic_category());
    }
    return ok;
}

} // namespace platform
