#pragma once
// The one lock of the program's log files: downloads, log-file operations, the log-sync thread and the
// recycling of working-folder trees take it, so that no log file is written while it is moved or read.
// Re-entrant; process-wide.

#include <mutex>

std::recursive_mutex& GetLogFileLock();
