// Wrappers of the log commands, log set-ups, downloads, firmware update and SDI-12 set-up, and the
// log-file operations that run under the program's log-file lock.

#include "services/CMVeskWrappers.h"

#include "device/DeviceModels.h"
#include "device/DeviceRecords.h"
#include "families/ISensor_Interface.h"
#include "foundation/IMessageSink.h"
#include "modbus/ModbusResultCodes.h"
#include "services/IViewNotifier.h"
#include "services/ServiceTextIds.h"
#include "sitedb/CLocation.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/LogFileLock.h"
#include "sitedb/MessageTexts.h"
#include "texts/ProgramTexts.h"
#include "transport/TransportResultCodes.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Ids of message texts. Most are turned into words by LoadMessageText; the stop question goes
// straight to MessageBoxFormat, and some serve as the text id of a Wrap call.
constexpr uint32_t kTextInternalError = 175;
constexpr uint32_t kTextDeleteTempFile = 455;
constexpr uint32_t kTextReadLogConfiguration = 456;
constexpr uint32_t kTextStopLogQuestion = 472;
constexpr uint32_t kTextCouldNotSaveLog = 462;
constexpr uint32_t kTextSetSiteName = 381;
constexpr uint32_t kTextReadLogStatus = 485;
constexpr uint32_t kTextDeviceUpdateFailed = 136;
constexpr uint32_t kTextConfigurationFromFile = 361;
constexpr uint32_t kTextNoSdi12 = 591;
constexpr uint32_t kTextSdi12Count = 592;
constexpr uint32_t kTextSdi12Information = 593;
constexpr uint32_t kTextEmptyDataSection = 499;
constexpr uint32_t kTextUnableToExport = 500;
constexpr uint32_t kTextExportException = 502;
constexpr uint32_t kTextExportCodeLine = 740;

// Log states as the instrument reports them. StopLog tests the span from kStatusReady to
// kStatusSuspended as a range, so the numeric order matters and not just the single values.
constexpr uint16_t kStatusReady = 10;
constexpr uint16_t kStatusSuspended = 13;
constexpr uint16_t kStatusRunning = 12;
// A deleted log keeps its directory entry until the memory is reused.
constexpr uint16_t kStatusDeleted = 15;
// WriteLogConfiguration returns failures and log states through the same int. These two are
// negative so that they cannot be mistaken for a state, which is 0 or above.
constexpr int kWriteNotReady = -99;
constexpr int kWriteFailed = -1;
// ExportLogFile looks for this code among the results that FacadeFailed does not count as
// failures, and returns it unchanged so that its caller can tell an empty export from a full one.
constexpr uint32_t kDataSectionEmpty = 0x01020082;

// Modbus exception answers of the instrument to a log set-up write, by exception code.
constexpr uint32_t kExceptionFacilityMask = 0x1FFF0000;
// The mask drops the top three bits and the low sixteen, so the comparison holds whatever severity
// bits the code carries. For 0x810100A1 the masked value is 0x01010000, which matches, and the low
// half 0xA1 is the exception code.
constexpr uint32_t kExceptionFacility = 0x01010000;
struct ExceptionText
{
    // Compared with the low 16 bits of the result code.
    uint16_t exception;
    uint32_t textId;
};
// Searched from the top by WriteFailureText. An exception code without a row here is no error: it
// falls through to the general text that the log could not be saved.
constexpr ExceptionText kWriteExceptionTexts[] = {
    {0xa0, 458}, // read-only during logging
    {0xa1, 459}, // memory full
    {0xa2, 460}, // directory full
    {0xa3, 461}, // not all logs have the right status
};

// Picks the text for a failed set-up write. Exact service codes are tested first, then the
// exception table, then the general text, so every code yields some text. WriteLogConfiguration
// and ProgramLogSetup share it and so word the same failure alike.
uint32_t WriteFailureText(uint32_t code)
{
    if (code == kServiceDeviceNotConnected) {
        return kTextDeviceNotConnected;
    }
    if (code == kServiceCreateCommObjectFailed) {
        return kTextInternalError;
    }
    if (code == kServiceDeleteTempFileFailed) {
        return kTextDeleteTempFile;
    }
    // Only codes of the exception facility are looked up. Without this test a code of another
    // facility that happened to end in 0xA1 would be told as "memory full".
    if ((code & kExceptionFacilityMask) == kExceptionFacility) {
        for (const ExceptionText& row : kWriteExceptionTexts) {
            if (row.exception == (code & 0xFFFF)) {
                return row.textId;
            }
        }
    }
    return kTextCouldNotSaveLog;
}

