#pragma once
// What tells whether a file changed since it was read: its identity, size and modification time. A
// reader that keeps what it read of a file compares the stamp of then with the stamp of now.

#include <cstdint>
#include <ctime>
#include <string>

namespace platform {

struct FileStamp
{
    bool exists = false;
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    timespec modified{};

    bool operator==(const FileStamp& other) const;
};

// The stamp of the file at the path now; a missing file (or an empty path) has a stamp that says so.
FileStamp StampOfFile(const std::string& path);

} // namespace platform
