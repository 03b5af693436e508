// Lifecycle, the connection check and the instrument operations that forward to the device object.

#include "services/CMVeskServices.h"

#include "families/CBrannocComm.h"
#include "families/CGravlockComm.h"
#include "families/COvrinComm.h"
#include "families/CPellixComm.h"
#include "families/CQuenbyComm.h"
#include "families/CZephalComm.h"
#include "foundation/ResultCodes.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "services/CMVeskSecondaryServices.h"
#include "services/ServiceDates.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/CLocation.h"
#include "transport/CSerialComm.h"

#include <algorithm>

using TWSystem::CDeviceComm;

namespace {

// The level-reference reminder of the software register.
constexpr uint32_t kLevelReminderBit = 31;
// The device and serial layers number baud rates five higher than the connection settings do:
// 19200 is id 6 there and index 1 here. Add the offset when passing a rate down, subtract it when
// reading one back.
constexpr uint32_t kBaudIndexOffset = 5;

// Limits a percentage to 100: 103 becomes 100, while 57 stays. The template argument is spelled
// out because std::min cannot deduce one type from a uint16_t and an int literal.
uint16_t CapPercent(uint16_t percent)
{
    return std::min<uint16_t>(percent, 100);
}

} // namespace

CMVeskServices::CMVeskServices(ModbusClock clock, CSlaveIdDiscovery& discovery)
    : m_clock(std::move(clock)), m_discovery(discovery)
{
}

// Releases the connection under m_lock, as Shutdown does. The secondary services are not released
// here, so that remains the task of Shutdown.
CMVeskServices::~CMVeskServices()
{
    std::lock_guard lock(m_lock);
    ReleaseConnection();
}

// The store has to exist before its settings interface is asked for, since the getter gives null
// until then. A repeated call finds the existing store and takes the same interface again.
uint32_t CMVeskServices::Initialize()
{
    if (CreateSecondaryServices() == 0) {
        return kFailure;
    }
    m_settings = GetSettingsInterface();
    return 0;
}

// The order matters: m_settings points into the store object, so it is dropped, and the connection
// released, before the store is deleted. The inner block ends the hold of m_lock before that last
// step.
uint32_t CMVeskServices::Shutdown()
{
    {
        std::lock_guard lock(m_lock);
        m_settings = nullptr;
        ReleaseConnection();
    }
    ReleaseSecondaryServices();
    return 0;
}

// Kind and parameter number are different numberings, and the first two cross over: kind 1 is
// parameter 2 and kind 2 is parameter 1. Kinds 3, 4 and 5 share parameter 3. Any other kind gives
// 0xFFFF and false.
bool CMVeskServices::MapReadingKindToParameter(uint32_t kind, uint16_t& parameter)
{
    switch (kind) {
    case 1:
        parameter = 2;
        return true;
    case 2:
        parameter = 1;
        return true;
    case 3:
    case 4:
    case 5:
        parameter = 3;
        return true;
    default:
        parameter = 0xFFFF;
        return false;
    }
}

// Guarded by m_deviceLock and not by m_lock, so it does not wait for a holder of m_lock. The
// returned shared pointer keeps the device alive even if SetDevice replaces it meanwhile.
std::shared_ptr<CDeviceComm> CMVeskServices::GetDevice() const
{
    std::lock_guard lock(m_deviceLock);
    return m_device;
}

std::shared_ptr<CModbusComm> CMVeskServices::GetChannel() const
{
    std::lock_guard lock(m_lock);
    return m_channel;
}

void CMVeskServices::SetDevice(std::shared_ptr<CDeviceComm> device)
{
    std::lock_guard lock(m_deviceLock);
    m_device = std::move(device);
}

CConnectionParams CMVeskServices::GetCurrentConnection() const
{
    std::lock_guard lock(m_lock);
    return m_connection;
}

TWSlaveIdRecord_s CMVeskServices::GetSlaveIdRecord() const
{
    std::lock_guard lock(m_lock);
    return m_slaveId;
}

// Connected means that a channel object exists; nothing is sent to find out whether the instrument
// still answers.
bool CMVeskServices::IsConnected()
{
    std::lock_guard lock(m_lock);
    return m_channel != nullptr;
}

// Turns IsConnected into a result code. The argument is ignored.
uint32_t CMVeskServices::CheckConnected(uint32_t)
{
    return IsConnected() ? 0 : kServiceDeviceNotConnected;
}

uint32_t CMVeskServices::SetTransmissionMode(uint32_t mode)
{
    return Checked([&] {
        uint32_t result = m_channel->SetTransmissionMode(mode);
        m_connection.transmissionModeIndex = mode;
        return result;
    });
}

