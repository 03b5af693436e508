/*
 * Gives every caller the same mutex, built on the first call.
 */
#include "sitedb/LogFileLock.h"

std::recursive_mutex& GetLogFileLock()
{
    static std::recursive_mutex lock;
    return lock;
}
