// Device files: whole-file reads and writes by the register protocol (below register map 3) or by
// function 102 set-up records (from 3 on), note writes into a log and the log directory.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/CFileCmdSeq.h"
#include "modbus/CMBMsg.h"
#include "device/Catalogue.h"
#include "device/SupportedFileTypes.h"
#include "modbus/ModbusCommSettings.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/ResultCodes.h"

#include "platform/StagedFile.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>

namespace TWSystem {

namespace {

// Moves whole files, notes and log directory records between an instrument and memory or disk; a
// result of 0 means success and other values are error codes. From register map version 3 on, a
// transfer is a set-up record, then data blocks, then an idle record; below 3 a CFileCmdSeq is
// used, whose Begin has to succeed before commands and data. The disk, note, file-type and
// directory methods build on these two routes. Transfers share m_progress, which is polled for a
// cancel, and m_transferStatus, which takes the byte counts. m_cache holds the parsed file types
// and log directory, each with a flag that decides whether it may be served.
constexpr uint16_t kSupportedFileTypesFile = 65002;

// Gate for FileReadTransfer: a command that is not listed here is refused before anything is sent,
// so a new read command has to be added to the switch as well.
bool IsReadCommand(uint16_t command)
{
    switch (command) {
    case kCmdReadFile:
    case kCmdReadCfg:
    case kCmdReadNotes:
    case kCmdReadNotesInterval:
    case kCmdReadData:
    case kCmdReadDataInterval:
        return true;
    default:
        return false;
    }
}

// Notes count as writes because WriteNoteRecord sends them through FileWriteTransfer from register
// map 3 on. A command left out here ends there as kDevUnknownFileError with no traffic.
bool IsWriteCommand(uint16_t command)
{
    return command == kCmdWriteFile || command == kCmdWriteCfg || command == kCmdWriteNote;
}

// Fields without a parameter, such as the start and stop time, keep the defaults of the record
// type. Reads and the idle command pass size 0, while writes announce their byte count.
TWFileSetupRecord_s SetupRecord(uint16_t command, uint16_t fileNumber, uint32_t size)
{
    TWFileSetupRecord_s record;
    record.command = command;
    record.fileNumber = fileNumber;
    record.size = size;
    return record;
}

} // namespace

// Called on each sequence in this file after construction and before Begin, so that status, cancel
// state and trace are in place when traffic starts. The sequence gets plain pointers to objects
// this class owns and therefore must not outlive it; here the sequences are locals of one
// transfer.
void CDeviceComm::AttachTransferStatus(CFileCmdSeq& sequence)
{
    sequence.SetStatusObjects(m_transferStatus.get(), &m_progress);
    sequence.SetTrace(m_trace);
}

// Whole files ------------------------------------------------------------------------------------------

uint32_t CDeviceComm::ReadDeviceFile(CByteBuffer& data, uint16_t fileNumber)
{
    // Emptied before RunTransfer is entered, so the caller's old bytes are gone even when the
    // transfer fails early.
    data.Free();
    return RunTransfer([&]() -> uint32_t {
        uint32_t result = 0;
        if (m_record.registerMapVersion >= 3) {
            // The size is not known yet and goes out as 0. FileReadTransfer takes the real one
            // from record.size after the instrument has answered the set-up.
            TWFileSetupRecord_s record = SetupRecord(kCmdReadFile, fileNumber, 0);
            result = FileReadTransfer(record, data);
        } else {
            result = ReadFileRegisterProtocol(fileNumber, data);
        }
        if (result != 0) {
            Trace(1) << u" - failed to read file - error: " << kTraceHex << result << kTraceEnd;
        } else {
            Trace(1) << u" - read file success" << kTraceEnd;
        }
        return result;
    });
}

// Picks the route by register map version and returns its result unchanged. On the set-up route an
// empty buffer is allowed: size 0 is announced, no block follows and the idle record closes the
// transfer.
uint32_t CDeviceComm::WriteDeviceFile(uint16_t fileNumber, const CByteBuffer& data)
{
    return RunTransfer([&]() -> uint32_t {
        if (m_record.registerMapVersion >= 3) {
            TWFileSetupRecord_s record = SetupRecord(kCmdWriteFile, fileNumber, data.GetLength());
            return FileWriteTransfer(record, data);
        }
        return WriteFileRegisterProtocol(fileNumber, data);
    });
}

// Called by FileReadTransfer and FileWriteTransfer from inside their own Guarded bodies, so
// Guarded is entered a second time here and has to tolerate nesting.
uint32_t CDeviceComm::ReturnFileTransferToIdle(uint16_t fileNumber)
{
    return Guarded(true, [&]() { return SendIdleRecord(fileNumber); });
}

// Uses the write command timeout even when it ends a read. A failure is traced and handed back;
// the read path ignores it, while the write path may report it as the result of the whole
// transfer.
uint32_t CDeviceComm::SendIdleRecord(uint16_t fileNumber)
{
    TWFileSetupRecord_s record = SetupRecord(kCmdIdle, fileNumber, 0);
    const uint32_t result =
        Channel().SendExtendedFileSetup(m_address, record, GetFileWriteCmdTO(), m_retryCount);
    if (result != 0) {
        Trace(1) << u" - failed extended file setup write cmd, return to idle - error: " << kTraceHex
                 << result << kTraceEnd;
    }
    return result;
}

// Sends the set-up, takes the file size from the answer, fetches blocks until that size is reached
// and ends with the idle record. Once the set-up has been accepted, each return in the body is
// preceded by the idle record; a new early exit must do the same or the instrument stays in the
// transfer.
uint32_t CDeviceComm::FileReadTransfer(TWFileSetupRecord_s& record, CByteBuffer& data)
{
    data.Free();
    return Guarded(true, [&]() -> uint32_t {
        if (!IsReadCommand(record.command)) {
            return kDevUnknownFileError;
        }
        // Copied before the set-up exchange, which hands its answer back in the same record, so
        // that the idle record names the file that was asked for.
        const uint16_t fileNumber = record.fileNumber;
        const uint32_t commandTimeout = GetFileReadCmdTO();
        Trace(1) << u" - Starting file read...\nCommand: " << kTraceHex << record.command << u"\nFile#: "
                 << record.fileNumber << u"\nStart: " << record.startTime.ToSystemTime() << u"\nStop:  "
                 << record.stopTime.ToSystemTime() << u"\nSize:  " << record.size << u"\nCmd TO(ms): "
                 << commandTimeout << u" Retry: " << m_retryCount << kTraceEnd;
        // The record goes in as the request and comes back as the answer. Before this call
        // succeeds no transfer is open, so a failure returns without an idle record.
        uint32_t result = Channel().SendExtendedFileSetup(m_address, record, commandTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed extended file setup read cmd - error: " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        // A cancel raised during the set-up is caught before any block is requested, but the
        // instrument has already accepted the transfer and must be released.
        if (m_progress.IsCancelled()) {
            Trace(1) << u" - read file transfer cancelled." << kTraceEnd;
            ReturnFileTransferToIdle(fileNumber);
            return kDevCancelled;
        }
        Trace(1) << u" - file read cmd response:\nCommand: " << kTraceHex << record.command << u"\nFile#: "
                 << record.fileNumber << u"\nSize:  " << record.size << kTraceEnd;

        // The framing of the transmission mode takes its share of each packet, so the mode must be
        // known before the block size can be worked out.
        uint32_t mode = kModbusRtu;
        if ((result = Channel().GetTransmissionMode(mode)) != 0) {
            ReturnFileTransferToIdle(fileNumber);
            return result;
        }
        // The long answer form echoes offset and count and ends with one byte that is not file data.
        const uint32_t blockSize =
            std::min<uint32_t>(CMBMsg::CalcMaxDataBytes(100, PacketSize(), mode, 2), 0xFFFF);
        // With a block size of 0 each count would be 0 and the loop below would ask for nothing
        // without ever advancing.
        if (blockSize == 0) {
            ReturnFileTransferToIdle(fileNumber);
            return kDevMaxPacketExceeded;
        }
        const uint32_t size = record.size;
        // The size comes from the instrument: bounded before anything is reserved for it.
        if (size > kMaxDeviceFileBytes || !data.SetSize(size)) {
            Trace(1) << u" - failed to init read buffer." << kTraceEnd;
            ReturnFileTransferToIdle(fileNumber);
            return kDevFileTooLarge;
        }
        // Progress starts only here because the total is first known from the set-up answer.
        m_transferStatus->Start();
        m_transferStatus->SetTotalBytes(size);

        uint32_t offset = 0;
        // Runs until the announced size is in. With size 1000 and blockSize 240 and full answers,
        // the offsets are 0, 240, 480, 720 and 960, and the last count is 40. A size of 0 skips
        // the loop and yields an empty buffer with result 0.
        while (offset < size) {
            // blockSize is capped at 0xFFFF above, so the smaller of the two values fits 16 bits
            // and the cast loses nothing.
            const uint16_t count = static_cast<uint16_t>(std::min(blockSize, size - offset));
            if (m_progress.IsCancelled()) {
                Trace(1) << u" - Read File Xfer cancelled" << kTraceEnd;
                result = kDevCancelled;
                break;
            }
            CByteBuffer block;
            result =
                Channel().ReadFileBlock(m_address, offset, count, block, GetFileReadBlkTO(), m_retryCount, 2,
                                        &m_progress);
            // Tested before the block result, so a cancel that arrives during the request is
            // reported as kDevCancelled whether the request itself failed or succeeded.
            if (m_progress.IsCancelled()) {
                Trace(1) << u" - Read File Xfer cancelled" << kTraceEnd;
                result = kDevCancelled;
                break;
            }
            if (result != 0) {
                Trace(1) << u" - Failed to read blk - " << kTraceHex << result << kTraceEnd;
                break;
            }
            // One byte of each answer is not file data, so a length of 1 carries nothing. Refusing
            // it guarantees that each pass that goes on advances offset by at least one byte.
            if (block.GetLength() < 2) {
                Trace(1) << u" - Empty read" << kTraceEnd;
                result = kDevEmptyRead;
                break;
            }
            // Drops the closing byte: an answer of 241 bytes holds 240 bytes of the file.
            const uint32_t received = block.GetLength() - 1;
            // More than asked would run past what the set-up announced.
            if (received > count) {
                Trace(1) << u" - Failed to read blk - " << kTraceHex << kMbInvalidResponseLength << kTraceEnd;
                result = kMbInvalidResponseLength;
                break;
            }
            if (!data.Append(block.GetData(), received)) {
                result = kOutOfMemory;
                break;
            }
            // Advances by what arrived, not by what was asked. If 240 bytes were requested at
            // offset 480 and 100 came, the next request starts at 580, so a short answer leaves no
            // gap.
            offset += received;
            m_transferStatus->SetBytesDone(offset);
        }
        Trace(1) << u" - xfer ended - bytes: " << offset << u" HR: " << kTraceHex << result << kTraceEnd;
        // Sent after success, error and cancel alike. Its result is dropped because the outcome of
        // a read is settled by the blocks already received.
        ReturnFileTransferToIdle(fileNumber);
        // A partial file is never handed out: after an error or a cancel the blocks collected so
        // far are discarded.
        if (result != 0) {
            data.Free();
        }
        return result;
    });
}

// Sends the set-up, writes the data in blocks and closes with the idle record. Unlike the read, it
// settles transmission mode and block size before the set-up, so those failures return without an
// idle record because no transfer has been opened yet. The record's size and the buffer's length
// must agree; the callers in this file set the one from the other.
uint32_t CDeviceComm::FileWriteTransfer(TWFileSetupRecord_s& record, const CByteBuffer& data)
{
    return Guarded(true, [&]() -> uint32_t {
        if (!IsWriteCommand(record.command)) {
            return kDevUnknownFileError;
        }
        const uint16_t fileNumber = record.fileNumber;
        m_transferStatus->SetTotalBytes(data.GetLength());
        // A configuration write, or a file write aimed at kFirmwareFile, takes its own set-up
        // timeout; other files and notes take the ordinary one. The choice affects only the set-up
        // command, as blocks use GetFileWriteBlkTO.
        const bool commits = record.command == kCmdWriteCfg ||
                             (record.command == kCmdWriteFile && record.fileNumber == kFirmwareFile);
        const uint32_t commandTimeout = commits ? GetFileWriteCfgCmdTO() : GetFileWriteCmdTO();
        Trace(1) << u" - Starting file write...\nCommand: " << kTraceHex << record.command << u"\nFile#: "
                 << record.fileNumber << u"\nSize:  " << record.size << u"\nCmd TO(ms): " << commandTimeout
                 << u" Retry: " << m_retryCount << kTraceEnd;
        uint32_t mode = kModbusRtu;
        uint32_t result = Channel().GetTransmissionMode(mode);
        if (result != 0) {
            Trace(1) << u" - failed to get protocol mode - hr: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        const uint32_t blockSize =
            std::min<uint32_t>(CMBMsg::CalcMaxDataBytes(101, PacketSize(), mode, 1), 0xFFFF);
        // Checked before the set-up: a block size of 0 would leave offset standing still in the
        // loop below.
        if (blockSize == 0) {
            return kDevMaxPacketExceeded;
        }
        result = Channel().SendExtendedFileSetup(m_address, record, commandTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed extended file setup write cmd - error: " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        // The set-up has been accepted by now, so a cancel has to release the instrument before
        // returning.
        if (m_progress.IsCancelled()) {
            Trace(1) << u" - write file transfer cancelled." << kTraceEnd;
            ReturnFileTransferToIdle(fileNumber);
            return kDevCancelled;
        }
        const uint32_t length = data.GetLength();
        uint32_t offset = 0;
        // With 500 bytes and a blockSize of 200 the blocks are 200, 200 and 100 bytes at offsets
        // 0, 200 and 400. Unlike in the read loop, a block without an error counts as written in
        // full.
        while (offset < length) {
            const uint32_t count = std::min(blockSize, length - offset);
            const CByteBuffer block(data.GetData() + offset, count);
            result = Channel().WriteFileBlock(m_address, offset, block, GetFileWriteBlkTO(), m_retryCount,
                                              &m_progress);
            if (result != 0) {
                break;
            }
            offset += count;
            // Checked after the block has been counted, so the traced offset includes it. A cancel
            // seen after the last block still ends as kDevCancelled, although all bytes were sent.
            if (m_progress.IsCancelled()) {
                Trace(1) << u" - write file transfer cancelled." << kTraceEnd;
                result = kDevCancelled;
                break;
            }
            m_transferStatus->SetBytesDone(offset);
        }
        Trace(1) << u" - xfer ended - bytes: " << offset << u" HR: " << kTraceHex << result << kTraceEnd;
        // The instrument takes the written file at the idle command: a file it was never told to take
        // is no success.
        const uint32_t idle = ReturnFileTransferToIdle(fileNumber);
        // The first failure wins: an error or cancel from the blocks hides the idle result, which
        // is returned only when all blocks went through.
        return result != 0 ? result : idle;
    });
}

// Register route of ReadDeviceFile: Begin, then the read command, then the data, with each step
// tried only if the one before it returned 0. The version test repeats the caller's choice, so a
// direct call on map 3 or later gets kFailure before any sequence is made.
uint32_t CDeviceComm::ReadFileRegisterProtocol(uint16_t fileNumber, CByteBuffer& data)
{
    data.Free();
    return Guarded(true, [&]() -> uint32_t {
        if (m_record.registerMapVersion >= 3) {
            return kFailure;
        }
        Trace(1) << u" - starting read file.\n\tFile Id: " << fileNumber << kTraceEnd;
        CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), fileNumber, m_readTimeout,
                             m_retryCount);
        AttachTransferStatus(sequence);
        uint32_t result = sequence.Begin();
        if (result != 0) {
            Trace(1) << u" - Failed to init read file xver command - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if ((result = sequence.SendReadFileCmd()) != 0) {
            Trace(1) << u" - Failed to send read file cmd - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // ReadFileData gets the packet size because the sequence, not this method, splits the file
        // into blocks on this route.
        if ((result = sequence.ReadFileData(PacketSize(), data)) != 0) {
            Trace(1) << u" - failed to read file - error: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - read file success" << kTraceEnd;
        return 0;
    });
}

// Register route of WriteDeviceFile. It differs from the read in one extra step, the transfer
// size, and refuses map 3 or later with kFailure in the same way.
uint32_t CDeviceComm::WriteFileRegisterProtocol(uint16_t fileNumber, const CByteBuffer& data)
{
    return Guarded(true, [&]() -> uint32_t {
        if (m_record.registerMapVersion >= 3) {
            return kFailure;
        }
        Trace(1) << u" - starting write file.\n\tFile Id: " << fileNumber << u" #Bytes: " << data.GetLength()
                 << kTraceEnd;
        CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), fileNumber, m_readTimeout,
                             m_retryCount);
        AttachTransferStatus(sequence);
        uint32_t result = sequence.Begin();
        if (result != 0) {
            Trace(1) << u" - Failed to init write file xfer command - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The size is written ahead of the write command, so it is already in place when the
        // command starts the transfer. WriteNoteRecord keeps the same order.
        if ((result = sequence.WriteTransferSize(data.GetLength())) != 0) {
            Trace(1) << u" - Failed to send write file size - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if ((result = sequence.SendWriteFileCmd()) != 0) {
            Trace(1) << u" - Failed to send write file command - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if ((result = sequence.WriteFileData(PacketSize(), data)) != 0) {
            Trace(1) << u" - failed to write file - error: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - write file success" << kTraceEnd;
        return 0;
    });
}

// The whole file is read into memory before the disk is touched, so a failed transfer leaves the
// path as it was and returns the device error unchanged. Disk failures are all reported as
// kDevUnknownWriteError.
uint32_t CDeviceComm::ReadDeviceFileToDisk(uint16_t fileNumber, const CWideString& path)
{
    CByteBuffer data;
    const uint32_t result = ReadDeviceFile(data, fileNumber);
    if (result != 0) {
        return result;
    }
    // Staged and renamed: a failed write keeps what the path held, and an empty device file still
    // replaces an older file (a stale one would pass for the device's).
    platform::StagedFile file;
    if (!file.Open(std::filesystem::path(path.ToUtf8()))) {
        Trace(1) << u" - failed to write data to disk - " << path << kTraceEnd;
        return kDevUnknownWriteError;
    }
    // Commit runs only if Write succeeded, so a partly written stage never takes the place of the
    // target.
    if (!file.Write(data.GetData(), data.GetLength()) || !file.Commit()) {
        Trace(1) << u" - failed to write data to disk - LE: " << errno << kTraceEnd;
        return kDevUnknownWriteError;
    }
    return 0;
}

// The disk file is loaded completely before the instrument is contacted, so an unreadable file
// causes no traffic and its error code goes back unchanged.
uint32_t CDeviceComm::WriteDiskFileToDevice(uint16_t fileNumber, const CWideString& path)
{
    CByteBuffer data;
    if (const uint32_t result = ReadFileToBuffer(path, data); result != 0) {
        Trace(1) << u" - failed to open file - " << path << u" " << kTraceHex << result << kTraceEnd;
        return result;
    }
    return WriteDeviceFile(fileNumber, data);
}

// Serves the list from the cache once a read has produced at least one type; until then each call
// asks the instrument. On an error the caller's list stays empty, since it is cleared first and
// filled only on success.
uint32_t CDeviceComm::GetSupportedFileTypes(CDynArray<SupportedFileType_s>& types)
{
    types.RemoveAll();
    return Guarded(true, [&]() -> uint32_t {
        // Held from the cache test to the end of the refill, so that other code taking this lock
        // cannot see or change the list halfway through.
        std::lock_guard transferGuard(m_transferLock);
        Trace(1) << u" - reading supported file types." << kTraceEnd;
        CDeviceCache& cache = *m_cache;
        if (cache.fileTypesRead) {
            types = cache.fileTypes;
            Trace(1) << u" - supported log types from cache: " << kTraceEnd;
            for (const SupportedFileType_s& type : types) {
                Trace(1) << u"Type: " << GetLogTypeNameOrUnknown(static_cast<uint16_t>(type.logType))
                         << u" Ver:" << type.version << kTraceEnd;
            }
            return 0;
        }
        Trace(1) << u" - clearing supported file types from cache." << kTraceEnd;
        // Reached only while fileTypesRead is false, so clearing the list cannot leave an empty
        // one marked as valid if the read below fails.
        cache.fileTypes.RemoveAll();
        CByteBuffer file;
        if (const uint32_t result = ReadDeviceFile(file, kSupportedFileTypesFile); result != 0) {
            return result;
        }
        // Parses straight into the cache. Whatever a failed parse leaves there is not served,
        // because fileTypesRead is still false, and the next call clears it.
        if (const uint32_t result = ParseSupportedFileTypes(file, cache.fileTypes); result != 0) {
            Trace(1) << u" - invalid supported log types file - " << file.GetLength() << u" bytes "
                     << kTraceHex << result << kTraceEnd;
            return result;
        }
        // No types is not an error: the result is 0 and the caller's list stays empty.
        if (cache.fileTypes.IsEmpty()) {
            // Not marked as held: the next call asks the instrument again.
            Trace(1) << u" - #supported types = 0" << kTraceEnd;
            return 0;
        }
        types = cache.fileTypes;
        // Set last, after a good read and parse of a list with entries, since this flag alone
        // decides whether later calls skip the instrument.
        cache.fileTypesRead = true;
        Trace(1) << u" read success - #supported log types: " << cache.fileTypes.GetCount() << kTraceEnd;
        return 0;
    });
}

// Notes ------------------------------------------------------------------------------------------------

uint32_t CDeviceComm::WriteNoteToActiveLog(const CByteBuffer& noteBody)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // Held across the lookup and the write, so that other code taking this lock cannot run
        // between finding the active log and writing the note to it.
        std::lock_guard guard(m_lock);
        uint16_t fileNumber = 0;
        // A failed lookup ends the call because there is no file to write to. In WriteNoteRecord
        // the same query may fail without effect, as the file number is already given.
        if (const uint32_t result = GetActiveLogFileNumber(fileNumber, true); result != 0) {
            return result;
        }
        return WriteNoteToLog(fileNumber, noteBody);
    } catch (...) {
        // Callers work with result codes, so an exception is turned into one here instead of
        // leaving the method.
        return kDevUnexpectedException;
    }
}

uint32_t CDeviceComm::WriteNoteToLog(uint16_t fileNumber, const CByteBuffer& noteBody)
{
    // An empty note is refused before any transfer, so a size of 0 is never announced for one. An
    // object that fails CheckObject reports kDevInvalidObject; only a valid one reports
    // kNullArgument.
    if (noteBody.IsEmpty()) {
        return CheckObject() != 0 ? kDevInvalidObject : kNullArgument;
    }
    return RunTransfer([&]() { return WriteNoteRecord(fileNumber, noteBody); });
}

// Does the work of WriteNoteToLog inside its RunTransfer. Both protocol routes end in the common
// trace at the bottom, except for a failed Begin, which traces its own message and returns at
// once.
uint32_t CDeviceComm::WriteNoteRecord(uint16_t fileNumber, const CByteBuffer& noteBody)
{
    Trace(1) << u" - starting write file note\n\tFile: " << fileNumber << u"\n\tNote: "
             << noteBody.GetLength() << u" bytes" << kTraceEnd;
    // Asked as the instrument's own software does; the note goes to the log given either way.
    uint16_t active = 0;
    GetActiveLogFileNumber(active, true);

    uint32_t result = 0;
    if (m_record.registerMapVersion >= 3) {
        // On this route the note is handled like a file: FileWriteTransfer splits it if it is
        // longer than one block and closes it with the idle record.
        TWFileSetupRecord_s record = SetupRecord(kCmdWriteNote, fileNumber, noteBody.GetLength());
        result = FileWriteTransfer(record, noteBody);
    } else {
        CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), fileNumber, m_readTimeout,
                             m_retryCount);
        AttachTransferStatus(sequence);
        result = sequence.Begin();
        if (result != 0) {
            Trace(1) << u" - Failed to init note write command - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Size, command and block follow in that order, each only while result is still 0, so the
        // code returned is that of the first step that failed.
        result = sequence.WriteTransferSize(noteBody.GetLength());
        if (result == 0) {
            result = sequence.SendWriteNoteCmd();
        }
        // A note is always one block at offset 0.
        if (result == 0) {
            result = Channel().WriteFileBlock(m_address, 0, noteBody, m_writeTimeout, m_retryCount);
        }
    }
    if (result != 0) {
        Trace(1) << u" - failed to write note: " << kTraceHex << result << kTraceEnd;
    } else {
        Trace(1) << u" - write file note success" << kTraceEnd;
    }
    return result;
}

// Log directory ----------------------------------------------------------------------------------------

void CDeviceComm::TraceDirectoryRecord(const TWDirectoryRecord_s& record)
{
    CWideString logId;
    CWideString siteId;
    logId.FromGuid(record.logId);
    siteId.FromGuid(record.siteId);
    // Written at trace level 3, while the transfer steps use level 1, so this long dump of one
    // record can be filtered separately.
    Trace(3) << u"\tFile#: " << record.fileNumber << u"\n\tType                : "
             << GetLogTypeNameOrUnknown(static_cast<uint16_t>(record.logType))
             << u"\n\tStatus              : " << GetLogStatusName(static_cast<uint16_t>(record.status))
             << u"\n\tNote Size           : " << record.noteSize << u"\n\tStart Time(UTC)     : "
             << record.startTime.ToSystemTime() << u"\n\tSched Stop Time(UTC): "
             << record.scheduledStopTime.ToSystemTime() << u"\n\tData Stop Time (UTC): "
             << record.dataStopTime.ToSystemTime() << u"\n\tLog Name            : " << record.logName
             << u"\n\tLog Id              : " << logId << u"\n\tSite Name           : " << record.siteName
             << u"\n\tSite Id             : " << siteId << u"\n\tLongitude           : " << record.longitude
             << u"\n\tLatitude            : " << record.latitude << u"\n\tAltitude            : "
             << record.altitude << u"\n\tFile Used Size      : " << record.fileUsedSize
             << u"\n\tMax File Data recs  : " << record.maxFileDataRecords << u"\n\tFile used data recs : "
             << record.fileUsedDataRecords << kTraceEnd;
}

// Turns a directory file into records without any traffic. The layout is a 4-byte header, version
// then count, followed by count records of equal size. It serves both the full directory and the
// one-record answer of the register protocol. Header problems give kDevInvalidLogDirFile, and a
// length that does not match the count gives kDevInvalidLogDirRecord.
uint32_t CDeviceComm::ExtractLogDirectory(CDynArray<TWDirectoryRecord_s>& records, const CByteBuffer& file)
{
    records.RemoveAll();
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        Trace(1) << u" - extracting log directory file." << kTraceEnd;
        const uint32_t length = file.GetLength();
        if (length < 4) {
            Trace(1) << u" - invalid size read - " << length << kTraceEnd;
            return kDevInvalidLogDirFile;
        }
        const uint8_t* bytes = file.GetData();
        // Both header fields are stored high byte first: the bytes 0x01 and 0x2C give 1 * 256 + 44
        // = 300. The header 00 02 00 03 means version 2 with three records.
        const uint16_t version = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
        const uint16_t count = static_cast<uint16_t>(bytes[2] << 8 | bytes[3]);
        // The version decides the record size, so with an unknown one neither the expected length
        // nor the record positions could be computed.
        if (version != 1 && version != 2) {
            Trace(1) << u" - unsupported version - " << version << kTraceEnd;
            return kDevInvalidLogDirFile;
        }
        // Returns before the length test, so a count of 0 is a valid empty directory whatever
        // follows the header.
        if (count == 0) {
            Trace(1) << u" directory empty" << kTraceEnd;
            return 0;
        }
        const uint32_t recordSize = version == 2 ? kDirectoryBlockSizeV2 : kDirectoryBlockSizeV1;
        const uint32_t expected = 4 + count * recordSize;
        // The match must be exact. It keeps the loop inside the buffer: the last record starts at
        // 4 + (count - 1) * recordSize and ends at expected, which equals length.
        if (length != expected) {
            Trace(1) << u" expected byte count error - " << expected << u" " << length << kTraceEnd;
            return kDevInvalidLogDirRecord;
        }
        Trace(1) << u" - read directory success - #records: " << count << kTraceEnd;
        for (uint32_t i = 0; i < count; ++i) {
            TWDirectoryRecord_s record;
            // A damaged record is kept with what could be read; the rest of the directory still counts.
            if (record.Parse(bytes + 4 + i * recordSize, recordSize, version) == 0) {
                TraceDirectoryRecord(record);
            } else {
                Trace(1) << u"Failed to read directory record: " << i << kTraceEnd;
            }
            // Added whether or not Parse succeeded, so on success the list has exactly count
            // entries, in file order.
            records.Add(record);
        }
        return 0;
    } catch (...) {
        // Records added before the exception are dropped, so a failed call does not return part of
        // a directory.
        records.RemoveAll();
        return kDevUnexpectedException;
    }
}