uint32_t CMVeskServices::SetTransmissionDelay(uint32_t ms)
{
    return Checked([&] {
        uint32_t result = m_channel->SetTransmissionDelay(static_cast<uint16_t>(ms));
        if (result == 0) {
            m_connection.transmissionDelay = ms;
        }
        return result;
    });
}

// Goes around Checked, as CancelSearch does, so neither needs an existing connection. The count is
// both stored in the argument and returned.
uint32_t CMVeskServices::GetSearchProgress(uint32_t& total, uint32_t& count)
{
    m_searchProgress.GetProgress(total, count);
    return count;
}

void CMVeskServices::CancelSearch()
{
    m_searchProgress.SetCancel(1);
}

// The data type selects the width of the read and the field of value that receives it: 0, 1, 2 and
// 7 fill u16, 3 and 4 fill u32, 5 fills f32, 6 fills f64 and 8 fills text. The count matters just
// for text.
uint32_t CMVeskServices::ReadRegisterValue(uint16_t address, uint16_t registerNumber, uint16_t count,
                                           uint32_t dataType, RegisterValue& value)
{
    return Checked([&] {
        const uint16_t retries = m_connection.retryCount;
        uint32_t result = 0;
        switch (dataType) {
        case 0:
        case 1:
        case 2:
        case 7:
            result = m_channel->ReadUShort(address, registerNumber, value.u16, GetReadRegisterTO(), retries);
            break;
        case 3:
        case 4:
            result = m_channel->ReadULong(address, registerNumber, value.u32, GetReadRegisterTO(), retries);
            break;
        case 5:
            result = m_channel->ReadFloat(address, registerNumber, value.f32, GetReadRegisterTO(), retries);
            break;
        case 6:
            result = m_channel->ReadDouble(address, registerNumber, value.f64, GetReadRegisterTO(), retries);
            break;
        case 8:
            result = m_channel->ReadString(address, registerNumber, count, value.text, GetReadRegisterTO(),
                                           retries);
            break;
        default:
            // An unknown type sends nothing, leaves value as it was and returns 0.
            return 0u;
        }
        // Codes with the top bit set are merged into one: 0x830100a5 becomes
        // kServiceReadRegisterFailed, while a code such as 5 passes unchanged.
        return result & 0x80000000u ? kServiceReadRegisterFailed : result;
    });
}

// Asks the instrument at the current address and fills the caller's record; the stored m_slaveId,
// which GetSlaveIdRecord returns, is not updated.
uint32_t CMVeskServices::ReadSlaveId(TWSlaveIdRecord_s& slaveId)
{
    return Checked([&] {
        return m_channel->ReportSlaveId(m_connection.deviceAddress, slaveId, GetReadRegisterTO(),
                                        m_connection.retryCount);
    });
}

// Translates the reading kind to a parameter number and reads that. The quality delivered with the
// value is dropped.
uint32_t CMVeskServices::ReadPortParameterOfKind(uint16_t port, uint32_t kind, float& value, uint16_t& unitId)
{
    return Checked([&] {
        uint16_t parameter = 0;
        uint16_t quality = 0;
        MapReadingKindToParameter(kind, parameter);
        return m_device->ReadSensorValue(port, parameter, value, quality, unitId, false);
    });
}

// The second argument is a reading kind, not a parameter number: kind 2 stands for parameter 1. In
// the same way ReadPortOneParameter2 passes kind 1, and for parameter 3 both numbers are 3.
uint32_t CMVeskServices::ReadPortOneParameter1(float& value, uint16_t& unitId)
{
    return ReadPortParameterOfKind(1, 2, value, unitId);
}

uint32_t CMVeskServices::ReadPortOneParameter2(float& value, uint16_t& unitId)
{
    return ReadPortParameterOfKind(1, 1, value, unitId);
}

uint32_t CMVeskServices::ReadPortOneParameter3(float& value, uint16_t& unitId)
{
    return ReadPortParameterOfKind(1, 3, value, unitId);
}

// Like the other bodies handed to Checked, this one uses m_device without a null test of its own.
// Code that is moved out of Checked needs its own connection check.
uint32_t CMVeskServices::GetSerialNumber(uint32_t& serialNumber)
{
    return Checked([&] { return m_device->GetSerialNumber(serialNumber); });
}

uint32_t CMVeskServices::SetDeviceOffline()
{
    return Checked([&] { return m_device->SetOffline(); });
}

uint32_t CMVeskServices::SetDeviceOnline()
{
    return Checked([&] { return m_device->SetOnline(); });
}

