/*
 * Keeps the state that the polling thread and the user interface both use. A cycle takes a
 * numbered reading from BeginCycle, fills it outside the store and hands it back through
 * AddReading, which stamps, caches and records it in one locked step. The settings loaders query
 * their source before taking the lock and swap in the new records under it. The mutex is not
 * recursive, so no method may call another locking method while it holds the lock.
 */
#include "ui/home/HomeReadingsStore.h"

#include "foundation/CalendarTime.h"
#include "services/ISettings.h"
#include "ui/home/HomePollTiming.h"

#include <algorithm>

namespace {

// The arrays hold owning pointers, so each record is cloned; the caller's copy stays valid when a
// loader replaces the originals.
template <class T> ParameterSettingArray<T> CopyRecords(const ParameterSettingArray<T>& records)
{
    ParameterSettingArray<T> copy;
    for (const auto& record : records) {
        copy.push_back(std::make_unique<T>(*record));
    }
    return copy;
}

bool HoldsParameter(const ParameterSettingArray<CParameterDigitSetting_st>& records, uint16_t parameterId)
{
    return std::any_of(records.begin(), records.end(),
                       [&](const auto& record) { return record->parameterId == parameterId; });
}

std::FILE* OpenForAppending(const std::filesystem::path& path)
{
    // Append mode creates a missing file and keeps existing content; binary mode leaves the CR LF
    // of the lines as they are.
    return std::fopen(path.c_str(), "ab");
}

} // namespace

HomeReadingsStore::HomeReadingsStore() : m_startTime(UnixTimeToSystemTime(0)) {}

HomeReadingsStore::~HomeReadingsStore()
{
    StopRecording();
}

bool HomeReadingsStore::LoadDigitSettings(ISettings& settings)
{
    bool useUtc = false;
    settings.GetUseUtc(useUtc);
    ParameterSettingArray<CParameterDigitSetting_st> records;
    const bool read = settings.GetParameterConfigs(records) != 0;

    std::lock_guard guard(m_lock);
    // Compared before the member is overwritten; the records below follow the same order.
    bool changed = useUtc != m_useUtc;
    m_useUtc = useUtc;
    // After a failed read the old digits stay in use, while the UTC choice is still taken over.
    if (read) {
        // Only new parameters matter: the decimals themselves leave the cached values valid.
        changed = changed || (records.empty() && !m_digits.empty()) ||
                  std::any_of(records.begin(), records.end(),
                              [&](const auto& record) { return !HoldsParameter(m_digits, record->parameterId); });
        m_digits = std::move(records);
    }
    return changed;
}

bool HomeReadingsStore::LoadDisplaySettings(ISettings& settings)
{
    uint32_t cacheSize = 1000;
    settings.GetCacheSize(cacheSize);
    const uint32_t pollInterval = settings.GetDefaultPollUpdateRate();
    ParameterSettingArray<CParameterDisplaySetting_st> records;
    // An empty list is treated like a failed read, so the previous display settings survive it.
    const bool read = settings.GetDisplayParameters(records) != 0 && !records.empty();

    std::lock_guard guard(m_lock);
    // A new size alone does not invalidate the readings; it takes effect when AddReading next
    // trims the cache.
    m_cacheSize = cacheSize;
    bool changed = pollInterval != m_pollInterval;
    m_pollInterval = pollInterval;
    if (read) {
        // The sizes are compared first because std::equal would otherwise run past the end of a
        // shorter m_display. Position counts too: the same parameters in another order are a
        // change.
        changed = changed || records.size() != m_display.size() ||
                  !std::equal(records.begin(), records.end(), m_display.begin(), [](const auto& a, const auto& b) {
                      return a->parameterId == b->parameterId && a->shown == b->shown;
                  });
        m_display = std::move(records);
    }
    return changed;
}

uint16_t HomeReadingsStore::GetParameterDigits(uint16_t parameterId) const
{
    std::lock_guard guard(m_lock);
    // Stays 0 when the lookup writes nothing.
    uint16_t digits = 0;
    LookupParameterSetting(parameterId, &digits, m_digits);
    return digits;
}

ParameterSettingArray<CParameterDisplaySetting_st> HomeReadingsStore::CopyDisplaySettings() const
{
    std::lock_guard guard(m_lock);
    return CopyRecords(m_display);
}

std::vector<uint16_t> HomeReadingsStore::ShownParameterIds() const
{
    std::lock_guard guard(m_lock);
    std::vector<uint16_t> ids;
    for (const auto& record : m_display) {
        // Tests for exactly 1; other non-zero values do not count as shown.
        if (record->shown == 1) {
            ids.push_back(record->parameterId);
        }
    }
    return ids;
}

