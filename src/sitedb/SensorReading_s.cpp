/*
 * Implements the reading record's defaults and the container that owns its readings through
 * unique_ptr. Copying is deep: assignment, which the copy constructor also uses, clears the list
 * and then adds a copy of each reading through AppendReadingsFrom and AddReading.
 */
#include "sitedb/SensorReading_s.h"

#include "foundation/CalendarTime.h"

// The constructor relies on this function and the fields have no initialisers, so a new field has
// to be set here or it starts with an indeterminate value.
SensorReading_s& SensorReading_s::Init()
{
    deviceTypeId = 0;
    sensorPort = 0;
    parameterId = 0;
    unitId = 0;
    quality = kReadingQualityUnknown;
    value = 0.0f;
    time = UnixTimeToSystemTime(0);
    result = 0;
    return *this;
}

int SensorReading_s::Reset()
{
    Init();
    return 0;
}

CSensorReadingForAnInstance& CSensorReadingForAnInstance::operator=(const CSensorReadingForAnInstance& other)
{
    // Without this test, self-assignment would clear the very readings it is about to copy.
    if (this == &other) {
        return *this;
    }
    sequenceNumber = other.sequenceNumber;
    cycleTime = other.cycleTime;
    newSeries = other.newSeries;
    elapsedSeconds = other.elapsedSeconds;
    RemoveAllReadings();
    AppendReadingsFrom(other);
    return *this;
}

int CSensorReadingForAnInstance::AddReading(const SensorReading_s& reading)
{
    // Each reading has its own allocation, so pointers from GetReadingAt survive the growth of the
    // vector. They end with RemoveAllReadings or an assignment to this object.
    m_readings.push_back(std::make_unique<SensorReading_s>(reading));
    return GetReadingCount() - 1;
}

void CSensorReadingForAnInstance::AppendReadingsFrom(const CSensorReadingForAnInstance& other)
{
    // The other object must not be this one, because AddReading grows the vector that the loop
    // walks.
    for (const auto& reading : other.m_readings) {
        AddReading(*reading);
    }
}

SensorReading_s* CSensorReadingForAnInstance::GetReadingAt(int index)
{
    return index >= 0 && index < GetReadingCount() ? m_readings[index].get() : nullptr;
}

const SensorReading_s* CSensorReadingForAnInstance::GetReadingAt(int index) const
{
    return index >= 0 && index < GetReadingCount() ? m_readings[index].get() : nullptr;
}