// Reads into 32-bit locals and fills the five arguments just on success, so a failure leaves them
// as they were. The baud id is turned into an index: id 6 comes back as 1.
uint32_t CMVeskServices::GetSerialConfiguration(uint16_t& mode, uint16_t& baudIndex, uint16_t& dataBits,
                                                uint16_t& parity, uint16_t& stopBits)
{
    return Checked([&] {
        uint32_t m = 0, b = 0, d = 0, p = 0, s = 0;
        uint32_t result = m_device->GetCommSettings(m, b, d, p, s);
        if (result == 0) {
            mode = static_cast<uint16_t>(m);
            baudIndex = static_cast<uint16_t>(b - kBaudIndexOffset);
            dataBits = static_cast<uint16_t>(d);
            parity = static_cast<uint16_t>(p);
            stopBits = static_cast<uint16_t>(s);
        }
        return result;
    });
}

// The date is converted and stored just on success; the other arguments are handed straight to the
// device object.
uint32_t CMVeskServices::GetCurrentState(COleDateTime& deviceTime, uint32_t& status, uint16_t& batteryPercent,
                                         uint16_t& memoryPercent, uint16_t& activeLog,
                                         uint32_t& activeLogStatus)
{
    return Checked([&] {
        CDeviceTime time;
        uint32_t result = m_device->GetCurrentState(time, status, batteryPercent, memoryPercent, activeLog,
                                                    activeLogStatus);
        if (result == 0) {
            deviceTime = DeviceTimeToDisplayDate(time);
        }
        return result;
    });
}

uint32_t CMVeskServices::ClearDeviceStatus()
{
    return Checked([&] { return m_device->ClearDeviceStatus(); });
}

// A lost answer does not prove that the restore failed, so after a failure the code separates a
// refusal from a command that was sent without a clear answer. In the second case it looks for the
// instrument at the factory and at the former settings, and a find that proves the restore turns
// the failure into success.
uint32_t CMVeskServices::RestoreFactoryDefaults()
{
    return Checked([&] {
        // Set back first, so no outcome of an earlier call remains. A restore that succeeds
        // directly leaves it at NotSent; there the result 0 tells the success.
        m_restoreOutcome = RestoreOutcome::NotSent;
        m_channel->SendWakeUp(200);
        uint32_t result = m_device->RestoreFactoryDefaults();
        // A failed reload after a successful restore is kept apart, so that it does not make the
        // restore itself look failed.
        m_restoreFollowUpFailure = result == 0 ? m_device->ReloadAfterRestoreResult() : 0;
        // The refusal is tested first: an instrument that refused has answered, so no search is
        // needed.
        if (result != 0 && m_device->RestoreCommandRefused()) {
            // The instrument refused the restore at its former settings: it keeps them.
            m_restoreOutcome = RestoreOutcome::NotRestored;
        } else if (result != 0 && m_device->RestoreCommandSent()) {
            // The instrument may have restored although an answer was lost: where it answers tells.
            m_restoreOutcome = FindWhereRestoredInstrumentAnswers();
            if (m_restoreOutcome == RestoreOutcome::Restored) {
                result = 0;
                // The cache and the sensors still hold what the instrument had before.
                m_restoreFollowUpFailure = m_device->ReloadAfterRestore();
            }
        }
        if (result == 0) {
            // Has to come after the search above, which takes m_connection as the former settings.
            m_connection = FactoryConnection();
        }
        return result;
    });
}

CMVeskServices::RestoreOutcome CMVeskServices::GetRestoreOutcome() const
{
    return m_restoreOutcome;
}

uint32_t CMVeskServices::GetRestoreFollowUpFailure() const
{
    return m_restoreFollowUpFailure;
}

// Starts from the current connection and sets address 1. The factory line settings are applied to
// a serial connection; with another method just the address changes.
CConnectionParams CMVeskServices::FactoryConnection() const
{
    CConnectionParams factory = m_connection;
    factory.deviceAddress = 1;
    if (factory.connectionMethod == kConnectionSerial) {
        factory.SetFactoryDefaultSerial();
    }
    return factory;
}

// Moves this end to the given settings: for a serial connection the port and the transmission
// mode, and for each method the device address. m_connection is not changed, so the caller has to
// record a move that is meant to last. If a serial step fails the address stays, though the port
// may already be set.
bool CMVeskServices::TalkAt(const CConnectionParams& connection)
{
    if (connection.connectionMethod == kConnectionSerial) {
        TWTools::CSerialComm* serial = m_transport ? m_transport->AsSerial() : nullptr;
        if (!serial ||
            serial->SetPortConfiguration(connection.baudIndex + kBaudIndexOffset, connection.dataBitsIndex,
                                         connection.parityIndex, connection.stopBitsIndex) != 0 ||
            m_channel->SetTransmissionMode(connection.transmissionModeIndex) != 0) {
            return false;
        }
    }
    m_device->TalkAtAddress(connection.deviceAddress);
    return true;
}

