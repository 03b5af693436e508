#pragma once
// The USB-HID transport: Modbus ASCII frames to a device spoken to only through feature reports.
// Writes go out in chunks of up to 8 bytes, each in a 16-byte report 0x66 0x3C 0x02 n, 0 0 0 0, data.
// Reads poll with the 8-byte request 0x65 0x3F 0x00 0x08 0x00 0x00 0x00 0x03 and fetch 8 bytes with
// report id 0x3C until one whole message (":" ... LF) has come. The device is found and opened outside
// the transport (platform/HidFeatureDevice.h) and handed to the constructor; the Modbus channel must be
// set to ASCII framing for it. Statistics: bytes written; bytes read; bytes read.

#include "foundation/CStopWatch.h"
#include "platform/HidFeatureDevice.h"
#include "transport/IIOAbstract.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace TWTools {

class CHidCommImpl;

// The clock and the pauses of the transport (50 ms before a write, 10 ms before a read); tests run
// them in zero time. Empty members use the system's clock and sleep.
struct HidTiming
{
    TickSource ticks;
    std::function<void(uint32_t ms)> sleep;
};

class CHidComm : public IIOAbstract
{
public:
    // A transport over an open device, with its first reference; invalid for a null device.
    CHidComm(std::unique_ptr<platform::IHidFeatureDevice> device, const CWideString& deviceName,
             HidTiming timing = {});
    CHidComm(const CHidComm& other);
    CHidComm& operator=(const CHidComm& other);
    ~CHidComm() override;

    bool IsValid() const override;
    // Closes the device; may run while another thread's read polls, which then ends as cancelled.
    uint32_t Close() override;
    bool IsOpen() const override;
    uint32_t GetRefCount() const override;
    uint32_t Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs) override;
    // The count matters only when it is 0: a read always collects one whole message.
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel) override;
    // The device keeps no queues: the purges do nothing and return 0.
    uint32_t PurgeInput() override;
    uint32_t PurgeOutput() override;
    uint32_t PurgeAll() override;
    uint32_t GetType() const override { return kTransportTypeHid; }
    uint32_t AttachTraceLog(uint32_t traceFileId) override;
    uint32_t DetachTraceLog() override;
    uint32_t OpenTraceLog(const CWideString& fileName) override;
    uint32_t CloseTraceLog() override;
    bool IsTraceLogOpen() const override;
    uint32_t GetLastErrorCode() const override;
    CWideString GetLastErrorText() const override;
    uint32_t GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const override;
    uint32_t ResetStatistics() override;
    // "HID".
    CWideString GetName() const override;
    void Release() override;
    CHidComm* AsHid() override { return this; }

    // How many HID implementations are alive in the process.
    static uint32_t GetLiveCount();

private:
    CHidCommImpl* Valid() const;

    std::shared_ptr<CHidCommImpl> m_impl;
};

} // namespace TWTools
