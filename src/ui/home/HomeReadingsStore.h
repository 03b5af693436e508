#pragma once
// What the Home panel shares between its polling thread and the user-interface thread, under one
// lock: the readings cache, the CSV recording, the digit and display settings and the series state
// (cycle counter, new-series flag, start time). Readers get copies, never pointers into the cache.
// The lock is never held across a device read, a wait or a prompt.

#include "services/SettingsRecords.h"
#include "sitedb/SensorReading_s.h"
#include "ui/home/HomeCsvWriter.h"

#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <vector>

class ISettings;

class HomeReadingsStore
{
public:
    HomeReadingsStore();
    ~HomeReadingsStore();
    HomeReadingsStore(const HomeReadingsStore&) = delete;
    HomeReadingsStore& operator=(const HomeReadingsStore&) = delete;

    // Settings loaders: true when the change invalidates the cached readings.
    bool LoadDigitSettings(ISettings& settings);
    bool LoadDisplaySettings(ISettings& settings);
    uint16_t GetParameterDigits(uint16_t parameterId) const;
    ParameterSettingArray<CParameterDisplaySetting_st> CopyDisplaySettings() const;
    // The ids of the shown parameters, in the user's order.
    std::vector<uint16_t> ShownParameterIds() const;

    // A new cycle's reading: the next sequence number and the new-series flag, which is then cleared.
    CSensorReadingForAnInstance BeginCycle();
    // A reading outside the polling: sequence number 0, the new-series flag left as it is.
    CSensorReadingForAnInstance BeginSingleRead() const;
    // At a start of polling: the first reading sets the start time; a header is due.
    void MarkPollingStart(const SYSTEMTIME& now);
    void MarkNewSeries();
    // Sets the reading's elapsed time, caches a copy, records it while recording is on and trims the
    // cache from the front. False when the recording could not be written: it is then switched off.
    bool AddReading(CSensorReadingForAnInstance& reading, const SYSTEMTIME& now);

    void ClearCache();
    void CopyCache(std::vector<CSensorReadingForAnInstance>& out) const;
    std::optional<CSensorReadingForAnInstance> GetCachedReading(int index) const;
    bool IsCacheEmpty() const;

    // Recording: the file is opened for appending. False when it cannot be opened.
    bool StartRecording(const std::filesystem::path& path);
    void StopRecording();
    bool IsRecording() const;
    void MarkHeaderPending();
    // Appends the newest cached reading to the file and closes it; false when the file cannot be
    // opened or written.
    bool WriteSnapshot(const std::filesystem::path& path);

private:
    mutable std::mutex m_lock;
    ParameterSettingArray<CParameterDigitSetting_st> m_digits;
    ParameterSettingArray<CParameterDisplaySetting_st> m_display;
    bool m_useUtc = false;
    uint32_t m_cacheSize = 1000;
    uint32_t m_pollInterval = 5;

    uint32_t m_cycleCounter = 0;
    bool m_newSeries = true;
    bool m_startTimePending = true;
    SYSTEMTIME m_startTime;
    std::deque<CSensorReadingForAnInstance> m_cache;

    std::FILE* m_recording = nullptr;
    HomeCsvWriter m_csv;
};
