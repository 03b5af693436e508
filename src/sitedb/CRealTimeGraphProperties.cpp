/*
 * Reads and stores the older real-time graph around the fields shared through SerializeCommon.
 * Storing uses the version 2 layout whatever version was read, while reading follows the version
 * word, which therefore comes first.
 */
#include "sitedb/CRealTimeGraphProperties.h"

#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CRealTimeGraphProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CRealTimeGraphProperties");
}

void CRealTimeGraphProperties::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        SerializeCommon(archive, 0);
        archive.WriteDWord(valueA);
        archive.WriteWord(valueO);
        archive.WriteDWord(valueP);
        archive.WriteDWord(valueQ);
        archive.WriteWord(valueR);
        return;
    }
    version = archive.ReadWord();
    // Values H to N are always there in this class.
    SerializeCommon(archive, 0);
    valueA = archive.ReadDWord();
    valueO = archive.ReadWord();
    valueP = archive.ReadDWord();
    // A version 1 record ends at value P; Q and R then keep what they held, 0 in a new object.
    if (version >= 2) {
        valueQ = archive.ReadDWord();
        valueR = archive.ReadWord();
    }
}

const CRuntimeClass& CRealTimeGraphStackProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CRealTimeGraphStackProperties");
}
