/*
 * Reads just enough of a log file to learn its site, and turns the reader's failure codes into a
 * sentence for the user.
 */
#include "app/LogFileSite.h"

#include "logfile/CTWLogFile.h"
#include "logfile/LogFileResults.h"
#include "texts/ProgramTexts.h"

uint32_t ReadLogFileSiteName(const CWideString& path, CWideString& siteName)
{
    TWSystem::CTWLogFile log;
    if (const uint32_t result = log.Load(path, kLoadCursor); result != 0) {
        return result;
    }
    CWideString siteGuid;
    // The GUID is fetched only because the call returns both; a failure here reaches the caller
    // like a failed load.
    return log.GetSiteName(siteName, siteGuid);
}

CWideString UnreadableLogReason(uint32_t readResult)
{
    switch (readResult) {
    case kLogBadSize:
        return CWideString(ProgramText(u"The file is cut short: it ends inside the log."));
    case kLogBadHeader:
        return CWideString(ProgramText(u"The file is not a log."));
    case kLogOpenFailed:
        return CWideString(ProgramText(u"The file cannot be opened."));
    // Every other code lands here, 0 included, so call this only after a failed read.
    default:
        return CWideString(ProgramText(u"The log in the file is damaged."));
    }
}