// Besides the answer this has a lasting effect: this end stays at the settings it tried, even when
// nothing answers. The search functions below rely on this and call it at the former settings to
// go back.
bool CMVeskServices::AnswersAt(const CConnectionParams& connection)
{
    if (!TalkAt(connection)) {
        return false;
    }
    TWSlaveIdRecord_s record;
    // A refusal is an answer too: the instrument heard the request at these settings.
    const uint32_t result = m_channel->ReportSlaveId(connection.deviceAddress, record, GetReadRegisterTO(),
                                                     connection.retryCount);
    return result == 0 || IsExceptionAnswerCode(result);
}

namespace {

// Compares address, transmission mode and the serial settings, the values a restore or a line
// change can alter. Other fields, such as the retry count, do not count.
bool SameLineSettings(const CConnectionParams& a, const CConnectionParams& b)
{
    return a.deviceAddress == b.deviceAddress && a.baudIndex == b.baudIndex &&
           a.dataBitsIndex == b.dataBitsIndex && a.parityIndex == b.parityIndex &&
           a.stopBitsIndex == b.stopBitsIndex && a.transmissionModeIndex == b.transmissionModeIndex;
}

} // namespace

// The optional holdsChange asks the instrument whether it has the change: true, false, or empty
// when that could not be read. Without it, an answer at the changed settings counts as proof.
CMVeskServices::AnswersWhere
CMVeskServices::FindWhereInstrumentAnswers(const CConnectionParams& changed,
                                           const std::function<std::optional<bool>()>& holdsChange)
{
    // A line silent for a few requests answers again a moment later: only a second look that finds
    // neither leaves where the instrument is unknown.
    const AnswersWhere first = LookWhereInstrumentAnswers(changed, holdsChange);
    return first != AnswersWhere::Neither ? first : LookWhereInstrumentAnswers(changed, holdsChange);
}

// Tries the changed settings first, then the former ones. AtChanged leaves this end at the changed
// settings and AtFormer at the former ones. m_connection is just read here, so the caller records
// the result.
CMVeskServices::AnswersWhere
CMVeskServices::LookWhereInstrumentAnswers(const CConnectionParams& changed,
                                           const std::function<std::optional<bool>()>& holdsChange)
{
    const CConnectionParams former = m_connection;
    // With equal settings a try at the former ones would merely repeat the first, so it is
    // skipped.
    const bool same = SameLineSettings(former, changed);
    if (AnswersAt(changed)) {
        const std::optional<bool> holds = holdsChange ? holdsChange() : std::optional<bool>(true);
        // An answer from an instrument that says it does not hold the change is no proof; the code
        // then goes on to the former settings.
        if (holds.value_or(false)) {
            return AnswersWhere::AtChanged;
        }
        if (!holds) {
            // The instrument answered but could not confirm the change. The call is made to bring
            // this end back to the former settings, so its answer is not looked at.
            AnswersAt(former);
            return AnswersWhere::Neither;
        }
    }
    if (!same && AnswersAt(former)) {
        if (!holdsChange) {
            return AnswersWhere::AtFormer;
        }
        // A line that ignores the line settings answers at the former ones too: the instrument's own
        // register tells which it has.
        const std::optional<bool> holds = holdsChange();
        if (!holds) {
            return AnswersWhere::Neither;
        }
        // The instrument answered at the former settings, yet its register shows the changed ones,
        // so this end moves over. TalkAt is enough, because the instrument has just answered.
        if (*holds && TalkAt(changed)) {
            return AnswersWhere::AtChanged;
        }
        return *holds ? AnswersWhere::Neither : AnswersWhere::AtFormer;
    }
    // Silent at both: the program goes on at the settings it had.
    if (!same) {
        AnswersAt(former);
    }
    return AnswersWhere::Neither;
}

// Must run while m_connection still holds the settings from before the restore. An instrument used
// at address 7 that now answers at address 1 was restored. One that already had address 1 and the
// factory line settings would answer there either way, so that case gets its own outcome.
CMVeskServices::RestoreOutcome CMVeskServices::FindWhereRestoredInstrumentAnswers()
{
    const CConnectionParams factory = FactoryConnection();
    switch (FindWhereInstrumentAnswers(factory)) {
    case AnswersWhere::AtChanged:
        // Only the restore moves an instrument to the factory settings; one that had them tells nothing.
        return SameLineSettings(m_connection, factory) ? RestoreOutcome::AnswersAtFactorySettings
                                                       : RestoreOutcome::Restored;
    case AnswersWhere::AtFormer:
        return RestoreOutcome::NotRestored;
    case AnswersWhere::Neither:
        break;
    }
    return RestoreOutcome::Unknown;
}