// The list is emptied before Guarded is entered, so a failure does not leave the caller with an
// earlier directory.
uint32_t CDeviceComm::ReadLogDirectory(CDynArray<TWDirectoryRecord_s>& records, bool useCache)
{
    records.RemoveAll();
    return Guarded(true, [&]() { return ReadLogDirectoryLocked(records, useCache); });
}

// Body of ReadLogDirectory, meant to run inside its Guarded call. With useCache false the
// instrument is always asked, but the answer still replaces the cached list, so later cached reads
// profit from it.
uint32_t CDeviceComm::ReadLogDirectoryLocked(CDynArray<TWDirectoryRecord_s>& records, bool useCache)
{
    Trace(1) << u" - starting read log file directory" << kTraceEnd;
    uint16_t maxLogs = 0;
    if (const uint32_t result = GetMaxLogs(maxLogs); result != 0) {
        return result;
    }
    // Comes before the cache test, so a device without logs answers kDevNotSupported instead of
    // success with an empty list.
    if (maxLogs == 0) {
        Trace(1) << u" - logging not supported by this device" << kTraceEnd;
        return kDevNotSupported;
    }
    if (useCache && !m_cache->IsLogDirectoryStale()) {
        records = m_cache->logDirectory;
        return 0;
    }
    Trace(1) << u" - clearing log file directory cache." << kTraceEnd;
    m_cache->logDirectory.RemoveAll();
    CByteBuffer file;
    // A failed read or parse leaves the cached list empty: marked stale, so that a cached read asks
    // the instrument again instead of serving an empty directory.
    if (const uint32_t result = ReadDeviceFile(file, kLogDirectoryFile); result != 0) {
        m_cache->logDirectoryStale = true;
        return result;
    }
    if (const uint32_t result = ExtractLogDirectory(m_cache->logDirectory, file); result != 0) {
        m_cache->logDirectoryStale = true;
        return result;
    }
    records = m_cache->logDirectory;
    // The age restarts and the stale mark is dropped only after a good parse. An empty directory
    // counts as good and is cached, unlike an empty list in GetSupportedFileTypes.
    m_cache->logDirectoryAge.Start();
    m_cache->logDirectoryStale = false;
    return 0;
}

