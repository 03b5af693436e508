/*
 * Holds one list of connection records in memory that joins two stores: the registry values of the
 * default connection and the file of saved connections. The calls that search, copy or change the
 * list reach it through List(), which loads it the first time. A change edits the list in memory
 * first and then writes the whole list out. Loading can also set a flag that makes later saves
 * fail, so the load decides whether the file may be written at all.
 */
#include "services/CSavedConnections.h"

#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "foundation/TextConversion.h"
#include "foundation/TextFormat.h"
#include "foundation/WorkingFolder.h"
#include "services/StoreFiles.h"
#include "services/StoreResultCodes.h"
#include "sitedb/ArchiveFile.h"
#include "texts/ProgramTexts.h"

#include <algorithm>
#include <system_error>

namespace {

constexpr char kConnectionFile[] = "Connections2.dat";
// The first successful save creates kConnectionFile, and while that file exists this older name is
// not looked at.
constexpr char kOlderConnectionFile[] = "Connections.dat";
constexpr char16_t kDefaultConnectionId[] = u"00000000-0000-0000-0000-000000000000";

// Both the flag and the id must match. A record with only one of them is treated as an ordinary
// saved connection and stays in the list.
bool IsStoredDefaultRecord(const CConnectionParams& connection)
{
    return connection.defaultConnection != 0 && connection.idText.CompareNoCase(kDefaultConnectionId) == 0;
}

void TellDamagedList(const std::filesystem::path& path, const StoreFileDamage& damage)
{
    // An empty damage.copy chooses the text about blocked saving. LoadConnectionsFile sets
    // m_listLeftAsItIs from the same test, so the message and the later behaviour of saves must be
    // changed together.
    const std::u16string list = Utf8ToUtf16(path.string());
    const std::u16string text =
        damage.copy.empty()
            ? FormatTextOf(
                  ProgramText(u"The connection list \"%s\" cannot be read whole and is left as it is: "
                              u"connections cannot be saved until it is repaired or removed."),
                  list.c_str())
            : FormatTextOf(
                  ProgramText(u"The connection list \"%s\" cannot be read whole: the connections "
                              u"before the damage are listed and replace it at the next save. A copy "
                              u"of it is kept as \"%s\"."),
                  list.c_str(), Utf8ToUtf16(damage.copy.string()).c_str());
    ShowMessageBox(CWideString(text), kMessageBoxIconError);
}

} // namespace

void CSavedConnections::ResetDefaultConnection()
{
    // Only the registry is written. Index 0 of a list that is already loaded keeps its earlier
    // values.
    SetDefaultConnection(CConnectionParams());
}

CConnectionParams CSavedConnections::GetDefaultConnection()
{
    CConnectionParams connection;
    connection.connectionMethod = m_registry.GetCommConnectionMethod();
    // The field is 16 bits wide, so a larger stored number keeps only its low 16 bits: 65537 would
    // become 1.
    connection.deviceAddress = static_cast<uint16_t>(m_registry.GetCommDeviceAddress());
    connection.retryCount = static_cast<uint16_t>(m_registry.GetCommRetryCount());
    connection.transmissionDelay = m_registry.GetCommTransmissionDelay();
    connection.maxPacketSize = static_cast<uint16_t>(m_registry.GetCommMaxPacketSize());
    connection.serialPort = m_registry.GetCommSerialPort();
    connection.baudIndex = m_registry.GetCommSerialBaud();
    connection.dataBitsIndex = m_registry.GetCommDataBits();
    connection.parityIndex = m_registry.GetCommParityBits();
    connection.stopBitsIndex = m_registry.GetCommStopBits();
    connection.dtr = m_registry.GetCommDtr();
    connection.rts = m_registry.GetCommRts();
    connection.transmissionModeIndex = m_registry.GetCommSerialTransmissionMode();
    connection.ipAddress = m_registry.GetCommIpAddress();
    connection.ipPort = static_cast<uint16_t>(m_registry.GetCommIpPort());
    connection.modemName = m_registry.GetCommModemName();
    connection.phoneNumber = m_registry.GetCommPhoneNumber();
    connection.linkPassword = m_registry.GetCommLinkPassword();
    return connection;
}

bool CSavedConnections::SetDefaultConnection(const CConnectionParams& connection)
{
    m_registry.SetCommConnectionMethod(connection.connectionMethod);
    m_registry.SetCommDeviceAddress(connection.deviceAddress);
    m_registry.SetCommRetryCount(connection.retryCount);
    m_registry.SetCommTransmissionDelay(connection.transmissionDelay);
    m_registry.SetCommMaxPacketSize(connection.maxPacketSize);
    m_registry.SetCommSerialPort(connection.serialPort);
    m_registry.SetCommSerialBaud(connection.baudIndex);
    m_registry.SetCommDataBits(connection.dataBitsIndex);
    m_registry.SetCommParityBits(connection.parityIndex);
    m_registry.SetCommStopBits(connection.stopBitsIndex);
    m_registry.SetCommDtr(connection.dtr);
    m_registry.SetCommRts(connection.rts);
    m_registry.SetCommSerialTransmissionMode(connection.transmissionModeIndex);
    m_registry.SetCommIpAddress(connection.ipAddress);
    m_registry.SetCommIpPort(connection.ipPort);
    m_registry.SetCommModemName(connection.modemName);
    m_registry.SetCommPhoneNumber(connection.phoneNumber);
    return m_registry.SetCommLinkPassword(connection.linkPassword);
}

