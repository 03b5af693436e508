// The raw blocks of a log download (configuration, notes, data) by either transport, and the suspend of
// the running log for the download's duration.

#include "device/CDeviceComm.h"

#include "device/Catalogue.h"
#include "device/CDeviceCommInternal.h"
#include "device/CFileCmdSeq.h"
#include "foundation/ResultCodes.h"
#include "modbus/ModbusCommSettings.h"

namespace TWSystem {

namespace {

// Values for m_transferStage, which is set just before a block is fetched. ReadLogBlockExtended
// also uses the configuration stage to recognise the block that must not be empty.
constexpr uint32_t kStageConfiguration = 2;
constexpr uint32_t kStageNotes = 3;
constexpr uint32_t kStageData = 4;

// Both ends must be open for the whole file to be meant. A zero start with a real stop time is
// still an interval and needs the interval command.
bool IsWholeRange(const CDeviceTime& start, const CDeviceTime& stop)
{
    return start.IsZero() && stop.IsAtUpperLimit();
}

} // namespace

// Suspends the running log if the setting asks for it. A result of 0 with suspended false means
// there was nothing to suspend; the caller resumes activeLog afterwards only when suspended is
// true.
uint32_t CDeviceComm::SuspendActiveLogForDownload(uint16_t& activeLog, bool& suspended)
{
    activeLog = 0;
    suspended = false;
    return Guarded(true, [&]() -> uint32_t {
        if (GetSuspendLogDuringDownload() == 0) {
            return 0;
        }
        uint16_t number = 0;
        uint32_t result = Channel().ReadUShort(m_address, Reg(RegisterEntry::ActiveLogFileNumber), number,
                                               m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to get active log file# - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // File number 0 means that no log is active, so there is no status to ask for.
        if (number == 0) {
            return 0;
        }
        // Only a running log is suspended: resuming one the user had suspended would start it again.
        uint16_t status = 0;
        result = Channel().ReadUShort(m_address, Reg(RegisterEntry::ActiveLogStatus), status, m_readTimeout,
                                      m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to get active log file# - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if (status != kLogRunning) {
            return 0;
        }
        if ((result = SuspendLog(number)) != 0) {
            Trace(1) << u" - failed to suspend active log file# - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The outputs are filled in only after SuspendLog succeeded, so a failed suspend does not
        // lead the caller to resume a log that this call did not stop.
        activeLog = number;
        suspended = true;
        return 0;
    });
}

// Register protocol: one command sequence for all three blocks ------------------------------------------

uint32_t CDeviceComm::DownloadLogRegisterProtocol(uint16_t fileNumber, CByteBuffer& cfg, CByteBuffer& notes,
                                                  CByteBuffer& data, bool readCfg, bool readNotes,
                                                  bool readData, bool allNotes, const CDeviceTime& start,
                                                  const CDeviceTime& stop)
{
    // Emptied before anything can fail, so blocks from an earlier download are not mistaken for
    // results of this one.
    cfg.Free();
    notes.Free();
    data.Free();
    return Guarded(true, [&]() -> uint32_t {
        m_transferStatus->Start();
        // One sequence object serves the three blocks and carries the file number from Begin to
        // the last read, which is why the blocks have to be read one after the other.
        CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), fileNumber, m_readTimeout,
                             m_retryCount);
        AttachTransferStatus(sequence);
        uint32_t result = sequence.Begin();
        if (result != 0) {
            Trace(1) << u" - Failed to init read file xfer command - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if (IsCancelRequested()) {
            return kDevCancelled;
        }
        // Between two blocks the instrument goes back to ready and is told the file again.
        const auto nextBlock = [&](const char16_t* readyText, const char16_t* fileText) -> uint32_t {
            // Cancelling is looked at before and after both steps, so a request does not have to
            // wait for the next block's transfer.
            if (IsCancelRequested()) {
                return kDevCancelled;
            }
            if (const uint32_t step = sequence.SendGoToReadyCmd(); step != 0) {
                Trace(1) << readyText << kTraceHex << step << kTraceEnd;
                return step;
            }
            if (IsCancelRequested()) {
                return kDevCancelled;
            }
            // Must follow the return to ready: the next read command acts on the file number
            // written here.
            if (const uint32_t step = sequence.RefreshWriteFileNumber(); step != 0) {
                Trace(1) << fileText << kTraceHex << step << kTraceEnd;
                return step;
            }
            return IsCancelRequested() ? kDevCancelled : 0;
        };
        if (readCfg) {
            if ((result = ReadLogConfigurationBlock(sequence, cfg)) != 0) {
                return result;
            }
            // The return to ready is needed only when another block follows. With the
            // configuration alone, the download ends here.
            if (!readNotes && !readData) {
                return 0;
            }
            result = nextBlock(u"\tFailed return to ready for notes or data xfer - EC: ",
                               u"\tFailed reset file numbers for notes or data xfer - EC: ");
            if (result != 0) {
                return result;
            }
        }
        if (readNotes) {
            // With allNotes the interval is ignored and the notes are asked for from the first
            // possible time to the last, while the data block below still keeps to start and stop.
            const CDeviceTime notesStart = allNotes ? CDeviceTime() : start;
            const CDeviceTime notesStop = allNotes ? CDeviceTime::Last() : stop;
            if ((result = ReadLogNotesBlock(sequence, notes, notesStart, notesStop)) != 0) {
                return result;
            }
            if (readData) {
                result = nextBlock(u"\tFailed return to ready for data xfer - EC: ",
                                   u"\tFailed reset file numbers for data xfer - EC: ");
                if (result != 0) {
                    return result;
                }
            }
        }
        // Reached with the sequence ready for a command, whether or not other blocks came before.
        // If no block was requested, the start of the sequence is all that was done.
        return readData ? ReadLogDataBlock(sequence, data, start, stop) : 0;
    });
}

// Fetches the configuration, which has no interval form: the command is sent and the answer is
// read into cfg.
uint32_t CDeviceComm::ReadLogConfigurationBlock(CFileCmdSeq& sequence, CByteBuffer& cfg)
{
    if (const uint32_t result = sequence.SendReadCfgCmd(); result != 0) {
        Trace(1) << u"\tFailed to send read cfg cmd EC: " << kTraceHex << result << kTraceEnd;
        return result;
    }
    if (IsCancelRequested()) {
        return kDevCancelled;
    }
    // Set after the command was accepted and before the bytes arrive, so the stage does not move
    // on for a command that failed.
    m_transferStage = kStageConfiguration;
    if (const uint32_t result = sequence.ReadFileData(PacketSize(), cfg); result != 0) {
        Trace(1) << u"\tFailed read file cfg - xfer EC: " << kTraceHex << result << kTraceEnd;
        return result;
    }
    // A transfer that succeeds with no bytes is still a failure here, as a log without its
    // configuration cannot be used. ReadLogBlock makes no such check, so empty notes or data are
    // accepted.
    if (cfg.IsEmpty()) {
        Trace(1) << u"\tFailed read file cfg - 0 bytes read" << kTraceEnd;
        return kFailure;
    }
    Trace(1) << u"Read log cfg complete." << kTraceEnd;
    return 0;
}

// The notes and the data block of the register path: the same steps with their own commands and texts.
struct LogBlockSteps
{
    uint32_t stage;
    // Pointers to member functions let ReadLogBlock send the right command without knowing which
    // block it handles. This one is for the whole file, the next one for a time interval.
    uint32_t (CFileCmdSeq::*wholeCommand)();
    uint32_t (CFileCmdSeq::*intervalCommand)();
    const char16_t* commandFailure;
    const char16_t* timesFailure;
    const char16_t* intervalFailure;
    const char16_t* readFailure; // the bytes received so far and the code follow
    const char16_t* success;
};

namespace {

// The values are matched to the fields by position. The two commands have the same type, and so
// have the five texts, so the compiler would not notice if two of them were swapped.
constexpr LogBlockSteps kNotesSteps{kStageNotes,
                                    &CFileCmdSeq::SendReadNotesCmd,
                                    &CFileCmdSeq::SendReadNotesIntervalCmd,
                                    u"\tFailed read notes cmd - EC: ",
                                    u"\tFailed write intervals for notes xfer - EC: ",
                                    u"\tFailed read notes interval cmd - EC: ",
                                    u"\tFailed read notes - xfer EC: ",
                                    u"Read log notes complete."};
constexpr LogBlockSteps kDataSteps{kStageData,
                                   &CFileCmdSeq::SendReadDataCmd,
                                   &CFileCmdSeq::SendReadDataIntervalCmd,
                                   u"\tFailed data xfer - read command, EC: ",
                                   u"\tFailed data xfer - write interval registers EC: ",
                                   u"\tFailed data xfer - read interval command, EC: ",
                                   u"\tIncomplete data download - xfer EC: ",
                                   u"Read log data complete."};

} // namespace

uint32_t CDeviceComm::ReadLogNotesBlock(CFileCmdSeq& sequence, CByteBuffer& notes, const CDeviceTime& start,
                                        const CDeviceTime& stop)
{
    return ReadLogBlock(kNotesSteps, sequence, notes, start, stop);
}

uint32_t CDeviceComm::ReadLogDataBlock(CFileCmdSeq& sequence, CByteBuffer& data, const CDeviceTime& start,
                                       const CDeviceTime& stop)
{
    return ReadLogBlock(kDataSteps, sequence, data, start, stop);
}

// Common path for notes and data: send the command for the whole file or for an interval, then
// read the bytes. The steps argument supplies what differs between the two blocks.
uint32_t CDeviceComm::ReadLogBlock(const LogBlockSteps& steps, CFileCmdSeq& sequence, CByteBuffer& block,
                                   const CDeviceTime& start, const CDeviceTime& stop)
{
    uint32_t result = 0;
    if (IsWholeRange(start, stop)) {
        if ((result = (sequence.*steps.wholeCommand)()) != 0) {
            Trace(1) << steps.commandFailure << kTraceHex << result << kTraceEnd;
            return result;
        }
    } else {
        // The times have to be in the instrument's registers before the interval command is sent,
        // since that command takes no arguments of its own.
        if ((result = sequence.WriteStartStopTimes(start, stop)) != 0) {
            Trace(1) << steps.timesFailure << kTraceHex << result << kTraceEnd;
            return result;
        }
        if (IsCancelRequested()) {
            return kDevCancelled;
        }
        if ((result = (sequence.*steps.intervalCommand)()) != 0) {
            Trace(1) << steps.intervalFailure << kTraceHex << result << kTraceEnd;
            return result;
        }
    }
    // Last look at a cancel request before the long read begins; by now the read command has been
    // sent.
    if (IsCancelRequested()) {
        return kDevCancelled;
    }
    m_transferStage = steps.stage;
    // A failed read keeps what arrived before the failure.
    if ((result = sequence.ReadFileData(PacketSize(), block)) != 0) {
        // The number of bytes received is logged with the code, and the block stays with the
        // caller, who can use the part that arrived.
        Trace(1) << steps.readFailure << kTraceHex << result << u" data length: " << block.GetLength()
                 << kTraceEnd;
        return result;
    }
    Trace(1) << steps.success << kTraceEnd;
    return 0;
}

// Extended path: one function-102 transfer per block ----------------------------------------------------

uint32_t CDeviceComm::DownloadLogExtended(uint16_t fileNumber, CByteBuffer& cfg, CByteBuffer& notes,
                                          CByteBuffer& data, bool readCfg, bool readNotes, bool readData,
                                          bool allNotes, const CDeviceTime& start, const CDeviceTime& stop)
{
    // As on the register path, old contents are dropped first, so a block that is not requested or
    // not reached comes back empty.
    cfg.Free();
    notes.Free();
    data.Free();
    return Guarded(true, [&]() -> uint32_t {
        uint32_t result = 0;
        const auto blockRecord = [fileNumber](uint16_t wholeCommand, uint16_t intervalCommand,
                                              const CDeviceTime& from, const CDeviceTime& to) {
            TWFileSetupRecord_s record;
            record.fileNumber = fileNumber;
            // An interval is used unless both ends are open. With allNotes the record therefore
            // carries kCmdReadNotes, and with a real start or stop kCmdReadNotesInterval.
            record.command = IsWholeRange(from, to) ? wholeCommand : intervalCommand;
            // The times are filled in for the interval command only; for a whole block they keep
            // the record's defaults.
            if (record.command == intervalCommand) {
                record.startTime = from;
                record.stopTime = to;
            }
            return record;
        };
        if (readCfg) {
            TWFileSetupRecord_s record;
            record.command = kCmdReadCfg;
            record.fileNumber = fileNumber;
            result = ReadLogBlockExtended(kStageConfiguration, record, cfg,
                                          u" - failed to read cfg file - error: ");
            if (result != 0) {
                return result;
            }
        }
        // Checked between transfers, also when the configuration was not requested. Each block is
        // a transfer of its own here, so no return to ready is needed in between.
        if (IsCancelRequested()) {
            return kDevCancelled;
        }
        if (readNotes) {
            const CDeviceTime notesStart = allNotes ? CDeviceTime() : start;
            const CDeviceTime notesStop = allNotes ? CDeviceTime::Last() : stop;
            result = ReadLogBlockExtended(
                kStageNotes, blockRecord(kCmdReadNotes, kCmdReadNotesInterval, notesStart, notesStop), notes,
                u" - failed to read notes file - error: ");
            if (result != 0) {
                return result;
            }
        }
        if (IsCancelRequested()) {
            return kDevCancelled;
        }
        // The data comes last. If it fails, its code is returned, but configuration and notes that
        // were already read stay in their buffers.
        if (readData) {
            result =
                ReadLogBlockExtended(kStageData, blockRecord(kCmdReadData, kCmdReadDataInterval, start, stop),
                                     data, u" - failed to read data file - error: ");
        }
        return result;
    });
}

// Runs one transfer for one block and traces a failure with the text for that block. The stage is
// set before the transfer because command and data go through a single call here.
uint32_t CDeviceComm::ReadLogBlockExtended(uint32_t stage, TWFileSetupRecord_s record, CByteBuffer& block,
                                           const char16_t* failureText)
{
    m_transferStage = stage;
    const uint32_t result = FileReadTransfer(record, block);
    if (result != 0) {
        Trace(1) << failureText << kTraceHex << result << kTraceEnd;
        return result;
    }
    // The configuration is what makes the file a log: an empty one is refused as on the register path.
    if (stage == kStageConfiguration && block.IsEmpty()) {
        Trace(1) << failureText << kTraceHex << kFailure << kTraceEnd;
        return kFailure;
    }
    return 0;
}

} // namespace TWSystem