// Decides after a failed change whether the instrument took it all the same. True means that it
// was found at the changed settings, m_connection has been updated and the caller may treat the
// change as done.
bool CMVeskServices::FoundAtChangedConnection(uint32_t failure, const CConnectionParams& changed,
                                              const std::function<std::optional<bool>()>& holdsChange)
{
    m_lineChangeOutcome = LineChangeOutcome::NotLooked;
    // An exception answer is a refusal by the instrument, so no search follows and the outcome
    // stays NotLooked.
    if (IsExceptionAnswerCode(failure)) {
        return false;
    }
    switch (FindWhereInstrumentAnswers(changed, holdsChange)) {
    case AnswersWhere::AtChanged:
        m_connection = changed;
        return true;
    case AnswersWhere::AtFormer:
        m_lineChangeOutcome = LineChangeOutcome::NotTaken;
        return false;
    case AnswersWhere::Neither:
        break;
    }
    // Reached when neither look found a clear answer. The caller gets false, and the outcome tells
    // this case apart from an instrument that kept its settings.
    m_lineChangeOutcome = LineChangeOutcome::Unknown;
    return false;
}

CMVeskServices::LineChangeOutcome CMVeskServices::GetLineChangeOutcome() const
{
    return m_lineChangeOutcome;
}

// Shared by the date getters: the caller passes the device method to run, and the date is stored
// just on success. The device is dereferenced before the .* because std::shared_ptr has no ->*
// operator.
uint32_t CMVeskServices::ReadDisplayDate(uint32_t (CDeviceComm::*read)(CDeviceTime&), COleDateTime& date)
{
    return Checked([&] {
        CDeviceTime time;
        uint32_t result = ((*m_device).*read)(time);
        if (result == 0) {
            date = DeviceTimeToDisplayDate(time);
        }
        return result;
    });
}

uint32_t CMVeskServices::GetManufactureDate(COleDateTime& date)
{
    return ReadDisplayDate(&CDeviceComm::GetManufactureDate, date);
}

uint32_t CMVeskServices::GetFirmwareVersion(uint16_t& version)
{
    return Checked([&] { return m_device->GetFirmwareVersion(version); });
}

uint32_t CMVeskServices::GetBootVersion(uint16_t& version)
{
    return Checked([&] { return m_device->GetBootVersion(version); });
}

uint32_t CMVeskServices::GetHardwareVersion(uint16_t& version)
{
    return Checked([&] { return m_device->GetHardwareVersion(version); });
}

// Returns the stored m_maxLogs without asking the instrument; the argument is 0 if the check
// fails.
uint32_t CMVeskServices::GetMaxLogs(uint16_t& maxLogs)
{
    maxLogs = 0;
    return Checked([&] {
        maxLogs = m_maxLogs;
        return 0u;
    });
}

// Reads into a local, so a failed read leaves the caller's name as it was.
uint32_t CMVeskServices::GetDeviceName(CWideString& name)
{
    return Checked([&] {
        CWideString text;
        uint32_t result = m_device->GetDeviceName(text);
        if (result == 0) {
            name = text;
        }
        return result;
    });
}

uint32_t CMVeskServices::SetDeviceName(const CWideString& name)
{
    return Checked([&] { return m_device->SetDeviceName(name); });
}

uint32_t CMVeskServices::ReadDeviceNameFromInstrument(CWideString& name)
{
    return Checked([&] { return m_device->ReadDeviceNameFromInstrument(name); });
}

// Clears name and coordinates first, so values of another site cannot remain after a failure. If
// the name is read and the coordinates fail, the site keeps the name with all three coordinates at
// 0.
uint32_t CMVeskServices::GetSiteInfo(CLocation& site)
{
    return Checked([&] {
        site.name = u"";
        site.longitude = 0.0;
        site.latitude = 0.0;
        site.elevation = 0.0;
        CWideString name;
        uint32_t result = m_device->GetSiteName(name);
        if (result != 0) {
            return result;
        }
        site.name = name;
        double latitude = 0.0, longitude = 0.0, elevation = 0.0;
        result = m_device->GetCoordinates(latitude, longitude, elevation);
        if (result == 0) {
            site.latitude = latitude;
            site.longitude = longitude;
            site.elevation = elevation;
        }
        return result;
    });
}

