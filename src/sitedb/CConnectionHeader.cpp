/*
 * Stores the connection list and loads it from either of two layouts, chosen by the archive's file
 * name. The current layout is a plain DWORD count and bare records without class tags; the older
 * one is an array of object references, converted one by one. Both loading paths end in Append.
 */
#include "sitedb/CConnectionHeader.h"

#include "sitedb/CLocationConnectionSettings.h"
#include "sitedb/ClassRegistry.h"

namespace {

// The shortest stored connection record: its numbers and five empty single-byte texts.
constexpr std::size_t kMinRecordBytes = 4 + 4 + 4 + 2 + 2 + 4 + 2 + 8 * 4 + 2 + 5;

} // namespace

const CRuntimeClass& CConnectionHeader::GetRuntimeClass() const
{
    return RuntimeClassNamed("CConnectionHeader");
}

void CConnectionHeader::Append(std::unique_ptr<CConnectionParams> connection)
{
    m_connections.push_back(std::move(connection));
}

void CConnectionHeader::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteDWord(static_cast<uint32_t>(m_connections.size()));
        // Each element is dereferenced, so the list must hold no null entries.
        for (auto& connection : m_connections) {
            connection->Serialize(archive);
        }
        return;
    }
    // Matches the name anywhere in the file name, case-sensitively. "Connections2.dat" does not
    // contain it, as the 2 stands before the dot.
    if (archive.GetFileName().find(kOlderConnectionFileName) != std::u16string::npos) {
        LoadOlderFile(archive);
        return;
    }
    const uint32_t count = archive.ReadDWord();
    if (count > CArchive::kMaxCollectionCount) {
        throw CArchiveException(CArchiveException::Cause::BoundExceeded, "connection count above its limit");
    }
    // The minimum is 61 bytes a record, so a count of 10 needs at least 610 bytes left.
    archive.Require(static_cast<uint64_t>(count) * kMinRecordBytes, "connection list");
    for (uint32_t i = 0; i < count; ++i) {
        auto connection = std::make_unique<CConnectionParams>();
        connection->Serialize(archive);
        Append(std::move(connection));
    }
}

void CConnectionHeader::LoadOlderFile(CArchive& archive)
{
    // Two bytes is the size of a null reference, the smallest element.
    const uint32_t count = archive.ReadCount(2);
    const CRuntimeClass* accepted = &RuntimeClassNamed("CLocationConnectionSettings");
    for (uint32_t i = 0; i < count; ++i) {
        const std::unique_ptr<CObject> object = archive.ReadObject({accepted});
        if (!object) {
            continue; // an empty slot of the older array holds nothing to convert
        }
        auto connection = std::make_unique<CConnectionParams>();
        // The cast relies on ReadObject having thrown for any class but the accepted one.
        static_cast<const CLocationConnectionSettings&>(*object).ConvertTo(*connection);
        Append(std::move(connection));
    }
}
