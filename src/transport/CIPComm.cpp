/*
 * Forwards transport calls from a front to a connection object that copied fronts share, so a
 * close or purge through one copy acts on them all. Valid is the gate: it yields the object only
 * when one is held and its tag matches; otherwise calls end with kIPInvalidObject, false, 0 or an
 * empty text. Open and AttachTraceLog instead create a fresh object when none is valid, and
 * Release swaps the current one for a new closed one.
 */
#include "transport/CIPComm.h"

#include "foundation/ResultCodes.h"
#include "transport/CIPCommImpl.h"
#include "transport/TransportResultCodes.h"

#include <new>

namespace TWTools {

namespace {

// Turns a failed allocation into a null pointer, so a front is left without an object instead of
// letting bad_alloc out of its constructor.
std::shared_ptr<CIPCommImpl> NewIpImpl()
{
    try {
        return std::make_shared<CIPCommImpl>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CIPComm::CIPComm() : m_impl(NewIpImpl()) {}

// Copying a front without a valid object gives the copy a new closed one of its own; otherwise
// both share one connection.
CIPComm::CIPComm(const CIPComm& other) : m_impl(other.Valid() ? other.m_impl : NewIpImpl()) {}

CIPComm& CIPComm::operator=(const CIPComm& other)
{
    if (this != &other) {
        m_impl = other.Valid() ? other.m_impl : NewIpImpl();
    }
    return *this;
}

CIPComm::~CIPComm() = default;

CIPCommImpl* CIPComm::Valid() const
{
    return m_impl && m_impl->HasTag(CIPCommImpl::kTag) ? m_impl.get() : nullptr;
}

bool CIPComm::IsValid() const
{
    return Valid() != nullptr;
}

uint32_t CIPComm::Close()
{
    auto* impl = Valid();
    return impl ? impl->Close() : kIPInvalidObject;
}

bool CIPComm::IsOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsOpen();
}

uint32_t CIPComm::GetRefCount() const
{
    // Counts the fronts that share the object: one front and two copies of it give 3.
    return Valid() ? static_cast<uint32_t>(m_impl.use_count()) : 0;
}

uint32_t CIPComm::Write(const CByteBuffer& bytes, uint32_t)
{
    auto* impl = Valid();
    return impl ? impl->Write(bytes) : kIPInvalidObject;
}

uint32_t CIPComm::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    auto* impl = Valid();
    return impl ? impl->Read(count, out, timeoutMs, cancel) : kIPInvalidObject;
}

uint32_t CIPComm::PurgeInput()
{
    auto* impl = Valid();
    return impl ? impl->PurgeInput() : kIPInvalidObject;
}

uint32_t CIPComm::PurgeOutput()
{
    return Valid() ? 0 : kIPInvalidObject;
}

uint32_t CIPComm::PurgeAll()
{
    return PurgeInput();
}

uint32_t CIPComm::AttachTraceLog(uint32_t traceFileId)
{
    if (Valid()) {
        return m_impl->AttachTraceLog(traceFileId);
    }
    std::shared_ptr<CIPCommImpl> impl = NewIpImpl();
    if (!impl) {
        return kIPInvalidObject;
    }
    const uint32_t result = impl->AttachTraceLog(traceFileId);
    // The new object is kept even when attaching failed, so later calls on this front find one.
    m_impl = std::move(impl);
    return result;
}

uint32_t CIPComm::DetachTraceLog()
{
    auto* impl = Valid();
    return impl ? impl->DetachTraceLog() : kIPInvalidObject;
}

uint32_t CIPComm::OpenTraceLog(const CWideString& fileName)
{
    auto* impl = Valid();
    return impl ? impl->OpenTraceLog(fileName) : kIPInvalidObject;
}

uint32_t CIPComm::CloseTraceLog()
{
    return DetachTraceLog();
}

bool CIPComm::IsTraceLogOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsTraceLogOpen();
}

uint32_t CIPComm::GetLastErrorCode() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorCode() : 0;
}

CWideString CIPComm::GetLastErrorText() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorText() : CWideString();
}

uint32_t CIPComm::GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const
{
    auto* impl = Valid();
    return impl ? impl->GetStatistics(first, second, third) : kIPInvalidObject;
}

uint32_t CIPComm::ResetStatistics()
{
    auto* impl = Valid();
    return impl ? impl->ResetStatistics() : kIPInvalidObject;
}

CWideString CIPComm::GetName() const
{
    auto* impl = Valid();
    return impl ? impl->GetName() : CWideString();
}

void CIPComm::Release()
{
    // Other fronts sharing the old object keep it; it is destroyed here only if this was the last
    // one.
    m_impl.reset();
    m_impl = NewIpImpl();
}

uint32_t CIPComm::Open(const CWideString& address, uint16_t port, uint32_t openTimeoutMs)
{
    // A front left empty by a failed allocation gets another try here.
    if (!Valid()) {
        m_impl = NewIpImpl();
        if (!m_impl) {
            return kNullArgument;
        }
    }
    if (m_impl->IsOpen()) {
        return m_impl->IsSameConnection(address, port) ? 0 : kIPAlreadyOpen;
    }
    return m_impl->Open(address, port, openTimeoutMs);
}

uint32_t CIPComm::SetFramingMode(uint16_t mode)
{
    auto* impl = Valid();
    return impl ? impl->SetFramingMode(mode) : kIPInvalidObject;
}

} // namespace TWTools