// Asks the views, through the notifier, for the wait cursor for the life of the guard (the services
// know no cursor themselves).
class NotifiedWaitCursor
{
public:
    NotifiedWaitCursor() { Set(true); }
    ~NotifiedWaitCursor() { Set(false); }
    // Copying is barred because the destructor of a copy would switch the wait cursor off while
    // the first guard still needs it.
    NotifiedWaitCursor(const NotifiedWaitCursor&) = delete;
    NotifiedWaitCursor& operator=(const NotifiedWaitCursor&) = delete;
    // A box shown meanwhile may have reset it.
    void Restore() { Set(true); }

private:
    static void Set(bool on)
    {
        // The notifier is fetched anew at each call and may be null. Without one the guard does
        // nothing, so the services also run with no view attached.
        if (IViewNotifier* notifier = GetViewNotifier()) {
            notifier->SetWaitCursor(on);
        }
    }
};

// What the instrument was found to hold of the log after the command failed with the result.
CWideString HeldLogStateText(const TWSystem::CDeviceComm::LogCommandReadBack& readBack, uint32_t result,
                             uint32_t unclearStatus, const char16_t* unknownFollowUp)
{
    // No read-back was made, so nothing is known beyond the failure itself. The empty string adds
    // no sentence to the box.
    if (!readBack.tried) {
        return CWideString();
    }
    // The read-back failed too. A refusal is an answer and is quoted with its code; after anything
    // else it stays open whether the command was carried out.
    if (readBack.result != 0) {
        // An instrument that refused the read-back answers: its refusal is told as it gave it.
        CWideString text =
            IsExceptionAnswerCode(readBack.result)
                ? CMVesk::FailureText(
                      ProgramText(u"The instrument refused the read-back of what it now holds."),
                      readBack.result)
                : CWideString(ProgramText(u"The log's state could not be read back: whether the "
                                          u"instrument carried out the command is unknown."));
        // The follow-up is added only here, where the state is unknown, because a state that was
        // read speaks for itself. A null pointer means that the command has no follow-up.
        return unknownFollowUp ? text + u" " + ProgramText(unknownFollowUp) : text;
    }
    CWideString text(FormatTextOf(ProgramText(u"The instrument now holds the log \"%s\": %s."),
                                  readBack.record.logName.GetBuffer(),
                                  LogStateText(readBack.record.status).GetBuffer())
                         .c_str());
    // An unclearStatus of 0 means that every state speaks for itself. RestartLog passes 12: if the
    // read-back gives 12, one more sentence is added, chosen by whether the command's result was
    // an exception answer. If it gives 13, the plain state sentence is all.
    if (unclearStatus != 0 && readBack.record.status == unclearStatus) {
        // The state cannot tell, but an exception answer can: the instrument did not carry it out.
        text = text + u" " +
               (IsExceptionAnswerCode(result)
                    ? ProgramText(u"It refused the command, so it did not carry it out.")
                    : ProgramText(u"Whether it carried out the command cannot be told from that state."));
    }
    return text;
}

} // namespace

// Common path of the log commands: checks readiness, calls the given service method and, on
// failure, shows one box that joins the text of textId with what the instrument was found to hold.
// Returns 0 or the failure code. By then the user has been told, except where the device was not
// ready or an exception was thrown, which show no box here.
uint32_t CMVesk::RunLogCommand(uint16_t fileNumber, uint32_t textId,
                               uint32_t (CMVeskServices::*command)(uint16_t), uint32_t unclearStatus,
                               const char16_t* unknownFollowUp)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        // A line that falls silent ends the command and its read-back at once.
        const SilentLineStop silentLineStop(m_services->GetChannel());
        // Calls through the member pointer, so one body serves start, stop, suspend, resume,
        // restart, delete and restore.
        const uint32_t result = ((*m_services).*command)(fileNumber);
        // Codes that do not count as failures are flattened to 0, so callers may test for 0 as
        // well as with FacadeFailed.
        if (!FacadeFailed(result)) {
            return 0;
        }
        // With no connection there is no held state to tell, so this box gets the connection text
        // in place of the command's own and no read-back sentence.
        if (result == kServiceDeviceNotConnected) {
            ReportError(LoadMessageText(kTextDeviceNotConnected), result, kMessageBoxIconError, true);
            return result;
        }
        // Not quiet: a lost answer may leave the log otherwise than the code says; the box tells what
        // the instrument holds.
        ReportError(
            LoadMessageText(textId), result, kMessageBoxIconError, false,
            HeldLogStateText(m_services->LastLogCommandReadBack(), result, unclearStatus, unknownFollowUp));
        return result;
    } catch (...) {
        return kServiceUnknownError;
    }
}

