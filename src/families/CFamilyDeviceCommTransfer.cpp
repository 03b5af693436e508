// The log files of an instrument: download into a ".vml", set-up upload and read-back, and notes.

#include "families/CFamilyDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CFileCmdSeq.h"
#include "device/Catalogue.h"
#include "foundation/CGuid.h"
#include "foundation/ResultCodes.h"
#include "foundation/SystemSettings.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWStdNote.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/LogFileResults.h"
#include "logfile/LogFileWriter.h"

#include <algorithm>

namespace TWSystem {

namespace {

constexpr uint32_t kStageStarting = 1;
constexpr uint32_t kStageConfiguration = 2;
constexpr uint16_t kMetaTagLogFileNum = 4;
// Lies outside 0 to 100, so it cannot be taken for a measured percentage.
constexpr uint16_t kUnreadPercent = 200;

// A failed code, with the informational (success-class) codes of the log files counting as success.
bool Failed(uint32_t code)
{
    // Tests the top bit only: 0x80004005 is a failure, 0x00000001 is not. It is used on codes of
    // the log file objects; the results of device operations are compared with 0 instead.
    return (code & 0x80000000u) != 0;
}

// Writes the three blocks as a ".vml"; the path keeps what it held unless every step succeeded.
uint32_t SaveLogBlocks(const CWideString& path, const CByteBuffer& cfg, const CByteBuffer& notes,
                       const CByteBuffer& data, const char16_t*& failureText)
{
    LogFileWriter writer;
    uint32_t result = writer.Create(path);
    // Each text is set before its step's result is examined, so after a failure it names the step
    // that failed. It also holds a text after success, so the caller must look at the code first.
    failureText = u"Failed to open disk file - ";
    if (result == 0) {
        failureText = u"Failed to write cfg to disk - ";
        result = writer.WriteConfiguration(cfg.GetLength(), cfg.GetData());
    }
    // Empty notes or data are skipped rather than written as empty blocks; this is how
    // ReadLogCfgFile gets a file with the configuration alone.
    if (result == 0 && !notes.IsEmpty()) {
        failureText = u"Failed to write notes to disk - ";
        result = writer.AppendNotes(notes.GetLength(), notes.GetData());
    }
    if (result == 0 && !data.IsEmpty()) {
        failureText = u"Failed to write data to disk - ";
        result = writer.AppendData(data.GetLength(), data.GetData());
    }
    if (result != 0) {
        // Any failure up to here, a failed Create included, gives up the new file.
        writer.Discard();
        return result;
    }
    failureText = u"Failed to properly close disk file - ";
    return writer.Close();
}

} // namespace

// Download -------------------------------------------------------------------------------------------------

uint32_t CFamilyDeviceComm::ReadLogFileAll(uint16_t fileNumber, const CWideString& path,
                                           bool writeDownloadNote, bool readData)
{
    // Passes the widest range and asks for all notes, so the saved file also gets the all-notes
    // mark.
    return ReadLogFile(fileNumber, CDeviceTime(), CDeviceTime::Last(), path, writeDownloadNote, readData,
                       true);
}

uint32_t CFamilyDeviceComm::ReadLogFile(uint16_t fileNumber, const CDeviceTime& start,
                                        const CDeviceTime& stopTime, const CWideString& path,
                                        bool writeDownloadNote, bool readData, bool allNotes)
{
    return Guarded(true, [&]() -> uint32_t {
        // The path is checked before any device traffic, so a bad one costs no transfer.
        if (path.IsNull()) {
            return kNullArgument;
        }
        if (path.IsEmpty()) {
            return kDevInvalidPath;
        }
        // The end of the log is the last device time; older callers' 2020-01-01 means the same.
        const CDeviceTime stop = stopTime.IsAtUpperLimit() ? CDeviceTime::Last() : stopTime;
        Trace(1) << u" - starting read log file. Id:" << fileNumber << kTraceEnd;
        // The range is traced only when it limits the download.
        if (!start.IsZero() || !stop.IsAtUpperLimit()) {
            Trace(1) << u"\tStart: " << start.ToSystemTime() << u" Stop: " << stop.ToSystemTime()
                     << kTraceEnd;
        }
        // Declared outside the transfer scope because the blocks are saved only after the transfer
        // lock has been released; a slow disk does not hold up the device.
        CByteBuffer cfg;
        CByteBuffer notes;
        CByteBuffer data;
        // Clears the traces of an earlier download, so that DownloadNoteResult and
        // LogEndsWithDownloadNote speak of this one.
        m_downloadNoteResult = 0;
        m_downloadNote.Free();
        uint32_t result = 0;
        {
            // Declared before inProgress and therefore destroyed after it: the stage and the
            // active flag are reset while the lock is still held, so they cannot wipe out those of
            // a transfer that takes the lock next.
            std::lock_guard transferGuard(TransferLock());
            // In progress from the start, so that a cancel posted at any point of the download counts.
            struct InProgress
            {
                CFamilyDeviceComm& device;
                explicit InProgress(CFamilyDeviceComm& d) : device(d)
                {
                    device.TransferActiveFlag().Set(true);
                }
                ~InProgress()
                {
                    device.SetTransferStage(0);
                    device.TransferActiveFlag().Set(false);
                }
            } inProgress(*this);
            GetTransferStatus().Start();
            GetProgressStatus().Reset();
            SetTransferStage(kStageStarting);
            if (writeDownloadNote) {
                // Before the transfer, so that the downloaded file holds the note of its own download.
                result = WriteDownloadNote(fileNumber, start, stop);
            }
            // WriteDownloadNote gives a nonzero result only for a cancel. The second test catches
            // a cancel posted while the note was being written, or when no note was asked for.
            if (result == 0) {
                result = IsCancelRequested()
                             ? kDevCancelled
                             : DownloadBlocks(fileNumber, start, stop, readData, allNotes, cfg, notes, data);
            }
            // Records the outcome in the status before inProgress ends the transfer.
            GetTransferStatus().SetStage(result);
        }
        Trace(1) << u"Read log file complete. Id: " << fileNumber << u" Result: " << kTraceHex << result
                 << kTraceEnd;
        // A failed or cancelled transfer commits nothing: the path keeps what it held.
        if (result != 0) {
            return result;
        }
        const char16_t* failureText = u"";
        const uint32_t saved = SaveLogBlocks(path, cfg, notes, data, failureText);
        if (saved != 0) {
            Trace(1) << failureText << kTraceHex << saved << u"\tFileName: " << path << kTraceEnd;
        }
        Trace(1) << u"Read log file complete. Id: " << fileNumber << u" Xfer Result: " << kTraceHex << result
                 << u" Save Result: " << saved << kTraceEnd;
        // The transfer succeeded but no file was made, so the save's code is the result.
        if (saved != 0) {
            return saved;
        }
        if (allNotes) {
            // Marks the file as holding every note of the log; not reported when it cannot be done.
            CTWLogFile log;
            CTWUserNote_AllLogNotes note;
            // Failed is used for the load because an informational code still means a usable file.
            // If any step here fails, the saved download stays as it is.
            if (!Failed(log.Load(path, kLoadFull)) && note.Create() == 0 &&
                log.AddNoteRecord(note.GetRecord()) == 0) {
                log.Save();
            }
        }
        return 0;
    });
}

uint32_t CFamilyDeviceComm::WriteDownloadNote(uint16_t fileNumber, const CDeviceTime& start,
                                              const CDeviceTime& stop)
{
    // 200 says "not read" in the note.
    uint16_t battery = kUnreadPercent;
    uint16_t memory = kUnreadPercent;
    // Reads go into this variable first, so a failed read cannot overwrite the 200 in battery or
    // memory.
    uint16_t percent = 0;
    if (GetPercentBatteryUsed(percent) == 0) {
        battery = percent;
    }
    if (GetPercentMemoryUsed(percent) == 0) {
        memory = percent;
    }
    // Tested after the two device reads and before anything is written to the log, so a cancel
    // seen here leaves no note behind.
    if (IsCancelRequested()) {
        return kDevCancelled;
    }
    // Straight to the note record, not through the note wrapper: that would clear the cancel word and
    // the in-progress flag of this download. The note's own outcome, kept for the caller, does not stop
    // the download.
    CTWUserNote_Download note;
    // Create, build and write run as a chain, and the first failure is the one DownloadNoteResult
    // reports.
    m_downloadNoteResult = note.Create(battery, memory, start.ToSystemTime(), stop.ToSystemTime());
    if (m_downloadNoteResult == 0) {
        m_downloadNoteResult = BuildUserNotePayload(m_downloadNote, note);
    }
    if (m_downloadNoteResult == 0) {
        // The body is kept even if this write fails: the note may have reached the log all the
        // same, and LogEndsWithDownloadNote needs the bytes to find out.
        m_downloadNoteResult = WriteNoteRecord(fileNumber, m_downloadNote);
    } else {
        // The note was never sent, so there is nothing to look for in the log; the empty buffer
        // tells LogEndsWithDownloadNote so.
        m_downloadNote.Free();
    }
    // The download itself has not begun yet, whatever stage the note's write may have set.
    SetTransferStage(kStageStarting);
    return 0;
}

uint32_t CFamilyDeviceComm::LogEndsWithDownloadNote(uint16_t fileNumber, bool& holds)
{
    holds = false;
    // Empty when no note was asked for or it could not be built. An invalid object is reported
    // ahead of the missing note.
    if (m_downloadNote.IsEmpty()) {
        return CheckObject() != 0 ? kDevInvalidObject : kNullArgument;
    }
    return LogEndsWithNoteBody(fileNumber, m_downloadNote, holds);
}

uint32_t CFamilyDeviceComm::DownloadBlocks(uint16_t fileNumber, const CDeviceTime& start,
                                           const CDeviceTime& stop, bool readData, bool allNotes,
                                           CByteBuffer& cfg, CByteBuffer& notes, CByteBuffer& data)
{
    uint16_t activeLog = 0;
    bool suspended = false;
    // Returns before the resume guard exists, so a failed suspension is not followed by a resume.
    if (const uint32_t result = SuspendActiveLogForDownload(activeLog, suspended); result != 0) {
        return result;
    }
    // The suspended log runs again on every way out of the download.
    struct ResumeOnExit
    {
        CFamilyDeviceComm& device;
        uint16_t log;
        bool suspended;
        ~ResumeOnExit()
        {
            // A log that was not suspended is left alone. The result of the resume is not
            // reported, and the download's own result stands.
            if (suspended) {
                device.ResumeLog(log);
            }
        }
    } resume{*this, activeLog, suspended};
    GetTransferStatus().Start();
    // Register maps before version 3 are read with the register protocol, later ones with the
    // extended one. The return value is ready before the guard's destructor resumes the log.
    if (RegisterMapVersion() < 3) {
        return DownloadLogRegisterProtocol(fileNumber, cfg, notes, data, true, true, readData, allNotes,
                                           start, stop);
    }
    return DownloadLogExtended(fileNumber, cfg, notes, data, true, true, readData, allNotes, start, stop);
}

// Configuration read-back -----------------------------------------------------------------------------------

uint32_t CFamilyDeviceComm::ReadConfigurationBlock(uint16_t fileNumber, CByteBuffer& block)
{
    // Emptied first, so that on an early return the caller does not find an old block.
    block.Free();
    SetTransferStage(kStageConfiguration);
    uint32_t result = 0;
    // Older register maps go through a command sequence in fixed order: begin, command, then the
    // data in packets. Version 3 and later puts command and file number into one record.
    if (RegisterMapVersion() < 3) {
        CFileCmdSeq sequence(ModbusAddress(), WriteTimeout(), &AttachedChannel(), fileNumber, ReadTimeout(),
                             Retries());
        // Attached before Begin, so the status is connected for the whole sequence.
        AttachTransferStatus(sequence);
        result = sequence.Begin();
        if (result != 0) {
            Trace(1) << u" - Failed to init file xfer command - " << kTraceHex << result << kTraceEnd;
            GetTransferStatus().SetStage(result);
            return result;
        }
        result = sequence.SendReadCfgCmd();
        if (result == 0) {
            uint16_t packetSize = 0;
            GetMaxPacketSize(packetSize);
            result = sequence.ReadFileData(packetSize, block);
        }
    } else {
        TWFileSetupRecord_s record;
        record.command = kCmdReadCfg;
        record.fileNumber = fileNumber;
        result = FileReadTransfer(record, block);
    }
    // A configuration is what makes a log file: an empty block is no read-back.
    if (result == 0 && block.IsEmpty()) {
        result = kFailure;
    }
    if (result != 0) {
        Trace(1) << u" - failed to read cfg - error: " << kTraceHex << result << kTraceEnd;
        // Drops what a broken read may have delivered, so a nonempty block always goes with a
        // result of 0.
        block.Free();
    }
    return result;
}

uint32_t CFamilyDeviceComm::ReadLogConfigurationToFile(uint16_t fileNumber, const CWideString& path)
{
    // ReadLogCfgFile runs inside the transfer wrapper as a whole, including its save to disk.
    return RunTransfer([&]() { return ReadLogCfgFile(fileNumber, path); });
}

uint32_t CFamilyDeviceComm::ReadLogCfgFile(uint16_t fileNumber, const CWideString& path)
{
    if (path.IsNull()) {
        return kNullArgument;
    }
    if (path.IsEmpty()) {
        return kDevInvalidPath;
    }
    Trace(1) << u" - starting cfg file read.  Id: " << fileNumber << kTraceEnd;
    CByteBuffer block;
    if (const uint32_t result = ReadConfigurationBlock(fileNumber, block); result != 0) {
        return result;
    }
    const char16_t* failureText = u"";
    // The two empty buffers make SaveLogBlocks write the configuration alone.
    const uint32_t result = SaveLogBlocks(path, block, CByteBuffer(), CByteBuffer(), failureText);
    if (result != 0) {
        Trace(1) << u" - reading log config - " << failureText << kTraceHex << result << u"FileName: " << path
                 << kTraceEnd;
        // The transfer went well, but the disk failed: the status gets that code too, so it agrees
        // with the returned one.
        GetTransferStatus().SetStage(result);
        return result;
    }
    Trace(1) << u" - Cfg file read from device. Id: " << fileNumber << kTraceEnd;
    return 0;
}

uint32_t CFamilyDeviceComm::ReadLogGuid(uint16_t fileNumber, GUID& guid)
{
    // Zeroed before the first check, so every failure leaves zeros and not the caller's old value.
    guid = GUID{};
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // The block is parsed in memory: no temporary file to lose on the way.
        CByteBuffer block;
        // Only the device read runs as a transfer; the parsing below needs no channel.
        if (const uint32_t result = RunTransfer([&]() { return ReadConfigurationBlock(fileNumber, block); });
            result != 0) {
            return result;
        }
        CTWLogFileCfg cfg;
        // Informational parse codes are accepted, and the GUID is then taken from what was parsed.
        if (const uint32_t result = cfg.ParseCfgBlock(block); Failed(result)) {
            return result;
        }
        guid = cfg.GetLogGuid();
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Set-up upload --------------------------------------------------------------------------------------------

uint32_t CFamilyDeviceComm::WriteLogConfigurationFromFile(uint16_t fileNumber, const CWideString& path)
{
    // An invalid object is refused before the file is opened.
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        CTWLogFile log;
        if (const uint32_t result = log.Load(path, kLoadConfiguration); Failed(result)) {
            return result;
        }
        // The tags are stamped on this log in memory. It is not saved, so the source file keeps
        // its own tags.
        return WriteLogConfiguration(fileNumber, &log);
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CFamilyDeviceComm::WriteLogConfiguration(uint16_t fileNumber, CTWLogFile* log)
{
    if (!log) {
        // An invalid object takes precedence over the null log in the code returned.
        return CheckObject() != 0 ? kDevInvalidObject : kLogUnexpected;
    }
    return RunTransfer([&]() { return WriteLogCfgFile(log, fileNumber); });
}

uint32_t CFamilyDeviceComm::WriteLogCfgFile(CTWLogFile* log, uint16_t fileNumber)
{
    // Checked here as well because this function can be called directly, without
    // WriteLogConfiguration.
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    if (!log) {
        return kLogUnexpected;
    }
    Trace(1) << u" - starting cfg file write.  File Id: " << fileNumber << kTraceEnd;
    SetTransferStage(kStageStarting);
    // Empties the pad before FillLogMetaTags writes the new GUID into it.
    ClearScratchPad();
    // A virtual call, so a family's own tags are added along with the common ones. It comes before
    // BuildCfgBlock because the block must contain them.
    if (const uint32_t result = FillLogMetaTags(*log); result != 0) {
        Trace(1) << u" - Failed to prepare for log cfg - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    // Filling the tags takes many device reads, so a cancel posted meanwhile is honoured before
    // the block is built.
    if (IsCancelRequested()) {
        return kDevCancelled;
    }
    CVariant number;
    number.SetWord(fileNumber);
    // Set before the block is built, so that the number is part of what is programmed.
    if (const uint32_t result = log->SetMetaTag(kMetaTagLogFileNum, number); result != 0) {
        Trace(1) << u" - Failed to set file number meta tag - " << kTraceHex << result << kTraceEnd;
        return result;
    }
    CByteBuffer block;
    if (const uint32_t result = log->BuildCfgBlock(block); Failed(result)) {
        Trace(1) << u" - Failed to extract cfg blk from disk file - " << kTraceHex << result << kTraceEnd;
        GetTransferStatus().SetStage(result);
        return result;
    }
    // Nothing to program: a failure, not a silent success.
    if (block.IsEmpty()) {
        Trace(1) << u" - Cfg is empty from disk file - " << kTraceEnd;
        return kFailure;
    }
    SetTransferStage(kStageConfiguration);
    // The last test before programming starts; stopping here leaves the instrument's logs as they
    // were.
    if (IsCancelRequested()) {
        return kDevCancelled;
    }
    Trace(1) << u" - Starting transfer sequence" << kTraceEnd;
    if (const uint32_t result = SendConfigurationBlock(fileNumber, block); result != 0) {
        Trace(1) << u" - failed to write cfg file - error: " << kTraceHex << result << kTraceEnd;
        return result;
    }
    Trace(1) << u"Cfg file written to device.  Id: " << fileNumber << kTraceEnd;
    // The log is programmed from here on. The remaining steps are extras whose failures are not
    // returned, since an error code would make the caller think the upload had failed.
    if (HasScratchPadRegister()) {
        CByteBuffer guid;
        if (GuidToBytes(log->GetLogGuid(), guid)) {
            WriteScratchPad(guid);
        }
    }
    WriteFactoryCalExpiredNotes(fileNumber);
    CDeviceCache& cache = Cache();
    // Updated before the memory and battery note, which goes into the active log. The stale marks
    // tell the cache that its static values and log directory predate this set-up.
    cache.activeLogFileNumber = fileNumber;
    cache.staticStale = true;
    cache.logDirectoryStale = true;
    if (GetLogMemAndBattOnStart()) {
        WriteMemoryBatteryNote();
    }
    return 0;
}

uint32_t CFamilyDeviceComm::SendConfigurationBlock(uint16_t fileNumber, const CByteBuffer& block)
{
    if (RegisterMapVersion() >= 3) {
        TWFileSetupRecord_s record;
        record.command = kCmdWriteCfg;
        record.fileNumber = fileNumber;
        // The record announces the length in bytes, so it must come from the same block that is
        // sent.
        record.size = block.GetLength();
        return FileWriteTransfer(record, block);
    }
    CFileCmdSeq sequence(ModbusAddress(), WriteTimeout(), &AttachedChannel(), fileNumber, ReadTimeout(),
                         Retries());
    AttachTransferStatus(sequence);
    uint32_t result = sequence.Begin();
    if (result != 0) {
        Trace(1) << u" - Failed to init file xfer command - " << kTraceHex << result << kTraceEnd;
        GetTransferStatus().SetStage(result);
        return result;
    }
    // The size goes out before the write command, and the data follows only when both succeeded.
    result = sequence.WriteTransferSize(block.GetLength());
    if (result == 0) {
        result = sequence.SendWriteCfgCmd();
    }
    if (result == 0) {
        uint16_t packetSize = 0;
        GetMaxPacketSize(packetSize);
        result = sequence.WriteFileData(packetSize, block);
    }
    // The idle word commits the configuration; the sequence's end writes it once more.
    const uint32_t idle = sequence.SendCommand(kCmdIdle);
    // The idle command is sent even after a failed write, but the earlier failure is the one
    // returned; the idle code counts only when all steps before it succeeded.
    return result != 0 ? result : idle;
}

void CFamilyDeviceComm::WriteFactoryCalExpiredNotes(uint16_t fileNumber)
{
    uint16_t deviceType = 0;
    // Devices without a calibration expiry stop here, before any sensor is queried.
    if (GetDeviceTypeId(deviceType) != 0 || !HasFactoryCalExpiry(deviceType)) {
        return;
    }
    // Compared with the real now: a clock clamped at some year would call every later date due.
    const CDeviceTime now = CDeviceTime::Now();
    CDynArray<uint16_t> ports;
    if (GetActiveSensorPorts(ports) != 0) {
        return;
    }
    for (const uint16_t port : ports) {
        CDeviceTime due;
        uint32_t serial = 0;
        // The order of the tests saves device traffic: the serial number is read only for an
        // overdue sensor. A date equal to now is not yet overdue. A failed read skips that sensor
        // and the loop goes on to the next port.
        if (GetSensorNextFactoryCalDate(port, due) != 0 || !(due < now) ||
            GetSensorSerialNumber(port, serial) != 0) {
            continue;
        }
        CTWUserNote_SensorFactoryCalExpired note;
        CByteBuffer body;
        if (note.Create(serial, due.ToSystemTime()) == 0 && BuildUserNotePayload(body, note) == 0) {
            // Written directly as a note record, as in WriteDownloadNote, because the upload is
            // still in progress. The result is ignored, so one failed note does not keep the
            // others out.
            WriteNoteRecord(fileNumber, body);
        }
    }
}

// Notes ----------------------------------------------------------------------------------------------------

uint32_t CFamilyDeviceComm::WriteNoteToLog(uint16_t fileNumber, const CTWStdNote& note)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    CByteBuffer body;
    if (const uint32_t result = BuildUserNotePayload(body, note); result != 0) {
        Trace(1) << u" - error getting blk for note - EC:" << kTraceHex << result << kTraceEnd;
        return result;
    }
    // The qualified name picks the base class overload that takes a finished body.
    return CDeviceComm::WriteNoteToLog(fileNumber, body);
}

uint32_t CFamilyDeviceComm::WriteTextNoteToLog(uint16_t fileNumber, const CWideString& text)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    // Only a null text is refused here; an empty one goes on to the note's Create, which decides
    // about it.
    if (text.IsNull()) {
        return kNullArgument;
    }
    Trace(1) << u" - starting write file note\n\tFile: " << fileNumber << u"\n\tNote: " << text << kTraceEnd;
    try {
        CTWUserNote_Text note;
        if (const uint32_t result = note.Create(text); result != 0) {
            return result;
        }
        return WriteNoteToLog(fileNumber, note);
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CFamilyDeviceComm::LogEndsWithTextNote(uint16_t fileNumber, const CWideString& text, bool& holds)
{
    holds = false;
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // Builds the body by the same two calls that WriteTextNoteToLog uses, so the bytes can be
        // compared directly with those in the log.
        CTWUserNote_Text note;
        CByteBuffer written;
        if (const uint32_t result = note.Create(text); result != 0) {
            return result;
        }
        if (const uint32_t result = BuildUserNotePayload(written, note); result != 0) {
            return result;
        }
        return LogEndsWithNoteBody(fileNumber, written, holds);
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CFamilyDeviceComm::LogEndsWithNoteBody(uint16_t fileNumber, const CByteBuffer& written, bool& holds)
{
    holds = false;
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        CByteBuffer notes;
        // Reads every note over the full time range but no measurement data, by the protocol that
        // fits the register map.
        const uint32_t result = RunTransfer([&]() {
            CByteBuffer cfg, data;
            return RegisterMapVersion() < 3
                       ? DownloadLogRegisterProtocol(fileNumber, cfg, notes, data, false, true, false, true,
                                                     CDeviceTime(), CDeviceTime::Last())
                       : DownloadLogExtended(fileNumber, cfg, notes, data, false, true, false, true,
                                             CDeviceTime(), CDeviceTime::Last());
        });
        if (result != 0) {
            return result;
        }
        // Each record: its length (the body's plus 8), the time (6 bytes), its type (0 the user's), the body.
        constexpr uint32_t kRecordHead = 8;
        constexpr uint8_t kUserNote = 0;
        const uint8_t* bytes = notes.GetData();
        const uint32_t size = notes.GetLength();
        // Three conditions guard each step: the head fits in the block, the length is at least 8,
        // and the whole record fits. Without the second, a length of 0 would never advance. A
        // 12-byte body has length 20, so a first record of that size puts the next at offset 20. A
        // bad record ends the scan.
        for (uint32_t at = 0; at + kRecordHead <= size && bytes[at] >= kRecordHead && at + bytes[at] <= size;
             at += bytes[at]) {
            // Offset 7 follows the length byte and the six time bytes. Records of other types are
            // passed over and do not change the answer.
            if (bytes[at + 7] == kUserNote) {
                const uint32_t length = bytes[at] - kRecordHead;
                // Overwritten at each user note, so the final value speaks of the last one: a
                // match followed by a different user note ends as false. The lengths are compared
                // first, which keeps std::equal within the written buffer.
                holds = length == written.GetLength() &&
                        std::equal(bytes + at + kRecordHead, bytes + at + bytes[at], written.GetData());
            }
        }
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CFamilyDeviceComm::WriteMemoryBatteryNote()
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        uint16_t memory = 0;
        uint16_t battery = 0;
        // Both percentages must be read for this note to be written, whereas the download note
        // records 200 for one that is missing.
        if (const uint32_t result = GetPercentMemoryUsed(memory); result != 0) {
            return result;
        }
        if (const uint32_t result = GetPercentBatteryUsed(battery); result != 0) {
            return result;
        }
        CTWUserNote_MemoryBatteryStatus note;
        // The note is passed by reference and WriteNote looks at the Create code first, so a note
        // that could not be made is not sent.
        return WriteNote(note.Create(memory, battery), note);
    } catch (...) {
        return kDevUnexpectedException;
    }
}

} // namespace TWSystem
