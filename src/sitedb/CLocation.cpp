/*
 * Keeps one site with its notes, connections, log files and connection ids, and serializes it in a
 * format that grew by version. The Add methods store copies, so the caller keeps its own object,
 * and they return the index of the new element. Searches by name ignore case and act on the first
 * match. GetConnectionByName and UpdateConnectionByName move settings in opposite directions
 * through the same CopyConnectionSettings. Serialize writes the newest layout and, on loading,
 * reads as far as the version says the record goes.
 */
#include "sitedb/CLocation.h"

#include "sitedb/ClassRegistry.h"

namespace {

// The first connection of that name, ignoring case; null when none.
template <class Connections> auto FindConnection(Connections& connections, const CWideString& connectionName)
{
    for (auto& connection : connections) {
        if (connection && connection->name.CompareNoCase(connectionName) == 0) {
            return connection.get();
        }
    }
    // The deduced return type must be the same in both returns, so the null is cast to the type
    // that get() gives. decltype does not run front(), so an empty list does no harm.
    return static_cast<decltype(connections.front().get())>(nullptr);
}

// The settings that a site and the connection forms exchange by connection name.
void CopyConnectionSettings(const CConnectionParams& from, CConnectionParams& to)
{
    // The name is copied along with the settings, so an update can also rename a connection.
    // Members that are not listed here keep their values in the target.
    to.name = from.name;
    to.connectionMethod = from.connectionMethod;
    to.deviceAddress = from.deviceAddress;
    to.retryCount = from.retryCount;
    to.transmissionDelay = from.transmissionDelay;
    to.serialPort = from.serialPort;
    to.transmissionModeIndex = from.transmissionModeIndex;
    to.baudIndex = from.baudIndex;
    to.dataBitsIndex = from.dataBitsIndex;
    to.parityIndex = from.parityIndex;
    to.stopBitsIndex = from.stopBitsIndex;
    to.dtr = from.dtr;
    to.rts = from.rts;
    to.ipAddress = from.ipAddress;
    to.ipPort = from.ipPort;
}

// Bytes that one legacy entry takes in the stream. It must stay at twice the number of 16-bit
// words in an entry, because Serialize sizes the whole block with it.
constexpr std::size_t kLegacyEntryBytes = 6;

} // namespace

CLocation::CLocation(const CLocation& other) : CObject(other)
{
    *this = other;
}

// The object lists are cloned because they hold owned pointers. version is left alone; storing
// sets it anyway. A new field has to be added here, as the copy constructor uses this list too.
CLocation& CLocation::operator=(const CLocation& other)
{
    if (this == &other) {
        return *this;
    }
    name = other.name;
    group = other.group;
    kind = other.kind;
    longitude = other.longitude;
    latitude = other.latitude;
    elevation = other.elevation;
    reserved1 = other.reserved1;
    reserved2 = other.reserved2;
    reserved3 = other.reserved3;
    reserved4 = other.reserved4;
    legacyEntries = other.legacyEntries;
    reserved5 = other.reserved5;
    elevationUnit = other.elevationUnit;
    notes = CopyObjectArray(other.notes);
    connections = CopyObjectArray(other.connections);
    photo = other.photo;
    logFiles = CopyObjectArray(other.logFiles);
    connectionIds = other.connectionIds;
    return *this;
}

const CRuntimeClass& CLocation::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLocation");
}

bool CLocation::IsSiteGroupRecord() const
{
    // The name alone marks such a record, and it must be exactly one asterisk; group and kind play
    // no part.
    return name == u"*";
}

// The legacy entries are not touched here and have their own method; the photo also stays.
void CLocation::RemoveAllLists()
{
    notes.clear();
    connections.clear();
    logFiles.clear();
    connectionIds.clear();
}

int CLocation::RemoveAllNotes()
{
    notes.clear();
    return 1;
}

void CLocation::RemoveAllLegacyRecords()
{
    legacyEntries.clear();
}

int CLocation::AddNote(const CLocationNote& note)
{
    notes.push_back(std::make_unique<CLocationNote>(note));
    return static_cast<int>(notes.size()) - 1;
}

// Duplicates are not refused, yet a search by name reaches just the first of them, so
// HasConnection should be asked beforehand where names must be unique.
int CLocation::AddConnection(const CConnectionParams& connection)
{
    connections.push_back(std::make_unique<CConnectionParams>(connection));
    return static_cast<int>(connections.size()) - 1;
}

bool CLocation::HasConnection(const CWideString& connectionName) const
{
    return FindConnection(connections, connectionName) != nullptr;
}

// The result is 0 just for an empty name. An unknown name gives 1 and leaves out unchanged, so
// HasConnection is the way to tell whether there was a match.
int CLocation::GetConnectionByName(const CWideString& connectionName, CConnectionParams& out) const
{
    if (connectionName.IsEmpty()) {
        return 0;
    }
    if (const CConnectionParams* connection = FindConnection(connections, connectionName)) {
        CopyConnectionSettings(*connection, out);
    }
    return 1;
}

int CLocation::UpdateConnectionByName(const CWideString& connectionName, const CConnectionParams& in)
{
    if (connectionName.IsEmpty()) {
        return 0;
    }
    if (CConnectionParams* connection = FindConnection(connections, connectionName)) {
        // The connection takes the name held by the new settings, which may differ from
        // connectionName; later searches must then use the new one.
        CopyConnectionSettings(in, *connection);
    }
    return 1;
}

