/*
 * Drives a Modbus instrument through start words, command words, register access and block
 * transfers, each step returning 0 or a result code that stops the sequence at the first failure.
 * The command methods funnel through Command and SendCommand, where the word itself picks the
 * time-out. Begin has to come first, because it writes the start words and the file number; the
 * transfer loops then walk an offset through the file in blocks sized by BlockSize and NextCount.
 * The optional transfer status and progress object are shared by these steps: codes and byte
 * counts go to the first, cancel requests come from the second. Destruction ends the sequence by
 * writing the idle word.
 */
#include "device/CFileCmdSeq.h"

#include "modbus/CMBMsg.h"
#include "modbus/CModbusComm.h"
#include "device/CTransferStatus.h"
#include "device/DeviceResultCodes.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CProgressStatus.h"
#include "foundation/ResultCodes.h"

#include <algorithm>

namespace TWSystem {

// CCmdSequenceWrapper ------------------------------------------------------------------------------

CCmdSequenceWrapper::CCmdSequenceWrapper(CModbusComm* channel, uint16_t commandRegister,
                                         uint16_t deviceAddress, uint32_t writeTimeoutMs,
                                         uint32_t readTimeoutMs, uint16_t retries)
    : m_channel(channel), m_commandRegister(commandRegister), m_deviceAddress(deviceAddress),
      m_retries(retries), m_writeTimeout(writeTimeoutMs), m_readTimeout(readTimeoutMs)
{
}

// Calls WriteUShort directly with the current m_writeTimeout, so a derived destructor, which runs
// earlier, can still change how long this last write may wait.
CCmdSequenceWrapper::~CCmdSequenceWrapper()
{
    if (m_channel) {
        // A destructor is noexcept by default, so an exception escaping from the write would
        // terminate the program.
        try {
            WriteUShort(m_channel, m_deviceAddress, m_commandRegister, kCmdIdle, m_writeTimeout, m_retries);
        } catch (...) {
        }
    }
}

// The start word goes out only if the idle word was written; the first failure is returned
// unchanged.
uint32_t CCmdSequenceWrapper::Run()
{
    const uint32_t result = SendCommand(kCmdIdle);
    return result != 0 ? result : SendCommand(kCmdStart);
}

uint32_t CCmdSequenceWrapper::WriteCommandRegister(uint16_t value, uint32_t timeoutMs, uint16_t retries)
{
    return WriteUShort(m_channel, m_deviceAddress, m_commandRegister, value, timeoutMs, retries);
}

// The file time-outs are looked up on each call, not kept from construction. Words without a case
// of their own, such as idle, start, go-to-ready and the log directory read, take the default
// branch.
uint32_t CCmdSequenceWrapper::SendCommand(uint16_t command)
{
    switch (command) {
    case kCmdReadFile:
    case kCmdReadCfg:
    case kCmdReadNotes:
    case kCmdReadNotesInterval:
    case kCmdReadData:
    case kCmdReadDataInterval:
        return WriteCommandRegister(command, GetFileReadCmdTO(), m_retries);
    case kCmdWriteFile:
    case kCmdWriteCfg:
    case kCmdWriteNote:
        return WriteCommandRegister(command, GetFileWriteCmdTO(), m_retries);
    case kCmdDeleteLog:
        // Zero retries replaces m_retries here, so the delete word is the one command that ignores
        // the retry count given at construction.
        return WriteCommandRegister(command, GetFileDeleteCmdTO(), 0);
    default:
        return WriteCommandRegister(command, m_writeTimeout, m_retries);
    }
}

// CFileCmdSeq --------------------------------------------------------------------------------------

CFileCmdSeq::CFileCmdSeq(uint16_t deviceAddress, uint32_t writeTimeoutMs, CModbusComm* channel,
                         uint16_t fileNumber, uint32_t readTimeoutMs, uint16_t retries)
    : CCmdSequenceWrapper(channel, kFileCommandRegister, deviceAddress, writeTimeoutMs, readTimeoutMs,
                          retries),
      m_fileNumber(fileNumber), m_blockReadTimeout(GetFileReadBlkTO()),
      m_blockWriteTimeout(GetFileWriteBlkTO())
{
}

// Runs before the base destructor, which reads m_writeTimeout for the idle write; replacing the
// value here is what gives the configuration commit its longer or shorter wait.
CFileCmdSeq::~CFileCmdSeq()
{
    if (m_commitFlag) {
        m_writeTimeout = GetFileWriteCfgCommitTO();
    }
}

void CFileCmdSeq::SetStatusObjects(CTransferStatus* transferStatus, CProgressStatus* progress)
{
    m_transferStatus = transferStatus;
    m_progress = progress;
}

void CFileCmdSeq::SetTrace(const CTraceStream& trace)
{
    m_trace = trace;
    // The threshold is set on the member after the assignment, since assigning would otherwise
    // replace it with the caller's setting.
    m_trace.SetThreshold(3);
}

// Stores 0 for success as well as error codes; without a transfer status it does nothing.
void CFileCmdSeq::StoreStage(uint32_t stage)
{
    if (m_transferStatus) {
        m_transferStatus->SetStage(stage);
    }
}

// Not a pure query: a set flag also overwrites the stage. Without a progress object the answer is
// always false.
bool CFileCmdSeq::IsCancelled()
{
    if (m_progress && m_progress->IsCancelled()) {
        StoreStage(kDevCancelled);
        return true;
    }
    return false;
}

// The trace line keeps the original code, but a set cancel flag replaces it in both the stage and
// the return value, so the two agree.
uint32_t CFileCmdSeq::Failed(const char16_t* text, uint32_t code)
{
    m_trace << TraceLevel{1} << text << kTraceHex << code << kTraceEnd;
    StoreStage(code);
    return IsCancelled() ? kDevCancelled : code;
}

// Sends the same two words as Run but also stores a failure as the stage. Clearing m_commitFlag
// lets a sequence that is begun again end with the ordinary write time-out, unless another
// write-configuration command follows.
uint32_t CFileCmdSeq::Begin()
{
    if (!m_channel) {
        return kNullArgument;
    }
    m_commitFlag = false;
    for (const uint16_t word : {kCmdIdle, kCmdStart}) {
        if (const uint32_t result = SendCommand(word); result != 0) {
            StoreStage(result);
            return result;
        }
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    const uint32_t result =
        WriteUShort(m_channel, m_deviceAddress, kFileNumberRegister, m_fileNumber, m_writeTimeout, m_retries);
    return result != 0 ? Failed(u"Failed to write file id - ", result) : 0;
}

// Shared path of the Send...Cmd methods: a missing channel or a set cancel flag returns before
// anything is written, and a failed write goes through Failed with the caller's text.
uint32_t CFileCmdSeq::Command(uint16_t command, const char16_t* failureText)
{
    if (!m_channel) {
        return kNullArgument;
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    const uint32_t result = SendCommand(command);
    return result != 0 ? Failed(failureText, result) : 0;
}

uint32_t CFileCmdSeq::SendGoToReadyCmd()
{
    return Command(kCmdGoToReady, u"Failed Go-To-Ready cmd - ");
}

uint32_t CFileCmdSeq::SendReadFileCmd()
{
    return Command(kCmdReadFile, u"Failed read file cmd - ");
}

uint32_t CFileCmdSeq::SendWriteFileCmd()
{
    return Command(kCmdWriteFile, u"Failed to write file cmd - ");
}

uint32_t CFileCmdSeq::SendReadCfgCmd()
{
    return Command(kCmdReadCfg, u"Failed read cfg cmd - ");
}

uint32_t CFileCmdSeq::SendWriteCfgCmd()
{
    // Set before the command is sent, so the commit time-out applies to the closing idle write
    // even when the command reports failure.
    m_commitFlag = true;
    return Command(kCmdWriteCfg, u"Failed write cfg cmd - ");
}

uint32_t CFileCmdSeq::SendReadNotesCmd()
{
    return Command(kCmdReadNotes, u"Failed read notes cmd - ");
}

uint32_t CFileCmdSeq::SendReadNotesIntervalCmd()
{
    return Command(kCmdReadNotesInterval, u"Failed read notes interval cmd - ");
}

uint32_t CFileCmdSeq::SendWriteNoteCmd()
{
    return Command(kCmdWriteNote, u"Failed write note cmd - ");
}

uint32_t CFileCmdSeq::SendReadDataCmd()
{
    return Command(kCmdReadData, u"Failed read data cmd - ");
}

uint32_t CFileCmdSeq::SendReadDataIntervalCmd()
{
    return Command(kCmdReadDataInterval, u"Failed read data interval cmd - ");
}

// Unlike the other read words, this one has no case in SendCommand and therefore goes out with the
// sequence's plain write time-out.
uint32_t CFileCmdSeq::SendReadLogDirRecordCmd()
{
    return Command(kCmdReadLogDirRecord, u"Failed read log dir rec cmd - ");
}

// Repeats only the last step of Begin; the idle and start words are not sent and m_commitFlag
// keeps its value.
uint32_t CFileCmdSeq::RefreshWriteFileNumber()
{
    if (!m_channel) {
        return kNullArgument;
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    const uint32_t result =
        WriteUShort(m_channel, m_deviceAddress, kFileNumberRegister, m_fileNumber, m_writeTimeout, m_retries);
    return result != 0 ? Failed(u"Failed refresh write file number - ", result) : 0;
}

uint32_t CFileCmdSeq::ReadTransferSize(uint32_t& size)
{
    if (!m_channel) {
        return kNullArgument;
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    const uint32_t result =
        m_channel->ReadULong(m_deviceAddress, kFileSizeRegister, size, m_readTimeout, m_retries);
    return result != 0 ? Failed(u"Failed read xfer size - ", result) : 0;
}

uint32_t CFileCmdSeq::WriteTransferSize(uint32_t size)
{
    if (!m_channel) {
        return kNullArgument;
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    const uint32_t result =
        m_channel->WriteULong(m_deviceAddress, kFileSizeRegister, size, m_writeTimeout, m_retries);
    return result != 0 ? Failed(u"Failed write xfer size - ", result) : 0;
}

// Each time is remembered only once its own write has succeeded. If the stop time fails,
// GetStartTime already gives the new start while GetStopTime still gives the earlier value.
uint32_t CFileCmdSeq::WriteStartStopTimes(const CDeviceTime& start, const CDeviceTime& stop)
{
    if (!m_channel) {
        return kNullArgument;
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    uint32_t result =
        m_channel->WriteDeviceTime(m_deviceAddress, kFileStartTimeRegister, start, m_writeTimeout, m_retries);
    if (result != 0) {
        return Failed(u"Failed write start time - ", result);
    }
    m_startTime = start;
    result =
        m_channel->WriteDeviceTime(m_deviceAddress, kFileStopTimeRegister, stop, m_writeTimeout, m_retries);
    if (result != 0) {
        return Failed(u"Failed write stop time - ", result);
    }
    m_stopTime = stop;
    return 0;
}

void CFileCmdSeq::TraceBlockLoop(const char16_t* text, uint32_t code, bool withCode)
{
    m_trace << TraceLevel{1} << u"Device: " << m_deviceAddress << text;
    if (withCode) {
        m_trace << kTraceHex << code;
    }
    m_trace << kTraceEnd;
}

// Returns errors without storing a stage; both transfer methods do that themselves.
uint32_t CFileCmdSeq::BlockSize(uint8_t function, uint16_t packetSize, uint32_t& size)
{
    uint32_t mode = kModbusRtu;
    uint32_t result = m_channel->GetTransmissionMode(mode);
    if (result != 0) {
        return result;
    }
    // The cap keeps the size within the uint16_t that NextCount returns: 65536 would be cast to 0
    // and the transfer would not advance.
    size = std::min<uint32_t>(CMBMsg::CalcMaxDataBytes(function, packetSize, mode, 1), 0xFFFF);
    if (size == 0) {
        TraceBlockLoop(u"Failed to calculate msg payload - ", kDevMaxPacketExceeded, true);
        return kDevMaxPacketExceeded;
    }
    return 0;
}

namespace {

// Never ask for the same length twice in a row: the instrument would take a repeat for a retry.
uint16_t NextCount(uint32_t blockSize, uint32_t left, uint16_t previous)
{
    // With blockSize 240 and 600 bytes left, the counts are 240, then 239 because 240 would
    // repeat, then the remaining 121. A count of 1 is kept even when it repeats, since 0 would
    // make no progress.
    uint16_t count = static_cast<uint16_t>(std::min(blockSize, left));
    if (count == previous && count > 1) {
        --count;
    }
    return count;
}

} // namespace

uint32_t CFileCmdSeq::ReadFileData(uint16_t packetSize, CByteBuffer& data)
{
    if (!m_channel) {
        return kNullArgument;
    }
    // Emptied before the cancel check, so a cancelled call does not leave an earlier file's bytes
    // in the buffer.
    data.Free();
    if (IsCancelled()) {
        return kDevCancelled;
    }
    // Cancel outranks any other outcome, success included: a flag set after the last block still
    // gives kDevCancelled.
    const auto finish = [&](uint32_t result) {
        if (IsCancelled()) {
            result = kDevCancelled;
        }
        StoreStage(result);
        return result;
    };

    uint32_t blockSize = 0;
    if (const uint32_t result = BlockSize(100, packetSize, blockSize); result != 0) {
        return finish(result);
    }
    uint32_t size = 0;
    if (const uint32_t result = ReadTransferSize(size); result != 0) {
        return finish(result);
    }
    // An announced size of 0 is a success with empty data, and the transfer status is not started.
    if (size == 0) {
        return finish(0);
    }
    // The size comes from the instrument: a garbled one must not make us reserve gigabytes.
    if (size > kMaxDeviceFileBytes) {
        TraceBlockLoop(u" - announced file size too large - ", size, true);
        return finish(kDevFileTooLarge);
    }
    // Running out of memory for the announced size ends the transfer before the first block is
    // requested.
    if (!data.SetSize(size)) {
        StoreStage(kOutOfMemory);
        return kOutOfMemory;
    }
    if (m_transferStatus) {
        m_transferStatus->Start();
        m_transferStatus->SetTotalBytes(size);
    }

    uint32_t offset = 0;
    uint16_t previous = 0;
    while (offset < size) {
        const uint16_t count = NextCount(blockSize, size - offset, previous);
        if (IsCancelled()) {
            TraceBlockLoop(u"- Read File Xfer cancelled", 0, false);
            return finish(kDevCancelled);
        }
        CByteBuffer block;
        const uint32_t result =
            m_channel->ReadFileBlock(m_deviceAddress, offset, count, block, m_blockReadTimeout, m_retries, 1,
                                     m_progress);
        // Checked before the result, so a read that fails while the flag is set is traced as
        // cancelled and not as a failed block; a block that did arrive is dropped.
        if (IsCancelled()) {
            TraceBlockLoop(u"- Read File Xfer cancelled", 0, false);
            return finish(kDevCancelled);
        }
        if (result != 0) {
            TraceBlockLoop(u"- Failed to read blk - ", result, true);
            return finish(result);
        }
        // An empty block with a success code would leave offset where it is and the loop could
        // repeat without end.
        if (block.IsEmpty()) {
            TraceBlockLoop(u"- Empty read", 0, false);
            return finish(kDevEmptyRead);
        }
        // More than asked would run past what the instrument announced.
        if (block.GetLength() > count) {
            TraceBlockLoop(u"- Failed to read blk - ", kMbInvalidResponseLength, true);
            return finish(kMbInvalidResponseLength);
        }
        if (!data.Append(block)) {
            return finish(kOutOfMemory);
        }
        // Advances by the bytes received, while previous holds the count requested. If 240 were
        // asked and 100 came, the next request starts 100 further on and asks for at most 239 when
        // 240 would repeat.
        offset += block.GetLength();
        previous = count;
        if (m_transferStatus) {
            m_transferStatus->SetBytesDone(offset);
        }
    }
    return finish(0);
}

uint32_t CFileCmdSeq::WriteFileData(uint16_t packetSize, const CByteBuffer& data)
{
    // Empty data succeeds before the channel and cancel checks, and leaves the stage untouched.
    if (data.IsEmpty()) {
        return 0;
    }
    if (!m_channel) {
        return kNullArgument;
    }
    if (IsCancelled()) {
        return kDevCancelled;
    }
    uint32_t blockSize = 0;
    if (const uint32_t result = BlockSize(101, packetSize, blockSize); result != 0) {
        StoreStage(result);
        return result;
    }
    const uint32_t length = data.GetLength();
    if (m_transferStatus) {
        m_transferStatus->SetTotalBytes(length);
    }
    uint32_t result = 0;
    uint32_t offset = 0;
    uint16_t previous = 0;
    while (offset < length) {
        const uint16_t count = NextCount(blockSize, length - offset, previous);
        const CByteBuffer block(data.GetData() + offset, count);
        result = m_channel->WriteFileBlock(m_deviceAddress, offset, block, m_blockWriteTimeout, m_retries,
                                           m_progress);
        // A failed block ends the loop with its own code; the cancel flag is looked at only after
        // a block has been written.
        if (result != 0) {
            break;
        }
        offset += count;
        previous = count;
        // Comes before the progress update, so a cancel seen after the final block still returns
        // kDevCancelled and that block is not added to the bytes done.
        if (IsCancelled()) {
            result = kDevCancelled;
            break;
        }
        if (m_transferStatus) {
            m_transferStatus->SetBytesDone(offset);
        }
    }
    StoreStage(result);
    return result;
}

} // namespace TWSystem
