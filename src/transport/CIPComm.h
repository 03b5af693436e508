#pragma once
// The TCP/IP transport: one TCP connection to an instrument or a gateway. A socket read thread
// connects and then receives continuously into a receive buffer; Read waits on that buffer for the
// count of bytes or, in ASCII framing, for one whole Modbus ASCII message (":" ... CR LF, bytes with the
// high bit set expanded to two hex characters). Every Write discards unread input first.
// Statistics: bytes sent; raw bytes received; bytes put into the receive buffer by the ASCII framing.

#include "transport/IIOAbstract.h"

#include <cstdint>
#include <memory>

namespace TWTools {

class CIPCommImpl;

// How long connecting may take unless Open is given another bound.
inline constexpr uint32_t kIPOpenTimeoutMs = 30000;

// SetFramingMode values (the connection's Modbus mode).
inline constexpr uint16_t kIPFramingRtu = 0;
inline constexpr uint16_t kIPFramingAscii = 1;
inline constexpr uint16_t kIPFramingModbusIP = 2;

class CIPComm : public IIOAbstract
{
public:
    // Holds a new, closed implementation (none when memory is short).
    CIPComm();
    CIPComm(const CIPComm& other);
    CIPComm& operator=(const CIPComm& other);
    ~CIPComm() override;

    bool IsValid() const override;
    uint32_t Close() override;
    bool IsOpen() const override;
    uint32_t GetRefCount() const override;
    uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs) override;
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel) override;
    uint32_t PurgeInput() override;
    // Nothing waits to be sent: returns 0 and leaves the receive buffer alone.
    uint32_t PurgeOutput() override;
    // The same as PurgeInput.
    uint32_t PurgeAll() override;
    uint32_t GetType() const override { return kTransportTypeIP; }
    uint32_t AttachTraceLog(uint32_t traceFileId) override;
    uint32_t DetachTraceLog() override;
    uint32_t OpenTraceLog(const CWideString& fileName) override;
    uint32_t CloseTraceLog() override;
    bool IsTraceLogOpen() const override;
    uint32_t GetLastErrorCode() const override;
    CWideString GetLastErrorText() const override;
    uint32_t GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const override;
    uint32_t ResetStatistics() override;
    CWideString GetName() const override;
    void Release() override;
    CIPComm* AsIP() override { return this; }

    // Connects to a dotted IPv4 address or a host name. 0 when open, also when it is open already to the
    // same address text and port; kIPAlreadyOpen for another one. Connecting ends after openTimeoutMs.
    uint32_t Open(const CWideString& address, uint16_t port, uint32_t openTimeoutMs = kIPOpenTimeoutMs);
    // 0, 1 (Modbus ASCII messages) or 2; 0x80004005 for larger values.
    uint32_t SetFramingMode(uint16_t mode);

private:
    CIPCommImpl* Valid() const;

    std::shared_ptr<CIPCommImpl> m_impl;
};

} // namespace TWTools
