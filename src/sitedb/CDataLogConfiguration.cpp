/*
 * Stores and loads a log's set-up: fixed fields, then sampling and parameters, then a versioned
 * block of meta tags. Each tag is a name, a type word and a value whose size depends on the type.
 * WriteTagValue and ReadTagValue must agree on that size for each type, because no length is
 * stored and a mismatch would shift everything after it.
 */
#include "sitedb/CDataLogConfiguration.h"

#include "device/LogMetaTagNames.h"
#include "foundation/CVariant.h"
#include "sitedb/CArchive.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/ClassRegistry.h"

namespace {

// A stored tag is at least a one-byte name length and its type word.
constexpr std::size_t kMinTagBytes = 3;

// The caller has already written the type word, so only the bare value goes out here.
void WriteTagValue(CArchive& archive, const CVariant& value)
{
    switch (value.GetType()) {
    case CVariant::kTypeByte:
        archive.WriteByte(value.GetByte());
        break;
    case CVariant::kTypeShort:
    case CVariant::kTypeWord:
        // Signed and unsigned shorts share the same 16 bits; the type word tells ReadTagValue
        // which one to restore.
        archive.WriteWord(value.GetWord());
        break;
    case CVariant::kTypeLong:
    case CVariant::kTypeDWord:
    case CVariant::kTypeInt:
    case CVariant::kTypeUInt:
        // All four 32-bit kinds go out as the same bit pattern, so a long of -1 is stored as
        // 0xFFFFFFFF.
        archive.WriteDWord(static_cast<uint32_t>(value.GetLong()));
        break;
    case CVariant::kTypeFloat:
        archive.WriteFloat(value.GetFloat());
        break;
    case CVariant::kTypeDouble:
        archive.WriteDouble(value.GetDouble());
        break;
    case CVariant::kTypeString:
        // A null string pointer is stored as an empty text, so the reader still finds a length.
        archive.WriteString(CWideString(value.GetString() ? value.GetString() : u""));
        break;
    case CVariant::kTypeSystemTime: {
        SYSTEMTIME time;
        value.GetSystemTime(time);
        COleDateTime(time).Serialize(archive);
        break;
    }
    case CVariant::kTypeChar:
        // Going through uint8_t stops sign extension: a char of -1 is stored as 0x00FF, not
        // 0xFFFF.
        archive.WriteWord(static_cast<uint8_t>(value.GetChar()));
        break;
    default:
        break; // wide characters, GUIDs and unknown kinds carry no stored value
    }
}

CVariant ReadTagValue(CArchive& archive, uint16_t type)
{
    CVariant value;
    switch (type) {
    case CVariant::kTypeByte:
        value.SetByte(archive.ReadByte());
        break;
    case CVariant::kTypeShort:
        // The cast brings the sign back: 0xFFFF becomes -1.
        value.SetShort(static_cast<int16_t>(archive.ReadWord()));
        break;
    case CVariant::kTypeWord:
        value.SetWord(archive.ReadWord());
        break;
    case CVariant::kTypeLong:
        value.SetLong(archive.ReadLong());
        break;
    case CVariant::kTypeDWord:
        value.SetDWord(archive.ReadDWord());
        break;
    case CVariant::kTypeInt:
        value.SetInt(archive.ReadLong());
        break;
    case CVariant::kTypeUInt:
        value.SetUInt(archive.ReadDWord());
        break;
    case CVariant::kTypeFloat:
        value.SetFloat(archive.ReadFloat());
        break;
    case CVariant::kTypeDouble:
        value.SetDouble(archive.ReadDouble());
        break;
    case CVariant::kTypeString:
        value.SetString(archive.ReadString());
        break;
    case CVariant::kTypeSystemTime: {
        COleDateTime date;
        date.Serialize(archive);
        SYSTEMTIME time{};
        date.GetAsSystemTime(time);
        value.SetSystemTime(time);
        break;
    }
    case CVariant::kTypeChar:
        // The character is in the low byte of the word; the cast drops the high one.
        value.SetChar(static_cast<char>(archive.ReadWord()));
        break;
    default:
        // Consumes nothing, matching the kinds for which WriteTagValue stores no value.
        break;
    }
    return value;
}

} // namespace

const CRuntimeClass& CDataLogConfiguration::GetRuntimeClass() const
{
    return RuntimeClassNamed("CDataLogConfiguration");
}

void CDataLogConfiguration::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        // The tag count is stored in one word. Checking before the first write means a refused
        // set-up leaves no partial record in the archive.
        if (metaTags.GetCount() > 0xFFFF) {
            throw CArchiveException(CArchiveException::Cause::InvalidArgument, "too many meta tags");
        }
        archive.WriteWord(version);
        archive.WriteString(logName);
        archive.WriteWord(configurationId);
        // Only these two flag bits are stored, and loading applies the same mask, so any others
        // are dropped both ways.
        archive.WriteWord(static_cast<uint16_t>(flags & (kLogFlagWrap | kLogFlagLevelReference)));
        archive.WriteWord(logType);
        // Serves both directions, as does the parameters call; they must stay between the log type
        // and the tag block.
        sampling.Serialize(archive);
        parameters.Serialize(archive);
        archive.WriteWord(kMetaTagBlockVersion);
        archive.WriteWord(static_cast<uint16_t>(metaTags.GetCount()));
        for (const LogMetaTag& tag : metaTags) {
            archive.WriteString(tag.Name());
            archive.WriteWord(static_cast<uint16_t>(tag.Value().GetType()));
            WriteTagValue(archive, tag.Value());
        }
        return;
    }
    version = archive.ReadWord();
    logName = archive.ReadString();
    configurationId = archive.ReadWord();
    flags = archive.ReadWord() & (kLogFlagWrap | kLogFlagLevelReference);
    logType = archive.ReadWord();
    sampling.Serialize(archive);
    parameters.Serialize(archive);
    if (archive.ReadWord() != kMetaTagBlockVersion) {
        return; // a tag block of another form: the tags are not read
    }
    const uint16_t count = archive.ReadWord();
    // At 3 bytes a tag, a count of 100 needs at least 300 bytes left.
    archive.Require(count * kMinTagBytes, "meta tag list");
    for (uint16_t i = 0; i < count; ++i) {
        const CWideString name = archive.ReadString();
        const uint16_t type = archive.ReadWord();
        // Read before the name is checked, so a tag with an unknown name still has its bytes
        // consumed and the next one starts in the right place.
        CVariant value = ReadTagValue(archive, type);
        if (GetMetaTagId(name) != 0) {
            // metaTags is not cleared before loading, so tags are added to what the object already
            // holds.
            metaTags.Add(LogMetaTag(name, std::move(value)));
        }
    }
}
