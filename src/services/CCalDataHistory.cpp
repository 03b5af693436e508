/*
 * Stores calibration readings in arrival order and answers questions about the newest ones: last
 * value, mean, change and spread. Queries by kind check it with IsKind before ValueOf picks the
 * field, and report a wrong kind through their empty-history result. The lock is recursive because
 * GetLastReading calls GetLast while holding it.
 */
#include "services/CCalDataHistory.h"

#include <algorithm>
#include <stdexcept>

namespace {

bool IsKind(uint32_t kind)
{
    return kind == kCalDataTemperature || kind == kCalDataValue;
}

} // namespace

// Any kind but temperature yields the value field, so callers check IsKind first.
float CCalDataHistory::ValueOf(const SCalDataStore& reading, uint32_t kind)
{
    return kind == kCalDataTemperature ? reading.temperature : reading.value;
}

// The index is worked out under the same lock as the append, so another thread's append cannot
// shift it.
int CCalDataHistory::Append(const SCalDataStore& reading)
{
    std::lock_guard guard(m_lock);
    m_readings.push_back(reading);
    return static_cast<int>(m_readings.size()) - 1;
}

void CCalDataHistory::RemoveAll()
{
    std::lock_guard guard(m_lock);
    m_readings.clear();
}

int CCalDataHistory::GetCount() const
{
    std::lock_guard guard(m_lock);
    return static_cast<int>(m_readings.size());
}

// Returns a copy because a later Append may move the vector's storage.
SCalDataStore CCalDataHistory::GetAt(int index) const
{
    std::lock_guard guard(m_lock);
    if (index < 0 || static_cast<size_t>(index) >= m_readings.size()) {
        throw std::invalid_argument("calibration history index out of range");
    }
    return m_readings[static_cast<size_t>(index)];
}

// On -1 the output arguments stay untouched.
int CCalDataHistory::GetLast(uint32_t kind, float& value, uint16_t& status, uint16_t& unit) const
{
    std::lock_guard guard(m_lock);
    if (m_readings.empty() || !IsKind(kind)) {
        return -1;
    }
    const SCalDataStore& last = m_readings.back();
    value = ValueOf(last, kind);
    status = kind == kCalDataTemperature ? last.temperatureStatus : last.valueStatus;
    unit = kind == kCalDataTemperature ? last.temperatureUnit : last.valueUnit;
    return static_cast<int>(m_readings.size()) - 1;
}

bool CCalDataHistory::GetLastReading(float& value, uint16_t& status, uint16_t& unit, float& temperature,
                                     uint16_t& temperatureStatus, uint16_t& temperatureUnit) const
{
    // Held across both calls so that the two triples come from the same reading.
    std::lock_guard guard(m_lock);
    return GetLast(kCalDataValue, value, status, unit) >= 0 &&
           GetLast(kCalDataTemperature, temperature, temperatureStatus, temperatureUnit) >= 0;
}

float CCalDataHistory::GetMean(uint32_t kind) const
{
    std::lock_guard guard(m_lock);
    if (m_readings.empty() || !IsKind(kind)) {
        return 0.0f;
    }
    // With 7 readings and a window of 5, indices 2 to 6 are averaged; with 3, all three are.
    const size_t n = std::min(m_readings.size(), static_cast<size_t>(m_averagingWindow));
    float sum = 0.0f;
    for (size_t i = m_readings.size() - n; i < m_readings.size(); ++i) {
        sum += ValueOf(m_readings[i], kind);
    }
    return sum / static_cast<float>(n);
}

float CCalDataHistory::GetDelta(uint32_t kind) const
{
    std::lock_guard guard(m_lock);
    if (m_readings.empty() || !IsKind(kind)) {
        return 0.0f;
    }
    const float last = ValueOf(m_readings.back(), kind);
    // A single reading counts as a change of its full size, so a first 20 °C gives 20, not 0.
    return m_readings.size() == 1 ? last : last - ValueOf(m_readings[m_readings.size() - 2], kind);
}

float CCalDataHistory::GetSpread(uint32_t kind, int n) const
{
    std::lock_guard guard(m_lock);
    if (!IsKind(kind) || n < 1 || m_readings.size() < 2 || m_readings.size() < static_cast<size_t>(n)) {
        return kCalNoValue;
    }
    // Seeded from the opposite extremes so that the first value replaces both. Values 10, 12 and
    // 11 with n = 3 give 12 - 10 = 2.
    float lowest = kCalNoValue;
    float highest = -kCalNoValue;
    for (size_t i = m_readings.size() - static_cast<size_t>(n); i < m_readings.size(); ++i) {
        lowest = std::min(lowest, ValueOf(m_readings[i], kind));
        highest = std::max(highest, ValueOf(m_readings[i], kind));
    }
    return highest - lowest;
}