// Reads the log's state ahead of a command that depends on it. 0 means that status is usable; any
// other return means that the command must not be sent. The real code appears only in the box: the
// caller gets kServiceUnknownError for every failure and just has to stop.
uint32_t CMVesk::ReadStateForLogCommand(uint16_t fileNumber, uint32_t textId, uint16_t& status,
                                        const char16_t* unknownFollowUp)
{
    uint32_t result = 0;
    try {
        // The guard lives only for the read. It is gone before a box is shown below, so it does
        // not stay in force while the user reads.
        const SilentLineStop silentLineStop(m_services->GetChannel());
        result = m_services->GetLogFileStatus(fileNumber, status);
    } catch (...) {
        return kServiceUnknownError;
    }
    if (!FacadeFailed(result)) {
        return 0;
    }
    if (result == kServiceDeviceNotConnected) {
        ReportError(LoadMessageText(kTextDeviceNotConnected), result, kMessageBoxIconError, true);
        return kServiceUnknownError;
    }
    // Not quiet: on a line that stopped answering this box is the command's only word before the
    // lost-line box.
    CWideString notSent(ProgramText(u"The log's state could not be read: the command was not sent."));
    // StopLog uses this to warn that the log may still be running, since its command was never
    // sent.
    if (unknownFollowUp) {
        notSent = notSent + u" " + ProgramText(unknownFollowUp);
    }
    ReportError(LoadMessageText(textId), result, kMessageBoxIconError, false, notSent);
    // This must come after ReportError, because counting the line as lost brings up its own box
    // and the command's message has to come first. Failures other than a read timeout do not count
    // against the line.
    if (TWTools::IsReadTimeoutCode(result)) {
        // No attempt of the read was answered: as with a heartbeat reading, the line is lost, and the
        // lost-line box follows this one at once.
        CountLostLine(GetViewNotifier());
    }
    return kServiceUnknownError;
}

uint32_t CMVesk::StartLog(uint16_t fileNumber)
{
    return RunLogCommand(fileNumber, 470, &CMVeskServices::StartLog);
}

// Stops a log in three steps: read its state, ask the user, send the command. Each step runs only
// if the one before it succeeded, so the user is never asked about a log whose state could not be
// read or does not allow a stop.
uint32_t CMVesk::StopLog(uint16_t fileNumber)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        // A stop that was not sent, or whose answer and read-back were lost, leaves a log that may go on
        // filling the memory.
        constexpr const char16_t* kMayStillRun = u"The log may still be running.";
        uint16_t status = 0;
        if (const uint32_t read = ReadStateForLogCommand(fileNumber, 473, status, kMayStillRun); read != 0) {
            return read;
        }
        // States 10 to 13 may be stopped, that is ready, running, suspended and the value between
        // them. A deleted log (15) is turned away here, before the question and without a box.
        if (status < kStatusReady || status > kStatusSuspended) {
            return kServiceInvalidStatus;
        }
        // Answering anything but Yes returns 0, the same as a completed stop. A caller that must
        // know whether the log really stopped has to read its state again.
        if (MessageBoxFormat(kMessageBoxYesNo | kMessageBoxIconQuestion, kTextStopLogQuestion) !=
            kMessageBoxIdYes) {
            return 0;
        }
        const uint32_t result = RunLogCommand(fileNumber, 473, &CMVeskServices::StopLog, 0, kMayStillRun);
        // The reminder is cleared only once the stop succeeded, since after a failed stop the log
        // may still be running. The result of clearing it becomes the result of StopLog.
        return FacadeFailed(result) ? result : ClearLevelReferenceReminder();
    } catch (...) {
        return kServiceUnknownError;
    }
}

// Only a running log can be suspended, so the state is read first. Both steps use text 475, so a
// failed read and a failed command come under the same heading.
uint32_t CMVesk::SuspendLog(uint16_t fileNumber)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    uint16_t status = 0;
    if (const uint32_t read = ReadStateForLogCommand(fileNumber, 475, status); read != 0) {
        return read;
    }
    // Any state other than 12, an already suspended log (13) included, ends here without a box and
    // without sending the command.
    if (status != kStatusRunning) {
        return kServiceInvalidStatus;
    }
    return RunLogCommand(fileNumber, 475, &CMVeskServices::SuspendLog);
}

uint32_t CMVesk::ResumeLog(uint16_t fileNumber)
{
    return RunLogCommand(fileNumber, 477, &CMVeskServices::ResumeLog);
}

uint32_t CMVesk::RestartLog(uint16_t fileNumber)
{
    // A running log restarted runs on: its state cannot tell.
    return RunLogCommand(fileNumber, 479, &CMVeskServices::RestartLog, kStatusRunning);
}

// Deletes a log and, if it was the active one, clears the level reference reminder. The state and
// the active file number are both read before the command is sent.
uint32_t CMVesk::DeleteLog(uint16_t fileNumber)
{
    if (!IsDeviceReady()) {
        return kServiceInvalidDeviceType;
    }
    try {
        NotifiedWaitCursor waitCursor;
        uint16_t status = 0;
        // The state itself is not examined. The read serves as a trial: if the instrument cannot
        // even tell the log's state, the delete is not sent.
        if (const uint32_t read = ReadStateForLogCommand(fileNumber, 481, status); read != 0) {
            return read;
        }
        uint16_t active = 0;
        // This has to be asked before the delete, as afterwards the instrument may no longer name
        // this log as active. If the question fails, the log counts as not active and the reminder
        // stays.
        const bool deletingActive =
            !FacadeFailed(m_services->GetActiveLogFileNumber(active)) && active == fileNumber;
        waitCursor.Restore();
        const uint32_t result = RunLogCommand(fileNumber, 481, &CMVeskServices::DeleteLog);
        if (FacadeFailed(result)) {
            return result;
        }
        // Reached only after a successful delete. The result of clearing is dropped, so the delete
        // still returns 0, whereas StopLog passes that result on.
        if (deletingActive) {
            ClearLevelReferenceReminder();
        }
        return 0;
    } catch (...) {
        return kServiceUnknownError;
    }
}

