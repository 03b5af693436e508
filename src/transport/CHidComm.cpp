/*
 * A handle to a HID transport that its copies share. Each call goes through Valid() and is passed
 * to the shared implementation; without one, calls with a result code return kHidInvalidObject and
 * the others give false, 0 or an empty text. Closing acts on the device for all copies, while
 * releasing only gives up this handle's share.
 */
#include "transport/CHidComm.h"

#include "transport/CHidCommImpl.h"
#include "transport/TransportResultCodes.h"

#include <new>

namespace TWTools {

// Takes over the device. If the allocation of the implementation fails, the object is left invalid
// instead of throwing, so callers have to ask IsValid() after construction.
CHidComm::CHidComm(std::unique_ptr<platform::IHidFeatureDevice> device, const CWideString& deviceName,
                   HidTiming timing)
{
    if (!device) {
        return;
    }
    try {
        m_impl = std::make_shared<CHidCommImpl>(std::move(device), deviceName, std::move(timing));
    } catch (const std::bad_alloc&) {
        m_impl.reset();
    }
}

// The copy shares the implementation and so raises the reference count; a copy of an invalid
// handle is invalid.
CHidComm::CHidComm(const CHidComm& other) : m_impl(other.Valid() ? other.m_impl : nullptr) {}

CHidComm& CHidComm::operator=(const CHidComm& other)
{
    if (this != &other) {
        // Replacing m_impl gives up the old share, which destroys the former implementation, and
        // so closes its device, if this was the last handle to it.
        m_impl = other.Valid() ? other.m_impl : nullptr;
    }
    return *this;
}

CHidComm::~CHidComm() = default;

// The pointer is borrowed: it stays good only while some handle holds the implementation, so it
// must not be kept beyond the call.
CHidCommImpl* CHidComm::Valid() const
{
    return m_impl && m_impl->HasTag(CHidCommImpl::kTag) ? m_impl.get() : nullptr;
}

bool CHidComm::IsValid() const
{
    return Valid() != nullptr;
}

uint32_t CHidComm::Close()
{
    auto* impl = Valid();
    return impl ? impl->Close() : kHidInvalidObject;
}

bool CHidComm::IsOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsOpen();
}

uint32_t CHidComm::GetRefCount() const
{
    // Counts the handles that share the implementation: 1 after construction, 2 after one copy.
    return Valid() ? static_cast<uint32_t>(m_impl.use_count()) : 0;
}

// The write timeout is ignored; a write lasts until its chunks are sent or one fails.
uint32_t CHidComm::Write(const CByteBuffer& bytes, uint32_t)
{
    auto* impl = Valid();
    return impl ? impl->Write(bytes) : kHidInvalidObject;
}

uint32_t CHidComm::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    auto* impl = Valid();
    return impl ? impl->Read(count, out, timeoutMs, cancel) : kHidInvalidObject;
}

uint32_t CHidComm::PurgeInput()
{
    // Even with nothing to purge, an invalid handle is still reported.
    return Valid() ? 0 : kHidInvalidObject;
}

uint32_t CHidComm::PurgeOutput()
{
    return Valid() ? 0 : kHidInvalidObject;
}

uint32_t CHidComm::PurgeAll()
{
    return Valid() ? 0 : kHidInvalidObject;
}

uint32_t CHidComm::AttachTraceLog(uint32_t traceFileId)
{
    auto* impl = Valid();
    return impl ? impl->AttachTraceLog(traceFileId) : kHidInvalidObject;
}

uint32_t CHidComm::DetachTraceLog()
{
    auto* impl = Valid();
    return impl ? impl->DetachTraceLog() : kHidInvalidObject;
}

uint32_t CHidComm::OpenTraceLog(const CWideString& fileName)
{
    auto* impl = Valid();
    return impl ? impl->OpenTraceLog(fileName) : kHidInvalidObject;
}

uint32_t CHidComm::CloseTraceLog()
{
    return DetachTraceLog();
}

bool CHidComm::IsTraceLogOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsTraceLogOpen();
}

uint32_t CHidComm::GetLastErrorCode() const
{
    auto* impl = Valid();
    // 0 also stands for an invalid handle, so it does not by itself mean that the last call
    // succeeded.
    return impl ? impl->GetLastErrorCode() : 0;
}

CWideString CHidComm::GetLastErrorText() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorText() : CWideString();
}

uint32_t CHidComm::GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const
{
    auto* impl = Valid();
    return impl ? impl->GetStatistics(first, second, third) : kHidInvalidObject;
}

uint32_t CHidComm::ResetStatistics()
{
    auto* impl = Valid();
    return impl ? impl->ResetStatistics() : kHidInvalidObject;
}

CWideString CHidComm::GetName() const
{
    // Depends only on the handle being valid, so the name remains after the port is closed.
    return Valid() ? CWideString(u"HID") : CWideString();
}

void CHidComm::Release()
{
    // Afterwards this handle is invalid. Other copies go on working, and the device is closed only
    // when the last share goes.
    m_impl.reset();
}

uint32_t CHidComm::GetLiveCount()
{
    return CHidCommImpl::LiveCount();
}

} // namespace TWTools
