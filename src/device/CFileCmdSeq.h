#pragma once
// Command sequences on an instrument's command registers. CCmdSequenceWrapper writes command words to
// one command register with the time-out the word calls for; CFileCmdSeq adds the file-transfer
// registers of instruments below register map version 3 and moves a file in blocks with vendor
// functions 100 and 101, reporting progress and honouring cancel between blocks.
//
// One sequence lives for one device operation, on that operation's thread, under the device's lock:
// construct, Begin (or Run), the commands, then destroy; the destructor puts the command register
// back to idle (0) and drops that write's result. Every operation returns 0 or a result code; a
// sequence without a channel returns kNullArgument from each.
//
// File-transfer registers: 49150 command, 49151 file number, 49152 size (u32), 49154 start time,
// 49157 stop time (device times).

#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CTraceStream.h"

#include <cstdint>

class CModbusComm;
class CProgressStatus;
class CTransferStatus;

// Largest device file a transfer takes in: a size announced beyond it is refused before any memory
// is reserved.
inline constexpr uint32_t kMaxDeviceFileBytes = 0x6400000;

namespace TWSystem {

// Command words.
inline constexpr uint16_t kCmdIdle = 0x0000;
inline constexpr uint16_t kCmdStart = 0x0001;
inline constexpr uint16_t kCmdGoToReady = 0x0002;
inline constexpr uint16_t kCmdReadFile = 0xF000;
inline constexpr uint16_t kCmdWriteFile = 0xF001;
inline constexpr uint16_t kCmdReadCfg = 0xF002;
inline constexpr uint16_t kCmdWriteCfg = 0xF003;
inline constexpr uint16_t kCmdReadNotes = 0xF004;
inline constexpr uint16_t kCmdReadNotesInterval = 0xF005;
inline constexpr uint16_t kCmdWriteNote = 0xF006;
inline constexpr uint16_t kCmdReadData = 0xF007;
inline constexpr uint16_t kCmdReadDataInterval = 0xF008;
inline constexpr uint16_t kCmdReadLogDirRecord = 0xF009;
inline constexpr uint16_t kCmdDeleteLog = 0xF015;

inline constexpr uint16_t kFileCommandRegister = 49150;
inline constexpr uint16_t kFileNumberRegister = 49151;
inline constexpr uint16_t kFileSizeRegister = 49152;
inline constexpr uint16_t kFileStartTimeRegister = 49154;
inline constexpr uint16_t kFileStopTimeRegister = 49157;

class CCmdSequenceWrapper
{
public:
    // The channel is not owned and must outlive the sequence.
    CCmdSequenceWrapper(CModbusComm* channel, uint16_t commandRegister, uint16_t deviceAddress,
                        uint32_t writeTimeoutMs, uint32_t readTimeoutMs, uint16_t retries);
    virtual ~CCmdSequenceWrapper();
    CCmdSequenceWrapper(const CCmdSequenceWrapper&) = delete;
    CCmdSequenceWrapper& operator=(const CCmdSequenceWrapper&) = delete;

    // 0, then 1: the start of a sequence.
    virtual uint32_t Run();
    virtual uint32_t WriteCommandRegister(uint16_t value, uint32_t timeoutMs, uint16_t retries);
    // The word with the time-out (and retries) its kind takes: file reads "File Read Cmd TO", file
    // writes "File Write Cmd TO", a delete "File Delete Cmd TO" without retries, anything else the
    // sequence's write time-out.
    virtual uint32_t SendCommand(uint16_t command);

    uint16_t GetCommandRegister() const { return m_commandRegister; }
    uint16_t GetDeviceAddress() const { return m_deviceAddress; }

protected:
    CModbusComm* m_channel;
    uint16_t m_commandRegister;
    uint16_t m_deviceAddress;
    uint16_t m_retries;
    uint32_t m_writeTimeout;
    uint32_t m_readTimeout;
};

class CFileCmdSeq : public CCmdSequenceWrapper
{
public:
    CFileCmdSeq(uint16_t deviceAddress, uint32_t writeTimeoutMs, CModbusComm* channel, uint16_t fileNumber,
                uint32_t readTimeoutMs, uint16_t retries);
    // After a write-configuration command the idle write waits "File Write Cfg Commit TO": the
    // instrument commits the configuration then.
    ~CFileCmdSeq() override;

    // Either may be null. The transfer status receives progress and the final result (its stage);
    // the progress object's cancel flag cancels the transfer.
    void SetStatusObjects(CTransferStatus* transferStatus, CProgressStatus* progress);
    // Failure lines go to the file of this stream (threshold 3).
    void SetTrace(const CTraceStream& trace);

    // True when the cancel flag is set; the transfer status then holds kDevCancelled.
    bool IsCancelled();

    // 0, 1, then the file number to 49151.
    uint32_t Begin();

    uint32_t SendGoToReadyCmd();
    uint32_t SendReadFileCmd();
    uint32_t SendWriteFileCmd();
    uint32_t SendReadCfgCmd();
    uint32_t SendWriteCfgCmd();
    uint32_t SendReadNotesCmd();
    uint32_t SendReadNotesIntervalCmd();
    uint32_t SendWriteNoteCmd();
    uint32_t SendReadDataCmd();
    uint32_t SendReadDataIntervalCmd();
    uint32_t SendReadLogDirRecordCmd();

    uint32_t RefreshWriteFileNumber();
    uint32_t ReadTransferSize(uint32_t& size);
    uint32_t WriteTransferSize(uint32_t size);
    uint32_t WriteStartStopTimes(const CDeviceTime& start, const CDeviceTime& stop);

    // The whole file announced in 49152, in blocks of the largest size that fits the packet size.
    // Two blocks in a row never ask for the same length. On failure the bytes read so far stay in
    // data; an announced size beyond kMaxDeviceFileBytes gives kDevFileTooLarge, a block longer than
    // asked kMbInvalidResponseLength.
    uint32_t ReadFileData(uint16_t packetSize, CByteBuffer& data);
    // The data in blocks; the transfer status is not restarted here.
    uint32_t WriteFileData(uint16_t packetSize, const CByteBuffer& data);

    uint16_t GetFileNumber() const { return m_fileNumber; }
    const CDeviceTime& GetStartTime() const { return m_startTime; }
    const CDeviceTime& GetStopTime() const { return m_stopTime; }

private:
    // The common ending of a failed command or register access: trace, stage, then a cancel check.
    uint32_t Failed(const char16_t* text, uint32_t code);
    uint32_t Command(uint16_t command, const char16_t* failureText);
    void StoreStage(uint32_t stage);
    void TraceBlockLoop(const char16_t* text, uint32_t code, bool withCode);
    uint32_t BlockSize(uint8_t function, uint16_t packetSize, uint32_t& size);

    bool m_commitFlag = false;
    uint16_t m_fileNumber;
    uint32_t m_blockReadTimeout;
    uint32_t m_blockWriteTimeout;
    CTransferStatus* m_transferStatus = nullptr;
    CProgressStatus* m_progress = nullptr;
    CTraceStream m_trace;
    CDeviceTime m_startTime;
    CDeviceTime m_stopTime;
};

} // namespace TWSystem
