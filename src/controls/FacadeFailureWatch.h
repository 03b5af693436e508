#pragma once
// The facade's failure report made while the object lives, on the calling thread: a wrapper that returns
// one generic failure code for every failure tells through it the line's own code and whether its box was
// shown.

#include "services/CMVesk.h"

#include <cstdint>
#include <optional>

class FacadeFailureWatch
{
public:
    FacadeFailureWatch() : m_before(CMVesk::LastFailureReport().sequence) {}

    // The report made since the object was made, if any.
    std::optional<CMVesk::FailureReport> Report() const
    {
        const CMVesk::FailureReport report = CMVesk::LastFailureReport();
        if (report.sequence == m_before) {
            return std::nullopt;
        }
        return report;
    }
    // The code of a failed call: the reported one where a report was made since, else the call's result.
    uint32_t FailureCode(uint32_t result) const
    {
        const std::optional<CMVesk::FailureReport> report = Report();
        return report ? report->code : result;
    }

private:
    uint64_t m_before;
};
