/*
 * Moves one archive root object between memory and disk and turns the archive layer's results into
 * store codes. The two readers part ways on damage: ReadStoreFile can move the file away, while
 * ReadWholeStoreFile leaves it in place and keeps a copy of the bytes it has already read. Writing
 * goes the other way, from the object to a byte buffer and from there through a staged file. The
 * two output-file functions work on a plain text file that must already exist, and neither creates
 * it.
 */
#include "services/StoreFiles.h"

#include "foundation/ErrorLog.h"
#include "foundation/Paths.h"
#include "foundation/TextConversion.h"
#include "platform/DamagedCopies.h"
#include "platform/FileWrites.h"
#include "platform/StagedFile.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

int GetAppDataFolder(std::filesystem::path& folder)
{
    const CWideString root = GetSpecialFolderPath(kCsidlAppData | kCsidlFlagCreate);
    if (root.IsEmpty()) {
        return kStoreNoAppDataFolder;
    }
    const std::filesystem::path path = std::filesystem::path(root.ToUtf8()) / "Tarnix" / "Velmora";
    std::error_code error;
    // The outcome of this call is not looked at; is_directory alone decides. A folder that was
    // there before passes, and a plain file of that name gives kStoreNoAppDataFolder.
    std::filesystem::create_directories(path, error);
    if (!std::filesystem::is_directory(path, error)) {
        return kStoreNoAppDataFolder;
    }
    // Assigned only on success, so a failed call leaves the caller's folder as it was.
    folder = path / "";
    return kStoreOk;
}

namespace {

void SetDamagedFileAside(const std::filesystem::path& path)
{
    std::filesystem::path kept;
    if (platform::MoveDamagedFileAside(path, kept)) {
        AppendErrorLog(CWideString::FromUtf8("Data file damaged, kept as \"" + kept.string() + "\""));
    }
}

bool HoldsBytes(const std::filesystem::path& copy, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> held;
    // An empty path or a copy that cannot be read counts as not holding the bytes, so the caller
    // writes a new copy rather than relying on a doubtful one.
    return !copy.empty() && ReadArchiveFileBytes(copy, held) == kArchiveFileOk && held == bytes;
}

// The damaged bytes stay beside the file, once for each damage: a copy that the copy kept last holds
// already is not made again.
std::filesystem::path KeepDamagedBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes,
                                       const std::string& why)
{
    const std::filesystem::path latest = platform::LatestDamagedCopyOf(path);
    if (HoldsBytes(latest, bytes)) {
        return latest;
    }
    std::filesystem::path kept;
    if (!platform::WriteDamagedCopy(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), 0600, kept)) {
        // errno is taken before the message is built, because the string and log calls may
        // overwrite it.
        const std::error_code error(errno, std::generic_category());
        AppendErrorLog(CWideString::FromUtf8("Data file damaged (" + why +
                                             "), no copy of it could be kept (" + error.message() + "): \"" +
                                             path.string() + "\""));
        return {};
    }
    AppendErrorLog(
        CWideString::FromUtf8("Data file damaged (" + why + "), kept as \"" + kept.string() + "\""));
    return kept;
}

} // namespace

int ReadWholeStoreFile(const std::filesystem::path& path, CObject& root, StoreFileDamage& damage)
{
    // Cleared first, so nothing of an earlier call stays: on success, a missing file or one that
    // cannot be opened, the copy is empty and the fingerprint 0.
    damage = {};
    std::vector<uint8_t> bytes;
    std::string why;
    switch (ReadArchiveFileBytes(path, bytes, &why)) {
    case kArchiveFileOk:
        break;
    case kArchiveFileNotFound:
        return kStoreFileNotFound;
    // ReadArchiveFileBytes empties bytes with this result, so the fingerprint is that of zero
    // bytes: the same for each such file, yet not 0.
    case kArchiveFileUnreadable:
        // Too large or not readable at all: there are no bytes to keep.
        damage.fingerprint = ArchiveBytesFingerprint(bytes);
        AppendErrorLog(CWideString::FromUtf8("Data file not read (" + why + "): \"" + path.string() + "\""));
        return kStoreUnableToRead;
    default:
        return kStoreCannotOpen;
    }
    // Parsed from the bytes in memory, not from a second read, so the fingerprint and the copy
    // below describe exactly what failed to load even if the file changes meanwhile.
    if (LoadWholeObjectFromBytes(bytes, Utf8ToUtf16(path.filename().string()), root, &why) ==
        kArchiveFileOk) {
        return kStoreOk;
    }
    damage.fingerprint = ArchiveBytesFingerprint(bytes);
    damage.copy = KeepDamagedBytes(path, bytes, why);
    return kStoreUnableToRead;
}

// Bytes left after the content are accepted here, because LoadObjectFromFile does not ask the root
// to take all of them. Use ReadWholeStoreFile where a short count must be noticed.
int ReadStoreFile(const std::filesystem::path& path, CObject& root, DamagedFile damaged)
{
    switch (LoadObjectFromFile(path, root)) {
    case kArchiveFileOk:
        return kStoreOk;
    case kArchiveFileNotFound:
        return kStoreFileNotFound;
    case kArchiveFileUnreadable:
        if (damaged == DamagedFile::SetAside) {
            SetDamagedFileAside(path);
        }
        return kStoreUnableToRead;
    default:
        return kStoreCannotOpen;
    }
}

int WriteStoreFile(const std::filesystem::path& path, CObject& root)
{
    // The object is stored in memory before a staged file is opened, so a root that cannot be
    // stored ends the call without touching the disk.
    std::vector<uint8_t> bytes;
    if (StoreObjectToBytes(root, bytes) != kArchiveFileOk) {
        return kStoreUnableToWrite;
    }
    platform::StagedFile file;
    if (!file.Open(path)) {
        return kStoreCannotCreate;
    }
    // Commit is reached only when Write took all the bytes, so a half-written file never replaces
    // the old one.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Commit()) {
        return kStoreUnableToWrite;
    }
    return kStoreOk;
}

int CheckOutputFilePath(const std::filesystem::path& path)
{
    struct stat info
    {
    };
    // Any failure of stat counts as not found, and a symbolic link is judged by its target.
    if (::stat(path.c_str(), &info) != 0) {
        return kStoreFileNotFound;
    }
    if (S_ISDIR(info.st_mode)) {
        return kStorePathIsFolder;
    }
    // A read-only file, the Windows read-only attribute: no write permission for anyone (root ignores modes).
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        // Mode 0444 has none of the three bits and ends here. Mode 0644 passes even for a user who
        // is not the owner, whose open can still fail.
        return kStoreFileReadOnly;
    }
    return kStoreOk;
}

bool AppendLineToFile(const std::filesystem::path& path, const CWideString& text)
{
    // Without O_CREAT a missing file is a failure, not a new file. O_APPEND puts each write at the
    // end as it is then, even if another program has added lines.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written = platform::WriteAll(fd, text.ToUtf8() + "\n");
    // close stands first so that the descriptor is released after a failed write too, and an error
    // that shows only on closing also makes the result false.
    return ::close(fd) == 0 && written;
}
