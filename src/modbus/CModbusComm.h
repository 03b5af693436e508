#pragma once
// The Modbus client channel: one per open connection. It owns its own front object over the
// connection's transport and one message, and runs every Modbus transaction of the device objects and
// sensor connections that use it, one at a time.
//
// Contract
// - Every operation returns 0 or a result code (ModbusResultCodes.h, the transports' codes, or an
//   exception answer as kMbExceptionBase + code). Nothing throws out of the channel: an unexpected
//   failure inside an operation gives kMbUnexpectedException.
// - Any thread may call any operation. Each takes the channel's re-entrant lock for its whole run, so
//   a request, its transaction and the decoding of its answer are atomic on the wire. Callers that hold
//   their own locks take them before the channel's (device, then channel, then transport).
// - A transaction: optional wake-up of an idle address, the frame of the framing mode, a read time-out
//   of the caller's time-out + the extra response time + the line time of the expected answer, a
//   minimum gap after the last traffic ("InterMsgDelay TO"), purge, write, read, check. It is retried
//   on write and read failures, time-outs and bad answers up to the retry count (retries after the
//   first attempt); busy answers are waited out ("BusyResponseDelay") beyond the retry count up to
//   "BusyRetryLimit" busy retries. Exception answers other than busy end it at once.
// - An answer is taken only when it echoes the request: address, function and, for register reads,
//   the byte count of the registers asked for (else kMbInvalidResponseLength). In RTU and ASCII an
//   answer that did not come in time may still come: after a time-out or a refused answer the next
//   frame waits until the line has been quiet for the read time-out, and what came meanwhile is
//   dropped. A line that queues requests may still run one answer behind after that, and RTU and
//   ASCII carry nothing that tells: so from then on every answer taken must be followed by a quiet
//   read time-out. A frame within it shows the answer was a late one: both are dropped, the line is
//   waited quiet and the request sent again (the first time in a transaction without using up an
//   attempt). The first answer that stands brings the channel back to its normal pace. A line may also
//   answer much later than that: every frame whose answer did not come stays owed (OwedAnswers), and an
//   answer that would fit an earlier other request still owed is refused as one the channel cannot
//   tell from that one's, and the frame sent is owed in its turn. A transaction refuses at most eight
//   such answers, then fails with the read time-out, as a request that met no answer does: with its
//   attempts and one repeat after a late answer, it sends at most retries + 10 frames besides busy
//   retries. Modbus-IP tells a late answer by its transaction id; every retry is the same frame.
// - Every wait goes through the channel's clock, the line's own unless one is given, so tests with a
//   fake transport or a line in memory run in zero time.
// - Register numbers: 30001..39999 input registers (function 4, read only), 40001..49999 holding
//   registers (functions 3 and 16); 32-bit and floating-point values high word first.

#include "modbus/CMBMsg.h"
#include "modbus/ModbusRecords.h"
#include "modbus/OwedAnswers.h"
#include "foundation/CByteBuffer.h"
#include "foundation/CDynArray.h"
#include "foundation/CStopWatch.h"
#include "foundation/CTraceStream.h"
#include "foundation/CWideString.h"
#include "transport/IIOAbstract.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CDeviceTime;
class CModbusComm;
class CProgressStatus;
struct TWCommSettings_s;
struct TWDirectoryRecord_s;

// The time the channel waits with: a millisecond tick counter and a sleep. Empty members use the line's
// clock (LineClock.h).
struct ModbusClock
{
    TickSource ticks;
    std::function<void(uint32_t ms)> sleep;
};

// What the channel needs of a device object in its list.
class IChannelDevice
{
public:
    virtual ~IChannelDevice() = default;
    // The channel goes away: forget it without calling back into it.
    virtual void Detach(CModbusComm& channel) = 0;
    // True with the device address when this is a live device attached to a channel.
    virtual bool GetAttachedAddress(uint16_t& address) const = 0;
};

