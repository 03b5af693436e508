/*
 * Stores and loads the plot settings of one parameter as a fixed run of fields behind a version
 * word. The stream carries no field names, so both branches must keep the same order and widths.
 */
#include "sitedb/CGraphChannelProperties.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CGraphChannelProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CGraphChannelProperties");
}

void CGraphChannelProperties::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        archive.WriteWord(parameterId);
        archive.WriteDWord(visible);
        archive.WriteWord(unitId);
        archive.WriteFloat(minimum);
        archive.WriteFloat(maximum);
        archive.WriteDWord(autoScale);
        archive.WriteDWord(colour);
        archive.WriteDWord(valueGridLines);
        return;
    }
    version = archive.ReadWord();
    parameterId = archive.ReadWord();
    visible = archive.ReadDWord();
    unitId = archive.ReadWord();
    minimum = archive.ReadFloat();
    maximum = archive.ReadFloat();
    autoScale = archive.ReadDWord();
    colour = archive.ReadDWord();
    // Version 1 records end at the colour. Reading on would take bytes of whatever follows, so
    // valueGridLines keeps its present value, 0 in a new object.
    if (version >= 2) {
        valueGridLines = archive.ReadDWord();
    }
}
