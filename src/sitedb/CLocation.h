#pragma once
// One site of the site database, or a site-group record (name "*"): coordinates, photo, notes, the
// connections that reach its instrument and the log files filed under it. The reserved fields and
// the legacy entries mean nothing to the program; they are carried so that files keep their bytes.

#include "foundation/CWideString.h"
#include "sitedb/CArchive.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CLocationLogFile.h"
#include "sitedb/CLocationNote.h"
#include "sitedb/CObject.h"

#include <array>
#include <cstdint>
#include <vector>

// Three words of an older record, kept in their file order.
using LegacyLocationEntry = std::array<uint16_t, 3>;

inline constexpr uint32_t kLocationKindSite = 0;
inline constexpr uint32_t kLocationKindSiteGroup = 1;

class CLocation : public CObject
{
public:
    static constexpr uint16_t kVersion = 7;

    CLocation() = default;
    CLocation(const CLocation& other);
    CLocation& operator=(const CLocation& other);

    const CRuntimeClass& GetRuntimeClass() const override;
    void Serialize(CArchive& archive) override;

    bool IsSiteGroupRecord() const;

    void RemoveAllLists();
    int RemoveAllNotes();
    void RemoveAllLegacyRecords();

    int AddNote(const CLocationNote& note);
    int AddConnection(const CConnectionParams& connection);
    bool HasConnection(const CWideString& connectionName) const;
    // Copy the connection settings (name, method, address, retries, delay, port, mode, baud, data
    // bits, parity, stop bits, DTR, RTS, IP address and port) between out / in and the first kept
    // connection of that name (case ignored). 0 for an empty name, else 1, also when none matched.
    int GetConnectionByName(const CWideString& connectionName, CConnectionParams& out) const;
    int UpdateConnectionByName(const CWideString& connectionName, const CConnectionParams& in);

    int AddLogFile(const CLocationLogFile& logFile);
    bool HasLogFile(const CWideString& logFileName) const;
    int RemoveLogFile(const CWideString& logFileName);
    // 0 when the text or the list is empty; otherwise removes the first equal id (case ignored), 1.
    int RemoveStringListEntry(const CWideString& text);

    uint16_t version = kVersion; // as read
    CWideString name = u"";      // "*": a site-group record
    CWideString group = u"";
    uint32_t kind = kLocationKindSite;
    double longitude = 0.0;
    double latitude = 0.0;
    double elevation = 0.0;
    uint32_t reserved1 = 0;
    CWideString reserved2 = u"";
    uint32_t reserved3 = 0;
    CWideString reserved4 = u"";
    std::vector<LegacyLocationEntry> legacyEntries;
    uint32_t reserved5 = 10;
    uint32_t elevationUnit = 38; // 38 feet, 35 metres
    ObjectArray<CLocationNote> notes;
    ObjectArray<CConnectionParams> connections;
    CWideString photo = u"";
    ObjectArray<CLocationLogFile> logFiles;
    std::vector<CWideString> connectionIds;
};
