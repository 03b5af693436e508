/*
 * Stores or loads a note as version word, time and text, in that order; the time's own Serialize
 * handles both directions, so both branches call it.
 */
#include "sitedb/CLocationNote.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

const CRuntimeClass& CLocationNote::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLocationNote");
}

void CLocationNote::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        dateTime.Serialize(archive);
        archive.WriteString(text);
    } else {
        version = archive.ReadWord();
        dateTime.Serialize(archive);
        text = archive.ReadString();
    }
}
