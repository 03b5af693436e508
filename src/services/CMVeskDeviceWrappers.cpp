// Wrappers of the connection, identity, communication, clock, status and log operations.

#include "services/CMVeskWrappers.h"

#include "foundation/IMessageSink.h"
#include "modbus/ModbusResultCodes.h"
#include "services/ServiceTextIds.h"
#include "sitedb/CLocation.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"

namespace {


} // namespace

// Picks the text for a failed call: the first entry of rule.special whose code matches wins, and
// rule.textId stands for all other codes. A text id of 0 means no box, which is how a rule keeps a
// failure between the wrapper and its caller.
void CMVesk::ReportFailure(const WrapperRule& rule, uint32_t code)
{
    uint32_t textId = rule.textId;
    for (const SpecialText& special : rule.special) {
        if (special.code == code) {
            textId = special.textId;
            break;
        }
    }
    if (textId != 0) {
        ReportError(LoadMessageText(textId), code, kMessageBoxIconError, true);
    }
}

// Connection, identity and communication settings ------------------------------------------------------

uint32_t CMVesk::SetTransmissionDelay(uint32_t ms)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SetTransmissionDelay(ms); });
}

// The search and reset run on a port and channel of their own, without a connected instrument.
uint32_t CMVesk::SearchForDevice(uint16_t serialPort, CConnectionParams& found)
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SearchForDevice(serialPort, found); });
}

uint32_t CMVesk::ResetAllDeviceComm(uint16_t serialPort)
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ResetAllDeviceComm(serialPort); });
}

uint32_t CMVesk::GetSearchProgress(uint32_t& total, uint32_t& count)
{
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetSearchProgress(total, count); });
}

uint32_t CMVesk::CancelSearch()
{
    // CancelSearch gives no code to pass on, so the lambda returns 0 itself. It is written 0u so
    // that the lambda's type is unsigned like that of the other calls.
    return Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    s.CancelSearch();
                    return 0u;
                });
}

// Reads the identity record and keeps it in m_slaveId for later use. A failed reading leaves the
// former record in place. With reportFailure false the text id becomes 0, so the failure shows no
// box and only the code tells of it.
uint32_t CMVesk::ReadSlaveId(bool reportFailure)
{
    return Wrap(
        {.needsReady = false, .textId = reportFailure ? 575u : 0u, .exceptionCode = kFacadeUnexpected},
        [&](CMVeskServices& s) {
            // The record is read into a local first, so m_identityLock is held for the copy alone
            // and not while the instrument is being asked.
            TWSlaveIdRecord_s slaveId;
            uint32_t result = s.ReadSlaveId(slaveId);
            if (!FacadeFailed(result)) {
                std::lock_guard lock(m_identityLock);
                m_slaveId = slaveId;
            }
            return result;
        });
}

// Returns 0 when the reading failed, 2 when the run indicator says the application is running and
// 1 for any other indicator. The indicator is looked at only after a successful reading, as the
// stored record would otherwise be an old one.
int CMVesk::RefreshSlaveId()
{
    if (FacadeFailed(ReadSlaveId())) {
        return 0;
    }
    return SlaveId().runIndicator == TWSlaveIdRecord_s::kApplicationRunning ? 2 : 1;
}

uint32_t CMVesk::GetSerialConfiguration(uint16_t& mode, uint16_t& baudIndex, uint16_t& dataBits,
                                        uint16_t& parity, uint16_t& stopBits)
{
    return Wrap({.textId = 864, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        return s.GetSerialConfiguration(mode, baudIndex, dataBits, parity, stopBits);
    });
}

