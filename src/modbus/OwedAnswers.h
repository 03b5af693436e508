#pragma once
// The requests on a serial line (RTU, ASCII) whose answers may still come. Such a line answers in
// order but carries nothing that tells which request an answer belongs to: an answer that would fit an
// earlier request still owed may be that one's, however long the line kept quiet before it. The channel
// notes every frame whose answer it did not see or did not take, and before it takes an answer asks which
// frame it is taken to belong to: the oldest owed one it fits, else the frame just sent. Entries expire after
// some read windows, or twice the lateness seen, so that a frame the instrument never heard is not owed for
// ever. Not thread-safe: the channel's lock guards it.

#include "foundation/CByteBuffer.h"

#include <cstdint>
#include <deque>

class OwedAnswers
{
public:
    // Whose answer a response that fits the request sent is taken to be.
    enum class Owner
    {
        Sent,         // no owed request fits it: the one sent (every older one is answered or lost)
        SameRequest,  // an earlier sending of the same request: the same answer
        OtherRequest, // an earlier request it fits: the sent one cannot be told from it
    };

    // A frame sent at sentMs (its request, address first) whose answer did not come within its read
    // window.
    void Owe(const CByteBuffer& request, uint32_t sentMs, uint32_t windowMs);
    // A response (address first) that fits the request sent: owed requests up to the one it is given
    // to are paid. An earlier sending of the same request counts as another request once another request
    // that changes the instrument was owed after it: its answer may tell what the instrument held before. The
    // sent request is not noted here: the channel owes it when it refuses the answer, as its own answer
    // is still to come. Each refusal pays an owed request and owes one, so on a line whose every answer
    // is late the channel bounds the refusals of one transaction.
    Owner Attribute(const CByteBuffer& sent, const CByteBuffer& response, uint32_t nowMs);
    // A response (address first) that does not fit the request sent, or bytes (null) that came while no
    // answer was awaited: an earlier request's answer, the oldest owed one it fits, else the oldest.
    void PayLate(const CByteBuffer* response, uint32_t nowMs);
    bool IsEmpty() const { return m_entries.empty(); }
    void Clear();

    // Whether a normal response (address, function, data) fits what the request asked: the address, the
    // function and what the answer echoes (a register read's byte count, a register write's start and
    // count).
    static bool Fits(const CByteBuffer& request, const CByteBuffer& response);

private:
    struct Entry
    {
        CByteBuffer request;
        uint32_t sentMs = 0;
        uint32_t windowMs = 0;
    };
    void Expire(uint32_t nowMs);
    // Whether a request that changes the instrument, other than a sending of `sent`, was owed after the
    // entry.
    bool ChangedAfter(size_t index, const CByteBuffer& sent) const;
    // Pays the entries up to the index, learning how late its answer came.
    void PayThrough(size_t index, uint32_t nowMs);

    std::deque<Entry> m_entries;
    uint32_t m_latenessMs = 0; // how long after its sending the last answer given to an owed request came
};
