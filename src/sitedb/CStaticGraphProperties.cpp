/*
 * Copies, reads and stores the graphs of the older form. SerializeCommon handles the fields both
 * graph classes share, and each class's Serialize puts its version word before them and its own
 * values after. Storing uses the newest layout, while reading skips what the record's version
 * lacks.
 */
#include "sitedb/CStaticGraphProperties.h"

#include "sitedb/ClassRegistry.h"

COlderGraphProperties::COlderGraphProperties(uint16_t recordVersion, uint32_t valueC)
    : version(recordVersion), valuesBToG{1, valueC, 1, 0, 0, 0}
{
}

// Members first take their defaults, then the assignment fills them, so a new field needs adding
// only there.
COlderGraphProperties::COlderGraphProperties(const COlderGraphProperties& other) : CObject(other)
{
    *this = other;
}

COlderGraphProperties& COlderGraphProperties::operator=(const COlderGraphProperties& other)
{
    if (this == &other) {
        return *this;
    }
    version = other.version;
    title = other.title;
    valueA = other.valueA;
    valuesBToG = other.valuesBToG;
    channels = CopyObjectArray(other.channels);
    valuesHToN = other.valuesHToN;
    valueO = other.valueO;
    return *this;
}

// On reading, the caller must have set version first, since it is compared with versionWithHToN; 0
// means the values are there in any version. Storing ignores the argument and writes them
// regardless.
void COlderGraphProperties::SerializeCommon(CArchive& archive, uint16_t versionWithHToN)
{
    const CRuntimeClass* channelClass = &RuntimeClassNamed("CGraphChannelProperties");
    if (archive.IsStoring()) {
        archive.WriteString(title);
        for (uint32_t value : valuesBToG) {
            archive.WriteDWord(value);
        }
        SerializeObjectArray(archive, channels, {channelClass}, kMaxGraphChannels);
        for (uint32_t value : valuesHToN) {
            archive.WriteDWord(value);
        }
        return;
    }
    title = archive.ReadString();
    for (uint32_t& value : valuesBToG) {
        value = archive.ReadDWord();
    }
    SerializeObjectArray(archive, channels, {channelClass}, kMaxGraphChannels);
    if (version >= versionWithHToN) {
        for (uint32_t& value : valuesHToN) {
            value = archive.ReadDWord();
        }
    }
}

const CRuntimeClass& CStaticGraphProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CStaticGraphProperties");
}

void CStaticGraphProperties::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteWord(kVersion);
        SerializeCommon(archive, 0);
        archive.WriteDWord(valueA);
        archive.WriteWord(valueO);
        return;
    }
    version = archive.ReadWord();
    // Version 1 ends after the channels, 2 adds values H to N, 3 adds A and 4 adds O. A version 2
    // record read into a new object thus keeps A = 0 and O = 3.
    SerializeCommon(archive, 2);
    if (version >= 3) {
        valueA = archive.ReadDWord();
    }
    if (version >= 4) {
        valueO = archive.ReadWord();
    }
}

const CRuntimeClass& CStaticGraphStackProperties::GetRuntimeClass() const
{
    return RuntimeClassNamed("CStaticGraphStackProperties");
}
