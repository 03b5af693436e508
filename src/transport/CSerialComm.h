#pragma once
// The serial transport: Modbus RTU or ASCII frames over a serial line, port n being the device path of
// the table in platform/SerialPortTable.h. Every open port number has one implementation in the process,
// shared by every front that opens that number.
//
// Reads go byte by byte and end when count bytes arrived, on the end-of-message byte in ASCII mode, or
// in RTU mode when the line stays silent for the inter-character time-out ("RTUInterCharacter TO",
// SerialTimingSetting.h) after the first byte. Statistics: bytes written, bytes read, bytes read.

#include "foundation/CDynArray.h"
#include "transport/IIOAbstract.h"

#include <cstdint>
#include <memory>

namespace TWTools {

class CSerialCommImpl;

// Index of SetPortConfiguration and GetPortConfiguration -> baud rate.
inline constexpr uint32_t kSerialBaudRates[] = {300,   600,   1200,   2400,   4800,   9600,  19200,
                                                38400, 57600, 115200, 128000, 230400, 256000};

class CSerialComm : public IIOAbstract
{
public:
    CSerialComm() = default;
    CSerialComm(const CSerialComm& other);
    CSerialComm& operator=(const CSerialComm& other);
    ~CSerialComm() override;

    bool IsValid() const override;
    uint32_t Close() override;
    bool IsOpen() const override;
    uint32_t GetRefCount() const override;
    uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs) override;
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel) override;
    uint32_t PurgeInput() override;
    uint32_t PurgeOutput() override;
    uint32_t PurgeAll() override;
    uint32_t GetType() const override { return kTransportTypeSerial; }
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
    CSerialComm* AsSerial() override { return this; }

    // Opens port n, sharing the implementation of another front that has it open. 0 when open.
    uint32_t Open(uint16_t port);
    // Baud index of kSerialBaudRates; data bits 1: 8, else 7; parity 0 even, 1 odd, 2 none; stop bits
    // 1: two, else one.
    uint32_t SetPortConfiguration(uint32_t baudIndex, uint32_t dataBits, uint32_t parity, uint32_t stopBits);
    // The same encodings; 0x80004005 for a baud rate outside the table.
    uint32_t GetPortConfiguration(uint32_t& baudIndex, uint32_t& dataBits, uint32_t& parity,
                                  uint32_t& stopBits);
    // Windows line-control values: 0 disable, 1 enable; RTS 2 (handshake) turns on RTS/CTS flow control.
    uint32_t SetDtrControl(uint32_t value);
    uint32_t SetRtsControl(uint32_t value);
    uint32_t SetModeRTU();
    // The service layer and the channel pass line feed (10).
    uint32_t SetModeASCII(uint8_t endOfMessage);

    // The port numbers present on this computer, ascending (platform::EnumerateSerialPorts); 0.
    static uint32_t EnumerateComPorts(CDynArray<uint16_t>& ports);

private:
    CSerialCommImpl* Valid() const;

    std::shared_ptr<CSerialCommImpl> m_impl;
};

} // namespace TWTools
