/*
 * Gives callers a copyable handle to a modem call whose threads, buffers and line live in a shared
 * CModemCommImpl. Copies share that implementation, so a call opened through one handle is open,
 * and can be closed, through the others. The forwarding methods first ask Valid() for the
 * implementation; without one they answer with kModemInvalidObject or an empty value, while Open
 * tries to make a new one.
 */
#include "transport/CModemComm.h"

#include "foundation/ResultCodes.h"
#include "platform/ModemCall.h"
#include "transport/CModemCommImpl.h"
#include "transport/TransportResultCodes.h"

#include <new>

namespace TWTools {

namespace {

// Turns a memory shortage into a null pointer, so constructing, copying or releasing a handle does
// not throw for it; Valid() then treats the handle as empty.
std::shared_ptr<CModemCommImpl> NewModemImpl()
{
    try {
        return std::make_shared<CModemCommImpl>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CModemComm::CModemComm() : m_impl(NewModemImpl()) {}

// An empty source has nothing to share, so the copy gets an idle implementation of its own instead
// of another null.
CModemComm::CModemComm(const CModemComm& other) : m_impl(other.Valid() ? other.m_impl : NewModemImpl()) {}

CModemComm& CModemComm::operator=(const CModemComm& other)
{
    if (this != &other) {
        m_impl = other.Valid() ? other.m_impl : NewModemImpl();
    }
    return *this;
}

CModemComm::~CModemComm() = default;

// Both a null pointer and an object with a foreign tag count as no implementation, which is why
// callers test this result and not m_impl.
CModemCommImpl* CModemComm::Valid() const
{
    return m_impl && m_impl->HasTag(CModemCommImpl::kTag) ? m_impl.get() : nullptr;
}

bool CModemComm::IsValid() const
{
    return Valid() != nullptr;
}

uint32_t CModemComm::Close()
{
    auto* impl = Valid();
    return impl ? impl->Close() : kModemInvalidObject;
}

bool CModemComm::IsOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsOpen();
}

uint32_t CModemComm::GetRefCount() const
{
    return Valid() ? static_cast<uint32_t>(m_impl.use_count()) : 0;
}

uint32_t CModemComm::Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs)
{
    auto* impl = Valid();
    return impl ? impl->Write(bytes, writeTimeoutMs) : kModemInvalidObject;
}

uint32_t CModemComm::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    auto* impl = Valid();
    return impl ? impl->Read(count, out, timeoutMs, cancel) : kModemInvalidObject;
}

uint32_t CModemComm::PurgeInput()
{
    auto* impl = Valid();
    return impl ? impl->PurgeInput() : kModemInvalidObject;
}

uint32_t CModemComm::PurgeOutput()
{
    auto* impl = Valid();
    return impl ? impl->PurgeOutput() : kModemInvalidObject;
}

uint32_t CModemComm::PurgeAll()
{
    // Both purges run even if the first fails. The high bit marks a failure code, so a successful
    // input purge lets the output purge decide the result.
    const uint32_t input = PurgeInput();
    const uint32_t output = PurgeOutput();
    return (input & 0x80000000) ? input : output;
}

uint32_t CModemComm::AttachTraceLog(uint32_t traceFileId)
{
    auto* impl = Valid();
    return impl ? impl->AttachTraceLog(traceFileId) : kModemInvalidObject;
}

uint32_t CModemComm::DetachTraceLog()
{
    auto* impl = Valid();
    return impl ? impl->DetachTraceLog() : kModemInvalidObject;
}

uint32_t CModemComm::OpenTraceLog(const CWideString& fileName)
{
    auto* impl = Valid();
    return impl ? impl->OpenTraceLog(fileName) : kModemInvalidObject;
}

uint32_t CModemComm::CloseTraceLog()
{
    return DetachTraceLog();
}

bool CModemComm::IsTraceLogOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsTraceLogOpen();
}

// 0 also stands for a missing implementation; IsValid() tells the two cases apart.
uint32_t CModemComm::GetLastErrorCode() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorCode() : 0;
}

CWideString CModemComm::GetLastErrorText() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorText() : CWideString();
}

uint32_t CModemComm::GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const
{
    auto* impl = Valid();
    return impl ? impl->GetStatistics(first, second, third) : kModemInvalidObject;
}

uint32_t CModemComm::ResetStatistics()
{
    auto* impl = Valid();
    return impl ? impl->ResetStatistics() : kModemInvalidObject;
}

CWideString CModemComm::GetName() const
{
    auto* impl = Valid();
    return impl ? impl->GetName() : CWideString();
}

// Gives up this handle's share only: a call shared with copies goes on, while the last owner's
// reset runs the implementation's destructor, which closes the call and waits for its threads.
void CModemComm::Release()
{
    m_impl.reset();
    m_impl = NewModemImpl();
}

uint32_t CModemComm::Open(const CWideString& phoneNumber, const CWideString& modemName,
                          uint32_t openTimeoutMs)
{
    if (!Valid()) {
        m_impl = NewModemImpl();
        if (!m_impl) {
            return kNullArgument;
        }
    }
    if (m_impl->IsOpen()) {
        return m_impl->IsSameNumber(phoneNumber) ? 0 : kModemAlreadyOpen;
    }
    return m_impl->Open(phoneNumber, modemName, openTimeoutMs);
}

uint32_t CModemComm::EnumerateModems(CDynArray<CWideString>& modems, std::stop_token stop)
{
    // Emptied first, so names from an earlier call do not mix with the new list.
    modems.RemoveAll();
    for (const platform::ModemDefinition& modem :
         platform::EnumerateModems(platform::kModemProbeTimeoutMs, std::move(stop))) {
        modems.Add(CWideString::FromUtf8(modem.name));
    }
    return 0;
}

} // namespace TWTools
