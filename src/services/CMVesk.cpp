// Life cycle of the facade, the error report, connecting and disconnecting, the factory restore and
// the direct reads that bypass the services lock.

#include "services/CMVeskWrappers.h"

#include "device/CDeviceComm.h"
#include "device/DeviceModels.h"
#include "families/ISensor_Interface.h"
#include "foundation/IMessageSink.h"
#include "foundation/MessageBoxes.h"
#include "foundation/ResultCodes.h"
#include "foundation/TextFormat.h"
#include "foundation/TimeZone.h"
#include "modbus/CMBMsg.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVeskServices.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/MessageTexts.h"
#include "sitedb/UnitsAndTimes.h"
#include "texts/ProgramTexts.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>

namespace {

// The largest serial number that GetSerialNumber passes on; anything above it is reported as 0.
constexpr uint32_t kMaxSerialNumber = 999999;

// Numbers of the texts fetched with LoadMessageText. The text of kTextOriginalError is a format
// that takes the code and then its description.
constexpr uint32_t kTextOriginalError = 369;
constexpr uint32_t kTextUnableToConnect = 377;
constexpr uint32_t kTextBootCodeRunning = 371;
constexpr uint32_t kTextUnableToDisconnect = 379;
constexpr uint32_t kTextUnableToReadLevel = 392;
constexpr uint32_t kTextUnableToRestoreDefaults = 597;

// A code read as a signed number: what the coordinate reads return instead of a value.
double CodeAsDouble(uint32_t code)
{
    // Going through int32_t keeps the sign: 0xFFFFFFFF becomes -1.0, not 4294967295.0.
    return static_cast<double>(static_cast<int32_t>(code));
}

// Where the TDS factor lives: the sonde's own conductivity interface, or the conductivity sensor of the
// multi-sensor sonde; null for an instrument without a conductivity sensor. Owned by the device.
TWSystem::ISensor_ConductivityPTL* ConductivitySensorOf(TWSystem::CDeviceComm& device)
{
    return device.GetConductivityPTLInterface();
}

// A TCP/IP connection that frames its requests as on a serial line, to an instrument that speaks
// Modbus-IP, gets no answer it can take: the box says which framing the instrument may expect. Empty
// for any other connection or failure.
CWideString FramingHint(const CConnectionParams& connection, uint32_t failure)
{
    // A read time-out, a closed connection and the Modbus codes from kMbInvalidRtuMessage to
    // kMbInvalidResponseFunction count as unanswered. The range test depends on the numeric order
    // of those constants.
    const bool unanswered = TWTools::IsReadTimeoutCode(failure) || failure == TWTools::kIPConnectionClosed ||
                            (failure >= kMbInvalidRtuMessage && failure <= kMbInvalidResponseFunction);
    if (connection.connectionMethod != kConnectionTcpIp || connection.transmissionModeIndex == kModbusIp ||
        !unanswered) {
        return CWideString();
    }
    // Modbus-IP has returned above, so whatever is not ASCII is named RTU here.
    const char16_t* mode = connection.transmissionModeIndex == kModbusAscii ? u"Modbus-ASCII" : u"Modbus-RTU";
    return CWideString(
        FormatTextOf(ProgramText(u"The instrument may expect Modbus-IP framing: this connection "
                                 u"sends %s over TCP/IP. Choose the mode \"Modbus-IP\" in its "
                                 u"communication settings."),
                     mode));
}

} // namespace

CMVesk::CMVesk(ServicesFactory makeServices) : m_makeServices(std::move(makeServices))
{
    // An empty factory is replaced by the one that makes the real services, so Initialize can call
    // it without a check.
    if (!m_makeServices) {
        m_makeServices = [] { return std::make_unique<CMVeskServices>(); };
    }
}

CMVesk::~CMVesk()
{
    Uninitialize();
}

// Makes the services object and initializes it; a further call while one exists returns 0 and
// changes nothing. A failure or an exception drops the object again, so that after this call a
// non-null m_services means initialized services and a later call can start afresh.
uint32_t CMVesk::Initialize()
{
    if (m_services) {
        return 0;
    }
    try {
        m_services = m_makeServices();
        uint32_t result = m_services->Initialize();
        if (FacadeFailed(result)) {
            m_services.reset();
            ShowErrorBox(u"Failed to initialize connection services object");
            return result;
        }
        // The source is a member of this object, so Uninitialize has to withdraw it before the
        // object goes.
        SetSupportedFileTypesSource(&m_supportedTypesSource);
        return result;
    } catch (...) {
        m_services.reset();
        return kServiceUnknownError;
    }
}