uint32_t CMVesk::RestoreLog(uint16_t fileNumber)
{
    return RunLogCommand(fileNumber, 483, &CMVeskServices::RestoreLog);
}

// Reads the state for callers outside a log command. A missing connection gets its own text in
// place of text 485. The commands use ReadStateForLogCommand instead, whose box also says that the
// command was not sent.
uint32_t CMVesk::GetLogFileStatus(uint16_t fileNumber, uint16_t& status)
{
    return Wrap({.textId = 485,
                 .outcome = Outcome::ZeroOrCode,
                 .exceptionCode = kServiceUnknownError,
                 .special = {{kServiceDeviceNotConnected, kTextDeviceNotConnected}}},
                [&](CMVeskServices& s) { return s.GetLogFileStatus(fileNumber, status); });
}

uint32_t CMVesk::GetSupportedLogTypes(CDynArray<SupportedFileType_s>& types)
{
    return Wrap({.textId = 505, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.GetSupportedLogTypes(types); });
}

// Reads the list from the services at each call and searches it. A failed read gives false, so
// false does not prove that the instrument lacks the type.
bool CMVesk::IsLogTypeSupported(uint16_t logType)
{
    CDynArray<SupportedFileType_s> types;
    if (FacadeFailed(GetSupportedLogTypes(types))) {
        return false;
    }
    for (uint32_t i = 0; i < types.GetCount(); ++i) {
        if (types[i].logType == logType) {
            return true;
        }
    }
    return false;
}

// Read inside other operations (a set-up write), so a failure shows no box of its own.
bool CMVesk::SupportedTypesSource::ReadSupportedFileTypes(CDynArray<SupportedFileType_s>& fileTypes)
{
    try {
        // Readiness is tested first, and the short circuit keeps the services from being called
        // when it fails. The services are called directly, past the wrapper of the same purpose,
        // because that one has a failure text.
        return m_facade.IsDeviceReady() &&
               !FacadeFailed(m_facade.m_services->GetSupportedLogTypes(fileTypes));
    } catch (...) {
        return false;
    }
}

// Three codes get texts of their own in place of the general one. The code for an undeleted
// temporary file is turned into 0 only after Wrap has returned it, so callers can use the record
// whenever they get 0.
uint32_t CMVesk::GetLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record)
{
    uint32_t result = Wrap({.textId = kTextReadLogConfiguration,
                            .outcome = Outcome::ZeroOrCode,
                            .exceptionCode = kServiceUnknownError,
                            .special = {{kServiceDeviceNotConnected, kTextDeviceNotConnected},
                                        {kServiceCreateCommObjectFailed, kTextInternalError},
                                        {kServiceDeleteTempFileFailed, kTextDeleteTempFile}}},
                           [&](CMVeskServices& s) { return s.GetLogConfiguration(fileNumber, record); });
    // Only the temporary file remained: the configuration itself was read.
    return result == kServiceDeleteTempFileFailed ? 0u : result;
}

uint32_t CMVesk::ReadLogConfigurationFile(uint16_t fileNumber, const CWideString& path)
{
    return Wrap({.textId = kTextReadLogConfiguration,
                 .outcome = Outcome::ZeroOrCode,
                 .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.ReadLogConfigurationFile(fileNumber, path); });
}

uint32_t CMVesk::GetLogConfigurationFromFile(CLogConfigurationData_s& record, const CWideString& path)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) {
                    // The failure is reported inside the call because its text includes the path,
                    // which a plain text id in the Wrap options could not supply.
                    return ReportFormattedFailure(s.BuildDataLogFromFile(record, path),
                                                  kTextConfigurationFromFile, path);
                });
}

// Writes a log set-up and tells the outcome as one int: -99 if the device is not ready, -1 for a
// failure, 12 if the write failed while a log was running, 1 to 5 for such a state read after the
// write, and 0 for success with any other state. An exception gives kServiceUnknownError cast to
// int.
int CMVesk::WriteLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record)
{
    if (!IsDeviceReady()) {
        return kWriteNotReady;
    }
    try {
        uint32_t result = m_services->WriteLogConfiguration(fileNumber, record);
        if (FacadeFailed(result)) {
            {
                // The lock guards m_lastReading, which is shared facade state. The inner block
                // releases it before ReportError, so the lock is not held while a box is open.
                std::lock_guard lock(m_facadeLock);
                // This looks at the last kept reading and asks the instrument nothing. A running
                // log explains the refusal, so 12 is returned without a box and the caller can
                // deal with that case itself.
                if (m_lastReading.activeFileStatus == kStatusRunning) {
                    return kStatusRunning;
                }
            }
            const CWideString text = LoadMessageText(WriteFailureText(result));
            if (result == kServiceDeleteTempFileFailed) {
                // The log was written; only the temporary file remained.
                ReportError(text, result, kMessageBoxIconError, true);
                return 0;
            }
            ReportError(text, result, kMessageBoxIconError, false);
            return kWriteFailed;
        }
        uint16_t status = 0;
        // The set-up has been written by now. If only this read fails, -1 is returned all the
        // same, so -1 does not prove that the instrument still holds the old set-up.
        if (FacadeFailed(GetLogFileStatus(fileNumber, status))) {
            return kWriteFailed;
        }
        // Only states 1 to 5 are passed on. A state of 3 returns 3, while a state of 10 returns 0.
        return status >= 1 && status <= 5 ? status : 0;
    } catch (...) {
        return static_cast<int>(kServiceUnknownError);
    }
}

