#include "services/UserHiveWatch.h"

#include "platform/RegistryStore.h"

bool UserHiveWatch::Changed()
{
    // The count first: a write after it shows at the next call, never in a stamp read before it.
    const uint64_t writes = platform::RegistryStore::WriteCount();
    std::string path = platform::RegistryStore::HiveFile(platform::RegistryHive::CurrentUser).string();
    const platform::FileStamp stamp = platform::StampOfFile(path);
    const bool changed = !m_known || writes != m_writes || path != m_path || !(stamp == m_stamp);
    m_known = true;
    m_writes = writes;
    m_path = std::move(path);
    m_stamp = stamp;
    return changed;
}
