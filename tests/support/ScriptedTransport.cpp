/*
 * Plays the far end of a transport from a script, so a channel can be tested without a real
 * connection. Fronts handed to the channel forward writes, reads and input purges to one shared
 * line. A successful write picks the reply, from the queue first and then from the responder, and
 * makes it the pending one; reads consume it and a purge drops it. Writes, reads and the purges
 * that reach the line are logged under the same mutex that guards the script.
 */
#include "support/ScriptedTransport.h"

#include "foundation/CProgressStatus.h"

#include "support/FakeClock.h"
#include "support/FakeTransportFront.h"
#include "transport/TransportResultCodes.h"

#include <algorithm>

namespace {

// Holds no state beyond its share of the line, so script and log outlive a front that is closed or
// destroyed.
class ScriptedFront : public FakeTransportFront
{
public:
    explicit ScriptedFront(std::shared_ptr<ScriptedLine> line) : m_line(std::move(line)) {}

    bool IsValid() const override { return true; }
    uint32_t Close() override { return 0; }
    bool IsOpen() const override { return true; }
    // Counts every owner of the line, including a test's own pointer, not just the fronts.
    uint32_t GetRefCount() const override { return static_cast<uint32_t>(m_line.use_count()); }
    uint32_t Write(const CByteBuffer& bytes, uint32_t) override { return m_line->Write(bytes); }
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, CProgressStatus* cancel) override
    {
        return m_line->Read(count, out, timeoutMs, cancel);
    }
    uint32_t PurgeInput() override { return m_line->Purge(true); }
    // Does not reach the line, so it leaves no event and keeps the pending reply.
    uint32_t PurgeOutput() override { return 0; }
    uint32_t PurgeAll() override { return m_line->Purge(false); }
    uint32_t GetType() const override { return m_line->GetType(); }
    uint32_t AttachTraceLog(uint32_t id) override
    {
        m_line->SetAttachedTraceId(id);
        return 0;
    }
    CWideString GetName() const override { return CWideString(u"Scripted"); }

private:
    std::shared_ptr<ScriptedLine> m_line;
};

} // namespace

ScriptedLine::Reply ScriptedLine::Answer(CByteBuffer bytes)
{
    Reply reply;
    reply.bytes = std::move(bytes);
    return reply;
}

ScriptedLine::Reply ScriptedLine::Message(CByteBuffer bytes)
{
    Reply reply;
    reply.bytes = std::move(bytes);
    reply.wholeMessage = true;
    return reply;
}

ScriptedLine::Reply ScriptedLine::Silence()
{
    Reply reply;
    reply.none = true;
    return reply;
}

ScriptedLine::Reply ScriptedLine::Partial(CByteBuffer bytes, uint32_t readResult)
{
    Reply reply;
    reply.bytes = std::move(bytes);
    reply.readResult = readResult;
    return reply;
}

std::unique_ptr<TWTools::IIOAbstract> ScriptedLine::MakeFront()
{
    // The line must already be owned by a shared_ptr, or shared_from_this throws
    // std::bad_weak_ptr.
    return std::make_unique<ScriptedFront>(shared_from_this());
}

uint32_t ScriptedLine::TimeoutCode() const
{
    switch (m_type) {
    case TWTools::kTransportTypeSerial:
        return TWTools::kSerialReadTimeout;
    case TWTools::kTransportTypeModem:
        return TWTools::kModemReadTimeout;
    case TWTools::kTransportTypeHid:
        return TWTools::kHidReadTimeout;
    // Any type not listed above also gets the IP code.
    default:
        return TWTools::kIPReadTimeout;
    }
}

uint32_t ScriptedLine::CancelCode() const
{
    switch (m_type) {
    case TWTools::kTransportTypeSerial:
        return TWTools::kSerialReadCancelled;
    case TWTools::kTransportTypeModem:
        return TWTools::kModemReadCancelled;
    case TWTools::kTransportTypeHid:
        return TWTools::kHidReadCancelled;
    default:
        return TWTools::kIPReadCancelled;
    }
}

void ScriptedLine::Queue(Reply reply)
{
    std::lock_guard guard(m_lock);
    m_replies.push_back(std::move(reply));
}

void ScriptedLine::QueueWriteFailure(uint32_t code)
{
    std::lock_guard guard(m_lock);
    m_writeFailures.push_back(code);
}

void ScriptedLine::SetResponder(Responder responder)
{
    std::lock_guard guard(m_lock);
    m_responder = std::move(responder);
}

std::vector<ScriptedLine::Event> ScriptedLine::Events() const
{
    std::lock_guard guard(m_lock);
    return m_events;
}

