#pragma once
// Tells whether the current user's registry may hold other values than when last looked: the program
// wrote a hive since, or the user hive file on disk is not the one seen then (another path, another
// file, another size or modification time). Lets a reader keep values in memory between changes.
// Not thread-safe: the owner locks.

#include "platform/FileStamp.h"

#include <cstdint>
#include <string>

class UserHiveWatch
{
public:
    // True on the first call and whenever something changed since the call before.
    bool Changed();

private:
    bool m_known = false;
    uint64_t m_writes = 0;
    std::string m_path;
    platform::FileStamp m_stamp;
};