class CModbusComm
{
public:
    // A new channel without transport; null when it cannot be allocated.
    static std::shared_ptr<CModbusComm> Create(ModbusClock clock = {});
    explicit CModbusComm(ModbusClock clock = {});
    ~CModbusComm();
    CModbusComm(const CModbusComm&) = delete;
    CModbusComm& operator=(const CModbusComm&) = delete;

    // Life and transport --------------------------------------------------------------------------

    // Makes the channel's own front over the connection's implementation (a copy of the front of the
    // transport's type) and attaches it. kFailure for a type the channel does not know; 0 with nothing
    // attached when the transport is not the front its type names.
    uint32_t AttachConnectionTransport(TWTools::IIOAbstract& transport);
    // Takes a transport front of the channel's own. Null: kNullArgument. The same object again: 0.
    // Another one attached: kMbConnectionMismatch (the given front is dropped).
    uint32_t AttachTransport(std::unique_ptr<TWTools::IIOAbstract> transport);
    // Deletes the channel's front (its reference on the connection goes with it); 0.
    uint32_t ReleaseTransport();
    bool HasTransport() const;
    // A new front sharing the channel's connection (serial, modem, TCP/IP), owned by the caller; null
    // without transport or for another type.
    std::unique_ptr<TWTools::IIOAbstract> GetTransportCopy() const;
    // kMbNoConnection without transport, else the transport's type.
    uint32_t GetConnectionType(uint32_t& type) const;

    // Settings -----------------------------------------------------------------------------------

    // 0 RTU, 1 ASCII, 2 Modbus-IP; a serial transport is switched to RTU or ASCII (LF) reads.
    // Transactions in another mode fail with kMbInvalidMode.
    uint32_t SetTransmissionMode(uint32_t mode);
    uint32_t GetTransmissionMode(uint32_t& mode) const;
    // Milliseconds added to every read time-out.
    uint32_t SetTransmissionDelay(uint16_t ms);
    uint32_t GetTransmissionDelay(uint16_t& ms) const;
    uint32_t DisableAutoWakeUp();
    // Idle time after which a transaction to the address is preceded by a wake-up (address <= 247).
    uint32_t SetWakeUpThreshold(uint16_t address, uint16_t ms);
    bool GetHighWordFirst() const { return m_highWordFirst; }

    // Device list --------------------------------------------------------------------------------

    // Lists a device object (the factory does); it leaves the list through DetachDevice. Not owned.
    uint32_t AddDevice(IChannelDevice* device);
    uint32_t DetachDevice(IChannelDevice* device);
    uint32_t GetDeviceCount() const;
    // Holds the channel for a run of operations that no other caller may come between (the device
    // factory: identification to listing).
    std::unique_lock<std::recursive_mutex> Hold() const { return std::unique_lock(m_lock); }

    // Transactions -------------------------------------------------------------------------------

    // A write sequence that ends on a silent line: from StopOnSilentLine(true) on, once the last two
    // requests got no byte of answer (read time-outs), every later request fails at once with that
    // time-out and is not sent, until StopOnSilentLine(false). Any answer, garbled or late ones too, ends
    // the silence. LineFellSilent: the last two requests met no answer.
    void StopOnSilentLine(bool stop);
    bool LineFellSilent() const;

    // A Report Slave ID frame to the address (callers pass 200) to wake sleeping instruments; its
    // answer is never read.
    uint32_t SendWakeUp(uint16_t address);
    // Milliseconds the bytes take on the line: 10 bits a byte at the serial baud rate, 19200 otherwise.
    uint32_t CharacterTime(uint32_t bytes) const;
    // The modem and TCP/IP read time-outs.
    static bool IsTransportTimeoutCode(uint32_t code);

    // Register access ----------------------------------------------------------------------------
    // The operations that take a progress object (may be null) hand it to the transport's reads, so a
    // cancel ends a read under way, and check it before every attempt of every request:
    // kMbTransactionCancelled once it is set (a read cut short gives the transport's cancel code).
    // Every read empties its out value first or writes it only on success (said below).

