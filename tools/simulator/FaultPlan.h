#pragma once
// Faults to inject, per run or per transaction: each rule applies from a transaction index on,
// a number of times, optionally to one function code only. Thread-safe: a test may add rules
// while a server answers.

#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velsim {

enum class FaultKind
{
    Silence,
    Delay,
    BadCrc,
    Busy,
    Exception,
    DropAfter,
    BootCode
};

struct FaultRule
{
    FaultKind kind = FaultKind::Silence;
    uint32_t value = 0; // delay ms, exception code or bytes before the drop
    uint64_t from = 0;  // first transaction (0-based) the rule may hit
    uint64_t times = std::numeric_limits<uint64_t>::max();
    int function = -1; // -1: any function
    // >= 0: the rule starts at the first transaction of this function at or after `from` (a line that
    // falls silent at the first write, whatever was read before it).
    int startFunction = -1;
};

// What one transaction gets.
struct FaultSet
{
    bool silence = false;
    uint32_t delayMs = 0;
    bool badCrc = false;
    bool busy = false;
    uint8_t exception = 0;
    std::optional<size_t> dropAfter;
    bool bootCode = false;
};

class FaultPlan
{
public:
    void Add(const FaultRule& rule);
    void Clear();
    // The faults of the next transaction addressed to the instrument; advances the counter.
    FaultSet Next(uint8_t function);
    uint64_t Transactions() const;
    // The transactions so far that a rule hit.
    uint64_t FaultedTransactions() const;
    // The faults of the last transactions, the latest last (at most kRecentKept; fewer at the start).
    static constexpr size_t kRecentKept = 4;
    std::vector<FaultSet> RecentFaults() const;

    // "KIND[:VALUE][,from=N][,times=N][,fn=F][,startfn=F]", KIND one of silence, delay, badcrc, busy,
    // exception, drop, boot. Example: "busy,times=3", "drop:5,from=2,times=1", "silence,startfn=16".
    static bool Parse(const std::string& spec, FaultRule& rule, std::string& error);

private:
    struct Entry
    {
        FaultRule rule;
        uint64_t hits = 0;
        bool started = false; // the transaction of its start function came
    };

    mutable std::mutex m_mutex;
    std::vector<Entry> m_rules;
    uint64_t m_index = 0;
    uint64_t m_faulted = 0;
    std::vector<FaultSet> m_recent;
};

} // namespace velsim
