#pragma once
// A transport whose far end is the test instrument in process: each frame written goes through
// InstrumentHost::Transact in the line's framing, and the next read takes the answer. Every request is
// recorded (decoded to unit id and PDU) so tests can check what went on the wire. Header only: a test
// that includes it links velmora_simlib.
//
//     velsim::InstrumentHost host(clock);
//     auto line = std::make_shared<SimLine>(host, velsim::Framing::Rtu);
//     channel->AttachTransport(line->MakeFront());

#include "foundation/CByteBuffer.h"
#include "support/FakeTransportFront.h"
#include "transport/IIOAbstract.h"
#include "transport/TransportResultCodes.h"

#include "Framing.h"
#include "InstrumentHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class SimLine : public std::enable_shared_from_this<SimLine>
{
public:
    struct Request
    {
        uint8_t unit = 0;
        velsim::Bytes pdu; // function code first
        uint32_t readTimeoutMs = 0; // of the first read for the answer

        uint8_t Function() const { return pdu.empty() ? 0 : pdu[0]; }
        // Big-endian word at a PDU offset (after the function code: 1).
        uint16_t Word(size_t offset) const
        {
            return offset + 1 < pdu.size() ? static_cast<uint16_t>(pdu[offset] << 8 | pdu[offset + 1]) : 0;
        }
    };

    // Called on the writer's thread with each request before the instrument sees it; a test may block
    // in it to hold a transaction in flight.
    using Hook = std::function<void(const Request& request)>;

    SimLine(velsim::InstrumentHost& host, velsim::Framing framing) : m_host(host), m_framing(framing) {}

    std::unique_ptr<TWTools::IIOAbstract> MakeFront();

    velsim::Framing GetFraming() const { return m_framing; }
    // Serial framings travel as a modem line (the channel switches no port); Modbus-IP as TCP/IP.
    uint32_t GetType() const
    {
        return m_framing == velsim::Framing::Ip ? TWTools::kTransportTypeIP : TWTools::kTransportTypeModem;
    }
    uint32_t TimeoutCode() const
    {
        return m_framing == velsim::Framing::Ip ? TWTools::kIPReadTimeout : TWTools::kModemReadTimeout;
    }

    void SetHook(Hook hook)
    {
        std::lock_guard guard(m_lock);
        m_hook = std::move(hook);
    }

    std::vector<Request> Requests() const
    {
        std::lock_guard guard(m_lock);
        return m_requests;
    }
    size_t RequestCount() const
    {
        std::lock_guard guard(m_lock);
        return m_requests.size();
    }
    void ClearRequests()
    {
        std::lock_guard guard(m_lock);
        m_requests.clear();
    }

    uint32_t Write(const CByteBuffer& bytes)
    {
        const velsim::Bytes frame(bytes.GetData(), bytes.GetData() + bytes.GetLength());
        velsim::Adu adu;
        Request request;
        if (velsim::DecodeFrame(m_framing, frame, adu) == velsim::DecodeStatus::Ok) {
            request.unit = adu.unit;
            request.pdu = adu.pdu;
        }
        Hook hook;
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(request);
            hook = m_hook;
        }
        if (hook) {
            hook(request);
        }
        velsim::FrameAnswer answer = m_host.Transact(m_framing, frame);
        if (answer.dropAfter && *answer.dropAfter < answer.bytes.size()) {
            answer.bytes.resize(*answer.dropAfter);
        }
        std::lock_guard guard(m_lock);
        m_pending = std::move(answer.bytes);
        return 0;
    }

    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs = 0)
    {
        out.Free();
        std::lock_guard guard(m_lock);
        if (!m_requests.empty() && m_requests.back().readTimeoutMs == 0) {
            m_requests.back().readTimeoutMs = timeoutMs;
        }
        if (count == 0) {
            return 0;
        }
        if (!m_pending || m_pending->empty()) {
            m_pending.reset();
            return TimeoutCode();
        }
        out.Assign(m_pending->data(), static_cast<uint32_t>(m_pending->size()));
        const bool complete = m_pending->size() >= count;
        m_pending.reset();
        return complete ? 0 : TimeoutCode();
    }

    void Purge()
    {
        std::lock_guard guard(m_lock);
        m_pending.reset();
    }

private:
    velsim::InstrumentHost& m_host;
    const velsim::Framing m_framing;
    mutable std::mutex m_lock;
    Hook m_hook;
    std::vector<Request> m_requests;
    std::optional<velsim::Bytes> m_pending;
};

namespace simline_detail {

class SimFront : public FakeTransportFront
{
public:
    explicit SimFront(std::shared_ptr<SimLine> line) : m_line(std::move(line)) {}

    bool IsValid() const override { return true; }
    uint32_t Close() override { return 0; }
    bool IsOpen() const override { return true; }
    uint32_t GetRefCount() const override { return static_cast<uint32_t>(m_line.use_count()); }
    uint32_t Write(const CByteBuffer& bytes, uint32_t) override { return m_line->Write(bytes); }
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus*) override
    {
        return m_line->Read(count, out, timeoutMs);
    }
    uint32_t PurgeInput() override
    {
        m_line->Purge();
        return 0;
    }
    uint32_t PurgeOutput() override { return 0; }
    uint32_t PurgeAll() override
    {
        m_line->Purge();
        return 0;
    }
    uint32_t GetType() const override { return m_line->GetType(); }
    CWideString GetName() const override { return CWideString(u"Test instrument"); }

private:
    std::shared_ptr<SimLine> m_line;
};

} // namespace simline_detail

inline std::unique_ptr<TWTools::IIOAbstract> SimLine::MakeFront()
{
    return std::make_unique<simline_detail::SimFront>(shared_from_this());
}