// Looks in the cached directory if that is allowed and fresh, and otherwise asks the instrument
// for this one record. A record read this way is not put into the cache, and a stale directory is
// not refreshed.
uint32_t CDeviceComm::ReadLogDirectoryRecord(uint16_t fileNumber, TWDirectoryRecord_s& record, bool useCache)
{
    record.Reset();
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - starting read log file directory record" << kTraceEnd;
        if (useCache && !m_cache->IsLogDirectoryStale()) {
            for (const TWDirectoryRecord_s& cached : m_cache->logDirectory) {
                if (cached.fileNumber == fileNumber) {
                    record = cached;
                    TraceDirectoryRecord(record);
                    break;
                }
            }
            // A file number that is not in the cached list also returns 0, with the record as
            // Reset left it. A caller that needs to know whether it was found must look at the
            // record, not the result.
            return 0;
        }
        uint32_t result = 0;
        if (m_record.registerMapVersion < 3) {
            Trace(1) << u" - using SIS 1 read dir rec" << kTraceEnd;
            // The register route fetches the record as a small file transfer and therefore runs in
            // RunTransfer; the other branch is a single request on the channel.
            result =
                RunTransfer([&]() { return ReadLogDirectoryRecordRegisterProtocol(fileNumber, record); });
        } else {
            // Read into a local and copied only on success, so a failed request leaves the
            // caller's record in its reset state.
            TWDirectoryRecord_s read;
            result =
                Channel().ReadLogDirectoryRecord(m_address, fileNumber, read, m_writeTimeout, m_retryCount);
            if (result == 0) {
                record = read;
            }
        }
        if (result != 0) {
            Trace(1) << u" - failed to read directory record for file: " << fileNumber << u" " << kTraceHex
                     << result << kTraceEnd;
            return result;
        }
        TraceDirectoryRecord(record);
        return 0;
    });
}

