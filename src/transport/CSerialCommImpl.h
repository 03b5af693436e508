#pragma once
// The shared implementation behind CSerialComm fronts: one per open port number, kept in a
// process-wide list. Every operation holds the main lock; the I/O lock guards only the active and
// abort flags. The list lock is taken before the main lock, never after.

#include "foundation/CByteBuffer.h"
#include "foundation/CProgressStatus.h"
#include "platform/SerialPort.h"
#include "transport/CTransportImplBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace TWTools {

// The Windows line settings a port holds (DCB): the line itself and the two line-control fields.
struct SerialLineControl
{
    platform::SerialLineSettings line;
    uint32_t dtrControl = 1;
    uint32_t rtsControl = 1;

    friend bool operator==(const SerialLineControl&, const SerialLineControl&) = default;
};

// The Windows read and write time-outs of a port (COMMTIMEOUTS), in ms.
struct SerialTimeouts
{
    uint32_t readInterval = 0;
    uint32_t readMultiplier = 0;
    uint32_t readConstant = 250;
    uint32_t writeMultiplier = 1;
    uint32_t writeConstant = 0;

    friend bool operator==(const SerialTimeouts&, const SerialTimeouts&) = default;
};

class CSerialCommImpl : public CTransportImplBase, public std::enable_shared_from_this<CSerialCommImpl>
{
public:
    static constexpr uint32_t kTag = MakeTag("CSER");

    enum Mode : uint32_t
    {
        kModeCount = 0,
        kModeAscii = 1,
        kModeRtu = 2
    };

    // Under the list lock: the listed implementation open on this port, else a new listed one that is
    // then opened. Waits while an implementation of this port is being destroyed, so a port is never
    // opened twice. result is the open's result; null (with kSerialOpenFailure) when none could be made.
    // The caller drops the returned reference on failure.
    static std::shared_ptr<CSerialCommImpl> OpenShared(uint16_t port, uint32_t& result);

    ~CSerialCommImpl() override;

    uint32_t Open(uint16_t port);
    uint32_t Close();
    bool IsOpen() const;
    uint16_t GetPortNumber() const { return m_port.load(); }

    uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs);
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel);
    uint32_t PurgeInput();
    uint32_t PurgeOutput();
    uint32_t PurgeAll();

    uint32_t SetPortConfiguration(uint32_t baudIndex, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
    uint32_t GetPortConfiguration(uint32_t& baudIndex, uint32_t& dataBits, uint32_t& parity,
                                  uint32_t& stopBits);
    uint32_t SetDtrControl(uint32_t value);
    uint32_t SetRtsControl(uint32_t value);
    uint32_t SetModeRTU();
    uint32_t SetModeASCII(uint8_t endOfMessage);

    CWideString GetLastErrorText() const;
    CWideString GetName() const override;

private:
    CSerialCommImpl();
    static void Destroy(CSerialCommImpl* impl);

    SerialTimeouts DefaultTimeouts() const;
    uint32_t ApplyDefaultConfiguration();
    uint32_t EnsureConfigured();
    uint32_t ApplyLine(const SerialLineControl& control);
    uint32_t SetLineOnce(const SerialLineControl& control);
    uint32_t ApplyTimeouts(const SerialTimeouts& timeouts);
    uint32_t AdjustWriteTiming(uint32_t baudRate);
    uint32_t ChangeWriteTimeout(uint32_t multiplier, uint32_t constant);
    uint32_t ClearPortErrors();
    // Waits up to waitMs for the line's next bytes and takes all it holds into m_pending (errno or 0;
    // m_pending stays empty after a silence). While a frame arrives it first lets the line run for the
    // time the missing bytes take at its speed, so that one wake-up takes many bytes, not one.
    int FillPending(uint32_t waitMs, uint32_t missing, bool frameStarted);
    // Hands out of m_pending what this read takes: up to the count in RTU and count mode, through the
    // end-of-message byte in ASCII mode. True when the read is complete.
    bool TakePending(uint32_t count, CByteBuffer& out, bool& outOfMemory);
    uint32_t Purge(int which);
    // Reads what the line holds until it is empty and traces the bytes discarded (those already taken
    // from the line included).
    void Drain(uint32_t discarded);
    void RecordError(int error) { SetLastError(static_cast<uint32_t>(error)); }
    void SetActive(bool& flag, bool value);
    // The trace rendering of bytes in this mode (printable in ASCII mode, else hex); empty when no trace
    // file is open.
    CWideString Render(const CByteBuffer& bytes) const;

    std::atomic<uint16_t> m_port{0};
    platform::SerialPort m_serial;
    uint32_t m_mode = kModeCount;
    uint8_t m_endOfMessage = 0;
    SerialLineControl m_line;
    bool m_lineCurrent = false;
    SerialTimeouts m_timeouts;
    bool m_timeoutsCurrent = false;
    bool m_configured = false;
    bool m_drainAfterPurge = true;
    uint32_t m_interCharacterTimeouts = 0;
    // Bytes taken from the line but not yet handed out: to callers, still in the line's buffer (input
    // purges and Close discard them too).
    std::vector<uint8_t> m_pending;
    platform::SerialErrorCounts m_errorCounts;

    mutable std::mutex m_ioLock;
    bool m_readActive = false;
    bool m_writeActive = false;
    std::atomic<bool> m_abort{false};
};

} // namespace TWTools