uint32_t CMVesk::Uninitialize()
{
    // A heartbeat left running would read through a deleted services object.
    StopHeartbeat();
    // Withdrawn only if it is still this object's: a source that someone else has set since then
    // stays in place.
    if (GetSupportedFileTypesSource() == &m_supportedTypesSource) {
        SetSupportedFileTypesSource(nullptr);
    }
    if (m_services) {
        m_services->Shutdown();
        m_services.reset();
    }
    return 0;
}

// Returns a copy made under m_identityLock, so a reader on another thread does not see a record
// that Connect has half written. The getters below each take one field from a fresh copy; code
// that needs several fields of the same instrument should take one copy and use that.
TWSlaveIdRecord_s CMVesk::SlaveId() const
{
    std::lock_guard lock(m_identityLock);
    return m_slaveId;
}

uint8_t CMVesk::GetDeviceAddress() const
{
    return m_services ? static_cast<uint8_t>(m_services->GetCurrentConnection().deviceAddress) : 0;
}

std::shared_ptr<TWSystem::CDeviceComm> CMVesk::GetDevice() const
{
    // The shared pointer keeps the device object alive for the caller even if the services let go
    // of theirs in the meantime.
    return m_services ? m_services->GetDevice() : nullptr;
}

std::shared_ptr<CModbusComm> CMVesk::GetChannel() const
{
    return m_services ? m_services->GetChannel() : nullptr;
}

bool CMVesk::IsDeviceReady() const
{
    return ReadyDevice() != nullptr;
}

// The gate of the direct reads. An instrument whose slave id does not say that its application
// runs yields null although it may be connected. Callers keep the returned pointer for the whole
// read, so the object cannot vanish between the check and the use.
std::shared_ptr<TWSystem::CDeviceComm> CMVesk::ReadyDevice() const
{
    std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    return device && SlaveId().runIndicator == TWSlaveIdRecord_s::kApplicationRunning ? device : nullptr;
}

uint16_t CMVesk::GetDeviceType() const
{
    return SlaveId().deviceTypeId;
}

uint32_t CMVesk::GetSerialNumber() const
{
    uint32_t serial = SlaveId().serialNumber;
    // 999999 is returned as it is, 1000000 becomes 0.
    return serial > kMaxSerialNumber ? 0 : serial;
}

uint16_t CMVesk::GetFirmwareVersionNumber() const
{
    return SlaveId().firmwareVersion;
}

uint16_t CMVesk::GetSlaveIdWord2() const
{
    return SlaveId().bootVersion;
}

uint16_t CMVesk::GetSlaveIdWord3() const
{
    return SlaveId().hardwareVersion;
}

CWideString CMVesk::GetDeviceModelName() const
{
    return ::GetDeviceModelName(GetDeviceType());
}

// Connect stores these settings on success and RestoreFactoryDefaults updates part of them; a
// failed connect leaves the former ones in place.
CConnectionParams CMVesk::GetCurrentConnection() const
{
    std::lock_guard lock(m_identityLock);
    return m_currentConnection;
}

namespace {

CMVesk::FailureReport& ThreadFailureReport()
{
    // One report per thread, so a failure on one thread cannot overwrite the report another thread
    // is about to read; no lock is needed.
    thread_local CMVesk::FailureReport report;
    return report;
}

} // namespace

// Returns a copy of the calling thread's report. The sequence rises with every reported failure,
// shown or not, so comparing it before and after a call on the same thread tells whether that call
// reported something.
CMVesk::FailureReport CMVesk::LastFailureReport()
{
    return ThreadFailureReport();
}

// Records the failure for LastFailureReport and then shows the box. With quiet set, the box is
// left out for the codes of IsQuietFailure only; the report is still written, with shown false.
// The held text goes below the message after a blank line.
void CMVesk::ReportError(const CWideString& text, uint32_t code, uint32_t boxType, bool quiet,
                         const CWideString& held)
{
    FailureReport& report = ThreadFailureReport();
    // The record is filled before the box opens, so it is already up to date while the box waits
    // for the user.
    ++report.sequence;
    report.code = code;
    report.shown = !(quiet && IsQuietFailure(code));
    if (!report.shown) {
        return;
    }
    CWideString boxText = FailureText(text, code);
    if (!held.IsEmpty()) {
        boxText = boxText + u"\n\n" + held;
    }
    ShowMessageBox(boxText, boxType);
}

