#pragma once
// A transport whose far end is a script: each frame written produces the next scripted reply (or the
// responder's answer), which the following reads take. Every purge, write and read is recorded with
// its thread, so tests can check what went on the wire and in which order.
//
//     auto line = std::make_shared<ScriptedLine>();
//     line->Queue(ScriptedLine::Answer(HexBytes("01 03 02 12 34 B5 33")));
//     channel->AttachTransport(line->MakeFront());

#include "foundation/CByteBuffer.h"
#include "transport/IIOAbstract.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CProgressStatus;
class FakeClock;

class ScriptedLine : public std::enable_shared_from_this<ScriptedLine>
{
public:
    struct Reply
    {
        CByteBuffer bytes;
        // What the read returns; unset: 0 when the count was met, else the time-out code.
        std::optional<uint32_t> readResult;
        bool wholeMessage = false; // the read returns every byte, whatever the count (ASCII-style reads)
        bool none = false;         // nothing comes: the read times out
    };
    // A complete answer; a silence (the read's time-out code, no bytes); a cut-short answer.
    static Reply Answer(CByteBuffer bytes);
    static Reply Message(CByteBuffer bytes);
    static Reply Silence();
    static Reply Partial(CByteBuffer bytes, uint32_t readResult);

    struct Event
    {
        enum Kind
        {
            Purge,
            Write,
            Read
        } kind;
        CByteBuffer bytes; // written, or read
        uint32_t count = 0;
        uint32_t timeoutMs = 0;
        uint32_t result = 0;
        bool withCancel = false; // the read was given a progress object to watch
        std::thread::id thread;
        bool inputOnly = false; // a purge of the input alone (PurgeInput), not of both (PurgeAll)
    };

    using Responder = std::function<Reply(const CByteBuffer& frame)>;

    std::unique_ptr<TWTools::IIOAbstract> MakeFront();

    void SetType(uint32_t type) { m_type = type; }
    uint32_t GetType() const { return m_type; }
    // The read time-out code of the type.
    uint32_t TimeoutCode() const;
    uint32_t CancelCode() const;
    void Queue(Reply reply);
    void QueueWriteFailure(uint32_t code);
    // Answers every frame once the queue is empty; without one an unscripted frame meets silence.
    void SetResponder(Responder responder);
    // Silences advance this clock by the read's time-out, as a real wait would.
    void SetClock(FakeClock* clock) { m_clock = clock; }
    // Reads yield this many times before they return, to give other threads a chance to interleave.
    void SetReadYields(int yields) { m_readYields = yields; }

    // The trace file id the channel handed to AttachTraceLog; 0xFFFFFFFF before.
    uint32_t AttachedTraceId() const { return m_traceId; }
    void SetAttachedTraceId(uint32_t id) { m_traceId = id; }

    std::vector<Event> Events() const;
    std::vector<CByteBuffer> Writes() const;
    std::vector<Event> Reads() const;
    size_t WriteCount() const;
    void ClearEvents();

    // Operations of the fronts.
    uint32_t Write(const CByteBuffer& bytes);
    // A read whose progress object is cancelled ends with the transport's cancel code, as a real one
    // does when the cancel comes while it waits.
    uint32_t Read(uint32_t count, CByteBuffer& out, uint32_t timeoutMs, const CProgressStatus* cancel = nullptr);
    uint32_t Purge(bool inputOnly);

private:
    mutable std::mutex m_lock;
    uint32_t m_type = TWTools::kTransportTypeIP;
    std::deque<Reply> m_replies;
    std::deque<uint32_t> m_writeFailures;
    Responder m_responder;
    FakeClock* m_clock = nullptr;
    int m_readYields = 0;
    std::atomic<uint32_t> m_traceId{0xFFFFFFFF};
    Reply m_pending;
    bool m_hasPending = false;
    std::vector<Event> m_events;
};
