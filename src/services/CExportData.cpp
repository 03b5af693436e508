/*
 * Appends one line to an export file after a path check, whose failure code is returned unchanged.
 */
#include "services/CExportData.h"

#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"

int CExportData::AppendExportLine(const CWideString& path, const CWideString& line)
{
    const std::filesystem::path file = path.ToUtf8();
    if (const int check = CheckOutputFilePath(file); check != kStoreOk) {
        return check;
    }
    return AppendLineToFile(file, line) ? kStoreOk : -1;
}