// Writes the site and then the log set-up as one sequence, and shows no box of its own: the
// returned record says how far it got. siteWritten, logWritten and siteRestored are set as each
// step succeeds, so on a failure the caller can tell what the instrument was changed to.
CMVesk::LogProgramming_s CMVesk::ProgramLogSetup(uint16_t fileNumber, CLogConfigurationData_s& record,
                                                 const CWideString& siteName, double latitude, double longitude,
                                                 double elevation)
{
    LogProgramming_s outcome;
    // Adds the code and text to the outcome and returns a copy. Fields set by earlier steps stay
    // as they are, so a late failure still reports the writes that went through.
    auto fail = [&](uint32_t code, uint32_t textId) {
        outcome.code = code;
        outcome.failureText = LoadMessageText(textId);
        return outcome;
    };
    if (!IsDeviceReady()) {
        return fail(kServiceDeviceNotConnected, kTextDeviceNotConnected);
    }
    try {
        // One sequence on the line: the heartbeat reads nothing between its steps.
        const auto hold = m_services->Hold();
        const SilentLineStop silentLineStop(m_services->GetChannel());
        // Every exit after this point within the try block goes through ended, which also records
        // the acknowledged writes and whether the line fell silent. It asks the guard while the
        // guard is still alive. A code of 0 leaves code and failureText untouched.
        const auto ended = [&](uint32_t code, uint32_t textId) {
            // The log's writes follow the site's: before them the last sequence's would show.
            if (outcome.siteWritten) {
                outcome.acknowledged = m_services->LastSetupWrites();
            }
            outcome.lineSilent = silentLineStop.LineFellSilent();
            return code == 0 ? outcome : fail(code, textId);
        };
        CLocation previous;
        // The present site has to be read before it is overwritten, as it is the only source for
        // putting it back. A failed read does not stop the programming; it only rules out the
        // restore.
        const bool knowsPrevious = !FacadeFailed(m_services->GetSiteInfo(previous));
        CLocation site;
        site.name = siteName;
        site.latitude = latitude;
        site.longitude = longitude;
        site.elevation = elevation;
        // If the site cannot be written, the sequence ends before the log is touched. siteWritten
        // is still false then, so no acknowledged writes are taken over.
        if (const uint32_t result = m_services->SetSiteInfo(site); FacadeFailed(result)) {
            return ended(result, kTextSetSiteName);
        }
        outcome.siteWritten = true;
        const uint32_t result = m_services->WriteLogConfiguration(fileNumber, record);
        // Only the temporary file remained: the log was written.
        if (FacadeFailed(result) && result != kServiceDeleteTempFileFailed) {
            {
                std::lock_guard lock(m_facadeLock);
                // Unlike WriteLogConfiguration, a running log does not end the method here. The
                // state is noted, and the site is still restored and the failure text filled in.
                if (m_lastReading.activeFileStatus == kStatusRunning) {
                    outcome.state = kStatusRunning;
                }
            }
            // Puts the former site back, since the new one belongs to a log that was not written.
            // The write is tried only if the former site is known, and siteRestored is true only
            // if it succeeded.
            outcome.siteRestored = knowsPrevious && !FacadeFailed(m_services->SetSiteInfo(previous));
            return ended(result, WriteFailureText(result));
        }
        outcome.logWritten = true;
        uint16_t status = 0;
        // From here on logWritten is true. An outcome with logWritten set and a failure code means
        // that the set-up was written but its state could not be read.
        if (const uint32_t read = m_services->GetLogFileStatus(fileNumber, status); FacadeFailed(read)) {
            return ended(read, kTextReadLogStatus);
        }
        outcome.state = status >= 1 && status <= 5 ? status : 0;
        return ended(0, 0);
    } catch (...) {
        return fail(kServiceUnknownError, kTextCouldNotSaveLog);
    }
}