int CLocation::AddLogFile(const CLocationLogFile& logFile)
{
    auto copy = std::make_unique<CLocationLogFile>();
    copy->version = logFile.version;
    copy->fileName = logFile.fileName;
    logFiles.push_back(std::move(copy));
    return static_cast<int>(logFiles.size()) - 1;
}

bool CLocation::HasLogFile(const CWideString& logFileName) const
{
    for (const auto& logFile : logFiles) {
        if (logFile && logFile->fileName.CompareNoCase(logFileName) == 0) {
            return true;
        }
    }
    return false;
}

// One call removes at most one entry, the first match, and returns 1 even if there was none.
int CLocation::RemoveLogFile(const CWideString& logFileName)
{
    for (auto it = logFiles.begin(); it != logFiles.end(); ++it) {
        if (*it && (*it)->fileName.CompareNoCase(logFileName) == 0) {
            logFiles.erase(it);
            // Erasing invalidates the iterator, so the loop must end here.
            break;
        }
    }
    return 1;
}

// The result is 0 for an empty text or an empty list, otherwise 1, even when no entry matched.
int CLocation::RemoveStringListEntry(const CWideString& text)
{
    if (text.IsEmpty() || connectionIds.empty()) {
        return 0;
    }
    for (auto it = connectionIds.begin(); it != connectionIds.end(); ++it) {
        if (it->CompareNoCase(text) == 0) {
            connectionIds.erase(it);
            break;
        }
    }
    return 1;
}

void CLocation::Serialize(CArchive& archive)
{
    const CRuntimeClass* noteClass = &RuntimeClassNamed("CLocationNote");
    const CRuntimeClass* connectionClass = &RuntimeClassNamed("CConnectionParams");
    const CRuntimeClass* logFileClass = &RuntimeClassNamed("CLocationLogFile");
    if (archive.IsStoring()) {
        // The member follows what is written, so a site loaded from an older record counts as
        // current once it is stored.
        version = kVersion;
        archive.WriteWord(kVersion);
        archive.WriteString(name);
        archive.WriteDouble(longitude);
        archive.WriteDouble(latitude);
        archive.WriteDouble(elevation);
        archive.WriteDWord(reserved1);
        archive.WriteString(reserved2);
        archive.WriteDWord(reserved3);
        archive.WriteString(reserved4);
        archive.WriteDWord(reserved5);
        archive.WriteDWord(static_cast<uint32_t>(legacyEntries.size()));
        for (const LegacyLocationEntry& entry : legacyEntries) {
            for (uint16_t word : entry) {
                archive.WriteWord(word);
            }
        }
        archive.WriteDWord(elevationUnit);
        archive.WriteString(group);
        archive.WriteDWord(kind);
        SerializeObjectArray(archive, notes, {noteClass});
        SerializeObjectArray(archive, connections, {connectionClass});
        archive.WriteString(photo);
        SerializeObjectArray(archive, logFiles, {logFileClass});
        SerializeStringArray(archive, connectionIds);
        return;
    }
    version = archive.ReadWord();
    name = archive.ReadString();
    longitude = archive.ReadDouble();
    latitude = archive.ReadDouble();
    elevation = archive.ReadDouble();
    reserved1 = archive.ReadDWord();
    reserved2 = archive.ReadString();
    reserved3 = archive.ReadDWord();
    reserved4 = archive.ReadString();
    reserved5 = archive.ReadDWord();
    // The loop below appends, so entries from an earlier load would otherwise stay in front of the
    // new ones.
    legacyEntries.clear();
    const uint32_t legacyCount = archive.ReadDWord();
    // The count comes straight from the file, so it is bounded before it sizes a memory request.
    if (legacyCount > CArchive::kMaxCollectionCount) {
        throw CArchiveException(CArchiveException::Cause::BoundExceeded,
                                "legacy entry count above its limit");
    }
    // The whole block is asked for before memory is reserved: a count of 1000 needs 6000 bytes.
    // The cast comes before the multiplication so that it is done in size_t.
    archive.Require(static_cast<std::size_t>(legacyCount) * kLegacyEntryBytes, "legacy entries");
    legacyEntries.reserve(legacyCount);
    for (uint32_t i = 0; i < legacyCount; ++i) {
        LegacyLocationEntry entry;
        for (uint16_t& word : entry) {
            word = archive.ReadWord();
        }
        legacyEntries.push_back(entry);
    }
    // From here on each version added its fields at the end, so the tests must stay in rising
    // order. A version 4 record stops after kind, and the members beyond it keep what the object
    // held before.
    if (version >= 2) {
        elevationUnit = archive.ReadDWord();
    }
    if (version >= 3) {
        group = archive.ReadString();
    }
    if (version >= 4) {
        kind = archive.ReadDWord();
    }
    if (version >= 5) {
        SerializeObjectArray(archive, notes, {noteClass});
        SerializeObjectArray(archive, connections, {connectionClass});
        photo = archive.ReadString();
    }
    if (version >= 6) {
        SerializeObjectArray(archive, logFiles, {logFileClass});
    }
    if (version >= 7) {
        SerializeStringArray(archive, connectionIds);
    }
    // This runs on loading alone, because storing has already returned. A name of "NULL" in any
    // case is replaced in memory, and the new name reaches the file at the next store.
    if (name.CompareNoCase(u"NULL") == 0) {
        name = u"Default Site";
    }
}