uint32_t CMVesk::ChangeCommSettings(uint32_t mode, uint32_t baudIndex, uint32_t dataBits, uint32_t parity,
                                    uint32_t stopBits)
{
    // This rule carries the texts for ReportLineChangeFailure, while the rule given to Wrap below
    // has none, so that one failure does not raise two boxes. Both must name the same
    // exceptionCode: ReportLineChangeFailure compares the code with it to recognise an exception
    // inside the wrapper.
    const WrapperRule rule{.textId = 521,
                           .outcome = Outcome::ZeroOrCode,
                           .exceptionCode = kFacadeUnexpected,
                           .special = {{kServiceConfigureSerialPortFailed, 520}}};
    return ReportLineChangeFailure(
        rule,
        Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
            uint32_t result = s.ChangeCommSettings(mode, baudIndex, dataBits, parity, stopBits);
            // The stored connection follows the instrument only after a successful change. After a
            // failure it keeps the former settings, and all five fields change under one lock so
            // that no reader holding it sees a mixture.
            if (!FacadeFailed(result)) {
                std::lock_guard lock(m_identityLock);
                m_currentConnection.transmissionModeIndex = mode;
                m_currentConnection.baudIndex = baudIndex;
                m_currentConnection.dataBitsIndex = dataBits;
                m_currentConnection.parityIndex = parity;
                m_currentConnection.stopBitsIndex = stopBits;
            }
            return result;
        }));
}

uint32_t CMVesk::SetDeviceAddress(uint16_t address)
{
    // Works as ChangeCommSettings does: Wrap gets a rule without a text, and the rule with text
    // 523 goes to ReportLineChangeFailure, which shows the one box.
    return ReportLineChangeFailure(
        {.textId = 523, .outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
        Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
            uint32_t result = s.SetDeviceAddress(address);
            if (!FacadeFailed(result)) {
                std::lock_guard lock(m_identityLock);
                m_currentConnection.deviceAddress = address;
            }
            return result;
        }));
}

// Shows the box for a failed change of line settings and returns the code unchanged on every path.
// It must run after the change, since it asks the services how that change ended. What is known of
// the instrument's settings decides between the plain failure text and one with an added sentence.
uint32_t CMVesk::ReportLineChangeFailure(const WrapperRule& rule, uint32_t code)
{
    // Codes of the wrapper itself (not ready, an exception inside) had no box before either.
    if (!FacadeFailed(code) || code == kServiceInvalidDeviceType || code == rule.exceptionCode) {
        return code;
    }
    const char16_t* notTaken =
        u"The instrument still answers at its former settings: it has not taken the new ones.";
    // A refusal is an answer at the former settings.
    const char16_t* where = IsExceptionAnswerCode(code) ? notTaken : nullptr;
    // The outcome found on the line overrides the guess made from the code. A refusal with outcome
    // Unknown therefore shows the "unknown" sentence, while a refusal with NotLooked keeps the
    // "not taken" one. Any other failure with NotLooked leaves where null.
    switch (m_services->GetLineChangeOutcome()) {
    case CMVeskServices::LineChangeOutcome::NotTaken:
        where = notTaken;
        break;
    case CMVeskServices::LineChangeOutcome::Unknown:
        where = u"The instrument answers neither at the new settings nor at the former ones: which settings "
                u"it now has is unknown.";
        break;
    case CMVeskServices::LineChangeOutcome::NotLooked:
        break;
    }
    // Nothing is known of the settings, so the ordinary report is enough. Only this path looks at
    // rule.special: a serial port failure shows 520 here, while the box below uses rule.textId
    // whatever the code.
    if (!where) {
        ReportFailure(rule, code);
        return code;
    }
    // Not quiet: a lost answer leaves the instrument at settings the user must know of.
    ReportError(LoadMessageText(rule.textId), code, kMessageBoxIconError, false, ProgramText(where));
    return code;
}

uint32_t CMVesk::GetEomTimeout(uint32_t& value)
{
    return Wrap({.textId = 512, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.GetEomTimeout(value); });
}

uint32_t CMVesk::SetEomTimeout(uint32_t value)
{
    // The Wrap rule has no text because ReportTimeoutFailure shows the box. Its exceptionCode has
    // to stay kFacadeUnexpected, the constant which that method tests to let an exception inside
    // the wrapper pass without a box.
    return ReportTimeoutFailure(
        514, u"The instrument's end-of-message time-out is %1 ms: it has not taken the new one.",
        Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
             [&](CMVeskServices& s) { return s.SetEomTimeout(value); }));
}