// Reads back what the instrument holds of a set-up: site name, directory entry and, where the
// record calls for them, level configuration and TDS factor. It stops at the first failure. The
// record only decides what is read, and held receives the answers.
uint32_t CMVesk::ReadHeldLogSetup(uint16_t fileNumber, const CLogConfigurationData_s& record,
                                  HeldLogSetup_s& held)
{
    // Cleared first so that no value of an earlier call survives. After a failure, logPresent,
    // levelRead and tdsRead show which parts were still reached.
    held = HeldLogSetup_s{};
    // The factor is read back only if the model has one and the record knows its value. Otherwise
    // tdsRead stays false and the call can still succeed.
    const bool writesTds = HasDeviceModelTrait(GetDeviceType(), kModelTdsFactor) && record.tdsFactorKnown;
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                [&, writesTds](CMVeskServices& s) {
                    // Keeps the line for all the reads, so that the parts belong to one moment and
                    // nothing else is asked between them.
                    const auto hold = s.Hold();
                    CLocation site;
                    uint32_t result = s.GetSiteInfo(site);
                    if (result != 0) {
                        return result;
                    }
                    held.siteName = site.name;
                    CDynArray<TWDirectoryRecord_s> records;
                    if ((result = s.ReadLogDirectory(records, false)) != 0) {
                        return result;
                    }
                    for (const TWDirectoryRecord_s& entry : records) {
                        // Entries marked deleted are passed over, so a deleted log with the same
                        // number does not count as present. If no entry matches, logPresent stays
                        // false and the reading goes on: a missing log is a finding and not a
                        // failure.
                        if (entry.fileNumber == fileNumber && entry.status != kStatusDeleted) {
                            held.logPresent = true;
                            held.logStatus = entry.status;
                            held.logName = entry.logName;
                        }
                    }
                    if (record.HasLevelParameter()) {
                        if ((result = s.ReadHeldLevelConfiguration(record.levelSetup, held.level)) != 0) {
                            return result;
                        }
                        held.levelRead = true;
                    }
                    if (!writesTds) {
                        return 0u;
                    }
                    // The shared pointer has to stay in scope while the plain conductivity pointer
                    // taken from it is in use.
                    const std::shared_ptr<TWSystem::ISensor_PressureTempLevel> sensor =
                        s.GetSensorInterface();
                    TWSystem::ISensor_ConductivityPTL* conductivity =
                        sensor ? sensor->AsConductivityPTL() : nullptr;
                    // Covers both a missing sensor and a sensor without a conductivity part.
                    if (!conductivity) {
                        return kServiceInvalidDeviceType;
                    }
                    if ((result = conductivity->GetTDSFactor(held.tdsFactor)) != 0) {
                        return result;
                    }
                    held.tdsRead = true;
                    return 0u;
                });
}

// Keeps the input together with the device type and serial number of the connected instrument.
// There is one slot: keeping another set-up replaces the former one, whichever instrument it was
// for.
void CMVesk::KeepUnfinishedLogSetup(const CLogConfigurationData_s& input)
{
    const TWSlaveIdRecord_s identity = SlaveId();
    std::lock_guard lock(m_facadeLock);
    m_unfinishedLogSetup = UnfinishedLogSetup_s{identity.deviceTypeId, identity.serialNumber, input};
}

// Hands the kept input over once. A second call, an empty slot or a different instrument gives
// nullopt. Type and serial number must both match, since a serial number alone need not be unique
// across device types.
std::optional<CLogConfigurationData_s> CMVesk::TakeUnfinishedLogSetup()
{
    const TWSlaveIdRecord_s identity = SlaveId();
    std::lock_guard lock(m_facadeLock);
    // Another instrument's input stays kept for it.
    if (!m_unfinishedLogSetup || m_unfinishedLogSetup->deviceType != identity.deviceTypeId ||
        m_unfinishedLogSetup->serialNumber != identity.serialNumber) {
        return std::nullopt;
    }
    std::optional<CLogConfigurationData_s> input = std::move(m_unfinishedLogSetup->input);
    // Moving the input out does not empty the optional. Without the reset the next call would hand
    // over a moved-from record.
    m_unfinishedLogSetup.reset();
    return input;
}

uint32_t CMVesk::WriteLogFileNote(uint16_t fileNumber, const CWideString& text)
{
    return Wrap({.textId = 503,
                 .exceptionCode = kFacadeUnexpected,
                 .special = {{kServiceDeviceNotConnected, kTextDeviceNotConnected}}},
                [&](CMVeskServices& s) { return s.WriteLogFileNote(fileNumber, text); });
}

// The answer comes through holds, which means something only if the call returns 0. A non-zero
// return says that the log could not be checked and not that the note is missing.
uint32_t CMVesk::ReadLogEndsWithNote(uint16_t fileNumber, const CWideString& text, bool& holds)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        // A line that falls silent ends the read-back at once.
        const SilentLineStop silentLineStop(s.GetChannel());
        return s.LogEndsWithTextNote(fileNumber, text, holds);
    });
}

// The downloads run on the download dialog's worker, which shows the outcome itself.
uint32_t CMVesk::DownloadLogFile(uint16_t fileNumber, const CWideString& path)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kServiceUnknownError},
                [&](CMVeskServices& s) { return s.DownloadLogFile(fileNumber, path); });
}

uint32_t CMVesk::DownloadLogFileRange(uint16_t fileNumber, const COleDateTime& start, const COleDateTime& end,
                                      const CWideString& path)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.DownloadLogFileRange(fileNumber, start, end, path); });
}

