/*
 * Detects other running copies through flock on files in one folder: the descriptors kept in
 * m_lockFiles hold the locks until Release or the destructor closes them.
 */
#include "app/InstanceGuard.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// The open lock file, or -1 when it cannot be opened or is held by another process.
int TakeLock(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

InstanceState InstanceGuard::Acquire(const std::filesystem::path& folder)
{
    // flock conflicts between separate opens even within one process, so a repeated Acquire would
    // otherwise take its own locks for another instance.
    Release();
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);

    bool anotherInstance = false;
    for (const char* name : kInstanceLockNames) {
        const int fd = TakeLock(folder / name);
        if (fd < 0) {
            // The loop goes on, so the names still free stay locked by this object even when the
            // result is AnotherInstance.
            anotherInstance = true;
        } else {
            m_lockFiles.push_back(fd);
        }
    }
    const int probe = TakeLock(folder / kVirtualLoggerLockName);
    const bool virtualLogger = probe < 0;
    if (probe >= 0) {
        ::close(probe);
    }
    if (virtualLogger) {
        return InstanceState::VirtualLogger;
    }
    return anotherInstance ? InstanceState::AnotherInstance : InstanceState::Alone;
}

void InstanceGuard::Release()
{
    for (const int fd : m_lockFiles) {
        ::close(fd);
    }
    m_lockFiles.clear();
}

std::filesystem::path InstanceGuard::DefaultFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset.
    const std::filesystem::path base =
        runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path();
    return base / "Velmora";
}
