#pragma once
// The readings of one stream of a calibration, oldest first. A history keeps every reading of the run
// (only RemoveAll empties it) and grades from its newest ones. Every operation takes the history's own
// lock, so the reading thread appends while a page reads.

#include <cstdint>
#include <mutex>
#include <vector>

// One sensor reading of a calibration: the temperature triple (in °C once stored) and the value triple.
struct SCalDataStore
{
    float temperature = 0.0f;
    uint16_t temperatureStatus = 0; // sensor status word, 6 while the sensor is calibrating
    uint16_t temperatureUnit = 0;   // catalogue unit id
    float value = 0.0f;
    uint16_t valueStatus = 0;
    uint16_t valueUnit = 0;
};

// Which triple of a reading an operation looks at.
inline constexpr uint32_t kCalDataTemperature = 0;
inline constexpr uint32_t kCalDataValue = 1;

// The largest f32: the spread of too few readings, and a value that has none.
inline constexpr float kCalNoValue = 3.4028235e38f;

class CCalDataHistory
{
public:
    CCalDataHistory() = default;
    CCalDataHistory(const CCalDataHistory&) = delete;
    CCalDataHistory& operator=(const CCalDataHistory&) = delete;

    // Appends a copy; its index.
    int Append(const SCalDataStore& reading);
    void RemoveAll();
    int GetCount() const;
    // A copy of a reading; std::invalid_argument for an index outside 0..count-1.
    SCalDataStore GetAt(int index) const;
    // The newest reading's triple of a kind; its index, or -1 for an empty history or another kind.
    int GetLast(uint32_t kind, float& value, uint16_t& status, uint16_t& unit) const;
    // Both triples of the newest reading; false, nothing set, for an empty history.
    bool GetLastReading(float& value, uint16_t& status, uint16_t& unit, float& temperature,
                        uint16_t& temperatureStatus, uint16_t& temperatureUnit) const;
    // Mean of the newest min(count, 5) values; 0.0 when empty.
    float GetMean(uint32_t kind) const;
    // Newest minus the one before; the only value when there is one; 0.0 when empty.
    float GetDelta(uint32_t kind) const;
    // Largest minus smallest of the newest n values; kCalNoValue when count < 2, count < n or the
    // kind is neither.
    float GetSpread(uint32_t kind, int n) const;

private:
    static float ValueOf(const SCalDataStore& reading, uint32_t kind);

    mutable std::recursive_mutex m_lock;
    std::vector<SCalDataStore> m_readings;
    const int32_t m_averagingWindow = 5;
};