CSensorReadingForAnInstance HomeReadingsStore::BeginCycle()
{
    std::lock_guard guard(m_lock);
    CSensorReadingForAnInstance reading;
    // Incremented before use, so the first cycle gets 1 and stays distinct from the 0 of a single
    // read.
    reading.sequenceNumber = ++m_cycleCounter;
    reading.newSeries = m_newSeries;
    m_newSeries = false;
    return reading;
}

CSensorReadingForAnInstance HomeReadingsStore::BeginSingleRead() const
{
    std::lock_guard guard(m_lock);
    CSensorReadingForAnInstance reading;
    reading.newSeries = m_newSeries;
    return reading;
}

void HomeReadingsStore::MarkPollingStart(const SYSTEMTIME& now)
{
    std::lock_guard guard(m_lock);
    // A provisional value: the first AddReading replaces it with its own time, so that reading
    // gets an elapsed time of 0.
    m_startTime = now;
    m_startTimePending = true;
    m_csv.MarkHeaderPending();
}

void HomeReadingsStore::MarkNewSeries()
{
    std::lock_guard guard(m_lock);
    m_newSeries = true;
}

bool HomeReadingsStore::AddReading(CSensorReadingForAnInstance& reading, const SYSTEMTIME& now)
{
    std::lock_guard guard(m_lock);
    if (m_startTimePending) {
        m_startTime = now;
        m_startTimePending = false;
    }
    // Set before the copy and the CSV line are made, so the cache holds the same elapsed time as
    // the caller's reading.
    reading.elapsedSeconds = ElapsedWholeSeconds(m_startTime, now);
    m_cache.push_back(reading);
    bool recorded = true;
    // A failed write costs only the recording: the reading is already cached, and closing the file
    // here makes later readings skip this branch.
    if (m_recording && !m_csv.WriteCsvLine(m_recording, reading)) {
        std::fclose(m_recording);
        m_recording = nullptr;
        recorded = false;
    }
    // A loop, since the limit may have dropped: 1000 cached readings and a new limit of 500 remove
    // 501 after this push. A limit of 0 removes the new reading as well.
    while (m_cache.size() > m_cacheSize) {
        m_cache.pop_front();
    }
    return recorded;
}

void HomeReadingsStore::ClearCache()
{
    std::lock_guard guard(m_lock);
    m_cache.clear();
}

void HomeReadingsStore::CopyCache(std::vector<CSensorReadingForAnInstance>& out) const
{
    std::lock_guard guard(m_lock);
    out.assign(m_cache.begin(), m_cache.end());
}

std::optional<CSensorReadingForAnInstance> HomeReadingsStore::GetCachedReading(int index) const
{
    std::lock_guard guard(m_lock);
    // The index counts from the oldest reading, and trimming shifts it, so the same index can
    // later name another reading or none.
    if (index < 0 || index >= static_cast<int>(m_cache.size())) {
        return std::nullopt;
    }
    return m_cache[index];
}

bool HomeReadingsStore::IsCacheEmpty() const
{
    std::lock_guard guard(m_lock);
    return m_cache.empty();
}

bool HomeReadingsStore::StartRecording(const std::filesystem::path& path)
{
    // Opened before the current file is touched: if this fails, a running recording goes on.
    std::FILE* file = OpenForAppending(path);
    if (!file) {
        return false;
    }
    std::lock_guard guard(m_lock);
    if (m_recording) {
        std::fclose(m_recording);
    }
    m_recording = file;
    return true;
}

void HomeReadingsStore::StopRecording()
{
    std::lock_guard guard(m_lock);
    // Makes a repeated stop harmless, including the one from the destructor after a failed write
    // has closed the file.
    if (m_recording) {
        std::fclose(m_recording);
        m_recording = nullptr;
    }
}

bool HomeReadingsStore::IsRecording() const
{
    std::lock_guard guard(m_lock);
    return m_recording != nullptr;
}

void HomeReadingsStore::MarkHeaderPending()
{
    std::lock_guard guard(m_lock);
    m_csv.MarkHeaderPending();
}

bool HomeReadingsStore::WriteSnapshot(const std::filesystem::path& path)
{
    std::FILE* file = OpenForAppending(path);
    if (!file) {
        return false;
    }
    bool written = true;
    {
        std::lock_guard guard(m_lock);
        // An empty cache has no last element to take; the file is still created, nothing is added,
        // and the result is true if it closes properly.
        if (!m_cache.empty()) {
            written = m_csv.WriteCsvLine(file, m_cache.back());
        }
    }
    // The close comes first in the condition so that it happens even when the write failed.
    return std::fclose(file) == 0 && written;
}