// Two writes, name first. A failed name stops the call; if the coordinates fail, the new name is
// already in the instrument.
uint32_t CMVeskServices::SetSiteInfo(CLocation site)
{
    return Checked([&] {
        uint32_t result = m_device->SetSiteName(site.name);
        if (result != 0) {
            return result;
        }
        return m_device->SetCoordinates(site.latitude, site.longitude, site.elevation);
    });
}

uint32_t CMVeskServices::ReadSiteFromInstrument(CLocation& site)
{
    return Checked([&] {
        return m_device->ReadSiteFromInstrument(site.name, site.latitude, site.longitude, site.elevation);
    });
}

// Gives the time through ToSystemTime, without the conversion to a display date that
// GetCurrentState makes.
uint32_t CMVeskServices::GetDeviceTime(SYSTEMTIME& utc)
{
    return Checked([&] {
        CDeviceTime time;
        uint32_t result = m_device->GetDeviceTime(time);
        if (result == 0) {
            utc = time.ToSystemTime();
        }
        return result;
    });
}

uint32_t CMVeskServices::ReadDeviceTimeFromInstrument(SYSTEMTIME& utc)
{
    return Checked([&] {
        CDeviceTime time;
        const uint32_t result = m_device->ReadDeviceTimeFromInstrument(time);
        if (result == 0) {
            utc = time.ToSystemTime();
        }
        return result;
    });
}

// A date that cannot be converted ends in kInvalidArgument before the device is called.
// SetBatteryInstallDate follows the same rule.
uint32_t CMVeskServices::SetDeviceTime(const COleDateTime& date)
{
    return Checked([&] {
        CDeviceTime time;
        if (!DisplayDateToDeviceTime(date, time)) {
            return kInvalidArgument;
        }
        return m_device->SetDeviceTime(time);
    });
}

uint32_t CMVeskServices::GetDeviceStatus(uint32_t& status)
{
    return Checked([&] { return m_device->GetDeviceStatus(status); });
}

uint32_t CMVeskServices::GetBatteryInstallDate(COleDateTime& date)
{
    return ReadDisplayDate(&CDeviceComm::GetBatteryInstallDate, date);
}

uint32_t CMVeskServices::SetBatteryInstallDate(const COleDateTime& date)
{
    return Checked([&] {
        CDeviceTime time;
        if (!DisplayDateToDeviceTime(date, time)) {
            return kInvalidArgument;
        }
        return m_device->SetBatteryInstallDate(time);
    });
}

uint32_t CMVeskServices::GetTotalBatteryTicks(uint32_t& ticks)
{
    return Checked([&] { return m_device->GetTotalBatteryTicks(ticks); });
}

uint32_t CMVeskServices::GetUsedBatteryTicks(uint32_t& ticks)
{
    return Checked([&] { return m_device->GetUsedBatteryTicks(ticks); });
}

// The value is 0 when the check fails and is capped on return, so a display never gets more than
// 100.
uint32_t CMVeskServices::GetBatteryUsedPercent(uint16_t& percent)
{
    percent = 0;
    return Checked([&] {
        uint16_t value = 0;
        uint32_t result = m_device->GetPercentBatteryUsed(value);
        percent = CapPercent(value);
        return result;
    });
}

uint32_t CMVeskServices::GetTotalLogMemory(uint32_t& bytes)
{
    return Checked([&] { return m_device->GetTotalLogMemory(bytes); });
}

uint32_t CMVeskServices::GetUsedLogMemory(uint32_t& bytes)
{
    return Checked([&] { return m_device->GetUsedLogMemory(bytes); });
}

// Same treatment as the battery percentage: 0 to start with, then at most 100.
uint32_t CMVeskServices::GetMemoryUsedPercent(uint16_t& percent)
{
    percent = 0;
    return Checked([&] {
        uint16_t value = 0;
        uint32_t result = m_device->GetPercentMemoryUsed(value);
        percent = CapPercent(value);
        return result;
    });
}

// The answer to an address change can be lost after the instrument has moved. For a change from 3
// to 9 that reports a failure, the code looks at 9 and then at 3; an answer at 9 makes the result
// 0 and 9 the address of the connection.
uint32_t CMVeskServices::SetDeviceAddress(uint16_t address)
{
    return Checked([&] {
        m_lineChangeOutcome = LineChangeOutcome::NotLooked;
        uint32_t result = m_device->SetDeviceAddress(address);
        CConnectionParams changed = m_connection;
        changed.deviceAddress = address;
        // No register check is passed: an answer at the new address counts as proof.
        // kMbInvalidDeviceAddress is returned without a search.
        if (result != 0 && result != kMbInvalidDeviceAddress && FoundAtChangedConnection(result, changed)) {
            result = 0;
        }
        if (result == 0) {
            m_connection.deviceAddress = address;
        }
        return result;
    });
}

