// Connect and release, the telemetry-link login and logout, and the search and reset of the
// communication settings of a serial line.

#include "services/CMVeskServices.h"

#include "device/Catalogue.h"
#include "families/CBrannocComm.h"
#include "families/CGravlockComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/CQuenbyComm.h"
#include "families/CZephalComm.h"
#include "families/DeviceFactory.h"
#include "foundation/CByteBuffer.h"
#include "foundation/CTraceFile.h"
#include "foundation/CTraceStream.h"
#include "foundation/ErrorTexts.h"
#include "foundation/IMessageSink.h"
#include "foundation/LineClock.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ResultCodes.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "services/ServiceResultCodes.h"
#include "texts/ProgramTexts.h"
#include "transport/CIPComm.h"
#include "transport/CModemComm.h"
#include "transport/CSerialComm.h"


namespace {

// The telemetry link answers at its own Modbus address.
constexpr uint16_t kLinkAddress = 247;
// LinkPasswordBlock, LoginToLink and the logout in ReleaseConnection all rely on these link
// values. The password takes ten registers of two bytes each, so the block written is 20 bytes
// long however short the password is.
constexpr uint16_t kLinkPasswordRegister = 42072;
constexpr uint16_t kLinkPasswordCharacters = 10;
constexpr uint16_t kLinkCommandRegister = 42002;
constexpr uint16_t kLinkLogoutCommand = 4;
constexpr uint32_t kLinkTimeoutMs = 500;

constexpr uint16_t kWakeUpAddress = 200;
constexpr uint32_t kSerialSettleMs = 1000;
constexpr uint32_t kModemOpenTimeoutMs = 60000;
// The serial port counts baud rates from a table position 5 higher than CConnectionParams does:
// baudIndex 1 in the connection goes to the port as 6. ConfigureChannelTransport adds the offset
// and SearchForDevice subtracts it, so the two must stay in step.
constexpr uint32_t kConnectBaudIndexOffset = 5;
constexpr uint16_t kLastFallBackAddress = 17;

// The password as the link takes it: ten UTF-16 characters, high byte first, zero-padded or cut.
CByteBuffer LinkPasswordBlock(const CWideString& password)
{
    // Zeroed at the start, which supplies the padding: the password "A1" becomes 00 41 00 31
    // followed by 16 zero bytes. The loop stops at the tenth character, so a longer password never
    // writes past the array.
    uint8_t bytes[kLinkPasswordCharacters * 2] = {};
    const char16_t* text = password.GetBuffer();
    const int length = password.GetLength();
    for (int i = 0; i < kLinkPasswordCharacters && i < length; ++i) {
        bytes[2 * i] = static_cast<uint8_t>(text[i] >> 8);
        bytes[2 * i + 1] = static_cast<uint8_t>(text[i] & 0xFF);
    }
    CByteBuffer block;
    block.Append(bytes, sizeof bytes);
    return block;
}

// The transport traces every frame it writes; the login frame carries the password, so the trace file
// is taken from the transport for that one write and gets a masked line in its place.
class MaskedTraceScope
{
public:
    // If the transport is not tracing, the object does nothing at any stage. Otherwise the trace
    // stays detached until the destructor, so anything else sent inside the scope goes untraced as
    // well; keep the scope to the one write.
    explicit MaskedTraceScope(TWTools::IIOAbstract& transport) : m_transport(transport)
    {
        m_traced = transport.IsTraceLogOpen();
        if (m_traced) {
            m_path = ConnectionTraceFilePath(transport.GetName());
            transport.DetachTraceLog();
        }
    }
    ~MaskedTraceScope()
    {
        // Runs on an exception from the write too, so tracing resumes on every way out of the
        // scope.
        if (m_traced) {
            m_transport.OpenTraceLog(m_path);
        }
    }
    MaskedTraceScope(const MaskedTraceScope&) = delete;
    MaskedTraceScope& operator=(const MaskedTraceScope&) = delete;

    // Call it after the write and before the scope ends, while the transport has let go of the
    // file. The local stream is gone by the time the destructor reopens the same path.
    void Note(uint32_t bytes, uint32_t result)
    {
        if (!m_traced) {
            return;
        }
        CTraceStream trace;
        trace.OpenFile(m_path, u"CMVeskServices");
        trace << TraceLevel{1} << u"Telemetry link login - " << bytes << u" data bytes: ";
        // One "** " for each byte, so the line shows the length of the block but none of its
        // content. As the block is padded, a login always shows 20 of them and does not give away
        // the password's length.
        for (uint32_t i = 0; i < bytes; ++i) {
            trace << u"** ";
        }
        trace << u"- EC: " << kTraceHex << result << kTraceEnd;
    }

private:
    TWTools::IIOAbstract& m_transport;
    bool m_traced = false;
    // Filled only when m_traced is true.
    CWideString m_path;
};

} // namespace

