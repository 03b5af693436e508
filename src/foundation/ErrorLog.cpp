/*
 * Builds a stamped line for each entry and then, under one process-wide mutex, opens the log,
 * appends the line and closes it again.
 */
#include "foundation/ErrorLog.h"

#include "foundation/CalendarTime.h"
#include "foundation/LocaleFormat.h"
#include "foundation/Paths.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace {

// A static inside the function is made at first use, so even code that runs during static
// initialisation can log.
std::mutex& ErrorLogMutex()
{
    static std::mutex mutex;
    return mutex;
}

} // namespace

CWideString GetErrorLogPath()
{
    return CombinePath(GetLogFolder(), u"ErrorLog.txt");
}

void AppendErrorLog(const char16_t* text)
{
    if (!text) {
        return;
    }
    // The whole line goes out in one write under the lock, so concurrent entries stay whole.
    const CWideString stamp = FormatDateTimeLocale(GetSystemTimeNow());
    const std::string line = stamp.ToUtf8() + ": " + CWideString(text).ToUtf8() + "\n";

    std::lock_guard lock(ErrorLogMutex());
    const CWideString folder = GetLogFolder();
    if (!CreateFolderTree(folder)) {
        return;
    }
    // Binary append mode writes "\n" unchanged on every platform and puts each entry at the file's
    // end.
    std::FILE* file = std::fopen(CombinePath(folder, u"ErrorLog.txt").ToUtf8().c_str(), "ab");
    if (!file) {
        return;
    }
    std::fwrite(line.data(), 1, line.size(), file);
    std::fclose(file);
}

void AppendErrorLog(const CWideString& text)
{
    if (!text.IsNull()) {
        AppendErrorLog(text.GetBuffer());
    }
}