uint32_t CMVesk::DownloadLogFileSince(uint16_t fileNumber, const COleDateTime& start, const CWideString& path)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.DownloadLogFileSince(fileNumber, start, path); });
}

uint32_t CMVesk::DownloadNoteResult()
{
    // What the download found, kept: asking needs no answering instrument.
    return Wrap({.needsReady = false, .outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.DownloadNoteResult(); });
}

uint32_t CMVesk::ReadLogEndsWithDownloadNote(uint16_t fileNumber, bool& holds)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected}, [&](CMVeskServices& s) {
        // A line that falls silent ends the read-back at once.
        const SilentLineStop silentLineStop(s.GetChannel());
        return s.LogEndsWithDownloadNote(fileNumber, holds);
    });
}

uint32_t CMVesk::ReadLogGuid(uint16_t fileNumber, GUID& guid)
{
    return Wrap({.outcome = Outcome::ZeroOrCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.ReadLogGuid(fileNumber, guid); });
}

// Reports the progress of a download. The return value tells whether the asking worked, while the
// result parameter is one of the values filled in by the services.
uint32_t CMVesk::GetDownloadInfo(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                 double& secondsLeft, uint32_t& stage, uint32_t& result)
{
    // A connection is enough here, and Wrap is told to skip its readiness test, so progress can
    // also be asked while the device does not count as ready.
    if (!m_connected) {
        return kServiceInvalidDeviceType;
    }
    return Wrap({.needsReady = false,
                 .textId = 587,
                 .outcome = Outcome::ZeroOrCode,
                 .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) {
                    return s.GetDownloadInfo(percent, totalBytes, bytesDone, secondsLeft, stage, result);
                });
}

// Gives what the last UpdateFirmware call left behind and asks the instrument nothing.
bool CMVesk::FirmwareRunsAsConnected()
{
    return m_firmwareRunsAsConnected;
}

int CMVesk::UpdateFirmware(const CWideString& path)
{
    // Set before any test, so an update that never began counts as having changed nothing. Only
    // the failure branch below can turn it to false.
    m_firmwareRunsAsConnected = true;
    // No readiness test: after a connect to boot code the update must still run.
    if (!m_connected || !m_services) {
        return kWriteNotReady;
    }
    try {
        // Read before the update, because the failure branch compares it with the version found
        // afterwards.
        const uint16_t former = GetFirmwareVersionNumber();
        uint32_t result = m_services->UpdateFirmware(path);
        if (FacadeFailed(result)) {
            // Not quiet: the callers leave the saying to this box, a silent line included. It says what
            // the instrument's identification gave after the failure: its boot code, or the firmware it
            // runs; unknown where it did not answer.
            const TWSystem::CDeviceComm::FirmwareFound found = m_services->FirmwareFoundAfterFailure();
            CWideString text = LoadMessageText(kTextDeviceUpdateFailed);
            CWideString held;
            // The order of these tests matters. The version and boot code are worth telling only
            // once a refused or unanswered read-back has been ruled out, and boot code goes before
            // the version because the instrument then does not run its firmware.
            if (found.asked && IsExceptionAnswerCode(found.readBack)) {
                held = FailureText(ProgramText(u"The instrument refused the read-back of what it now holds."),
                                   found.readBack);
            } else if (found.asked && found.readBack != 0) {
                held = ProgramText(u"What firmware the instrument now runs is unknown: it did not answer.");
            } else if (m_services->FirmwareLeftInBootCode()) {
                text = text + u"\n" +
                       ProgramText(
                           u"The instrument is left in its boot code. Connect again: the recovery offered "
                           u"at the connect loads the firmware and finishes the update.");
            } else if (found.asked) {
                held = CWideString(FormatTextOf(ProgramText(u"The instrument runs firmware %s."),
                                                FormatVersionText(found.version).GetBuffer())
                                       .c_str());
            }
            // True if the instrument was not asked, or if it answered, is not in boot code and
            // still gives the former version. With a former version of 210, a found 210 gives
            // true; a found 211, boot code or a failed read-back gives false.
            m_firmwareRunsAsConnected =
                !found.asked || (found.readBack == 0 && !found.bootCode && found.version == former);
            ReportError(text, result, kMessageBoxIconError, false, held);
            return kFirmwareUpdateFailed;
        }
        // The identification is read again because new firmware may identify itself differently.
        // What this read returns does not change the success reported.
        ReadSlaveId();
        return 0;
    } catch (...) {
        return static_cast<int>(kFacadeUnexpected);
    }
}