std::vector<CByteBuffer> ScriptedLine::Writes() const
{
    std::lock_guard guard(m_lock);
    std::vector<CByteBuffer> writes;
    for (const Event& event : m_events) {
        // Refused writes are logged as Write events too, so they are included here and in
        // WriteCount.
        if (event.kind == Event::Write) {
            writes.push_back(event.bytes);
        }
    }
    return writes;
}

std::vector<ScriptedLine::Event> ScriptedLine::Reads() const
{
    std::lock_guard guard(m_lock);
    std::vector<Event> reads;
    for (const Event& event : m_events) {
        if (event.kind == Event::Read) {
            reads.push_back(event);
        }
    }
    return reads;
}

size_t ScriptedLine::WriteCount() const
{
    // Takes no lock itself: Writes locks the mutex, which is not recursive.
    return Writes().size();
}

void ScriptedLine::ClearEvents()
{
    std::lock_guard guard(m_lock);
    // Forgets the log only; queued replies, write failures and the pending reply stay.
    m_events.clear();
}

uint32_t ScriptedLine::Write(const CByteBuffer& bytes)
{
    Responder responder;
    {
        std::lock_guard guard(m_lock);
        Event event{Event::Write, bytes, bytes.GetLength(), 0, 0, false, std::this_thread::get_id()};
        // A scripted failure comes before any reply and uses none up: the next queued reply waits
        // for the next successful write.
        if (!m_writeFailures.empty()) {
            event.result = m_writeFailures.front();
            m_writeFailures.pop_front();
            m_events.push_back(event);
            return event.result;
        }
        m_events.push_back(event);
        if (!m_replies.empty()) {
            // Replaces whatever an earlier reply left unread.
            m_pending = std::move(m_replies.front());
            m_replies.pop_front();
            m_hasPending = true;
            return 0;
        }
        responder = m_responder;
    }
    // Runs with the mutex released, so a responder may call Queue or Events on this line without
    // deadlocking.
    Reply reply = responder ? responder(bytes) : Silence();
    std::lock_guard guard(m_lock);
    m_pending = std::move(reply);
    m_hasPending = true;
    return 0;
}

uint32_t ScriptedLine::Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, const CProgressStatus* cancel)
{
    // Yields before taking the lock, since other threads could not use the line while it is held.
    for (int i = 0; i < m_readYields; ++i) {
        std::this_thread::yield();
    }
    std::lock_guard guard(m_lock);
    out.Free();
    Event event{Event::Read, CByteBuffer(), count, timeoutMs, 0, cancel != nullptr, std::this_thread::get_id()};
    uint32_t result = 0;
    // An empty or cancelled read leaves the pending reply for a later read.
    if (count == 0) {
        result = 0;
    } else if (cancel && cancel->IsCancelled()) {
        result = CancelCode();
    } else if (!m_hasPending || m_pending.none) {
        result = TimeoutCode();
    } else {
        const uint32_t available = m_pending.bytes.GetLength();
        const uint32_t taken = m_pending.wholeMessage ? available : std::min(available, count);
        out.Assign(m_pending.bytes.GetData(), taken);
        if (m_pending.readResult) {
            result = *m_pending.readResult;
        } else {
            // With a 7-byte Answer, a read of 3 returns 0 and leaves 4 bytes; a read of 5 then
            // takes those 4 and returns the time-out code.
            result = (taken < count && !m_pending.wholeMessage) ? TimeoutCode() : 0;
        }
        // What the read did not take stays on the line until the next purge.
        CByteBuffer rest;
        if (taken < available) {
            rest.Assign(m_pending.bytes.GetData() + taken, available - taken);
        }
        // Only the bytes change, so a readResult set by Partial also applies to reads of the rest.
        m_pending.bytes = rest;
        m_hasPending = !rest.IsEmpty();
    }
    // Compares the code, so a short answer, or a Partial given the time-out code, also costs the
    // full time-out.
    if (result == TimeoutCode() && m_clock) {
        m_clock->Advance(timeoutMs);
    }
    event.bytes = out;
    event.result = result;
    m_events.push_back(event);
    return result;
}

uint32_t ScriptedLine::Purge(bool inputOnly)
{
    std::lock_guard guard(m_lock);
    m_events.push_back(
        Event{Event::Purge, CByteBuffer(), 0, 0, 0, false, std::this_thread::get_id(), inputOnly});
    // Queued replies survive, because they become pending only on a write; a channel that purges
    // before each request does not lose its script.
    m_hasPending = false;
    m_pending = Reply();
    return 0;
}