    // count registers from the register number; the data bytes of the answer.
    uint32_t ReadRegisters(uint16_t address, uint16_t registerNumber, uint16_t count, CByteBuffer& data,
                           uint32_t timeoutMs, uint16_t retries, CProgressStatus* cancel = nullptr);
    uint32_t ReadUShort(uint16_t address, uint16_t registerNumber, uint16_t& value, uint32_t timeoutMs,
                        uint16_t retries);
    uint32_t ReadULong(uint16_t address, uint16_t registerNumber, uint32_t& value, uint32_t timeoutMs,
                       uint16_t retries);
    uint32_t ReadFloat(uint16_t address, uint16_t registerNumber, float& value, uint32_t timeoutMs,
                       uint16_t retries);
    uint32_t ReadDouble(uint16_t address, uint16_t registerNumber, double& value, uint32_t timeoutMs,
                        uint16_t retries);
    // Three registers: the seconds (two, high word first), then the fraction. Zeroed first.
    uint32_t ReadDeviceTime(uint16_t address, uint16_t registerNumber, CDeviceTime& value, uint32_t timeoutMs,
                            uint16_t retries);
    // count registers as count UTF-16 characters; zero characters are skipped. Emptied first.
    uint32_t ReadString(uint16_t address, uint16_t registerNumber, uint16_t count, CWideString& text,
                        uint32_t timeoutMs, uint16_t retries);
    // Every field of the list in as few requests as fit the packet size (bytes) and 125 registers; the
    // answers' data appended in order (a failure keeps what the groups before it read).
    uint32_t ReadRegisterBlock(uint16_t address, CByteBuffer& data, uint32_t timeoutMs, uint16_t retries,
                               uint16_t packetSize, const CDynArray<RegisterField_s>& fields,
                               CProgressStatus* cancel = nullptr);

    // Holding registers only, at most 60 per write; address 0 is a broadcast that awaits no answer.
    uint32_t WriteRegisters(uint16_t address, uint16_t registerNumber, uint16_t count,
                            const CByteBuffer& data, uint32_t timeoutMs, uint16_t retries);
    uint32_t WriteUShortAt(uint16_t address, uint16_t registerNumber, uint16_t value, uint32_t timeoutMs,
                           uint16_t retries);
    uint32_t WriteULong(uint16_t address, uint16_t registerNumber, uint32_t value, uint32_t timeoutMs,
                        uint16_t retries);
    uint32_t WriteFloat(uint16_t address, uint16_t registerNumber, float value, uint32_t timeoutMs,
                        uint16_t retries);
    uint32_t WriteDouble(uint16_t address, uint16_t registerNumber, double value, uint32_t timeoutMs,
                         uint16_t retries);
    uint32_t WriteDeviceTime(uint16_t address, uint16_t registerNumber, const CDeviceTime& value,
                             uint32_t timeoutMs, uint16_t retries);
    // Always 32 registers: the text's first 32 characters, zero-padded.
    uint32_t WriteString(uint16_t address, uint16_t registerNumber, const CWideString& text,
                         uint32_t timeoutMs, uint16_t retries);

    // Vendor functions ---------------------------------------------------------------------------

    // Function 100: byteCount bytes from the file offset; blockFormat 2 and above is the long answer
    // form, whose data ends with one byte that is not file data. byteCount 0: 0 with empty data.
    uint32_t ReadFileBlock(uint16_t address, uint32_t offset, uint16_t byteCount, CByteBuffer& data,
                           uint32_t timeoutMs, uint16_t retries, uint16_t blockFormat,
                           CProgressStatus* cancel = nullptr);
    // Function 101: at most 65535 bytes (kMbInvalidWriteData beyond); empty data sends nothing.
    uint32_t WriteFileBlock(uint16_t address, uint32_t offset, const CByteBuffer& data, uint32_t timeoutMs,
                            uint16_t retries, CProgressStatus* cancel = nullptr);
    // Function 102: sends the record and refills it from the answer; the record changes only on success.
    uint32_t SendExtendedFileSetup(uint16_t address, TWFileSetupRecord_s& record, uint32_t timeoutMs,
                                   uint16_t retries);
    // Function 103: one log directory record, decoded as a 224-byte block; the record changes only on
    // success.
    uint32_t ReadLogDirectoryRecord(uint16_t address, uint16_t recordIndex, TWDirectoryRecord_s& record,
                                    uint32_t timeoutMs, uint16_t retries);
    // Function 103: the 224 bytes of one log directory record.
    uint32_t ReadLogDirectoryRecordBytes(uint16_t address, uint16_t recordIndex, CByteBuffer& record,
                                         uint32_t timeoutMs, uint16_t retries);