// On serial lines the connection is also an output: if the fallback finds the device, it holds the
// settings that worked. A result with the top bit set means not connected, while
// kServiceBootCodeRunning is returned with the connection left open.
uint32_t CMVeskServices::Connect(CConnectionParams& connection, TWSlaveIdRecord_s& slaveId)
{
    // The methods called below take m_lock again on the same thread, so it has to be a recursive
    // mutex.
    std::lock_guard lock(m_lock);
    m_wakeUpPending = true;
    m_linkLoggedIn = false; // a connection still open is closed without a logout
    // The Create...Transport methods refuse to run while m_transport is set, so the old connection
    // has to go first.
    ReleaseConnection();

    uint32_t result = kFailure;
    switch (connection.connectionMethod) {
    case kConnectionSerial:
        result = CreateSerialTransport(connection);
        break;
    case kConnectionTcpIp:
        result = CreateIpTransport(connection);
        break;
    case kConnectionModem:
        result = CreateModemTransport(connection);
        break;
    default:
        // Nothing has been created yet at this point, so there is nothing to release.
        return kFailure;
    }
    if (result != 0) {
        Disconnect();
        return result;
    }
    result = ConnectDevice(connection, slaveId);
    // Only the top bit decides: 0x80000001 leads to the fallback or to disconnecting, 0x00000001
    // does not.
    if (result & 0x80000000u) {
        // The fallback varies serial line settings, which mean nothing to a TCP/IP or modem
        // connection.
        if (connection.connectionMethod != kConnectionSerial) {
            Disconnect();
            return result;
        }
        result = FallBackToCommonSettings(connection, slaveId, result);
        if (result & 0x80000000u) {
            Disconnect();
            return result;
        }
    }
    // Takes precedence over the result of ConnectDevice, so the caller learns that the device
    // answers but is not running its application.
    if (m_slaveId.runIndicator != TWSlaveIdRecord_s::kApplicationRunning) {
        return kServiceBootCodeRunning;
    }
    return result;
}

// Tries up to three groups of settings on the port that is already open and stops at the first
// that connects. It edits the connection in place, so after a complete failure it holds the last
// combination tried, not the user's. If the user declines, the connection is untouched and the
// original failure comes back.
uint32_t CMVeskServices::FallBackToCommonSettings(CConnectionParams& connection, TWSlaveIdRecord_s& slaveId,
                                                  uint32_t failure)
{
    CWideString question(
        ProgramText(u"Failed to connect at settings: %s\nDo you want to try other common settings?"),
        connection.GetDescription());
    if (ShowMessageBox(question, kMessageBoxYesNo | kMessageBoxIconQuestion) != kMessageBoxIdYes) {
        return failure;
    }
    uint32_t result = failure;
    // Captures by reference, so each call looks at the latest result.
    auto found = [&] { return (result & 0x80000000u) == 0; };

    // When the settings that just failed were already the factory defaults, trying them again
    // would only cost time.
    if (!connection.IsFactoryDefaultSerial()) {
        connection.SetFactoryDefaultSerial();
        // ConnectDevice sets up the channel but not the port, so each change of line settings has
        // to be applied here first.
        ConfigureChannelTransport(connection);
        result = ConnectDevice(connection, slaveId);
    }
    if (!found()) {
        connection.baudIndex = 1;
        connection.dataBitsIndex = 1;
        connection.parityIndex = 2;
        connection.stopBitsIndex = 0;
        connection.transmissionModeIndex = 1;
        ConfigureChannelTransport(connection);
        // The address is stored in the connection before each try. If the device answers at 5, the
        // loop counter still moves on to 6, but deviceAddress stays 5. ConnectDevice waits a
        // second for the line to settle on each serial try, so a full pass of 17 addresses takes
        // at least 17 seconds.
        for (uint16_t address = 1; address <= kLastFallBackAddress && !found(); ++address) {
            connection.deviceAddress = address;
            result = ConnectDevice(connection, slaveId);
        }
    }
    if (!found()) {
        connection.SetFactoryDefaultSerial();
        ConfigureChannelTransport(connection);
        // At most 16 further tries, from 2 to 17.
        for (uint16_t address = 2; address <= kLastFallBackAddress && !found(); ++address) {
            connection.deviceAddress = address;
            result = ConnectDevice(connection, slaveId);
        }
    }
    if (found()) {
        ShowMessageBox(CWideString(u"Found device at: %s", connection.GetDescription()), kMessageBoxOk);
    }
    return result;
}

