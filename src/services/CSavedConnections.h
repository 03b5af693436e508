#pragma once
// The saved connections of "Connections2.dat" (the older "Connections.dat" is read when the newer
// file is missing) and the default connection of the "Comm" values. The list is loaded on first use
// and kept for the object's life; index 0 is the default connection as the registry held it then.
// Every change is written through at once. A list file that cannot be read whole is kept beside
// itself as a damaged copy and told in one box before a save writes over it; without a copy it is never
// written. For the user-interface thread; no lock.

#include "services/CWinRegistryHandler.h"
#include "sitedb/CConnectionHeader.h"

#include <memory>
#include <vector>

class CSavedConnections
{
public:
    explicit CSavedConnections(CWinRegistryHandler& registry) : m_registry(registry) {}

    // The factory defaults written as the default connection.
    void ResetDefaultConnection();
    // A record with the constructor defaults whose connection fields come from the "Comm" values.
    CConnectionParams GetDefaultConnection();
    // Writes the eighteen connection fields to both hives; the result of the last write.
    bool SetDefaultConnection(const CConnectionParams& connection);

    // Replaces connections with copies of the list, the default connection first.
    void GetSavedConnections(std::vector<CConnectionParams>& connections);
    // 1 and a copy of the first record of that id (case ignored); 0 and the record defaults.
    int FindSavedConnection(const CWideString& idText, CConnectionParams& connection);
    // Replaces the record of the same id (the default one also goes to the registry) or appends a
    // copy, then writes the file: 1, or 0 when the file could not be written.
    int SaveConnection(const CConnectionParams& connection);
    // Removes the first record of that id and writes the file; nothing is written when none matched. 1.
    int DeleteSavedConnection(const CWideString& idText);

private:
    CConnectionHeader& List();
    void LoadConnectionsFile();
    bool SaveConnectionsFile();

    CWinRegistryHandler& m_registry;
    std::unique_ptr<CConnectionHeader> m_list;
    // The list file could not be read whole and no copy of it could be kept: it is never written.
    bool m_listLeftAsItIs = false;
};
