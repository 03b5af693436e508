#pragma once
// The one way the program saves a file: the bytes go to a temporary file in the target's folder, and
// Commit flushes it to disk, renames it over the target and flushes the folder (CommitNew puts it in
// place only where no target exists, for copies that must never overwrite). Until then, and after
// Discard, the target is as it was, so a crash or a failed write never leaves a half-written target.
// Where the file system offers them the temporary file is anonymous (O_TMPFILE) and only gets a name
// for the rename (linkat), so a killed writer leaves nothing behind; elsewhere, and for a moment before
// the rename, it has a name of the pattern ".<target name>.velmora-tmp-<suffix>" (the target's name cut
// where the whole would pass the file system's 255 bytes). The writer holds the
// lock (flock) of its temporary file until it ends, and every save removes the temporaries in its
// folder whose lock no one holds, whatever their age: those of writers that died. A large file that
// Commit replaces is freed (its blocks, its cached pages) on a thread of its own once the save is
// done, so that the save does not wait for it. One thread at a time.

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

    StagedFile() = default;
    ~StagedFile(); // discards an uncommitted file
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // What a replaced target's permissions become.
    enum class Permissions
    {
        KeepReplaced, // a replaced file keeps its own, a new one gets the given mode
        AlwaysGiven,  // the file gets the given mode either way (private files)
    };

    // Creates the temporary file beside the target. A new target gets newFileMode; a replaced one
    // keeps its permissions unless told otherwise. False (errno set) when the folder cannot take it,
    // when the target is a folder or when a file is open already.
    bool Open(const std::filesystem::path& target, mode_t newFileMode = 0644,
              Permissions permissions = Permissions::KeepReplaced);
    bool IsOpen() const { return m_fd >= 0; }

    // The whole run at the current position, or false (errno set).
    bool Write(const void* bytes, std::size_t n);
    bool Seek(uint64_t position);
    uint64_t GetPosition() const { return m_position; }
    // Starts writing the bytes written since the last call to the disk without waiting for them, so
    // that Commit's flush waits only for the rest: for large files written in blocks.
    void StartWriteBack();

    // Flushes the file, closes it and puts it in place of the target. False (errno set) when any step
    // fails; the temporary file is removed then and the target kept.
    bool Commit();
    // The same, but never replaces: where the target exists (even when it appeared after Open) the
    // temporary file is removed, the target stays as it was and the result is false with errno EEXIST.
    // The test and the placing are one step (renameat2 with RENAME_NOREPLACE, else link and unlink).
    bool CommitNew();
    // Closes and removes the temporary file.
    void Discard();

    // True for a name of the temporary pattern.
    static bool IsTemporaryName(std::string_view fileName);

private:
    bool OpenNamed(const std::filesystem::path& folder, mode_t mode);
    bool GiveName();
    bool Place(bool replace);

    int m_fd = -1;
    bool m_anonymous = false;
    uint64_t m_position = 0;
    uint64_t m_writeBackFrom = 0;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary; // empty while anonymous
};

// The one move that never replaces: from gets the name to only where no file of that name exists, the
// test and the move in one step (renameat2 with RENAME_NOREPLACE; on file systems without the flag a
// hard link and the old name removed). False with errno set (EEXIST where to exists, EXDEV across file
// systems, or the reason the old name could not be removed after the link); from is then where it was
// and the link it got is taken away again.
bool MoveWithoutReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes the temporaries in the folder whose writers are gone (no one holds their lock), whatever their
// age; every save does it in its own folder, and the program at its start in the folders it keeps. A
// failure is silent: the next save or start tries again.
void RemoveStaleTemporaries(const std::filesystem::path& folder);

// Writes the whole file through a StagedFile. True on success; on failure the target is as it was
// and errno says why.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, mode_t newFileMode = 0644);
// The same, with the reason of a failure in error.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes, std::error_code& error,
                         mode_t newFileMode = 0644);

// How a copy treats a target that exists.
enum class ExistingTarget
{
    Replace, // the user asked for it
    Keep,    // the copy fails with EEXIST and the target stays byte for byte
};

// Copies a whole file through a StagedFile beside the target: the target is never seen half-written,
// and with ExistingTarget::Keep it is never overwritten (import, filing a download). False with the
// reason in error; the target is then as it was and no temporary file is left.
bool CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                        ExistingTarget existing, std::error_code& error);

} // namespace platform