// Leaves m_transport set if the port opens but cannot be configured; the callers, Connect and
// OpenLineChannel, then release it.
uint32_t CMVeskServices::CreateSerialTransport(const CConnectionParams& connection)
{
    if (m_transport) {
        return kFailure;
    }
    auto serial = std::make_unique<TWTools::CSerialComm>();
    TWTools::CSerialComm& port = *serial;
    // The member takes ownership before the port is opened, so ReleaseConnection can clean up a
    // failed open. The reference stays valid because moving the pointer does not move the object.
    m_transport = std::move(serial);
    uint32_t result = port.Open(static_cast<uint16_t>(connection.serialPort));
    if (result != 0) {
        ReleaseConnection();
        return result;
    }
    return ConfigureChannelTransport(connection);
}

uint32_t CMVeskServices::CreateIpTransport(const CConnectionParams& connection)
{
    if (m_transport) {
        return kFailure;
    }
    // Unlike the serial case, the transport stays local until it is open. A failed open destroys
    // it on return and leaves m_transport empty.
    auto ip = std::make_unique<TWTools::CIPComm>();
    uint32_t result = ip->Open(connection.ipAddress, connection.ipPort);
    if (result != 0) {
        return result;
    }
    ip->SetFramingMode(static_cast<uint16_t>(connection.transmissionModeIndex));
    m_transport = std::move(ip);
    m_wakeUpPending = false;
    return 0;
}

uint32_t CMVeskServices::CreateModemTransport(const CConnectionParams& connection)
{
    if (m_transport) {
        return kFailure;
    }
    auto modem = std::make_unique<TWTools::CModemComm>();
    uint32_t result = modem->Open(connection.phoneNumber, connection.modemName, kModemOpenTimeoutMs);
    if (result != 0) {
        return result;
    }
    m_transport = std::move(modem);
    m_wakeUpPending = false;
    return 0;
}

// Applies line settings to a port that is already open, both right after opening and again for
// each group of fallback settings.
uint32_t CMVeskServices::ConfigureChannelTransport(const CConnectionParams& connection)
{
    if (!m_transport) {
        return kNullArgument;
    }
    TWTools::CSerialComm* serial = m_transport->AsSerial();
    if (m_transport->GetType() != TWTools::kTransportTypeSerial || !serial) {
        return kFailure;
    }
    if (!serial->IsValid()) {
        return kNullArgument;
    }
    if (!serial->IsOpen()) {
        return kFailure;
    }
    uint32_t result =
        serial->SetPortConfiguration(connection.baudIndex + kConnectBaudIndexOffset, connection.dataBitsIndex,
                                     connection.parityIndex, connection.stopBitsIndex);
    if (result != 0) {
        return result;
    }
    // Both lines always on: some cables take their power from them.
    result = serial->SetDtrControl(1);
    if (result != 0) {
        return result;
    }
    result = serial->SetRtsControl(1);
    if (result != 0) {
        return result;
    }
    // Any value other than 0 or 1 leaves the port's framing as it was.
    if (connection.transmissionModeIndex == 1) {
        serial->SetModeASCII('\n');
    } else if (connection.transmissionModeIndex == 0) {
        serial->SetModeRTU();
    }
    return 0;
}

// Needs both m_transport and m_channel, which ConnectDevice has set up by then. Success sets
// m_linkLoggedIn, which makes a later ReleaseConnection send the logout.
uint32_t CMVeskServices::LoginToLink(const CConnectionParams& connection)
{
    CByteBuffer block = LinkPasswordBlock(connection.linkPassword);
    uint32_t result = 0;
    {
        MaskedTraceScope mask(*m_transport);
        result = m_channel->WriteRegisters(kLinkAddress, kLinkPasswordRegister, kLinkPasswordCharacters,
                                           block, kLinkTimeoutMs, 0);
        mask.Note(block.GetLength(), result);
    }
    if (result != 0) {
        CWideString text(u"Failed to login to Lomrin.\n\tError: %08x\n\t%s", result, GetErrorText(result));
        ShowMessageBox(text, kMessageBoxOk | kMessageBoxIconError);
        return result;
    }
    m_linkLoggedIn = true;
    return 0;
}