    // Report Slave ID ----------------------------------------------------------------------------

    // Function 17; the answer's data bytes.
    uint32_t SendReportSlaveId(uint16_t address, uint32_t timeoutMs, uint16_t retries, CByteBuffer& data);
    // Function 17 decoded; kMbSlaveIdFormat for an answer that is not this maker's 23-byte record. The
    // record changes only on success.
    uint32_t ReportSlaveId(uint16_t address, TWSlaveIdRecord_s& record, uint32_t timeoutMs, uint16_t retries);

    // Serial-line procedures -------------------------------------------------------------------
    // Both need a serial transport without extra response time (kMbInvalidConnectionType otherwise),
    // hold the channel for their whole run and count and honour the progress object (may be null).

    // Looks for an instrument from the first address up to 247, at every serial setting and framing
    // (9600 to 57600 baud), with a wake-up and a Report Slave ID of 150 ms each. 0 with the settings
    // found, kMbSearchNotFound, kMbSearchCancelled, or the failure of a step. The port stays at the
    // last setting tried.
    uint32_t SearchForDevice(TWCommSettings_s& found, uint16_t firstAddress, CProgressStatus* progress);
    // Resets the communication settings of every instrument on the line: at every framing and serial
    // setting, a line feed and a broadcast of 18 to register 49201. Ends with the port at 19200 baud,
    // 8 data bits, even parity, one stop bit, RTU (unless a step failed: then at once, where it was).
    uint32_t BroadcastCommSettingsAllRates(CProgressStatus* progress);
    // The same, then a broadcast of 1 to register 49200 and 300 ms for the instruments to apply it.
    uint32_t BroadcastDefaultCommSettings(CProgressStatus* progress);

private:
    template <typename F> uint32_t Guarded(F&& operation);
    template <typename F> uint32_t Guarded(F&& operation) const;

    uint32_t Transact(uint32_t timeoutMs, uint16_t retries);
    uint32_t TransactLocked(uint32_t timeoutMs, uint16_t retries, CProgressStatus* cancel = nullptr);
    uint32_t SendWakeUpLocked(uint16_t address);
    uint32_t CheckSerialProcedure(TWTools::CSerialComm*& serial) const;
    // Reads `count` registers and hands them to `decode(CByteReader&)` in the channel's word order.
    template <typename Decode>
    uint32_t ReadDecoded(uint16_t address, uint16_t registerNumber, uint16_t count, uint32_t timeoutMs,
                         uint16_t retries, Decode&& decode);
    // Encodes a value by `encode(CByteWriter&)` in the channel's word order and writes it as `count`
    // registers; kOutOfMemory when the encoding fails.
    template <typename Encode>
    uint32_t WriteEncoded(uint16_t address, uint16_t registerNumber, uint16_t count, uint32_t timeoutMs,
                          uint16_t retries, Encode&& encode);
    // "InterMsgDelay TO" for the next attempt. A read of the settings store costs tens of microseconds
    // (it checks the file), so while transactions follow each other a value read less than 100 ms
    // before is used again; an edited value takes effect within that time.
    uint32_t TakeInterMessageGap();
    // After an attempt in a serial framing that met no answer, or one it refused, the instrument may
    // still be answering it: the line must then be quiet for the attempt's read time-out before the
    // next frame goes out. AwaitQuietLine reads and drops what comes until then, each answer paying the
    // owed request it answers; false when the progress object's cancel ended the wait. While answers are
    // owed, what came before a frame is read the same way before the purge.
    void AwaitLateAnswer(uint32_t windowMs);
    bool AwaitQuietLine(CProgressStatus* cancel);
    // While the line may run one answer behind (after a missed or refused answer in a serial framing),
    // an answer taken stands only when the line then stays quiet for the window: a frame within it
    // means the answer was a late one, to an earlier frame. A late one starts the wait for a quiet
    // line; a quiet window ends the doubt and the channel goes back to its normal pace.
    enum class AnswerCheck
    {
        Stands,
        Late,
        Cancelled
    };
    AnswerCheck CheckAnswerStands(uint32_t sentMs, uint32_t windowMs, CProgressStatus* cancel);
    // Bytes that came while no answer was awaited: each answer among them pays the owed request it fits.
    void PayLateAnswers(const CByteBuffer& bytes);
    void Sleep(uint32_t ms) const;
    bool HadTraffic() const { return m_lastTraffic.IsRunning(); }
    void TraceFailure(const char16_t* what, uint32_t code);