// Here the instrument answers with a directory file that holds a single record, header included,
// so the usual sequence fetches it and ExtractLogDirectory parses it. The file number given to the
// sequence is that of the log whose record is wanted.
uint32_t CDeviceComm::ReadLogDirectoryRecordRegisterProtocol(uint16_t fileNumber, TWDirectoryRecord_s& record)
{
    record.Reset();
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - starting internal read log dir rec SIS1.\n\tFile Id: " << fileNumber << kTraceEnd;
        CFileCmdSeq sequence(m_address, m_writeTimeout, m_channel.get(), fileNumber, m_readTimeout,
                             m_retryCount);
        AttachTransferStatus(sequence);
        uint32_t result = sequence.Begin();
        if (result != 0) {
            Trace(1) << u" - Failed to init read log directory file xfer command - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        if ((result = sequence.SendReadLogDirRecordCmd()) != 0) {
            Trace(1) << u" - failed to send log dir read record cmd - error: " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        CByteBuffer file;
        if ((result = sequence.ReadFileData(PacketSize(), file)) != 0) {
            Trace(1) << u" - failed to read log dir record - error: " << kTraceHex << result << kTraceEnd;
            return result;
        }
        CDynArray<TWDirectoryRecord_s> records;
        if ((result = ExtractLogDirectory(records, file)) != 0) {
            return result;
        }
        // ExtractLogDirectory also accepts an empty or longer directory, so the count is checked
        // here: with 0 entries records[0] would not exist, and with more it would be unclear which
        // one was asked for.
        if (records.GetCount() != 1) {
            return kFailure;
        }
        record = records[0];
        Trace(1) << u" - log dir record read successfully." << kTraceEnd;
        return 0;
    });
}

} // namespace TWSystem