// The instrument is changed first, over the line as it is now, and this end follows. The other way
// round, the command would go out at settings the instrument does not have yet.
uint32_t CMVeskServices::ChangeCommSettings(uint32_t mode, uint32_t baudIndex, uint32_t dataBits,
                                            uint32_t parity, uint32_t stopBits)
{
    return Checked([&] {
        m_lineChangeOutcome = LineChangeOutcome::NotLooked;
        uint32_t result =
            m_device->SetCommSettings(mode, baudIndex + kBaudIndexOffset, dataBits, parity, stopBits);
        // A search makes sense just when the write went out; otherwise the instrument cannot have
        // changed.
        if (result != 0 && m_device->CommSettingsWriteSent()) {
            CConnectionParams changed = m_connection;
            changed.transmissionModeIndex = mode;
            changed.baudIndex = baudIndex;
            changed.dataBitsIndex = dataBits;
            changed.parityIndex = parity;
            changed.stopBitsIndex = stopBits;
            // Its communication register confirms the settings: a line that ignores them answers at any.
            const auto holds = [&]() -> std::optional<bool> {
                bool held = false;
                // An unreadable register gives an empty value, not false. False sends the search
                // on to the former settings, while empty ends that look without a finding.
                if (m_device->HoldsCommSettings(mode, baudIndex + kBaudIndexOffset, dataBits, parity,
                                                stopBits, held) != 0) {
                    return std::nullopt;
                }
                return held;
            };
            if (FoundAtChangedConnection(result, changed, holds)) {
                // This end already talks at the changed settings.
                m_device->NoteCommSettings(mode, baudIndex + kBaudIndexOffset, dataBits, parity, stopBits);
                return 0u;
            }
        }
        if (result != 0) {
            return result;
        }
        // Reached when the instrument accepted the change. Mode and port settings are recorded
        // separately, each after its own step succeeded, so m_connection follows what this end
        // really uses.
        result = m_channel->SetTransmissionMode(mode);
        if (result != 0) {
            return result;
        }
        m_connection.transmissionModeIndex = mode;
        TWTools::CSerialComm* serial = m_transport ? m_transport->AsSerial() : nullptr;
        // A connection without a serial port has nothing more to set, so the change ends here.
        if (!serial) {
            return result;
        }
        result = serial->SetPortConfiguration(baudIndex + kBaudIndexOffset, dataBits, parity, stopBits);
        if (result == 0) {
            m_connection.baudIndex = baudIndex;
            m_connection.dataBitsIndex = dataBits;
            m_connection.parityIndex = parity;
            m_connection.stopBitsIndex = stopBits;
        }
        return result;
    });
}

// The device delivers 16 bits; the caller's value is set just on success. GetEosTimeout works the
// same way.
uint32_t CMVeskServices::GetEomTimeout(uint32_t& value)
{
    return Checked([&] {
        uint16_t eom = 0;
        uint32_t result = m_device->GetEom(eom);
        if (result == 0) {
            value = eom;
        }
        return result;
    });
}

uint32_t CMVeskServices::SetEomTimeout(uint32_t value)
{
    return Checked([&] { return m_device->SetEom(static_cast<uint16_t>(value)); });
}

uint32_t CMVeskServices::GetEosTimeout(uint32_t& value)
{
    return Checked([&] {
        uint16_t eos = 0;
        uint32_t result = m_device->GetEos(eos);
        if (result == 0) {
            value = eos;
        }
        return result;
    });
}

uint32_t CMVeskServices::SetEosTimeout(uint32_t value)
{
    return Checked([&] { return m_device->SetEos(static_cast<uint16_t>(value)); });
}

uint32_t CMVeskServices::GetMaxBaudRateId(uint16_t& baudIndex)
{
    return Checked([&] {
        // A failed read leaves 19200, the rate every instrument speaks.
        uint32_t baudId = 6;
        uint32_t result = m_device->GetMaxBaudRateId(baudId);
        // Runs after a failure as well: the preset id 6 less the offset 5 gives index 1, so the
        // caller has a usable index beside the failure code.
        baudIndex = static_cast<uint16_t>(baudId - kBaudIndexOffset);
        return result;
    });
}

uint32_t CMVeskServices::GetGoodMessageCount(uint32_t& count)
{
    return Checked([&] { return m_device->GetGoodMessageCount(count); });
}

