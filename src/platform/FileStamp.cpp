/*
 * Takes a file's identity, size and time with one stat call and compares two such stamps field by
 * field.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace platform {

bool FileStamp::operator==(const FileStamp& other) const
{
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileStamp StampOfFile(const std::string& path)
{
    // Keeps its defaults when stat fails for whatever reason, so two stamps of a missing file
    // compare equal.
    FileStamp stamp;
    struct stat st = {};
    if (!path.empty() && ::stat(path.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.device = st.st_dev;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
    }
    return stamp;
}

} // namespace platform