// Shows the box for a failed time-out write, adding what the instrument now holds when that is
// known. heldForm must contain %1, the place of the value read back. Success, not ready and an
// exception inside return their own code. Every failure shown in a box returns
// kServiceUnknownError instead, so the real code is seen only in the box.
uint32_t CMVesk::ReportTimeoutFailure(uint32_t textId, const char16_t* heldForm, uint32_t code)
{
    if (!FacadeFailed(code) || code == kServiceInvalidDeviceType || code == kFacadeUnexpected) {
        return code;
    }
    // The shared pointer keeps the device object alive while its last read-back is copied. Without
    // a device a default record is used.
    const std::shared_ptr<TWSystem::CDeviceComm> device = m_services->GetDevice();
    const TWSystem::CDeviceComm::TimeoutReadBack readBack =
        device ? device->LastTimeoutReadBack() : TWSystem::CDeviceComm::TimeoutReadBack{};
    // Not quiet: a write whose answer was lost leaves a value the user must know of. An instrument
    // that refused the write (an exception answer) keeps what it had, as the code says.
    const bool refused = IsExceptionAnswerCode(code);
    CWideString held;
    // The order matters. A value that was read back is the best evidence and is shown even after a
    // refusal; a refusal comes next, and a read-back that failed comes last. With none of these
    // held stays empty and the box has no added sentence.
    if (readBack.made && readBack.read == 0) {
        held = ProgramText(heldForm);
        // The number is put in after ProgramText has given the text, so whatever text it gives
        // must still contain %1. With 300 read back, the sentence says 300 ms.
        held.Replace(u"%1", CWideString(u"%u", static_cast<unsigned>(readBack.held)).GetBuffer());
    } else if (refused) {
        held = ProgramText(u"The instrument refused the new time-out: it keeps the one it had.");
    } else if (readBack.made) {
        held = ProgramText(u"The value could not be read back from the instrument: whether it took the new "
                           u"one is unknown.");
    }
    ReportError(LoadMessageText(textId), code, kMessageBoxIconError, false, held);
    // The caller is told only that the write failed; the box above has already given the details.
    return kServiceUnknownError;
}

uint32_t CMVesk::GetEosTimeout(uint32_t& value)
{
    return Wrap({.textId = 516, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.GetEosTimeout(value); });
}

uint32_t CMVesk::SetEosTimeout(uint32_t value)
{
    // Same path as SetEomTimeout, with its own text and form; the two conditions on the Wrap rule
    // hold here too.
    return ReportTimeoutFailure(
        518, u"The instrument's end-of-session time-out is %1 ms: it has not taken the new one.",
        Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
             [&](CMVeskServices& s) { return s.SetEosTimeout(value); }));
}

// Device information, clock and status ------------------------------------------------------------------

CWideString CMVesk::GetDeviceName()
{
    CWideString name = u"";
    uint32_t result = Wrap({.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                           [&](CMVeskServices& s) { return s.GetDeviceName(name); });
    // A failure gives an empty name even if the call had already put something into it. The caller
    // cannot tell this from a name that is really empty; ReadDeviceNameFromInstrument returns the
    // code for those who need it.
    return FacadeFailed(result) ? CWideString(u"") : name;
}

uint32_t CMVesk::SetDeviceName(const CWideString& name)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.SetDeviceName(name); });
}

uint32_t CMVesk::ReadDeviceNameFromInstrument(CWideString& name)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ReadDeviceNameFromInstrument(name); });
}

bool CMVesk::GetDeviceTime(SYSTEMTIME& utc)
{
    uint32_t result =
        Wrap({.needsReady = false, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
             [&](CMVeskServices& s) { return s.GetDeviceTime(utc); });
    // Stricter than the FacadeFailed test used elsewhere: any code other than 0 gives false. The
    // caller should use utc only after true.
    return result == 0;
}

uint32_t CMVesk::SetDeviceTime(const COleDateTime& time)
{
    // The caller's one box says the failure with its code and what the clock now reads.
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.SetDeviceTime(time); });
}

uint32_t CMVesk::ReadDeviceTimeFromInstrument(SYSTEMTIME& utc)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ReadDeviceTimeFromInstrument(utc); });
}

uint32_t CMVesk::SynchronizeDeviceTime()
{
    // The caller's one box says the failure with its code and what the clock now reads.
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.SynchronizeDeviceTime(); });
}