// Widens the 16-bit device counter for the caller and leaves count alone on failure, as
// GetExceptionMessageCount does.
uint32_t CMVeskServices::GetBadMessageCount(uint32_t& count)
{
    return Checked([&] {
        uint16_t value = 0;
        uint32_t result = m_device->GetBadMessageCount(value);
        if (result == 0) {
            count = value;
        }
        return result;
    });
}

uint32_t CMVeskServices::GetExceptionMessageCount(uint32_t& count)
{
    return Checked([&] {
        uint16_t value = 0;
        uint32_t result = m_device->GetExceptionMessageCount(value);
        if (result == 0) {
            count = value;
        }
        return result;
    });
}

uint32_t CMVeskServices::ClearMessageCounters()
{
    return Checked([&] { return m_device->ClearMessageCounters(); });
}

uint32_t CMVeskServices::SynchronizeDeviceTime()
{
    return Checked([&] { return m_device->SetDeviceTimeWithNote(false); });
}

// Folds a failed read into false. Callers that must tell a cleared reminder from a failure use
// GetLevelReferenceReminder.
bool CMVeskServices::GetSoftwareBit()
{
    bool enabled = false;
    return GetLevelReferenceReminder(enabled) == 0 && enabled;
}

uint32_t CMVeskServices::GetLevelReferenceReminder(bool& set)
{
    return Checked([&] { return m_device->GetSoftwareRegisterBit(kLevelReminderBit, set); });
}

// Reads the whole register from the instrument and picks out bit 31, so 0x80000001 gives true and
// 0x00000001 gives false. Any failure leaves set at false.
uint32_t CMVeskServices::ReadLevelReferenceReminderFromInstrument(bool& set)
{
    set = false;
    return Checked([&] {
        uint32_t software = 0;
        const uint32_t result = m_device->ReadSoftwareRegisterFromInstrument(software);
        // The unsigned 1u keeps the shift to bit 31 away from the sign bit of an int.
        set = result == 0 && (software & (1u << kLevelReminderBit)) != 0;
        return result;
    });
}

uint32_t CMVeskServices::ClearLevelReferenceReminder()
{
    return Checked([&] { return m_device->SetSoftwareRegisterBit(kLevelReminderBit, false); });
}

uint32_t CMVeskServices::SetLevelReferenceReminder()
{
    return Checked([&] { return m_device->SetSoftwareRegisterBit(kLevelReminderBit, true); });
}

// The device's argument says "disabled": 0 switches the output on, 1 off.
uint32_t CMVeskServices::EnableAnalogOutput()
{
    return Checked([&] { return m_device->EnableAnalogOutput(0); });
}

uint32_t CMVeskServices::DisableAnalogOutput()
{
    return Checked([&] { return m_device->EnableAnalogOutput(1); });
}

// Sets state to 0 before the check, so after a failure 0 does not mean that the output is on; test
// the result first.
uint32_t CMVeskServices::GetAnalogOutputState(uint32_t& state)
{
    state = 0;
    return Checked([&] { return m_device->GetAnalogOutputState(state); });
}

uint32_t CMVeskServices::GetAnalogParameterNumber(uint16_t& sensorNumber, uint16_t& parameterNumber)
{
    return Checked([&] { return m_device->GetAnalogParameter(sensorNumber, parameterNumber); });
}

// Sensor number first, then parameter number. Both have the same type, so a swapped pair compiles
// without complaint.
uint32_t CMVeskServices::SetAnalogParameterNumber(uint16_t sensorNumber, uint16_t parameterNumber)
{
    return Checked([&] { return m_device->SetAnalogParameter(sensorNumber, parameterNumber); });
}

uint32_t CMVeskServices::GetAnalogScaling(float& fullScale, float& zeroScale)
{
    return Checked([&] { return m_device->GetAnalogScaling(fullScale, zeroScale); });
}

// Takes full scale before zero scale, the same order as the read above it and as the device call.
uint32_t CMVeskServices::SetAnalogScaling(float fullScale, float zeroScale)
{
    return Checked([&] { return m_device->SetAnalogScaling(fullScale, zeroScale); });
}

uint32_t CMVeskServices::HoldAnalogZeroScale()
{
    return Checked([&] { return m_device->HoldAnalogZeroScale(); });
}

uint32_t CMVeskServices::HoldAnalogFullScale()
{
    return Checked([&] { return m_device->HoldAnalogFullScale(); });
}

uint32_t CMVeskServices::ClearAnalogHold()
{
    return Checked([&] { return m_device->ClearAnalogHold(); });
}
