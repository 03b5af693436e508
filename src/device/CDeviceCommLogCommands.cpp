// Log commands by number, the progress and cancel of a running transfer, and the status of one log.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CFileCmdSeq.h"
#include "device/Catalogue.h"
#include "foundation/LineClock.h"
#include "foundation/ResultCodes.h"
#include "foundation/SystemSettings.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"


namespace TWSystem {

namespace {

// Lower end of the states in which GetLogFileStatus takes a log for the active one; kLogSuspended
// is the upper end.
constexpr uint32_t kLogReady = 10;
constexpr uint32_t kLogStopped = 14;
constexpr uint32_t kLogDeleted = 15;
// Lies outside the log states and differs from 0, because 0 is a real value here: stopping a log
// sets the active status to 0.
constexpr uint32_t kUnchanged = 0xFFFFFFFF;
// Software register bit of the level-reference reminder; a stopped or deleted log needs none.
constexpr uint32_t kLevelReminderBit = 31;

} // namespace

// What a command does to the cache once the instrument took it.
struct LogCommand
{
    // ThisLog stores the command's file number as the active log, None stores 0, which
    // GetActiveLogFileNumber reports as kDevNoActiveLog.
    enum class ActiveLog : uint8_t
    {
        Unchanged,
        ThisLog,
        None
    };