uint32_t CMVesk::GetDeviceStatus(bool& statusBit9)
{
    // The mask of bit 9, counted from 0: 1 << 9 is 0x200. A status of 0x0200 sets the flag, one of
    // 0x0100 does not.
    constexpr uint32_t kStatusBit9 = 0x200;
    // Cleared before the call, so that the flag is defined even when Wrap never gets to run the
    // lambda. False after a failure says nothing about the bit; the returned code has to be looked
    // at first.
    statusBit9 = false;
    return Wrap({.textId = 386, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    uint32_t status = 0;
                    uint32_t result = s.GetDeviceStatus(status);
                    if (!FacadeFailed(result)) {
                        statusBit9 = (status & kStatusBit9) != 0;
                    }
                    return result;
                });
}

uint32_t CMVesk::ClearDeviceStatus()
{
    return Wrap({.textId = 573, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.ClearDeviceStatus(); });
}

uint32_t CMVesk::GetMaxLogs(uint16_t& maxLogs)
{
    return Wrap({.textId = 396, .outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.GetMaxLogs(maxLogs); });
}

namespace {

// Fills the four values the callers have and leaves every other member of CLocation as its
// constructor set it.
CLocation SiteOf(const CWideString& name, double latitude, double longitude, double elevation)
{
    CLocation site;
    site.name = name;
    site.latitude = latitude;
    site.longitude = longitude;
    site.elevation = elevation;
    return site;
}

} // namespace

uint32_t CMVesk::SetSiteInfo(const CWideString& name, double latitude, double longitude, double elevation)
{
    return Wrap(
        {.textId = 381, .outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
        [&](CMVeskServices& s) { return s.SetSiteInfo(SiteOf(name, latitude, longitude, elevation)); });
}

// Makes the same service call as SetSiteInfo but names no text, so the caller has to report the
// failure itself. A change to how the site is written belongs in both.
uint32_t CMVesk::WriteSiteInfo(const CWideString& name, double latitude, double longitude, double elevation)
{
    return Wrap(
        {.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
        [&](CMVeskServices& s) { return s.SetSiteInfo(SiteOf(name, latitude, longitude, elevation)); });
}

uint32_t CMVesk::ReadSiteFromInstrument(CLocation& site)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ReadSiteFromInstrument(site); });
}

uint32_t CMVesk::SetDeviceOnline()
{
    return Wrap({.textId = 451, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SetDeviceOnline(); });
}

uint32_t CMVesk::SetDeviceOffline()
{
    return Wrap({.textId = 453, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SetDeviceOffline(); });
}

// The whole work is the CheckConnected call, and the argument is handed on to it in spite of its
// name. Not connected shows text 537, a communication object that could not be created 538, and
// any other reported failure 539.
uint32_t CMVesk::PutDeviceBackOnline(uint32_t unused)
{
    return Wrap({.textId = 539,
                 .exceptionCode = kFacadeUnexpected,
                 .special = {{kServiceDeviceNotConnected, 537}, {kServiceCreateCommObjectFailed, 538}}},
                [&](CMVeskServices& s) { return s.CheckConnected(unused); });
}

bool CMVesk::GetSoftwareBit()
{
    try {
        // The readiness test comes first, and && keeps m_services untouched when it fails. This
        // method does not use Wrap, so it shows no box, and false can mean not ready, an exception
        // or a bit that is off.
        return IsDeviceReady() && m_services->GetSoftwareBit();
    } catch (...) {
        return false;
    }
}

uint32_t CMVesk::ClearLevelReferenceReminder()
{
    return Wrap({.textId = 556, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.ClearLevelReferenceReminder(); });
}

// Data logs ------------------------------------------------------------------------------------------------

bool CMVesk::IsLogActive()
{
    // A suspended log counts as active just like a running one: status 12 or 13 gives true, any
    // other value false.
    constexpr uint16_t kRunning = 12;
    constexpr uint16_t kSuspended = 13;
    uint16_t status = 0;
    uint32_t result = Wrap({.outcome = Outcome::PassCode, .exceptionCode = kServiceUnknownError},
                           [&](CMVeskServices& s) { return s.GetActiveLogStatus(status); });
    // A failed reading also gives false, so false does not prove that the instrument has no active
    // log.
    return !FacadeFailed(result) && (status == kRunning || status == kSuspended);
}

