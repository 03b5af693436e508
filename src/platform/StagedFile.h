#pragma once
// A file written in place of a target path, for writers that stream a file and patch it before it
// is complete: the bytes go to a temporary file in the target's folder, and Commit flushes it to
// disk and renames it over the target. Until then, and after Discard, the target is as it was, so a
// crash or a failed write never leaves a half-written target. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform {

class StagedFile
{
public:
    StagedFile() = default;
    ~StagedFile(); // discards an uncommitted file
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Creates the temporary file beside the target. False (errno set) when the folder cannot take
    // it, when the target is a folder or when a file is open already.
    bool Open(const std::filesystem::path& target);
    bool IsOpen() const { return m_fd >= 0; }

    // The whole run at the current position, or false (errno set).
    bool Write(const void* bytes, std::size_t n);
    bool Seek(uint64_t position);
    uint64_t GetPosition() const { return m_position; }

    // Flushes the file, closes it and renames it over the target. False (errno set) when any step
    // fails; the temporary file is removed then and the target kept.
    bool Commit();
    // Closes and removes the temporary file.
    void Discard();

private:
    int m_fd = -1;
    uint64_t m_position = 0;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
};

} // namespace platform
