/*
 * Stores the logged parameters as a version word, a count word and one pair of words, port and
 * parameter number, per counted entry. Reading fills the existing entries in place and never grows
 * the list, so its size limits the count in both directions.
 */
#include "sitedb/CLogConfigurationParameter.h"

#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"

namespace {

[[noreturn]] void ThrowPastEntries()
{
    throw CArchiveException(CArchiveException::Cause::InvalidArgument, "parameter index past the entries");
}

} // namespace

const CRuntimeClass& CLogConfigurationParameter::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLogConfigurationParameter");
}

void CLogConfigurationParameter::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        // Checked before the first write, so a refused store leaves no partial record.
        if (parameterCount > entries.size()) {
            ThrowPastEntries();
        }
        archive.WriteWord(version);
        archive.WriteWord(parameterCount);
        for (uint16_t i = 0; i < parameterCount; ++i) {
            archive.WriteWord(entries[i].sensorPort);
            archive.WriteWord(entries[i].parameterNumber);
        }
        return;
    }
    version = archive.ReadWord();
    parameterCount = archive.ReadWord();
    for (uint16_t i = 0; i < parameterCount; ++i) {
        CSensorPortParameter_s entry;
        entry.sensorPort = archive.ReadWord();
        entry.parameterNumber = archive.ReadWord();
        // With four entries, a stored count of 5 throws at i = 4, after the first four were
        // replaced.
        if (i >= entries.size()) {
            ThrowPastEntries();
        }
        entries[i] = entry;
    }
}
