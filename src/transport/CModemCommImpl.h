#pragma once
// The implementation behind CModemComm fronts. The main lock serialises Open, Close, GetName and the
// reference counting; Read and Write are serialised with each other by the I/O flag instead. One state
// lock guards the port state, the call state, both buffers and the write hand-over; closing the port
// signals the wake event and the condition, so that no thread stays blocked after a disconnect. Lock
// order: main lock, then the state lock, then the trace stream's lock. The call's event handler takes
// only the state lock.

#include "foundation/CByteBuffer.h"
#include "foundation/CProgressStatus.h"
#include "platform/ModemCall.h"
#include "platform/WakeEvent.h"
#include "transport/CTransportImplBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace TWTools {

class CModemCommImpl : public CTransportImplBase
{
public:
    static constexpr uint32_t kTag = MakeTag("MODC");

    CModemCommImpl();
    ~CModemCommImpl() override;

    uint32_t Open(const CWideString& phoneNumber, const CWideString& modemName, uint32_t openTimeoutMs);
    uint32_t Close();
    bool IsOpen() const;
    bool IsSameNumber(const CWideString& phoneNumber) const;

    uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs);
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel);
    uint32_t PurgeInput();
    uint32_t PurgeOutput();

    CWideString GetLastErrorText() const;
    CWideString GetName() const override;

private:
    struct WriteRequest
    {
        uint64_t id = 0;
        CByteBuffer bytes;
    };

    void WriteThread();
    void ReadThread();
    void ServeReads();
    void ReportThreadFailure(const char16_t* thread, const std::string& failure) noexcept;
    uint32_t SetUpCall();
    void ServeWrites();
    void ShutDownCall();
    void OnCallEvent(platform::CallState state, platform::CallCause cause);
    void ClosePort();
    bool PortOpen() const;
    void AddReceived(const uint8_t* bytes, size_t n);
    bool AcquireIo(uint32_t timeoutMs);
    void ReleaseIo();
    CTraceStream& TraceModem(uint32_t level = 1);

    // Written by Open before the threads start and read by them afterwards.
    CWideString m_phoneNumber;
    CWideString m_modemName;
    uint32_t m_openTimeoutMs = 60000;

    platform::ModemCall m_call;
    platform::WakeEvent m_wake;
    std::thread m_writeThread;
    std::thread m_readThread;
    std::atomic<bool> m_writeThreadRunning{false};

    mutable std::mutex m_stateLock;
    std::condition_variable m_changed;
    bool m_portOpen = false;
    uint32_t m_callState = 0;
    bool m_openDone = false;
    uint32_t m_openResult;
    bool m_ioBusy = false;
    std::optional<WriteRequest> m_pendingWrite;
    uint64_t m_nextWriteId = 0;
    uint64_t m_doneWriteId = 0;
    uint32_t m_doneWriteResult = 0;
    CByteBuffer m_readBuffer;
    uint64_t m_dataSequence = 0;
    // The last read ended inside a message (the caller asked for its first bytes only): the next read
    // goes on with that message, so no leading bytes of it are noise.
    bool m_insideMessage = false;
};

} // namespace TWTools
