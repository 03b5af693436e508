#pragma once
// The implementation behind CHidComm fronts. Read and Write hold the main lock for their whole run;
// Close takes only the I/O lock: it raises the abort flag and waits until the running read or write has
// left before it frees the device, so a poll never uses a freed device.

#include "foundation/CByteBuffer.h"
#include "foundation/CProgressStatus.h"
#include "platform/HidFeatureDevice.h"
#include "transport/CHidComm.h"
#include "transport/CTransportImplBase.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace TWTools {

class CHidCommImpl : public CTransportImplBase
{
public:
    static constexpr uint32_t kTag = MakeTag("HIDC");

    CHidCommImpl(std::unique_ptr<platform::IHidFeatureDevice> device, const CWideString& deviceName,
                 HidTiming timing);
    ~CHidCommImpl() override;

    static uint32_t LiveCount();

    uint32_t Close();
    bool IsOpen() const;
    uint32_t Write(const CByteBuffer& bytes);
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel);

    CWideString GetLastErrorText() const;
    CWideString GetName() const override;

private:
    // The device for a read or write that starts now (and marks it active), or null when closed.
    platform::IHidFeatureDevice* BeginIo(bool& flag);
    void EndIo(bool& flag);
    bool PollAnswer(platform::IHidFeatureDevice& device, uint8_t (&answer)[8]);
    void Sleep(uint32_t ms) const;
    CWideString Render(const uint8_t* bytes, uint32_t n) const;

    HidTiming m_timing;

    mutable std::mutex m_ioLock;
    std::condition_variable m_ioIdle;
    std::unique_ptr<platform::IHidFeatureDevice> m_device;
    CWideString m_deviceName;
    bool m_readActive = false;
    bool m_writeActive = false;
    std::atomic<bool> m_abort{false};
};

} // namespace TWTools
