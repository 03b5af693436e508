#pragma once
// The implementation behind CIPComm fronts. The caller's operations hold the main lock; the socket
// read thread never takes it: it uses the socket lock for the socket and the buffer lock for the two
// buffers. Lock order: main lock, then buffer lock, then socket lock, then the trace stream's lock.
//
// Received bytes are taken from the socket under the buffer lock: by the read thread while no Read
// runs, and by a Read itself, which holds the lock while it waits on the socket for its answer (no
// hand-over between threads on the way to the caller). The socket is closed only under the buffer lock
// (by the read thread, or by Close after the thread ended), so whoever holds it may use the socket.
// While a caller keeps reading, the read thread keeps off the socket (it waits on the idle lock), so an
// answer wakes the caller alone; a write or purge then takes what the socket holds itself.

#include "foundation/CByteBuffer.h"
#include "foundation/CDynArray.h"
#include "foundation/CProgressStatus.h"
#include "platform/TcpSocket.h"
#include "transport/CTransportImplBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace TWTools {

class CIPCommImpl : public CTransportImplBase
{
public:
    static constexpr uint32_t kTag = MakeTag("IPCO");
    static constexpr uint16_t kFramingAscii = 1;

    CIPCommImpl();
    ~CIPCommImpl() override;

    uint32_t Open(const CWideString& address, uint16_t port, uint32_t openTimeoutMs);
    uint32_t Close();
    bool IsOpen() const;
    bool IsSameConnection(const CWideString& address, uint16_t port) const;

    uint32_t Write(const CByteBuffer& bytes);
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel);
    uint32_t PurgeInput();
    uint32_t SetFramingMode(uint16_t mode);

    CWideString GetLastErrorText() const;
    CWideString GetName() const override;

    // Longest run of bytes kept while waiting for the line feed of an ASCII message.
    static constexpr uint32_t kMaxStagingBytes = 65536;

private:
    void ReadThread(uint32_t openTimeoutMs);
    void ServeReads();
    void ReportThreadFailure(const std::string& failure) noexcept;
    uint32_t ConnectSocket(uint32_t openTimeoutMs);
    void CloseSocket();
    bool SocketOpen() const;
    // The receive step for bytes taken from the socket; the buffer lock is held.
    void ReceiveStep(const uint8_t* bytes, uint32_t n);
    // Takes what the socket holds now through the receive step; the buffer lock is held. A close by the
    // peer or a socket error marks the connection dropped.
    void ReceiveAvailable();
    // Waits up to timeoutMs for bytes and takes them; the buffer lock is held (and kept while waiting).
    void ReceiveWithin(uint32_t timeoutMs);
    // Marks the connection dropped (errno, 0 for a close) and wakes the read thread to close it.
    void MarkDropped(int error);
    // Ends a stand-aside of the read thread at once (a drop, a close).
    void WakeReadThread();
    // The read thread's wait while a Read is under way or one ended within the last stand-aside time.
    void StandAside();
    // Empties both buffers, the bytes the socket holds included; the buffer lock is held.
    void DiscardReceived();
    bool AsciiCheck();
    void MoveExpanded(const uint8_t* bytes, uint32_t n);
    void EmptyBuffers();
    bool TakeBytes(CByteBuffer& out, uint32_t n);
    bool TakeAsciiMessage(CByteBuffer& out);
    CWideString Render(const CByteBuffer& bytes) const;

    CWideString m_address;
    uint16_t m_port = 0;
    CDynArray<uint32_t> m_addresses;
    std::atomic<uint16_t> m_framingMode{kFramingAscii};

    mutable std::mutex m_socketLock;
    platform::TcpSocket m_socket;

    std::thread m_readThread;
    std::atomic<bool> m_threadRunning{false};

    std::mutex m_openLock;
    std::condition_variable m_openDone;
    bool m_openDoneFlag = false;
    uint32_t m_connectResult;

    std::mutex m_bufferLock;
    // Set (under the buffer lock) when a receive met the peer's close or an error; the read thread then
    // closes the socket. dropError is the errno of the error, 0 for a close.
    std::atomic<bool> m_dropped{false};
    int m_dropError = 0;

    // An input purge emptied the buffers and the socket, and no read came since (main lock).
    bool m_purged = false;
    std::atomic<bool> m_reading{false};
    std::atomic<uint64_t> m_readsDone{0};
    std::mutex m_idleLock;
    std::condition_variable m_idle;
    bool m_wakeReader = false;
    CByteBuffer m_receive;
    CByteBuffer m_staging;
};

} // namespace TWTools