// A code that is no failure leaves the text as it is. Otherwise a line with the code and its
// description follows the text, or stands alone when the text is empty.
CWideString CMVesk::FailureText(const CWideString& text, uint32_t code)
{
    if (!FacadeFailed(code)) {
        return text;
    }
    CWideString codeText;
    ErrorCodeToText(code, codeText);
    CWideString line;
    line.Format(LoadMessageText(kTextOriginalError).GetBuffer(), code, codeText);
    return text.IsEmpty() ? line : text + u"\n" + line;
}

// The ordinary failures of a serial line, a time-out or a malformed answer, which a quiet caller
// does not put before the user. Any other code brings up the box even then.
bool CMVesk::IsQuietFailure(uint32_t code)
{
    return code == TWTools::kSerialReadTimeout || code == kMbInvalidResponseFormat;
}

// Opens the connection and, once the instrument's application runs, prepares it for polling. While
// connected it returns 0 without looking at the parameters, so a change of connection takes a
// Disconnect first. A failure of the services is reported here in a box, with the framing hint
// where one applies.
uint32_t CMVesk::Connect(const CConnectionParams& connection)
{
    if (m_connected) {
        return 0;
    }
    if (!m_services) {
        return kServiceInvalidDeviceType;
    }
    try {
        m_polling = false;
        m_connected = false;
        {
            // The last connection's reading tells nothing of the instrument connected now.
            std::lock_guard lock(m_facadeLock);
            m_lastReading = HeartbeatSnapshot_s();
        }
        CConnectionParams used = connection;
        TWSlaveIdRecord_s slaveId;
        uint32_t result = m_services->Connect(used, slaveId);
        {
            std::lock_guard lock(m_identityLock);
            // Stored before the result is judged: after a failed connect the getters tell what
            // this attempt left, not the identity of the instrument connected before.
            m_slaveId = slaveId;
        }
        if (FacadeFailed(result)) {
            ReportError(LoadMessageText(kTextUnableToConnect), result, kMessageBoxIconError, false,
                        FramingHint(connection, result));
            return result;
        }
        m_connected = true;
        {
            // The fall-back over the common serial settings leaves in `used` what worked.
            std::lock_guard lock(m_identityLock);
            m_currentConnection = used;
        }
        if (result == kServiceBootCodeRunning) {
            // Stays connected, not polling, so that a firmware update can run.
            ReportError(LoadMessageText(kTextBootCodeRunning), result, kMessageBoxIconError, false);
            return result;
        }
        m_polling = true;
        // The order matters: settings left from a calibration are put back before the sensor list
        // is read, and the heartbeat starts last, when both are done.
        EndCalibrationModesLeftOn();
        RefreshSensorList();
        StartHeartbeatThread();
        return result;
    } catch (...) {
        return kServiceUnknownError;
    }
}

// Remembers what a calibration could not put back, for EndCalibrationModesLeftOn to retry. There
// is one entry per instrument, found by device type and serial number, and repeated notes are
// merged into it: port 1 noted first and port 2 later give one entry with both ports.
void CMVesk::NoteCalibrationLeftOn(const CalibrationLeftOn_s& leftOn)
{
    // Taken before m_facadeLock, since SlaveId locks m_identityLock itself; the two locks are not
    // nested here.
    const TWSlaveIdRecord_s identity = SlaveId();
    std::lock_guard lock(m_facadeLock);
    auto noted =
        std::find_if(m_calibrationsLeftOn.begin(), m_calibrationsLeftOn.end(), [&](const auto& entry) {
            return entry.deviceType == identity.deviceTypeId && entry.serialNumber == identity.serialNumber;
        });
    // insert returns the position of the new entry, so the code below works on a found and on a
    // new entry alike.
    if (noted == m_calibrationsLeftOn.end()) {
        noted =
            m_calibrationsLeftOn.insert(noted, {identity.deviceTypeId, identity.serialNumber, {}, {}, {}});
    }
    std::vector<uint16_t>& ports = noted->portsInCalibrationMode;
    // The port is optional, and one already listed is not added again, so its mode is switched off
    // once per connect.
    if (leftOn.port && std::find(ports.begin(), ports.end(), *leftOn.port) == ports.end()) {
        ports.push_back(*leftOn.port);
    }
    // A time-out noted before is the one the instrument had before any calibration.
    if (!noted->cacheTimeoutMs) {
        noted->cacheTimeoutMs = leftOn.cacheTimeoutMs;
    }
    if (!noted->eosMs) {
        noted->eosMs = leftOn.eosMs;
    }
}

