/*
 * Appends tab-separated lines, each headed by a time stamp, to the trace file, and gives the site
 * images folder as text.
 */
#include "services/CTraceLog.h"

#include "foundation/Paths.h"
#include "foundation/WorkingFolder.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/UnitsAndTimes.h"

CTraceLog::CTraceLog() : m_traceFile(std::filesystem::path(GetLogFolder().ToUtf8()) / "TraceLog.txt") {}

int CTraceLog::WriteTraceLine(const CWideString& text1, const CWideString& text2)
{
    CWideString line;
    line.Format(u"%s\t%s\t%s", FormatTraceTimeStamp(COleDateTime::GetCurrentTime()), text1, text2);
    // The path is checked before every append; a refusal returns the check's own code, a failed
    // append kStoreCannotOpen.
    if (const int check = CheckOutputFilePath(m_traceFile); check != kStoreOk) {
        return check;
    }
    return AppendLineToFile(m_traceFile, line) ? kStoreOk : kStoreCannotOpen;
}

CWideString CTraceLog::GetSiteImagesFolder()
{
    std::filesystem::path folder;
    (void)::GetSiteImagesFolder(folder);
    // Joining an empty name ends the folder path with a separator.
    return CWideString::FromUtf8((folder / "").string());
}
