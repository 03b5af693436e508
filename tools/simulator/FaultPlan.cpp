/*
 * Keeps a list of fault rules and decides, one transaction at a time, which of them apply. Parse
 * turns a text spec into a rule, Add stores it with no hits yet, and Next walks the list in order
 * and merges the matches into one FaultSet. The transaction counter, the hit counts and the short
 * history are shared state, so the non-static functions lock m_mutex; Parse is static and works on
 * its arguments alone.
 */
#include "FaultPlan.h"

#include <cstdlib>
#include <sstream>

namespace velsim {

void FaultPlan::Add(const FaultRule& rule)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back({rule, 0});
}

// Drops the rules with their hit counts but leaves m_index running, so the `from` of a rule added
// later still counts from the plan's first transaction.
void FaultPlan::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.clear();
}

uint64_t FaultPlan::Transactions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_index;
}

uint64_t FaultPlan::FaultedTransactions() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_faulted;
}

std::vector<FaultSet> FaultPlan::RecentFaults() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_recent;
}

FaultSet FaultPlan::Next(uint8_t function)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t index = m_index++;
    FaultSet set;
    bool hit = false;
    for (Entry& e : m_rules) {
        const FaultRule& r = e.rule;
        // A rule with from=2 and times=3 and no function filter passes here for indexes 2, 3 and
        // 4. Hits are counted after the filters below, so a transaction of another function does
        // not use up `times`.
        if (index < r.from || e.hits >= r.times) {
            continue;
        }
        // Once started, a rule stays started: with startFunction 16 and the functions 3, 16, 3 the
        // first transaction is skipped and the other two can hit.
        if (r.startFunction >= 0 && !e.started) {
            if (r.startFunction != function) {
                continue;
            }
            e.started = true;
        }
        if (r.function >= 0 && r.function != function) {
            continue;
        }
        ++e.hits;
        hit = true;
        switch (r.kind) {
        case FaultKind::Silence:
            set.silence = true;
            break;
        case FaultKind::Delay:
            // Delays of several matching rules add up, while for the exception code and the drop
            // length the last matching rule wins.
            set.delayMs += r.value;
            break;
        case FaultKind::BadCrc:
            set.badCrc = true;
            break;
        case FaultKind::Busy:
            set.busy = true;
            break;
        case FaultKind::Exception:
            set.exception = static_cast<uint8_t>(r.value);
            break;
        case FaultKind::DropAfter:
            set.dropAfter = r.value;
            break;
        case FaultKind::BootCode:
            set.bootCode = true;
            break;
        }
    }
    m_faulted += hit ? 1 : 0;
    if (m_recent.size() == kRecentKept) {
        m_recent.erase(m_recent.begin());
    }
    m_recent.push_back(set);
    return set;
}

bool FaultPlan::Parse(const std::string& spec, FaultRule& rule, std::string& error)
{
    rule = FaultRule();
    std::istringstream in(spec);
    std::string part;
    bool first = true;
    while (std::getline(in, part, ',')) {
        std::string key = part;
        std::string value;
        // The kind is split from its value at a colon, the options at an equals sign:
        // "drop:5,from=2" gives drop/5, then from/2.
        size_t sep = part.find(first ? ':' : '=');
        if (sep != std::string::npos) {
            key = part.substr(0, sep);
            value = part.substr(sep + 1);
        }
        char* end = nullptr;
        // Base 0 lets strtoull take decimal, 0x hexadecimal and leading-zero octal, so fn=0x10
        // means 16.
        unsigned long long number = value.empty() ? 0 : std::strtoull(value.c_str(), &end, 0);
        if (!value.empty() && *end != 0) {
            error = "bad number in fault '" + spec + "'";
            return false;
        }
        if (first) {
            first = false;
            static const std::pair<const char*, FaultKind> kinds[] = {
                {"silence", FaultKind::Silence},     {"delay", FaultKind::Delay},
                {"badcrc", FaultKind::BadCrc},       {"busy", FaultKind::Busy},
                {"exception", FaultKind::Exception}, {"drop", FaultKind::DropAfter},
                {"boot", FaultKind::BootCode}};
            bool known = false;
            for (const auto& [name, kind] : kinds) {
                if (key == name) {
                    rule.kind = kind;
                    known = true;
                }
            }
            if (!known) {
                error = "unknown fault '" + key + "'";
                return false;
            }
            bool needsValue = rule.kind == FaultKind::Delay || rule.kind == FaultKind::Exception ||
                              rule.kind == FaultKind::DropAfter;
            if (needsValue && value.empty()) {
                error = "fault '" + key + "' needs a value, as in " + key + ":N";
                return false;
            }
            // The code ends up in a uint8_t where 0 stands for no exception, hence the range.
            if (rule.kind == FaultKind::Exception && (number == 0 || number > 255)) {
                error = "exception code must be 1..255";
                return false;
            }
            rule.value = static_cast<uint32_t>(number);
        } else if (key == "from") {
            rule.from = number;
        } else if (key == "times") {
            rule.times = number;
        } else if (key == "fn") {
            rule.function = static_cast<int>(number);
        } else if (key == "startfn") {
            rule.startFunction = static_cast<int>(number);
        } else {
            error = "unknown fault option '" + key + "'";
            return false;
        }
    }
    if (first) {
        error = "empty fault";
        return false;
    }
    return true;
}

} // namespace velsim