    // Sent unchanged on both protocols, through the command sequence or in the extended setup
    // record.
    uint16_t word;
    ActiveLog activeLog;
    uint32_t activeStatus; // kUnchanged or the new status of the cached active log
    uint32_t recordStatus; // kUnchanged or the new status of the log's cached directory record
    bool marksCacheStale;  // the next status and directory reads go to the instrument
    bool clearsReminder;   // software register bit 31 cleared afterwards
    bool notesMemoryFirst; // the memory-and-battery note ("LogMemAndBattOnStop") goes first
    uint32_t doneStatus;   // the log's status once the command is carried out; kUnchanged: it cannot tell
    const char16_t* failureText;
    const char16_t* successWord;
};

namespace {

using Active = LogCommand::ActiveLog;

// The one command that makes its own file the active log; suspend, resume and restart leave the
// cached number alone.
constexpr LogCommand kStart{.word = 0xF010,
                            .activeLog = Active::ThisLog,
                            .activeStatus = kLogRunning,
                            .recordStatus = kLogRunning,
                            .marksCacheStale = false,
                            .clearsReminder = false,
                            .notesMemoryFirst = false,
                            .doneStatus = kLogRunning,
                            .failureText = u" - failed to start log - ",
                            .successWord = u" started"};
// A running log restarted runs on: its state cannot tell whether it was.
constexpr LogCommand kRestart{.word = 0xF011,
                              .activeLog = Active::Unchanged,
                              .activeStatus = kLogRunning,
                              .recordStatus = kLogRunning,
                              .marksCacheStale = false,
                              .clearsReminder = false,
                              .notesMemoryFirst = false,
                              .doneStatus = kUnchanged,
                              .failureText = u" - failed to restart log - ",
                              .successWord = u" restarted"};
// A suspended log stays the active one: the file number is kept and the status alone changes.
constexpr LogCommand kSuspend{.word = 0xF012,
                              .activeLog = Active::Unchanged,
                              .activeStatus = kLogSuspended,
                              .recordStatus = kLogSuspended,
                              .marksCacheStale = false,
                              .clearsReminder = false,
                              .notesMemoryFirst = false,
                              .doneStatus = kLogSuspended,
                              .failureText = u" - failed to suspend log - ",
                              .successWord = u" suspend"};
constexpr LogCommand kResume{.word = 0xF013,
                             .activeLog = Active::Unchanged,
                             .activeStatus = kLogRunning,
                             .recordStatus = kLogRunning,
                             .marksCacheStale = false,
                             .clearsReminder = false,
                             .notesMemoryFirst = false,
                             .doneStatus = kLogRunning,
                             .failureText = u" - failed to resume log - ",
                             .successWord = u" resumed"};
// Clears the cached active number and status together, so both cached getters answer
// kDevNoActiveLog, while the directory record stays and reads as stopped.
constexpr LogCommand kStop{.word = 0xF014,
                           .activeLog = Active::None,
                           .activeStatus = 0,
                           .recordStatus = kLogStopped,
                           .marksCacheStale = false,
                           .clearsReminder = true,
                           .notesMemoryFirst = true,
                           .doneStatus = kLogStopped,
                           .failureText = u" - failed to stop log - ",
                           .successWord = u" stopped"};
// Edits no cached status; instead it marks the static values and the directory stale.
constexpr LogCommand kDelete{.word = kCmdDeleteLog,
                             .activeLog = Active::Unchanged,
                             .activeStatus = kUnchanged,
                             .recordStatus = kUnchanged,
                             .marksCacheStale = true,
                             .clearsReminder = true,
                             .notesMemoryFirst = false,
                             .doneStatus = kLogDeleted,
                             .failureText = u" - failed to delete log - ",
                             .successWord = u" deleted"};
// The log comes back as stopped, not running, so the active log is left as it is.
constexpr LogCommand kRestore{.word = 0xF016,
                              .activeLog = Active::Unchanged,
                              .activeStatus = kUnchanged,
                              .recordStatus = kLogStopped,
                              .marksCacheStale = false,
                              .clearsReminder = false,
                              .notesMemoryFirst = false,
                              .doneStatus = kLogStopped,
                              .failureText = u" - failed to restore log - ",
                              .successWord = u" restored"};

} // namespace

uint32_t CDeviceComm::StartLog(uint16_t fileNumber)
{
    return RunLogCommand(kStart, fileNumber);
}
uint32_t CDeviceComm::RestartLog(uint16_t fileNumber)
{
    return RunLogCommand(kRestart, fileNumber);
}
uint32_t CDeviceComm::SuspendLog(uint16_t fileNumber)
{
    return RunLogCommand(kSuspend, fileNumber);
}
uint32_t CDeviceComm::ResumeLog(uint16_t fileNumber)
{
    return RunLogCommand(kResume, fileNumber);
}
uint32_t CDeviceComm::StopLog(uint16_t fileNumber)
{
    return RunLogCommand(kStop, fileNumber);
}
uint32_t CDeviceComm::DeleteLog(uint16_t fileNumber)
{
    return RunLogCommand(kDelete, fileNumber);
}
uint32_t CDeviceComm::RestoreLog(uint16_t fileNumber)
{
    return RunLogCommand(kRestore, fileNumber);
}

uint32_t CDeviceComm::WriteMemoryBatteryNote()
{
    return CheckObject() != 0 ? kDevInvalidObject : kDevNotSupported;
}

// Sends the command by the protocol of the register map, and on an error asks the instrument
// whether the command took effect all the same. Once the command counts as done, the cache is
// brought into line and the reminder bit cleared where the table row asks for it.
uint32_t CDeviceComm::RunLogCommand(const LogCommand& command, uint16_t fileNumber)
{
    {
        // Cleared in a scope of its own ahead of Guarded, so that a call refused by the entry
        // checks does not leave the previous command's read-back to be taken for this one's.
        std::lock_guard guard(m_lock);
        m_logCommandReadBack = LogCommandReadBack();
    }
    return Guarded(true, [&]() -> uint32_t {
        // Taken after the device lock, the same order as in RunTransfer; the opposite order in one
        // place could deadlock the two.
        std::lock_guard transferGuard(m_transferLock);
        if (command.notesMemoryFirst && GetLogMemAndBattOnStop()) {
            WriteMemoryBatteryNote();
        }
        uint32_t result = 0;
        if (m_record.registerMapVersion < 3) {
            // The sequence lives in this branch alone, so it has ended before the directory record
            // is read back further down.
            CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), fileNumber, m_readTimeout,
                                 m_retryCount);
            sequence.SetTrace(m_trace);
            result = sequence.Begin();
            if (result == 0) {
                // A delete waits "File Delete Cmd TO" and is not repeated: the instrument may still be
                // erasing when a repeat arrived.
                result = sequence.SendCommand(command.word);
            }
        } else {
            TWFileSetupRecord_s record;
            record.command = command.word;
            record.fileNumber = fileNumber;
            result = Channel().SendExtendedFileSetup(m_address, record, m_writeTimeout, m_retryCount);
        }
        if (result != 0) {
            Trace(1) << command.failureText << kTraceHex << result << kTraceEnd;
            // The instrument may have carried the command out although its answer was lost or garbled,
            // or a retry of it was refused: the log's record, as the instrument holds it now, decides.
            LogCommandReadBack readBack;
            readBack.tried = true;
            // The cache is bypassed, as it still holds the state from before the command.
            readBack.result = ReadLogDirectoryRecord(fileNumber, readBack.record, false);
            // Stored before the decision, so LastLogCommandReadBack can tell what was found when
            // the command is reported as failed too.
            m_logCommandReadBack = readBack;
            // If the answer to a stop is lost and the record reads 14, the command counts as done
            // and the call returns 0. A restart has kUnchanged here and keeps its error, whatever
            // the record says.
            if (readBack.result != 0 || command.doneStatus == kUnchanged ||
                readBack.record.status != command.doneStatus) {
                return result;
            }
            Trace(1) << u" - log: " << fileNumber << u" read back in the command's state" << kTraceEnd;
        }
        Trace(1) << u" - log: " << fileNumber << command.successWord << kTraceEnd;
        ApplyLogCommandToCache(command, fileNumber);
        if (command.clearsReminder) {
            // The result is left unchecked: the log command was carried out, and a reminder bit
            // that could not be cleared does not turn it into a failure.
            DisableSoftwareRegisterBit(kLevelReminderBit);
        }
        return 0;
    });
}

// Returns a copy taken under the device lock, so the call waits for a running log command or
// transfer to finish.
CDeviceComm::LogCommandReadBack CDeviceComm::LastLogCommandReadBack() const
{
    std::lock_guard guard(m_lock);
    return m_logCommandReadBack;
}

