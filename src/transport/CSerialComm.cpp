/*
 * Gives callers a copyable handle to a serial port: each front holds a shared pointer to the
 * implementation, and copies, or opens of the same port number, share it. Calls that need the port
 * go through Valid(), which yields the implementation only when the pointer is set and the tag
 * matches; without one they answer kSerialInvalidObject, false, zero or an empty text. Open must
 * therefore succeed before a forwarded call can reach a line. The port closes when the last
 * sharing front lets go, or for all sharers at once when one of them calls Close.
 */
#include "transport/CSerialComm.h"

#include "platform/SerialPortTable.h"
#include "transport/CSerialCommImpl.h"
#include "transport/TransportResultCodes.h"

namespace TWTools {

CSerialComm::CSerialComm(const CSerialComm& other)
{
    if (other.Valid()) {
        m_impl = other.m_impl;
    }
}

CSerialComm& CSerialComm::operator=(const CSerialComm& other)
{
    if (this != &other) {
        // Assigning from an invalid front drops the port held here, which closes it if this was
        // its last reference.
        m_impl = other.Valid() ? other.m_impl : nullptr;
    }
    return *this;
}

CSerialComm::~CSerialComm() = default;

CSerialCommImpl* CSerialComm::Valid() const
{
    // The null test must come first, as HasTag needs an object. The raw pointer is only borrowed
    // from m_impl, so callers fetch it anew on each call and do not keep it.
    return m_impl && m_impl->HasTag(CSerialCommImpl::kTag) ? m_impl.get() : nullptr;
}

bool CSerialComm::IsValid() const
{
    return Valid() != nullptr;
}

uint32_t CSerialComm::Close()
{
    auto* impl = Valid();
    // m_impl stays set, so the front remains valid with a closed port, and the other sharers see
    // it closed too.
    return impl ? impl->Close() : kSerialInvalidObject;
}

bool CSerialComm::IsOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsOpen();
}

uint32_t CSerialComm::GetRefCount() const
{
    return Valid() ? static_cast<uint32_t>(m_impl.use_count()) : 0;
}

uint32_t CSerialComm::Write(const CByteBuffer& bytes, uint32_t writeTimeoutMs)
{
    auto* impl = Valid();
    return impl ? impl->Write(bytes, writeTimeoutMs) : kSerialInvalidObject;
}

uint32_t CSerialComm::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel)
{
    auto* impl = Valid();
    return impl ? impl->Read(count, out, timeoutMs, cancel) : kSerialInvalidObject;
}

uint32_t CSerialComm::PurgeInput()
{
    auto* impl = Valid();
    return impl ? impl->PurgeInput() : kSerialInvalidObject;
}

uint32_t CSerialComm::PurgeOutput()
{
    auto* impl = Valid();
    return impl ? impl->PurgeOutput() : kSerialInvalidObject;
}

uint32_t CSerialComm::PurgeAll()
{
    auto* impl = Valid();
    return impl ? impl->PurgeAll() : kSerialInvalidObject;
}

uint32_t CSerialComm::AttachTraceLog(uint32_t traceFileId)
{
    auto* impl = Valid();
    return impl ? impl->AttachTraceLog(traceFileId) : kSerialInvalidObject;
}

uint32_t CSerialComm::DetachTraceLog()
{
    auto* impl = Valid();
    return impl ? impl->DetachTraceLog() : kSerialInvalidObject;
}

uint32_t CSerialComm::OpenTraceLog(const CWideString& fileName)
{
    auto* impl = Valid();
    return impl ? impl->OpenTraceLog(fileName) : kSerialInvalidObject;
}

uint32_t CSerialComm::CloseTraceLog()
{
    return DetachTraceLog();
}

bool CSerialComm::IsTraceLogOpen() const
{
    auto* impl = Valid();
    return impl && impl->IsTraceLogOpen();
}

uint32_t CSerialComm::GetLastErrorCode() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorCode() : 0;
}

CWideString CSerialComm::GetLastErrorText() const
{
    auto* impl = Valid();
    return impl ? impl->GetLastErrorText() : CWideString();
}

uint32_t CSerialComm::GetStatistics(uint32_t& first, uint32_t& second, uint32_t& third) const
{
    auto* impl = Valid();
    return impl ? impl->GetStatistics(first, second, third) : kSerialInvalidObject;
}

uint32_t CSerialComm::ResetStatistics()
{
    auto* impl = Valid();
    return impl ? impl->ResetStatistics() : kSerialInvalidObject;
}

CWideString CSerialComm::GetName() const
{
    auto* impl = Valid();
    return impl ? impl->GetName() : CWideString();
}

void CSerialComm::Release()
{
    // The last reference to go runs the deleter, which closes the port.
    m_impl.reset();
}

uint32_t CSerialComm::Open(uint16_t port)
{
    // Asking again for the port already held changes nothing, so its settings and pending bytes
    // survive. Close sets the stored number to 0, so reopening after it takes the full path below;
    // the test on port 0 keeps a closed implementation from passing as open.
    if (auto* impl = Valid(); impl && impl->GetPortNumber() == port && port != 0) {
        return 0;
    }
    // Letting go of the old port first: when this was its last reference, it closes now.
    m_impl.reset();
    uint32_t result = 0;
    std::shared_ptr<CSerialCommImpl> impl = CSerialCommImpl::OpenShared(port, result);
    // A failed open may hand back an object too; it is dropped here, so the front stays empty.
    if (result == 0) {
        m_impl = std::move(impl);
    }
    return result;
}

uint32_t CSerialComm::SetPortConfiguration(uint32_t baudIndex, uint32_t dataBits, uint32_t parity,
                                           uint32_t stopBits)
{
    auto* impl = Valid();
    return impl ? impl->SetPortConfiguration(baudIndex, dataBits, parity, stopBits) : kSerialInvalidObject;
}

uint32_t CSerialComm::GetPortConfiguration(uint32_t& baudIndex, uint32_t& dataBits, uint32_t& parity,
                                           uint32_t& stopBits)
{
    auto* impl = Valid();
    return impl ? impl->GetPortConfiguration(baudIndex, dataBits, parity, stopBits) : kSerialInvalidObject;
}

uint32_t CSerialComm::SetDtrControl(uint32_t value)
{
    auto* impl = Valid();
    return impl ? impl->SetDtrControl(value) : kSerialInvalidObject;
}

uint32_t CSerialComm::SetRtsControl(uint32_t value)
{
    auto* impl = Valid();
    return impl ? impl->SetRtsControl(value) : kSerialInvalidObject;
}

uint32_t CSerialComm::SetModeRTU()
{
    auto* impl = Valid();
    return impl ? impl->SetModeRTU() : kSerialInvalidObject;
}

uint32_t CSerialComm::SetModeASCII(uint8_t endOfMessage)
{
    auto* impl = Valid();
    return impl ? impl->SetModeASCII(endOfMessage) : kSerialInvalidObject;
}

uint32_t CSerialComm::EnumerateComPorts(CDynArray<uint16_t>& ports)
{
    // Emptied first, so a computer without ports gives an empty list and not the caller's old
    // entries.
    ports.RemoveAll();
    for (uint16_t port : platform::EnumerateSerialPorts()) {
        ports.Add(port);
    }
    return 0;
}

} // namespace TWTools
