/*
 * Keeps files where only the current user can reach them. PrivateFolderPath picks the place,
 * GetPrivateTempFolder makes it and checks it anew on each call, and MakePrivateTempName builds on
 * that check. WritePrivateFile, ReadPrivateFile and MakeUniqueFileIn take the path they are given,
 * so a caller who wants the private folder gets it from GetPrivateTempFolder first.
 */
#include "services/PrivateTempFolder.h"

#include "foundation/Paths.h"
#include "platform/StagedFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;
// No copied record comes near this.
constexpr off_t kMaxPrivateFileBytes = 16 << 20;

std::filesystem::path PrivateFolderPath()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return std::filesystem::path(runtime) / "velmora";
    }
    return std::filesystem::path(GetTempFolder().ToUtf8()) / ("velmora-" + std::to_string(::getuid()));
}

} // namespace

bool GetPrivateTempFolder(std::filesystem::path& folder)
{
    const std::filesystem::path path = PrivateFolderPath();
    // EEXIST is the normal case after the first call, so it goes on to the checks below.
    if (::mkdir(path.c_str(), kPrivateFolderMode) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat info
    {
    };
    // lstat looks at a link itself where stat would follow it, so a link to a folder fails
    // S_ISDIR.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) {
        return false;
    }
    // Narrows a folder that was made wider, and restores owner bits that the umask took from
    // mkdir.
    if ((info.st_mode & 07777) != kPrivateFolderMode && ::chmod(path.c_str(), kPrivateFolderMode) != 0) {
        return false;
    }
    folder = path;
    return true;
}

bool ProvideRuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/') {
        return true;
    }
    // For user id 1000 this is velmora-1000 in the temporary folder; once the variable names it,
    // later calls of GetPrivateTempFolder give velmora-1000/velmora.
    std::filesystem::path folder;
    return GetPrivateTempFolder(folder) && ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1) == 0;
}

bool WritePrivateFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    platform::StagedFile file;
    return file.Open(path, kPrivateFileMode, platform::StagedFile::Permissions::AlwaysGiven) &&
           file.Write(bytes.data(), bytes.size()) && file.Commit();
}

bool ReadPrivateFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat info
    {
    };
    // fstat asks the open descriptor, so the file checked is the file read, even if the path
    // changes meanwhile.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxPrivateFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // 0 bytes before the size is reached means the file shrank, which fails with bytes
            // partly filled; an empty file skips the loop and succeeds.
            ok = n > 0;
            done += ok ? static_cast<size_t>(n) : 0;
        }
    }
    ::close(fd);
    return ok;
}

bool MakeUniqueFileIn(const std::filesystem::path& folder, std::string_view prefix, std::filesystem::path& file)
{
    // mkstemp writes the chosen name over the six X in place, so the pattern is a writable string.
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX")).string();
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    file = pattern;
    return true;
}

bool MakePrivateTempName(std::string_view prefix, std::filesystem::path& file)
{
    std::filesystem::path folder;
    if (!GetPrivateTempFolder(folder) || !MakeUniqueFileIn(folder, prefix, file)) {
        return false;
    }
    // Only the name is kept; only this user's own processes can make names in the folder.
    ::unlink(file.c_str());
    return true;
}