// Expects the caller to hold m_lock, as RunLogCommand does, and to call it once the command counts
// as done.
void CDeviceComm::ApplyLogCommandToCache(const LogCommand& command, uint16_t fileNumber)
{
    CDeviceCache& cache = *m_cache;
    if (command.activeLog == Active::ThisLog) {
        cache.activeLogFileNumber = fileNumber;
    } else if (command.activeLog == Active::None) {
        cache.activeLogFileNumber = 0;
    }
    if (command.activeStatus != kUnchanged) {
        cache.activeLogStatus = command.activeStatus;
    }
    if (command.recordStatus != kUnchanged) {
        // A file number that is not in the cached directory changes nothing; no record is added.
        for (TWDirectoryRecord_s& record : cache.logDirectory) {
            if (record.fileNumber == fileNumber) {
                record.status = command.recordStatus;
            }
        }
    }
    if (command.marksCacheStale) {
        cache.staticStale = true;
        cache.logDirectoryStale = true;
    }
}

// Progress and cancel ----------------------------------------------------------------------------------

uint32_t CDeviceComm::GetFileTransferStatus(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                            uint32_t& stage, double& secondsLeft, uint32_t& result)
{
    // Cleared ahead of the checks, so every refusal leaves defined values in the outputs.
    percent = 0;
    totalBytes = 0;
    bytesDone = 0;
    stage = 0;
    secondsLeft = 0;
    result = 0;
    if (const uint32_t check = CheckObject(); check != 0) {
        return check;
    }
    if (!m_transferStatus) {
        return kNullArgument;
    }
    // The device lock is not taken, because a transfer holds it for its whole run and progress
    // could then be read only after the end. The stage is loaded apart from the other values and
    // may belong to a slightly different moment.
    stage = m_transferStage.load();
    const uint32_t read = m_transferStatus->GetProgress(percent, totalBytes, bytesDone, secondsLeft, result);
    if (read != 0) {
        Trace(1) << u" - failed to get log file xfer status log - " << kTraceHex << read << kTraceEnd;
    }
    return read;
}

// Posts a request and returns without waiting; the transfer stops at its next check for a cancel.
// With no transfer active it returns 0 and posts nothing.
uint32_t CDeviceComm::CancelFileTransfer()
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    if (!m_transferActive.Get()) {
        return 0;
    }
    // The transfer holds the device lock: these are the lock-free copies of the entry checks.
    if (m_attachedAddress.load() == 255) {
        return kMbNoConnection;
    }
    if (m_cache->deviceChanged.load()) {
        return kDevChanged;
    }
    // Refused while the lock-free copy says that no application runs.
    if (!m_applicationRunning.load()) {
        return kDevNoApplication;
    }
    Trace(1) << u" - starting file transfer cancel (Async)." << kTraceEnd;
    m_progress.SetCancel(1);
    Trace(1) << u" - file transfer cancel posted (Async)." << kTraceEnd;
    return 0;
}

// Status of one log ------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetLogFileStatus(uint16_t fileNumber, uint32_t& status, bool useCache)
{
    status = 0;
    // The inner read may use the cached directory if useCache is set; either way the active-log
    // fields of the cache are then aligned with what was found.
    return Guarded(true, [&]() -> uint32_t {
        TWDirectoryRecord_s record;
        if (const uint32_t result = ReadLogDirectoryRecord(fileNumber, record, useCache); result != 0) {
            Trace(1) << u" - Failed to read log file status.  FileId: " << fileNumber << u" " << kTraceHex
                     << result << kTraceEnd;
            return result;
        }
        status = record.status;
        Trace(1) << u" - read log file status.  FileId: " << fileNumber << u" Status: "
                 << GetLogStatusName(static_cast<uint16_t>(status)) << kTraceEnd;
        CDeviceCache& cache = *m_cache;
        // Two cases update the cache. If file 3 is the cached active log and reads 14, its status
        // becomes 14; if file 5 reads 11, it replaces file 3 as the active log.
        if (cache.activeLogFileNumber == fileNumber || (status >= kLogReady && status <= kLogSuspended)) {
            cache.activeLogFileNumber = fileNumber;
            cache.activeLogStatus = status;
        }
        return 0;
    });
}

// Sleeps of the firmware update ------------------------------------------------------------------------

void CDeviceComm::SetSleeper(std::function<void(uint32_t ms)> sleep)
{
    // A replacement made during a transfer waits for the device lock, so the sleeper does not
    // change in the middle of an update.
    std::lock_guard guard(m_lock);
    m_sleep = std::move(sleep);
}

// An empty function means the real clock is used. In the firmware update this runs with the device
// lock held, so a sleeper must not wait for another thread that needs the device.
void CDeviceComm::Sleep(uint32_t ms) const
{
    if (m_sleep) {
        m_sleep(ms);
    } else {
        LineClock::SleepMs(ms);
    }
}

} // namespace TWSystem
