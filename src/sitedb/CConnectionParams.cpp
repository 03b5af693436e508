/*
 * Holds the defaults, the readable description and the stored form of one connection. Serial
 * settings are kept as indexes into the text tables below, and the same indexes go into the
 * archive. Loading first resets the record through SetDefaults and then reads the fields in the
 * order they were stored, so the two halves of Serialize must change together.
 */
#include "sitedb/CConnectionParams.h"

#include "foundation/CWideStringArray.h"
#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"
#include "sitedb/LinkPassword.h"

#include <array>

namespace {

// Positions in these tables are stored values. Reordering an entry would change the meaning of
// saved records.
constexpr std::array<const char16_t*, 8> kBaudTexts = {u"9600",   u"19200",  u"38400",  u"57600",
                                                       u"115200", u"128000", u"230400", u"256000"};
constexpr std::array<const char16_t*, 2> kDataBitsTexts = {u"7", u"8"};
constexpr std::array<const char16_t*, 3> kParityTexts = {u"E", u"O", u"N"};
constexpr std::array<const char16_t*, 2> kStopBitsTexts = {u"1", u"2"};
constexpr std::array<const char16_t*, 3> kModeTexts = {u"RTU", u"ASCII", u"IP"};

// The index may come straight from a file, so one past the table gives "?" instead of reading
// outside it.
template <std::size_t N>
const char16_t* TableText(const std::array<const char16_t*, N>& table, uint32_t index)
{
    return index < N ? table[index] : u"?";
}

// The serial settings an instrument leaves the factory with.
constexpr uint32_t kFactoryBaudIndex = 1;
// Together with baud index 1, these stand for 19200 baud, 8 data bits, even parity, 1 stop bit and
// RTU.
constexpr uint32_t kFactoryDataBitsIndex = 1;
constexpr uint32_t kFactoryParityIndex = 0;
constexpr uint32_t kFactoryStopBitsIndex = 0;
constexpr uint32_t kFactoryDtr = 1;
constexpr uint32_t kFactoryRts = 1;
constexpr uint32_t kFactoryModeIndex = 0;
constexpr uint16_t kFactoryDeviceAddress = 1;

} // namespace

// The numeric members have no initialisers of their own and would be indeterminate without this
// call.
CConnectionParams::CConnectionParams()
{
    SetDefaults();
}

const CRuntimeClass& CConnectionParams::GetRuntimeClass() const
{
    return RuntimeClassNamed("CConnectionParams");
}

void CConnectionParams::SetDefaults()
{
    defaultConnection = 1;
    idText = u"00000000-0000-0000-0000-000000000000";
    name = u"Default";
    connectionMethod = kConnectionSerial;
    // Set here because SetFactoryDefaultSerial leaves the port alone.
    serialPort = 1;
    SetFactoryDefaultSerial();
    ipAddress = u"127.0.0.1";
    ipPort = 3001;
    modemName = u"";
    phoneNumber = u"";
    linkPassword = u"";
    reserved = u"";
}

bool CConnectionParams::IsFactoryDefaultSerial() const
{
    // Retry count, delay, packet size and port are not compared, so a record with 5 retries can
    // still count as factory default.
    return baudIndex == kFactoryBaudIndex && dataBitsIndex == kFactoryDataBitsIndex &&
           parityIndex == kFactoryParityIndex && stopBitsIndex == kFactoryStopBitsIndex &&
           dtr == kFactoryDtr && rts == kFactoryRts && deviceAddress == kFactoryDeviceAddress &&
           transmissionModeIndex == kFactoryModeIndex;
}

void CConnectionParams::SetFactoryDefaultSerial()
{
    baudIndex = kFactoryBaudIndex;
    dataBitsIndex = kFactoryDataBitsIndex;
    parityIndex = kFactoryParityIndex;
    stopBitsIndex = kFactoryStopBitsIndex;
    dtr = kFactoryDtr;
    rts = kFactoryRts;
    transmissionModeIndex = kFactoryModeIndex;
    deviceAddress = kFactoryDeviceAddress;
    retryCount = 3;
    transmissionDelay = 0;
    maxPacketSize = 1024;
}

CWideString CConnectionParams::GetDescription() const
{
    // Shows the raw port and address but looks the other five up: mode index 1 and baud index 4
    // read "ASCII,115200".
    CWideString text(u"Comm: %u Addr: %u (%s,%s,%s,%s,%s)", serialPort, static_cast<uint32_t>(deviceAddress),
                     TableText(kModeTexts, transmissionModeIndex), TableText(kBaudTexts, baudIndex),
                     TableText(kDataBitsTexts, dataBitsIndex), TableText(kParityTexts, parityIndex),
                     TableText(kStopBitsTexts, stopBitsIndex));
    if (IsFactoryDefaultSerial()) {
        text += u"\nFactory Defaults";
    }
    return text;
}

void CConnectionParams::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        // Storing writes the current version whatever version the record was loaded from.
        archive.WriteDWord(kVersion);
        archive.WriteDWord(defaultConnection);
        archive.WriteString(idText);
        archive.WriteString(name);
        archive.WriteDWord(connectionMethod);
        archive.WriteWord(deviceAddress);
        archive.WriteWord(retryCount);
        archive.WriteDWord(transmissionDelay);
        archive.WriteWord(maxPacketSize);
        // Eight DWORDs in a fixed order, which the pointer list in the loading half must repeat
        // exactly.
        for (uint32_t value : {serialPort, baudIndex, dataBitsIndex, parityIndex, stopBitsIndex, dtr, rts,
                               transmissionModeIndex}) {
            archive.WriteDWord(value);
        }
        archive.WriteString(ipAddress);
        archive.WriteWord(ipPort);
        archive.WriteString(modemName);
        archive.WriteString(phoneNumber);
        // Only the protected form reaches the archive; linkPassword itself stays as it is in
        // memory.
        archive.WriteString(ProtectLinkPassword(linkPassword));
        archive.WriteString(reserved);
        return;
    }
    // Needed for records below version 3, which end after the phone number: the last two fields
    // then hold defaults and not what the object held before.
    SetDefaults();
    const uint32_t version = archive.ReadDWord();
    defaultConnection = archive.ReadDWord();
    idText = archive.ReadString();
    name = archive.ReadString();
    connectionMethod = archive.ReadDWord();
    deviceAddress = archive.ReadWord();
    retryCount = archive.ReadWord();
    transmissionDelay = archive.ReadDWord();
    maxPacketSize = archive.ReadWord();
    for (uint32_t* value : {&serialPort, &baudIndex, &dataBitsIndex, &parityIndex, &stopBitsIndex, &dtr, &rts,
                            &transmissionModeIndex}) {
        *value = archive.ReadDWord();
    }
    ipAddress = archive.ReadString();
    ipPort = archive.ReadWord();
    modemName = archive.ReadString();
    phoneNumber = archive.ReadString();
    // Reading these two from an older record would consume bytes of whatever follows it.
    if (version >= 3) {
        linkPassword = UnprotectLinkPassword(archive.ReadString());
        reserved = archive.ReadString();
    }
}

void ParseIpAddress(const CWideString& text, int& a, int& b, int& c, int& d)
{
    // Zeroed first so that missing parts stay 0: "10.1" gives 10, 1, 0, 0.
    a = b = c = d = 0;
    CWideStringArray parts;
    const uint32_t count = parts.Split(text.GetBuffer(), u'.');
    int* outputs[] = {&a, &b, &c, &d};
    // Stops at the shorter of the parts found and the four outputs.
    for (uint32_t i = 0; i < count && i < 4; ++i) {
        *outputs[i] = parts[i].ToInt();
    }
}