CConnectionHeader& CSavedConnections::List()
{
    // LoadConnectionsFile creates m_list before any of its early returns, so the dereference below
    // holds even without a folder or a file.
    if (!m_list) {
        LoadConnectionsFile();
    }
    return *m_list;
}

void CSavedConnections::LoadConnectionsFile()
{
    m_list = std::make_unique<CConnectionHeader>();
    // The default record goes in before the file is looked for. That gives it index 0 and leaves a
    // usable list of one record when nothing can be read.
    m_list->Append(std::make_unique<CConnectionParams>(GetDefaultConnection()));

    std::filesystem::path folder;
    if (GetConfigurationFolder(folder) != 0) {
        return;
    }
    std::error_code error;
    std::filesystem::path path = folder / kConnectionFile;
    // With an error_code the check does not throw: a failed check gives false and is handled like
    // a missing file.
    if (!std::filesystem::exists(path, error)) {
        path = folder / kOlderConnectionFile;
        if (!std::filesystem::exists(path, error)) {
            return;
        }
    }
    // What a damaged file held up to the damage is kept. The list we write is read whole; a damaged one
    // is kept as a copy and the user told before the next save writes over it.
    CConnectionHeader stored;
    // Saves go to kConnectionFile only, so damage matters for later writes only there. The older
    // file is just read, and whatever records reached stored are used.
    if (path.filename() == kConnectionFile) {
        StoreFileDamage damage;
        if (ReadWholeStoreFile(path, stored, damage) == kStoreUnableToRead) {
            TellDamagedList(path, damage);
            // Nothing clears this flag again, so SaveConnectionsFile refuses to write for the rest
            // of the object's life.
            m_listLeftAsItIs = damage.copy.empty();
        }
    } else {
        (void)::LoadObjectFromFile(path, stored);
    }
    for (auto& connection : stored.Connections()) {
        // The file's own copy of the default connection: index 0 is the registry's.
        if (connection && !IsStoredDefaultRecord(*connection)) {
            // The move leaves a null pointer in stored, which is discarded when this method ends.
            m_list->Append(std::move(connection));
        }
    }
}

bool CSavedConnections::SaveConnectionsFile()
{
    std::filesystem::path folder;
    if (!m_list || m_listLeftAsItIs || GetConfigurationFolder(folder) != 0) {
        return false;
    }
    return WriteStoreFile(folder / kConnectionFile, *m_list) == kStoreOk;
}

void CSavedConnections::GetSavedConnections(std::vector<CConnectionParams>& connections)
{
    connections.clear();
    for (const auto& connection : List().Connections()) {
        if (connection) {
            connections.push_back(*connection);
        }
    }
}

int CSavedConnections::FindSavedConnection(const CWideString& idText, CConnectionParams& connection)
{
    // The defaults are set before the search, so a miss or an empty id leaves nothing from an
    // earlier use of the caller's record.
    connection.SetDefaults();
    if (idText.IsEmpty()) {
        return 0;
    }
    for (const auto& saved : List().Connections()) {
        if (saved && saved->idText.CompareNoCase(idText) == 0) {
            connection = *saved;
            return 1;
        }
    }
    return 0;
}

int CSavedConnections::SaveConnection(const CConnectionParams& connection)
{
    // List() must run first: it makes sure that m_list exists, and the append below uses m_list
    // directly.
    auto& connections = List().Connections();
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const auto& saved) {
        return saved && saved->idText.CompareNoCase(connection.idText) == 0;
    });
    if (found != connections.end()) {
        **found = connection;
        // The next load takes index 0 from the registry and skips the file's copy of the default
        // record, so a change saved to the file alone would be lost.
        if (connection.defaultConnection != 0) {
            SetDefaultConnection(connection);
        }
    } else {
        m_list->Append(std::make_unique<CConnectionParams>(connection));
    }
    // When the write fails, the list in memory still holds the change and later lookups return it.
    return SaveConnectionsFile() ? 1 : 0;
}

int CSavedConnections::DeleteSavedConnection(const CWideString& idText)
{
    auto& connections = List().Connections();
    const auto found = std::find_if(connections.begin(), connections.end(), [&](const auto& saved) {
        return saved && saved->idText.CompareNoCase(idText) == 0;
    });
    if (found != connections.end()) {
        connections.erase(found);
        SaveConnectionsFile();
    }
    return 1;
}
