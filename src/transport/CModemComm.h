#pragma once
// The modem transport: a data call through a Hayes-compatible modem (platform/ModemCall.h) carrying
// Modbus ASCII frames. A write thread places and owns the call and performs every write; a read thread
// receives continuously into a read buffer, expanding bytes with the high bit set into two hex
// characters. Reads and writes are one at a time. Statistics: bytes written; raw bytes received; bytes
// put into the read buffer after the expansion.

#include "foundation/CDynArray.h"
#include "transport/IIOAbstract.h"

#include <cstdint>
#include <memory>
#include <stop_token>

namespace TWTools {

class CModemCommImpl;

class CModemComm : public IIOAbstract
{
public:
    // Holds a new, idle implementation (none when memory is short).
    CModemComm();
    CModemComm(const CModemComm& other);
    CModemComm& operator=(const CModemComm& other);
    ~CModemComm() override;

    bool IsValid() const override;
    uint32_t Close() override;
    bool IsOpen() const override;
    uint32_t GetRefCount() const override;
    // writeTimeoutMs bounds both the wait for the line and the write; 0: 100 + n / 240 ms.
    uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs) override;
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel) override;
    uint32_t PurgeInput() override;
    uint32_t PurgeOutput() override;
    // Input purge, then output purge: the input purge's failure, else the output purge's result.
    uint32_t PurgeAll() override;
    uint32_t GetType() const override { return kTransportTypeModem; }
    uint32_t AttachTraceLog(uint32_t traceFileId) override;
    uint32_t DetachTraceLog() override;
    uint32_t OpenTraceLog(const CWideString& fileName) override;
    uint32_t CloseTraceLog() override;
    bool IsTraceLogOpen() const override;
    uint32_t GetLastErrorCode() const override;
    CWideString GetLastErrorText() const override;
    uint32_t GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const override;
    uint32_t ResetStatistics() override;
    // "Phone-" followed by the phone number exactly as given to Open.
    CWideString GetName() const override;
    void Release() override;
    CModemComm* AsModem() override { return this; }

    // Places the call through the named modem (a name of EnumerateModems) and waits at most
    // openTimeoutMs for it to connect. 0 when connected, also when connected already to the same number;
    // kModemAlreadyOpen for another number.
    uint32_t Open(const CWideString& phoneNumber, const CWideString& modemName, uint32_t openTimeoutMs);

    // The names of the modems (platform::EnumerateModems); 0. Probing the serial ports waits up to half a
    // second a port: a stop requested through stop ends it at once (the names found so far are kept).
    static uint32_t EnumerateModems(CDynArray<CWideString>& modems, std::stop_token stop = {});

private:
    CModemCommImpl* Valid() const;

    std::shared_ptr<CModemCommImpl> m_impl;
};

} // namespace TWTools
