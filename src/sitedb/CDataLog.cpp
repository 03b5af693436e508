/*
 * Passes storing and loading straight to the configuration, adding no bytes.
 */
#include "sitedb/CDataLog.h"

#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CDataLog::GetRuntimeClass() const
{
    return RuntimeClassNamed("CDataLog");
}

void CDataLog::Serialize(CArchive& archive)
{
    configuration.Serialize(archive);
}