// Can be called repeatedly on one transport, as the fallback does: the channel is created and
// attached the first time and reused after that, while mode and delay are set again on each call.
uint32_t CMVeskServices::ConnectDevice(const CConnectionParams& connection, TWSlaveIdRecord_s& slaveId)
{
    std::lock_guard lock(m_lock);
    if (!m_transport) {
        return kNullArgument;
    }
    uint32_t result = 0;
    if (!m_channel) {
        m_channel = CModbusComm::Create(m_clock);
        if (!m_channel) {
            return kNullArgument;
        }
        result = m_channel->AttachConnectionTransport(*m_transport);
        if (result != 0) {
            return result;
        }
    }
    result = m_channel->SetTransmissionMode(connection.transmissionModeIndex);
    if (result != 0) {
        return result;
    }
    result = m_channel->SetTransmissionDelay(static_cast<uint16_t>(connection.transmissionDelay));
    if (result != 0) {
        return result;
    }
    if (connection.connectionMethod == kConnectionSerial) {
        // Only the first serial attempt after a release sends the wake-up; the fallback's later
        // tries find the flag cleared. The settling time below applies to each attempt.
        if (m_wakeUpPending) {
            m_channel->SendWakeUp(kWakeUpAddress);
        }
        m_wakeUpPending = false;
        // A sleep function supplied with the clock replaces the real wait.
        if (m_clock.sleep) {
            m_clock.sleep(kSerialSettleMs);
        } else {
            LineClock::SleepMs(kSerialSettleMs);
        }
    }
    m_channel->DisableAutoWakeUp();
    // The login has to come before the first request to the device, which passes through the link.
    if (connection.connectionMethod != kConnectionSerial && !connection.linkPassword.IsEmpty()) {
        result = LoginToLink(connection);
        if (result != 0) {
            return result;
        }
    }
    uint32_t timeoutMs = 0;
    uint16_t retries = 0;
    m_discovery.Take(connection.retryCount, timeoutMs, retries);
    result = m_channel->ReportSlaveId(connection.deviceAddress, slaveId, timeoutMs, retries);
    if (result != 0) {
        return result;
    }
    // Stored only once the device has answered, so a failed attempt leaves the earlier values
    // alone. CreateDeviceObject reads both members and must come after this.
    m_connection = connection;
    m_slaveId = slaveId;
    // Only the member gets the normalized serial number; the caller's slaveId keeps the one the
    // device reported.
    m_slaveId.serialNumber =
        static_cast<uint32_t>(NormalizeSerialRange(static_cast<int32_t>(m_slaveId.serialNumber)));
    return CreateDeviceObject();
}

// Builds the device object from m_channel, m_connection and m_slaveId, then prepares it for use.
// With boot code running, the cache update and the log limits are left out.
uint32_t CMVeskServices::CreateDeviceObject()
{
    std::lock_guard lock(m_lock);
    if (!m_channel) {
        return kFailure;
    }
    std::shared_ptr<TWSystem::CDeviceComm> device;
    uint32_t result = CreateDeviceComm(m_channel, m_connection.deviceAddress, device, GetReadRegisterTO(),
                                       m_connection.retryCount);
    if (result & 0x80000000u) {
        return result;
    }
    SetDevice(device);
    // All six are assigned again for every new device, so none keeps referring to the device of an
    // earlier attempt.
    m_brannoc = m_device->AsBrannocComm();
    m_pellix = m_device->AsPellixComm();
    m_ovrin = m_device->AsOvrinComm();
    m_zephal = m_device->AsZephalComm();
    m_quenby = m_device->AsQuenbyComm();
    m_gravlock = m_device->AsGravlockComm();

    const bool application = m_slaveId.runIndicator == TWSlaveIdRecord_s::kApplicationRunning;
    uint32_t type = 0;
    result = m_channel->GetConnectionType(type);
    if (result != 0) {
        return result;
    }
    if (type == TWTools::kTransportTypeSerial && application) {
        m_device->UpdateCache();
    }
    result = m_device->SetRetryCount(m_connection.retryCount);
    if (result != 0) {
        return result;
    }
    result = m_device->SetPacketSizeLimit(m_connection.maxPacketSize);
    if (result != 0) {
        return result;
    }
    if (application) {
        return m_device->GetMaxLogs(m_maxLogs);
    }
    return result;
}