uint32_t CMVesk::GetActiveLogFileNumber(uint16_t* fileNumber)
{
    // Checked before Wrap because the lambda dereferences the pointer.
    if (!fileNumber) {
        return kServiceInvalidParameter;
    }
    // Only the not-connected code has a text here. The other failures need none, as most of them
    // are turned into file number 0 below.
    uint32_t result = Wrap({.outcome = Outcome::ZeroOrCode,
                            .exceptionCode = kFacadeUnexpected,
                            .special = {{kServiceDeviceNotConnected, kTextDeviceNotConnected}}},
                           [&](CMVeskServices& s) { return s.GetActiveLogFileNumber(*fileNumber); });
    // Three failures go back as they are: not connected, not ready and an exception inside the
    // wrapper. In every other case of failure the method returns 0, success, so callers must look
    // at the file number as well: 0 means no active log.
    if (FacadeFailed(result) && result != kServiceDeviceNotConnected && result != kServiceInvalidDeviceType &&
        result != kFacadeUnexpected) {
        // An instrument without an active log answers with an exception: file number 0.
        *fileNumber = 0;
        return 0;
    }
    return result;
}

uint32_t CMVesk::ReadLogDirectory(CDynArray<TWDirectoryRecord_s>& records, bool useCache, bool reportFailure)
{
    // Both branches make the same service call with the same outcome and exception code. They
    // differ only in the texts, so a change to the call has to be made twice.
    if (!reportFailure) {
        return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                    [&](CMVeskServices& s) { return s.ReadLogDirectory(records, useCache); });
    }
    return Wrap({.textId = 398,
                 .outcome = Outcome::ZeroOrCode,
                 .exceptionCode = kServiceUnknownError,
                 .special = {{kServiceDeviceNotConnected, kTextDeviceNotConnected}}},
                [&](CMVeskServices& s) { return s.ReadLogDirectory(records, useCache); });
}

uint32_t CMVesk::CheckNewLogAllowed(uint16_t& newLogNumber)
{
    // Each known reason for refusing a new log has its own text: kServiceMaxLog, for example,
    // shows 507. A failure not listed falls back to 509.
    return Wrap({.textId = 509,
                 .outcome = Outcome::ZeroOrCode,
                 .exceptionCode = kFacadeUnexpected,
                 .special = {{kServiceDeviceNotConnected, kTextDeviceNotConnected},
                             {kServiceRunningPending, 506},
                             {kServiceMaxLog, 507},
                             {kServiceLogTypeNotSupported, 508}}},
                [&](CMVeskServices& s) { return s.CheckNewLogAllowed(newLogNumber); });
}

uint32_t CMVesk::SaveLevelConfiguration(const CLevelConfigurationData_s& level)
{
    // Part of the set-up may be written already: the caller's one box says the failure and what the
    // instrument now holds.
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.SaveLevelConfiguration(level); });
}

bool CMVesk::LineFellSilent()
{
    try {
        // The local shared pointer keeps the channel alive during the question. Missing services,
        // no channel or an exception all give false, so false means only that no silence is known
        // of.
        const std::shared_ptr<CModbusComm> channel = m_services ? m_services->GetChannel() : nullptr;
        return channel && channel->LineFellSilent();
    } catch (...) {
        return false;
    }
}

SetupWrites_s CMVesk::LastSetupWrites()
{
    try {
        // Without services, or after an exception, the caller gets a default record and no sign
        // that it is one.
        return m_services ? m_services->LastSetupWrites() : SetupWrites_s{};
    } catch (...) {
        return SetupWrites_s{};
    }
}

// Takes the set-up that was written as input and fills held with the answer. No text is named,
// which leaves the reporting to the caller as with SaveLevelConfiguration.
uint32_t CMVesk::ReadHeldLevelConfiguration(const CLevelConfigurationData_s& written, CLevelConfigurationData_s& held)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ReadHeldLevelConfiguration(written, held); });
}

// Passes on to CancelTransfer. Unlike CancelSearch it does not switch needsReady off, and it
// returns the service's own result to Wrap, with text 589 for a failure.
uint32_t CMVesk::CancelDownload()
{
    return Wrap({.textId = 589, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.CancelTransfer(); });
}
