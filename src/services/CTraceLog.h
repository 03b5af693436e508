#pragma once
// The store's trace file "TraceLog.txt" in the program's log folder.

#include "services/ITraceLog.h"

#include <filesystem>

class CTraceLog : public ITraceLog
{
public:
    CTraceLog();

    int WriteTraceLine(const CWideString& text1, const CWideString& text2) override;
    CWideString GetSiteImagesFolder() override;

private:
    std::filesystem::path m_traceFile;
};
