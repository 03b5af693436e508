#include "modbus/OwedAnswers.h"

#include "modbus/CMBMsg.h"

#include <algorithm>
#include <cstring>

namespace {

// A request never answered stops being owed after this many read windows, or twice the lateness seen:
// long enough for an answer thirty times later than its time-out, which may come before the lateness is
// known.
constexpr uint32_t kOwedWindows = 64;
// A line that dropped more requests than this has lost the older ones. A line that keeps answering late
// owes every attempt until the answers catch up.
constexpr size_t kMaxOwed = 256;

bool SameBytes(const CByteBuffer& a, const CByteBuffer& b)
{
    return a.GetLength() == b.GetLength() &&
           (a.GetLength() == 0 || std::memcmp(a.GetData(), b.GetData(), a.GetLength()) == 0);
}

} // namespace

bool OwedAnswers::Fits(const CByteBuffer& request, const CByteBuffer& response)
{
    if (request.GetLength() < 2 || response.GetLength() < 2) {
        return false;
    }
    const uint8_t* q = request.GetData();
    const uint8_t* a = response.GetData();
    if (a[0] != q[0] || a[1] != q[1]) {
        return false;
    }
    switch (q[1]) {
    case 3:
    case 4:
        return request.GetLength() >= 6 && response.GetLength() >= 3 && a[2] == 2 * (q[4] << 8 | q[5]);
    case 16:
        return request.GetLength() >= 6 && response.GetLength() >= 6 && std::memcmp(a + 2, q + 2, 4) == 0;
    default:
        return true;
    }
}

void OwedAnswers::Owe(const CByteBuffer& request, uint32_t sentMs, uint32_t windowMs)
{
    Expire(sentMs);
    if (m_entries.size() == kMaxOwed) {
        m_entries.pop_front();
    }
    m_entries.push_back(Entry{request, sentMs, windowMs});
}

OwedAnswers::Owner OwedAnswers::Attribute(const CByteBuffer& sent, const CByteBuffer& response,
                                          uint32_t nowMs)
{
    Expire(nowMs);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (!Fits(m_entries[i].request, response)) {
            continue;
        }
        const bool same = SameBytes(m_entries[i].request, sent) && !ChangedAfter(i, sent);
        PayThrough(i, nowMs);
        return same ? Owner::SameRequest : Owner::OtherRequest;
    }
    // The line answers in order: whatever was sent before the answered frame is answered or lost.
    Clear();
    return Owner::Sent;
}

bool OwedAnswers::ChangedAfter(size_t index, const CByteBuffer& sent) const
{
    // Another sending of the same write changes nothing its answer could tell.
    return std::any_of(
        m_entries.begin() + static_cast<std::ptrdiff_t>(index) + 1, m_entries.end(),
        [&](const Entry& e) { return CMBMsg::ChangesInstrument(e.request) && !SameBytes(e.request, sent); });
}

void OwedAnswers::PayLate(const CByteBuffer* response, uint32_t nowMs)
{
    Expire(nowMs);
    if (m_entries.empty()) {
        return;
    }
    size_t owner = 0;
    if (response) {
        const auto fitting = std::find_if(m_entries.begin(), m_entries.end(),
                                          [&](const Entry& e) { return Fits(e.request, *response); });
        if (fitting != m_entries.end()) {
            owner = static_cast<size_t>(fitting - m_entries.begin());
        }
    }
    PayThrough(owner, nowMs);
}

void OwedAnswers::Clear()
{
    m_entries.clear();
    m_latenessMs = 0;
}

void OwedAnswers::PayThrough(size_t index, uint32_t nowMs)
{
    m_latenessMs = nowMs - m_entries[index].sentMs;
    m_entries.erase(m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

void OwedAnswers::Expire(uint32_t nowMs)
{
    bool expired = false;
    while (!m_entries.empty()) {
        const Entry& oldest = m_entries.front();
        const uint32_t horizon = std::max(kOwedWindows * oldest.windowMs, 2 * m_latenessMs);
        if (nowMs - oldest.sentMs <= horizon) {
            break;
        }
        m_entries.pop_front();
        expired = true;
    }
    // Nothing came for the oldest requests for so long that the line has lost them: it is in step.
    if (expired && m_entries.empty()) {
        m_latenessMs = 0;
    }
}
