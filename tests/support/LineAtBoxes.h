#pragma once
// Whether the test instrument's line was silent as each box showed: the last request it received got
// no answer the program could take (none, a garbled or cut one, or one later than the program waits,
// which also holds up the answer to the request after it). A box may say that what the instrument did
// is unknown only where the line was silent then. Notes the boxes of a sink with OnEachBox (the
// recording message sink, the prompt fake) for as long as it lives.

#include "FaultPlan.h"
#include "foundation/IMessageSink.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

template <class Sink> class LineAtBoxes
{
public:
    LineAtBoxes(Sink& sink, const velsim::FaultPlan& faults, uint32_t waitMs)
        : LineAtBoxes(sink, [&faults, waitMs] { return Silent(faults.RecentFaults(), waitMs); })
    {
    }
    // The line tells itself whether it is silent now (a line in memory knows each request's answer).
    LineAtBoxes(Sink& sink, std::function<bool()> silentNow) : m_sink(sink)
    {
        sink.OnEachBox([this, silentNow = std::move(silentNow)](const MessageBoxRequest&) {
            const bool silent = silentNow();
            std::lock_guard lock(m_mutex);
            m_silent.push_back(silent);
        });
    }
    ~LineAtBoxes() { m_sink.OnEachBox({}); }
    LineAtBoxes(const LineAtBoxes&) = delete;
    LineAtBoxes& operator=(const LineAtBoxes&) = delete;

    // For each box shown since this was made, in order.
    std::vector<bool> SilentAtBoxes() const
    {
        std::lock_guard lock(m_mutex);
        return m_silent;
    }
    // At the one box shown since this was made; false where there was none or more than one.
    bool SilentAtOnlyBox() const
    {
        std::lock_guard lock(m_mutex);
        return m_silent.size() == 1 && m_silent[0];
    }

private:
    static bool Silent(const std::vector<velsim::FaultSet>& recent, uint32_t waitMs)
    {
        if (recent.empty()) {
            return false;
        }
        const velsim::FaultSet& last = recent.back();
        if (last.silence || last.badCrc || last.dropAfter) {
            return true;
        }
        for (size_t i = recent.size() >= 2 ? recent.size() - 2 : 0; i < recent.size(); ++i) {
            if (recent[i].delayMs > waitMs) {
                return true;
            }
        }
        return false;
    }

    Sink& m_sink;
    mutable std::mutex m_mutex;
    std::vector<bool> m_silent;
};