    ModbusClock m_clock;
    const bool m_highWordFirst = true;
    bool m_autoWakeUp = false;
    uint16_t m_extraResponseMs = 0;
    uint16_t m_lastReadCount = 0;
    uint32_t m_busyResponseDelay = 100;
    uint32_t m_busyRetryLimit = 60;
    uint32_t m_mode = kModbusRtu;
    mutable std::recursive_mutex m_lock;
    std::unique_ptr<TWTools::IIOAbstract> m_transport;
    CMBMsg m_message;
    CStopWatch m_lastTraffic;
    CStopWatch m_gapAge;
    CStopWatch m_quietSince; // running while the line may still carry a late answer
    CStopWatch m_epoch;      // the channel's time line, for the owed answers
    OwedAnswers m_owed;      // serial framings: the frames whose answers may still come
    uint32_t m_quietWindowMs = 0;
    // The line may run one answer behind: set by a missed or refused answer in a serial framing,
    // cleared by an answer after which the line stayed quiet for the read time-out.
    bool m_wary = false;
    // The device answered the last frame sent: it took all of it, so none of it can still wait to go out
    // and a purge before the next frame takes the input alone.
    bool m_answered = false;
    bool m_stopOnSilentLine = false;
    uint32_t m_unansweredInRow = 0; // requests that met no byte of answer, since the last answer
    uint32_t m_silentLineCode = 0;  // the time-out of the last of them
    uint32_t m_gap = 0;
    bool m_gapKnown = false;
    CTraceStream m_trace;
    std::array<uint16_t, 248> m_wakeUpThreshold;
    std::vector<IChannelDevice*> m_devices;
};

// A write sequence that stops on a silent line while the object lives (CModbusComm::StopOnSilentLine).
// A null channel: nothing to stop, never silent.
class SilentLineStop
{
public:
    explicit SilentLineStop(std::shared_ptr<CModbusComm> channel) : m_channel(std::move(channel))
    {
        if (m_channel) {
            m_channel->StopOnSilentLine(true);
        }
    }
    ~SilentLineStop()
    {
        if (m_channel) {
            m_channel->StopOnSilentLine(false);
        }
    }
    SilentLineStop(const SilentLineStop&) = delete;
    SilentLineStop& operator=(const SilentLineStop&) = delete;
    bool LineFellSilent() const { return m_channel && m_channel->LineFellSilent(); }

private:
    std::shared_ptr<CModbusComm> m_channel;
};

// The one-register write in the form that takes the channel; kNullArgument without one.
uint32_t WriteUShort(CModbusComm* channel, uint16_t address, uint16_t registerNumber, uint16_t value,
                     uint32_t timeoutMs, uint16_t retries);