// Retries what was noted for the instrument now connected; the entries of other instruments wait
// for their own connect. A failure does not stop the remaining steps, and only the first code is
// kept for the one box at the end.
void CMVesk::EndCalibrationModesLeftOn()
{
    const TWSlaveIdRecord_s identity = SlaveId();
    const std::shared_ptr<TWSystem::CDeviceComm> device = GetDevice();
    if (!device) {
        return;
    }
    uint32_t firstFailure = 0;
    // What goes is done; what fails stays noted for the next connect.
    const auto done = [&firstFailure](uint32_t result) {
        if (result != 0 && firstFailure == 0) {
            firstFailure = result;
        }
        return result == 0;
    };
    {
        // Held during the requests as well, because NoteCalibrationLeftOn could otherwise change
        // the list while the loop walks through it.
        std::lock_guard lock(m_facadeLock);
        for (CalibrationLeftOnInstrument_s& noted : m_calibrationsLeftOn) {
            if (noted.deviceType != identity.deviceTypeId || noted.serialNumber != identity.serialNumber) {
                continue;
            }
            // The predicate does the work: it switches the port's calibration mode off, and the
            // port leaves the list only when that succeeded.
            std::erase_if(noted.portsInCalibrationMode,
                          [&](uint16_t port) { return done(device->SensorCalModeOff(port)); });
            // The request is sent only if a value was noted; the value is cleared only after the
            // instrument took it.
            if (noted.cacheTimeoutMs && done(device->SetMeasurementCacheTimeout(*noted.cacheTimeoutMs))) {
                noted.cacheTimeoutMs.reset();
            }
            if (noted.eosMs && done(device->SetEos(*noted.eosMs))) {
                noted.eosMs.reset();
            }
        }
        // An entry goes once nothing is left to put back; one that succeeded in part stays with
        // the rest.
        std::erase_if(m_calibrationsLeftOn, [](const CalibrationLeftOnInstrument_s& noted) {
            return noted.portsInCalibrationMode.empty() && !noted.cacheTimeoutMs && !noted.eosMs;
        });
    }
    // Reported after the lock is released, so that an open box does not hold up other users of
    // m_facadeLock.
    if (firstFailure != 0) {
        ReportError(ProgramText(u"The instrument's settings for the calibration could not all be put back."),
                    firstFailure, kMessageBoxIconError, false);
    }
}

// Ends the polling and closes the connection. The flags are cleared first, so the facade counts as
// disconnected even when the services report a failure, and Connect can be tried again; the lists
// are cleared only on success.
uint32_t CMVesk::Disconnect()
{
    if (!m_connected) {
        return kServiceInvalidDeviceType;
    }
    try {
        m_connected = false;
        m_polling = false;
        // Must come before the services disconnect, or the heartbeat could still be reading
        // through the connection being closed.
        StopHeartbeat();
        uint32_t result = m_services ? m_services->Disconnect() : 0u;
        if (FacadeFailed(result)) {
            ReportError(LoadMessageText(kTextUnableToDisconnect), result, kMessageBoxIconError, true);
            return result;
        }
        ClearLists();
        return result;
    } catch (...) {
        return kServiceUnknownError;
    }
}

// Returns the untranslated text, which the caller passes through ProgramText, or null for the
// outcomes that add nothing to the box.
const char16_t* CMVesk::RestoreOutcomeText(CMVeskServices::RestoreOutcome outcome)
{
    switch (outcome) {
    case CMVeskServices::RestoreOutcome::AnswersAtFactorySettings:
        return u"The instrument answers at the factory settings it already had: whether it restored its "
               u"factory defaults is unknown. Run Factory Reset again.";
    case CMVeskServices::RestoreOutcome::NotRestored:
        return u"The instrument still answers at its former settings: it has not restored its factory "
               u"defaults.";
    case CMVeskServices::RestoreOutcome::Unknown:
        return u"The instrument does not answer: whether it restored its factory defaults is unknown. "
               u"Connect "
               u"again at address 1, 19200 baud, 8 data bits, even parity, 1 stop bit to find out.";
    case CMVeskServices::RestoreOutcome::NotSent:
    case CMVeskServices::RestoreOutcome::Restored:
        break;
    }
    return nullptr;
}

