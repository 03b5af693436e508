/*
 * Stores or loads a version word followed by the log file name; storing writes kVersion, whatever
 * version was read before.
 */
#include "sitedb/CLocationLogFile.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CLocationLogFile::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLocationLogFile");
}

void CLocationLogFile::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        archive.WriteString(fileName);
    } else {
        version = archive.ReadWord();
        fileName = archive.ReadString();
    }
}
