/*
 * Loads and stores objects by way of a byte buffer: a file is read completely before it is parsed,
 * and an object is serialised completely before a file is written. Loading runs from
 * ReadArchiveFileBytes to LoadRoot, whose two public callers differ only in whether leftover bytes
 * are an error. A failed load may leave root with the fields read so far, so callers must go by
 * the result. The fingerprints are taken over those same raw bytes, without parsing them.
 */
#include "sitedb/ArchiveFile.h"

#include "foundation/TextConversion.h"
#include "platform/StagedFile.h"
#include "sitedb/CArchive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SetError(std::string* error, std::string text)
{
    if (error) {
        *error = std::move(text);
    }
}

uint32_t ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, because building the error text may change errno.
        const int cause = errno;
        SetError(error, std::strerror(cause));
        // ENOTDIR means that a part of the path is a plain file, so nothing can exist below it:
        // missing, like ENOENT.
        if (cause == ENOENT || cause == ENOTDIR) {
            return kArchiveFileNotFound;
        }
        return cause == EISDIR ? kArchiveFileIsFolder : kArchiveFileCannotOpen;
    }
    struct stat info
    {
    };
    uint32_t result = kArchiveFileOk;
    if (::fstat(fd, &info) != 0) {
        result = kArchiveFileCannotOpen;
    } else if (S_ISDIR(info.st_mode)) {
        // Opening a folder for reading succeeds, so it is normally recognised here and not by the
        // EISDIR test above.
        result = kArchiveFileIsFolder;
    } else if (static_cast<std::uintmax_t>(info.st_size) > kMaxArchiveFileSize) {
        SetError(error, "file too large");
        result = kArchiveFileUnreadable;
    }
    // Read up to one byte more than the limit, so a file that grows meanwhile is still refused.
    std::size_t done = 0;
    if (result == kArchiveFileOk) {
        // The spare byte lets an unchanged file end without growing the buffer: for 100 bytes the
        // buffer has 101, the first read fills 100, and the next asks for one more and gets 0.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        while (true) {
            // A full buffer means the file is longer than fstat said. The buffer doubles up to the
            // limit plus one, 67108865 bytes, and if that fills as well the file is over the
            // limit.
            if (done == bytes.size()) {
                if (bytes.size() > kMaxArchiveFileSize) {
                    SetError(error, "file too large");
                    result = kArchiveFileUnreadable;
                    break;
                }
                bytes.resize(std::min<std::size_t>(bytes.size() * 2, kMaxArchiveFileSize + 1));
            }
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            // A signal interrupted the read before it took any bytes, so it is simply repeated.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                SetError(error, std::strerror(errno));
                result = kArchiveFileUnreadable;
                break;
            }
            if (n == 0) {
                break;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    // Cuts off the unused room, or everything after a failure, so callers never see part of a
    // file.
    bytes.resize(result == kArchiveFileOk ? done : 0);
    return result;
}

uint32_t LoadRoot(std::span<const uint8_t> bytes, const std::u16string& fileName, CObject& root, bool whole,
                  std::string* error)
{
    // Checked here as well, since the bytes may come from a caller's memory and not from
    // ReadWholeFile.
    if (bytes.size() > kMaxArchiveFileSize) {
        SetError(error, "file too large");
        return kArchiveFileUnreadable;
    }
    try {
        CArchive archive(bytes, fileName);
        root.Serialize(archive);
        // If a count says 2 where three records were stored, Serialize stops after the second
        // without complaint, and only the bytes left over show the damage. The two records stay in
        // root.
        if (whole && archive.GetRemaining() != 0) {
            SetError(error, std::to_string(archive.GetRemaining()) + " bytes after the end of the content");
            return kArchiveFileUnreadable;
        }
        return kArchiveFileOk;
    } catch (const std::exception& e) {
        // Damage found by the archive, or memory running out on a file that passed its bounds.
        SetError(error, e.what());
    }
    return kArchiveFileUnreadable;
}

} // namespace

uint32_t LoadObjectFromBytes(std::span<const uint8_t> bytes, const std::u16string& fileName, CObject& root,
                             std::string* error)
{
    return LoadRoot(bytes, fileName, root, false, error);
}

uint32_t LoadWholeObjectFromBytes(std::span<const uint8_t> bytes, const std::u16string& fileName,
                                  CObject& root, std::string* error)
{
    return LoadRoot(bytes, fileName, root, true, error);
}

uint32_t StoreObjectToBytes(CObject& root, std::vector<uint8_t>& bytes, std::string* error)
{
    try {
        CArchive archive;
        root.Serialize(archive);
        // Reached only when Serialize came through, so a root that throws leaves the caller's
        // bytes as they were.
        bytes = archive.GetStoredBytes();
        return kArchiveFileOk;
    } catch (const std::exception& e) {
        SetError(error, e.what());
    }
    return kArchiveFileUnwritable;
}

uint32_t ReadArchiveFileBytes(const std::filesystem::path& path, std::vector<uint8_t>& bytes,
                              std::string* error)
{
    try {
        return ReadWholeFile(path, bytes, error);
    } catch (const std::bad_alloc&) {
        // Growing the buffer can throw with part of the file already in it. It is emptied so that
        // this failure looks like the others.
        bytes.clear();
        SetError(error, "out of memory");
        return kArchiveFileUnreadable;
    }
}

uint32_t LoadObjectFromFile(const std::filesystem::path& path, CObject& root, std::string* error)
{
    std::vector<uint8_t> bytes;
    if (const uint32_t result = ReadArchiveFileBytes(path, bytes, error); result != kArchiveFileOk) {
        return result;
    }
    return LoadObjectFromBytes(bytes, Utf8ToUtf16(path.filename().string()), root, error);
}

uint64_t ArchiveFileFingerprint(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    // 0 is kept for a file that cannot be read, which is why ArchiveBytesFingerprint never returns
    // it.
    if (ReadArchiveFileBytes(path, bytes) != kArchiveFileOk) {
        return 0;
    }
    return ArchiveBytesFingerprint(bytes);
}

uint64_t ArchiveBytesFingerprint(std::span<const uint8_t> bytes)
{
    // The standard promises equal std::hash values only within one run of a program, so compare
    // fingerprints taken in the same run.
    const uint64_t hash = std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // The multiplier is odd, so different byte counts give different products modulo 2^64, and the
    // length counts besides the hash.
    const uint64_t fingerprint = hash ^ (static_cast<uint64_t>(bytes.size()) * 0x9E3779B97F4A7C15ull);
    return fingerprint != 0 ? fingerprint : 1;
}

uint32_t SaveObjectToFile(const std::filesystem::path& path, CObject& root, std::string* error)
{
    std::vector<uint8_t> bytes;
    // A root that cannot be stored ends the call here, before the file on disk is touched. A
    // failed write gives the same result code, so only the error text tells the two apart.
    const uint32_t result = StoreObjectToBytes(root, bytes, error);
    if (result != kArchiveFileOk) {
        return result;
    }
    std::error_code failure;
    if (!platform::WriteFileAtomically(
            path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), failure)) {
        SetError(error, failure.message());
        return kArchiveFileUnwritable;
    }
    return kArchiveFileOk;
}
