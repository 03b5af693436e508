#pragma once
// Lines appended to an export file that exists already.

#include "services/IExportData.h"

class CExportData : public IExportData
{
public:
    int AppendExportLine(const CWideString& path, const CWideString& line) override;
};
