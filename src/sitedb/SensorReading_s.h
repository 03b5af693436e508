#pragma once
// One live reading of the Home panel's polling, and the readings of one polling cycle.

#include "foundation/SystemTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SensorReading_s
{
    SensorReading_s() { Init(); }

    // Every field back to its default; returns the record.
    SensorReading_s& Init();
    // The same defaults; returns 0.
    int Reset();

    uint16_t deviceTypeId;
    uint16_t sensorPort;
    uint16_t parameterId;
    uint16_t unitId;
    uint16_t quality; // 0 to 7 the sensor states; 256 (the default) an unknown status
    float value;
    SYSTEMTIME time; // UTC; 1970-01-01 00:00:00.000, a Thursday, by default
    uint32_t result; // 0 read, 2 the read failed
};

inline constexpr uint16_t kReadingQualityUnknown = 256;
inline constexpr uint32_t kReadingFailed = 2;

class CSensorReadingForAnInstance
{
public:
    CSensorReadingForAnInstance() = default;
    CSensorReadingForAnInstance(const CSensorReadingForAnInstance& other) { *this = other; }
    CSensorReadingForAnInstance& operator=(const CSensorReadingForAnInstance& other);
    virtual ~CSensorReadingForAnInstance() = default;

    // Appends a copy; returns its index.
    int AddReading(const SensorReading_s& reading);
    void AppendReadingsFrom(const CSensorReadingForAnInstance& other);
    int GetReadingCount() const { return static_cast<int>(m_readings.size()); }
    // Null outside 0 to count-1.
    SensorReading_s* GetReadingAt(int index);
    const SensorReading_s* GetReadingAt(int index) const;
    void RemoveAllReadings() { m_readings.clear(); }

    uint32_t sequenceNumber = 0; // the polling cycle; 0 for a single read
    SYSTEMTIME cycleTime{};      // UTC time of the cycle's last reading
    bool newSeries = false;      // the first reading after a start or a reset
    double elapsedSeconds = 0.0; // whole seconds since polling began

private:
    std::vector<std::unique_ptr<SensorReading_s>> m_readings;
};