// Returns 0 even when the logout from the link fails; ReleaseConnection reports that to the user
// itself.
uint32_t CMVeskServices::Disconnect()
{
    std::lock_guard lock(m_lock);
    ReleaseConnection();
    return 0;
}

// Takes things down in reverse order of their creation: device pointers, link logout, channel,
// transport. It can be called with nothing connected or halfway through connecting, since each
// part is checked or simply reset.
void CMVeskServices::ReleaseConnection()
{
    std::lock_guard lock(m_lock);
    try {
        m_brannoc.reset();
        m_pellix.reset();
        m_ovrin.reset();
        m_zephal.reset();
        m_quenby.reset();
        m_gravlock.reset();
        SetDevice(nullptr);
        if (m_channel) {
            // The logout goes through the channel, so it has to happen before the transport is
            // released. A failure only shows a message and the release carries on.
            if (m_linkLoggedIn && m_channel->WriteUShortAt(kLinkAddress, kLinkCommandRegister,
                                                           kLinkLogoutCommand, kLinkTimeoutMs, 1) != 0) {
                ShowMessageBox(u"Failed to logout from Lomrin", kMessageBoxOk);
            }
            m_channel->ReleaseTransport();
        }
    } catch (...) {
        // Whatever failed, the object ends not connected.
    }
    // Outside the try block, so this runs after an exception too. The channel goes first because
    // it was attached to the transport by reference.
    m_channel.reset();
    m_transport.reset();
    m_wakeUpPending = true;
    m_linkLoggedIn = false;
}

// Opens a serial line without looking for a particular device, for the search and the reset. If a
// channel already exists it is used as it stands and serialPort is not looked at. On failure
// everything is released again.
uint32_t CMVeskServices::OpenLineChannel(uint16_t serialPort)
{
    std::lock_guard lock(m_lock);
    if (m_channel) {
        return 0;
    }
    CConnectionParams defaults;
    defaults.serialPort = serialPort;
    uint32_t result = CreateSerialTransport(defaults);
    if (result != 0) {
        ReleaseConnection();
        return result;
    }
    m_channel = CModbusComm::Create(m_clock);
    if (!m_channel) {
        ReleaseConnection();
        return kNullArgument;
    }
    result = m_channel->AttachConnectionTransport(*m_transport);
    if (result == 0) {
        result = m_channel->SetTransmissionMode(0);
    }
    if (result != 0) {
        ReleaseConnection();
    }
    return result;
}

// Both hold the services lock for their whole run, so that no other caller uses the channel they end
// by releasing; their progress and cancel stay free of it.
uint32_t CMVeskServices::SearchForDevice(uint16_t serialPort, CConnectionParams& found)
{
    std::lock_guard lock(m_lock);
    uint32_t result = OpenLineChannel(serialPort);
    if (result != 0) {
        return result;
    }
    try {
        // Done before the search, so a search that finds nothing leaves default values in found,
        // without the port.
        found.SetDefaults();
        TWCommSettings_s settings;
        m_searchProgress.Reset();
        result = m_channel->SearchForDevice(settings, 1, &m_searchProgress);
        if (result == 0) {
            found.serialPort = serialPort;
            found.deviceAddress = settings.address;
            // Back to the connection's own counting: a port index of 6 is stored as 1.
            found.baudIndex = settings.baudIndex - kConnectBaudIndexOffset;
            found.dataBitsIndex = settings.dataBitsIndex;
            found.parityIndex = settings.parityIndex;
            found.stopBitsIndex = settings.stopBitsIndex;
            found.transmissionModeIndex = settings.framingIndex;
        }
        // The line is closed even after a successful search; to use the device, the caller passes
        // found to Connect.
        ReleaseConnection();
        return result;
    } catch (...) {
        // No exception leaves the method, and the port does not stay open after one.
        ReleaseConnection();
        return kServiceUnknownException;
    }
}

// Follows the same pattern as the search: open the line, do the work, and release it whatever the
// outcome. Both report through m_searchProgress, which is reset before each run.
uint32_t CMVeskServices::ResetAllDeviceComm(uint16_t serialPort)
{
    std::lock_guard lock(m_lock);
    uint32_t result = OpenLineChannel(serialPort);
    if (result != 0) {
        return result;
    }
    try {
        m_searchProgress.Reset();
        result = m_channel->BroadcastDefaultCommSettings(&m_searchProgress);
        ReleaseConnection();
        return result;
    } catch (...) {
        ReleaseConnection();
        return kServiceUnknownException;
    }
}
