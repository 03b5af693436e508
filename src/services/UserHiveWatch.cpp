#include "services/UserHiveWatch.h"

#include "platform/RegistryStore.h"

#include <sys/stat.h>

bool UserHiveWatch::Stamp::operator==(const Stamp& other) const
{
    return path == other.path && exists == other.exists && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

bool UserHiveWatch::Changed()
{
    // The count first: a write after it shows at the next call, never in a stamp read before it.
    const uint64_t writes = platform::RegistryStore::WriteCount();
    Stamp stamp;
    stamp.path = platform::RegistryStore::HiveFile(platform::RegistryHive::CurrentUser).string();
    struct stat st = {};
    if (::stat(stamp.path.c_str(), &st) == 0) {
        stamp.exists = true;
        stamp.inode = st.st_ino;
        stamp.size = st.st_size;
        stamp.modified = st.st_mtim;
    }
    const bool changed = !m_known || writes != m_writes || !(stamp == m_stamp);
    m_known = true;
    m_writes = writes;
    m_stamp = std::move(stamp);
    return changed;
}