// Has the services restore the instrument and then brings the facade's settings and sensor list
// into line. The return value tells of the restore alone; a read that fails after a successful
// restore is kept in m_restoreFollowUpFailure.
uint32_t CMVesk::RestoreFactoryDefaults()
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        // Cleared first, so that a failure from an earlier restore is not taken for one of this
        // run.
        m_restoreFollowUpFailure = 0;
        uint32_t result = m_services->RestoreFactoryDefaults();
        if (FacadeFailed(result)) {
            // Not quiet: a line that went silent or garbled the answer has left the instrument in a state
            // the user must know of, however ordinary the code. Where the restore was sent, the box
            // says where the instrument was found to answer.
            CWideString text = LoadMessageText(kTextUnableToRestoreDefaults);
            if (const char16_t* found = RestoreOutcomeText(m_services->GetRestoreOutcome())) {
                text = text + u"\n" + ProgramText(found);
            }
            ReportError(text, result, kMessageBoxIconError, false);
        } else {
            // The program now talks at the address and line settings the restore set.
            const CConnectionParams restored = m_services->GetCurrentConnection();
            std::lock_guard lock(m_identityLock);
            // Only the address and line settings are taken over; the other members, such as the
            // connection method, keep the values from Connect.
            m_currentConnection.deviceAddress = restored.deviceAddress;
            m_currentConnection.baudIndex = restored.baudIndex;
            m_currentConnection.dataBitsIndex = restored.dataBitsIndex;
            m_currentConnection.parityIndex = restored.parityIndex;
            m_currentConnection.stopBitsIndex = restored.stopBitsIndex;
            m_currentConnection.transmissionModeIndex = restored.transmissionModeIndex;
        }
        // Done after a failed restore too, since the instrument may have changed its settings all
        // the same.
        ClearLists();
        // One box tells the restore: a failed read after it is the caller's to tell with it.
        uint32_t sensorsRead = 0;
        RebuildSensorList(false, sensorsRead);
        if (!FacadeFailed(result)) {
            const uint32_t reload = m_services->GetRestoreFollowUpFailure();
            // The services' own reload failure takes precedence; the code from the sensor list
            // counts only when that one is 0. After a failed restore the member stays 0.
            m_restoreFollowUpFailure = reload != 0 ? reload : sensorsRead;
        }
        return result;
    } catch (...) {
        return kFacadeUnexpected;
    }
}

// Reads all three coordinates and lets the callback pick one. Without a ready device, or after an
// exception, the result is the code as a signed number; a failed read gives 0.0 and no box. Each
// getter below reads anew, so latitude and longitude come from two separate reads.
template <typename Read> double CMVesk::ReadCoordinate(Read&& read)
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = ReadyDevice();
    if (!device) {
        return CodeAsDouble(kServiceInvalidDeviceType);
    }
    try {
        double coordinates[3] = {0.0, 0.0, 0.0};
        uint32_t result = device->GetCoordinates(coordinates[0], coordinates[1], coordinates[2]);
        return FacadeFailed(result) ? 0.0 : read(coordinates);
    } catch (...) {
        return CodeAsDouble(kFacadeUnexpected);
    }
}

double CMVesk::GetLatitude()
{
    return ReadCoordinate([](const double* c) { return c[0]; });
}

double CMVesk::GetLongitude()
{
    return ReadCoordinate([](const double* c) { return c[1]; });
}

double CMVesk::GetAltitude()
{
    return ReadCoordinate([](const double* c) { return c[2]; });
}

// Empty without a ready device, after a failed read and after an exception; only the failed read
// is reported, and quietly.
CWideString CMVesk::GetSiteName()
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = ReadyDevice();
    if (!device) {
        return u"";
    }
    try {
        CWideString name;
        uint32_t result = device->GetSiteName(name);
        if (FacadeFailed(result)) {
            ReportError(ProgramText(u"Failed to read site name."), result, kMessageBoxIconError, true);
            return u"";
        }
        return name;
    } catch (...) {
        return u"";
    }
}

// Without a ready device or after an exception the date is invalid, while a failed read returns 1
// January 1970, a valid date. A check for validity alone therefore does not reveal a failed read.
COleDateTime CMVesk::GetManufactureDate()
{
    COleDateTime date(0.0, COleDateTime::kInvalid);
    const std::shared_ptr<TWSystem::CDeviceComm> device = ReadyDevice();
    if (!device) {
        return date;
    }
    try {
        CDeviceTime time;
        uint32_t result = device->GetManufactureDate(time);
        if (FacadeFailed(result)) {
            ReportError(ProgramText(u"Failed to read manufacture date."), result, kMessageBoxIconError, true);
            return COleDateTime(1970, 1, 1, 0, 0, 0);
        }
        // Daylight saving always applies here, whatever the IgnoreDST setting says.
        date = COleDateTime(UtcToLocalSystemTime(time.ToSystemTime(), false));
    } catch (...) {
    }
    return date;
}

