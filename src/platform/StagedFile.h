#pragma once
// The one way the program saves a file: the bytes go to a temporary file in the target's folder, and
// Commit flushes it to disk, renames it over the target and flushes the folder. Until then, and after
// Discard, the target is as it was, so a crash or a failed write never leaves a half-written target.
// Where the file system offers them the temporary file is anonymous (O_TMPFILE) and only gets a name
// for the rename (linkat), so a killed writer leaves nothing behind; elsewhere it has a name of the
// pattern ".<target name>.velmora-tmp-<suffix>", and every save removes such names in its folder that
// are older than an hour (left by a writer that died). One thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <sys/types.h>

namespace platform {

class StagedFile
{
public:
    // What a temporary file's name holds after the target's name.
    static constexpr std::string_view kTemporaryMarker = ".velmora-tmp-";
    // Age after which a named temporary file counts as left over.
    static constexpr int kStaleTemporarySeconds = 3600;

    StagedFile() = default;
    ~StagedFile(); // discards an uncommitted file
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file beside the target. A new target gets newFileMode; a replaced one
    // keeps its permissions. False (errno set) when the folder cannot take it, when the target is a
    // folder or when a file is open already.
    bool Open(const std::filesystem::path& target, mode_t newFileMode = 0644);
    bool IsOpen() const { return m_fd >= 0; }

    // The whole run at the current position, or false (errno set).
    bool Write(const void* bytes, std::size_t n);
    bool Seek(uint64_t position);
    uint64_t GetPosition() const { return m_position; }

    // Flushes the file, closes it and puts it in place of the target. False (errno set) when any step
    // fails; the temporary file is removed then and the target kept.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

    // True for a name of the temporary pattern.
    static bool IsTemporaryName(std::string_view fileName);

private:
    bool OpenNamed(const std::filesystem::path& folder, mode_t mode);
    bool GiveName();

    int m_fd = -1;
    bool m_anonymous = false;
    uint64_t m_position = 0;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary; // empty while anonymous
};

// Writes the whole file through a StagedFile. True on success; on failure the target is as it was
// and errno says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t newFileMode = 0644);
// The same, with the reason of a failure in error.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error,
                         mode_t newFileMode = 0644);

} // namespace platform
