#pragma once
// The store's trace file and the site-images folder. Any thread; no lock.

#include "foundation/CWideString.h"

class ITraceLog
{
public:
    virtual ~ITraceLog() = default;

    // Appends "<time stamp>\t<text1>\t<text2>" to "TraceLog.txt" in the program's log folder, which
    // must exist already (never created here): 0; 1001 missing, 1002 a folder, 1003 read-only, 1004
    // when it cannot be opened.
    virtual int WriteTraceLine(const CWideString& text1, const CWideString& text2) = 0;
    // The "Site Images" folder of the working folder's configuration folder, made when missing.
    virtual CWideString GetSiteImagesFolder() = 0;
};
