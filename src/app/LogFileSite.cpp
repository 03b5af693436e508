#include "app/LogFileSite.h"

#include "logfile/CTWLogFile.h"

uint32_t ReadLogFileSiteName(const CWideString& path, CWideString& siteName)
{
    TWSystem::CTWLogFile log;
    if (const uint32_t result = log.Load(path, kLoadCursor); result != 0) {
        return result;
    }
    CWideString siteGuid;
    return log.GetSiteName(siteName, siteGuid);
}