// Works in stages: fetch the configuration into a file, then read the parameter count and the list
// from that file. The first failure ends it. A null address pointer is answered like a device that
// is not ready.
uint32_t CMVesk::ReadSdi12Configuration(uint16_t* address, std::vector<CSensorPortParameter_s>& pairs)
{
    if (!IsDeviceReady() || !address) {
        return kServiceInvalidDeviceType;
    }
    try {
        CWideString path;
        uint32_t result = m_services->ReadSdi12ConfigurationFile(path);
        if (FacadeFailed(result)) {
            // Only a refusal says the instrument has no SDI-12: a lost or garbled answer says nothing of it.
            if (IsExceptionAnswerCode(result)) {
                ReportError(LoadMessageText(kTextNoSdi12), result, kMessageBoxIconError, false);
            }
            return result;
        }
        uint16_t count = 0;
        result = m_services->ReadSdi12ParameterCount(path, count);
        if (FacadeFailed(result)) {
            ReportError(LoadMessageText(kTextSdi12Count), result, kMessageBoxIconError, true);
            return result;
        }
        // Read into a local first, so the caller's address changes only if the whole reading
        // succeeded. The pairs are filled directly and count only when the return is 0.
        char16_t sdi12Address = 0;
        result = m_services->ReadSdi12ParameterList(path, sdi12Address, pairs);
        if (FacadeFailed(result)) {
            ReportError(LoadMessageText(kTextSdi12Information), result, kMessageBoxIconError, true);
            return result;
        }
        *address = sdi12Address;
        // With an error_code the remove call reports a file system failure through it and does not
        // throw, so a file that cannot be deleted does not spoil a reading that succeeded.
        std::error_code ignored;
        std::filesystem::remove(std::filesystem::path(path.ToUtf8()), ignored);
        return 0;
    } catch (...) {
        return kFacadeUnexpected;
    }
}

uint32_t CMVesk::WriteSdi12Configuration(char16_t address, const std::vector<CSensorPortParameter_s>& pairs)
{
    return Wrap({.outcome = Outcome::PassCode, .exceptionCode = kFacadeUnexpected},
                [&](CMVeskServices& s) { return s.WriteSdi12Configuration(address, pairs); });
}

// Log files on disk
// ------------------------------------------------------------------------------------------

uint32_t CMVesk::GetLogFileDataInfo(const CWideString& path, LogDataSiteHeader& header)
{
    // The log file lies on disk, so the services need only exist and no instrument has to be
    // ready. The same holds for the summary and the export below.
    if (!m_services) {
        return kServiceInvalidDeviceType;
    }
    try {
        // Held for the whole read, so that other operations taking the log-file lock cannot work
        // on log files meanwhile. It is released on return and also when an exception is thrown.
        std::lock_guard lock(GetLogFileLock());
        return m_services->GetLogFileDataInfo(path, header);
    } catch (...) {
        return kFacadeUnexpected;
    }
}

uint32_t CMVesk::GetLogFileSummary(const CWideString& path, CTarnixLogFileColumnHeaderRecord& channels,
                                   CTarnixLogFileDataRow& rows, LogFileSummary_s& summary)
{
    if (!m_services) {
        return kServiceInvalidDeviceType;
    }
    try {
        std::error_code error;
        // A missing file, a folder or a path that cannot be examined all give false here and are
        // turned away as invalid input. The error_code form keeps a file system error from
        // becoming an exception, which would return kFacadeUnexpected instead.
        if (!std::filesystem::is_regular_file(std::filesystem::path(path.ToUtf8()), error)) {
            return kServiceInvalidInput;
        }
        std::lock_guard lock(GetLogFileLock());
        return m_services->GetLogFileSummary(path, channels, rows, summary);
    } catch (...) {
        return kFacadeUnexpected;
    }
}

// Exports a log file and puts any message into errorText instead of showing a box, so the caller
// decides how to show it.
uint32_t CMVesk::ExportLogFile(const CWideString& outputPath, const CWideString& logPath,
                               CWideString& errorText)
{
    // Cleared before anything else, so a text left from an earlier call cannot pass for a message
    // of this one. It also stays empty if there are no services.
    errorText = u"";
    if (!m_services) {
        return kServiceInvalidDeviceType;
    }
    uint32_t result = 0;
    try {
        std::lock_guard lock(GetLogFileLock());
        result = m_services->ExportLogFile(outputPath, logPath);
    } catch (...) {
        errorText = LoadMessageText(kTextExportException);
        return kServiceUnknownError;
    }
    if (!FacadeFailed(result)) {
        // An empty data section is no failure, but it still gets a text and its own code. A caller
        // that tests only for 0 will therefore treat it as unsuccessful.
        if (result == kDataSectionEmpty) {
            errorText = LoadMessageText(kTextEmptyDataSection);
            return kDataSectionEmpty;
        }
        return 0;
    }
    errorText =
        LoadMessageText(result == kServiceCreateCommObjectFailed ? kTextInternalError : kTextUnableToExport);
    CWideString codeLine;
    // The loaded text is the format string and takes the result code as its one argument, so the
    // text must keep a matching placeholder.
    codeLine.Format(LoadMessageText(kTextExportCodeLine).GetBuffer(), result);
    errorText += codeLine;
    // Only the failed communication object keeps its code. All other failures become
    // kServiceUnknownError, and their real code survives only in the line appended to errorText.
    return result == kServiceCreateCommObjectFailed ? result : kServiceUnknownError;
}