// Runs op on the conductivity sensor of the ready device. The local shared pointer has to outlive
// op, because the device owns the sensor behind the raw pointer. A missing device and a missing
// sensor give the same code, and an exception from op becomes kServiceUnknownError.
uint32_t CMVesk::WithConductivitySensor(const std::function<uint32_t(TWSystem::ISensor_ConductivityPTL&)>& op)
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = ReadyDevice();
    if (!device) {
        return kServiceInvalidDeviceType;
    }
    try {
        TWSystem::ISensor_ConductivityPTL* sensor = ConductivitySensorOf(*device);
        return sensor ? op(*sensor) : kServiceInvalidDeviceType;
    } catch (...) {
        return kServiceUnknownError;
    }
}

uint32_t CMVesk::ReadTdsFactor(float* factor)
{
    const uint32_t result = ReadTdsFactorFromInstrument(factor);
    // The two excluded codes are those used here for a missing device or sensor, a null pointer
    // and an exception; they go back to the caller without a box.
    if (FacadeFailed(result) && result != kServiceInvalidDeviceType && result != kServiceUnknownError) {
        ReportError(ProgramText(u"Failed to read TDS factor."), result, kMessageBoxIconError, true);
    }
    return result;
}

// The read without any box, for callers that report failures themselves. A null pointer is refused
// before the instrument is asked.
uint32_t CMVesk::ReadTdsFactorFromInstrument(float* factor)
{
    if (!factor) {
        return kServiceInvalidDeviceType;
    }
    return WithConductivitySensor(
        [&](TWSystem::ISensor_ConductivityPTL& sensor) { return sensor.GetTDSFactor(*factor); });
}

// Shows no box, unlike ReadTdsFactor; the returned code is the caller's sign of a failure.
uint32_t CMVesk::WriteTdsFactor(float factor)
{
    return WithConductivitySensor(
        [&](TWSystem::ISensor_ConductivityPTL& sensor) { return sensor.SetTDSFactor(factor); });
}

// A missing device or a null pointer gives kServiceInvalidDeviceType, a device without a level
// sensor kFailure, both without a box. Only a failed read is reported, quietly, and its code is
// returned as well.
uint32_t CMVesk::ReadLevel(float* level, uint16_t* unitId)
{
    const std::shared_ptr<TWSystem::CDeviceComm> device = ReadyDevice();
    if (!device || !level || !unitId) {
        return kServiceInvalidDeviceType;
    }
    try {
        const std::shared_ptr<TWSystem::ISensor_PressureTempLevel> sensor =
            CMVeskServices::LevelSensorOf(device);
        if (!sensor) {
            return kFailure;
        }
        uint16_t quality = 0;
        uint32_t result = sensor->ReadLevel(*level, quality, *unitId, 0);
        if (FacadeFailed(result)) {
            ReportError(LoadMessageText(kTextUnableToReadLevel), result, kMessageBoxIconError, true);
        }
        return result;
    } catch (...) {
        return kServiceUnknownError;
    }
}

// Asks GetDevice and not ReadyDevice, so the run indicator plays no part here. False also stands
// for a missing device and for an exception.
bool CMVesk::HasAnalogOutputSupport()
{
    try {
        std::shared_ptr<TWSystem::CDeviceComm> device = m_services ? m_services->GetDevice() : nullptr;
        return device && device->SupportsAnalogEnable();
    } catch (...) {
        return false;
    }
}

// Follows the same rules as HasAnalogOutputSupport.
bool CMVesk::SupportsDataLogging()
{
    try {
        std::shared_ptr<TWSystem::CDeviceComm> device = m_services ? m_services->GetDevice() : nullptr;
        return device && device->SupportsDataLogging();
    } catch (...) {
        return false;
    }
}

// 0 can mean no sensors, no device, a failed read or an exception; a caller cannot tell these
// apart by the count.
uint16_t CMVesk::GetSensorCount()
{
    try {
        std::shared_ptr<TWSystem::CDeviceComm> device = m_services ? m_services->GetDevice() : nullptr;
        uint16_t count = 0;
        if (!device || FacadeFailed(device->GetSensorCount(count))) {
            return 0;
        }
        return count;
    } catch (...) {
        return 0;
    }
}
