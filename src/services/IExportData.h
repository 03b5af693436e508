#pragma once
// Lines appended to an existing export file. Any thread; no lock.

#include "foundation/CWideString.h"

class IExportData
{
public:
    virtual ~IExportData() = default;

    // Appends the line and a line feed: 0; 1001 missing, 1002 a folder, 1003 read-only; -1 when the
    // file cannot be opened. A file is never created here.
    virtual int AppendExportLine(const CWideString& path, const CWideString& line) = 0;
};
