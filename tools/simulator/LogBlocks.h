#pragma once
// The byte forms an instrument keeps for its logs: the configuration block (as the program
// uploads it), note records, the data block and the log directory records.

#include "Bytes.h"
#include "Clock.h"
#include "Description.h"

#include <string>
#include <vector>

namespace velsim {

// What the instrument takes from a configuration block to run the log.
struct LogSettings
{
    uint16_t formatVersion = 2;
    std::u16string name;
    Guid logGuid{};
    uint16_t notesSize = 4096;
    uint16_t optionFlags = 0;
    uint16_t logType = 1;
    uint16_t configMode = 1;
    DeviceTime start;
    uint32_t durationS = 0;
    uint32_t intervalMs = 60000; // the pace at which the instrument adds rows
    std::vector<std::pair<uint16_t, uint16_t>> channels;
    std::u16string siteName;
    Guid siteGuid{};
    bool hasSiteName = false;
};

// Meta tags the instrument writes into configuration blocks it makes itself.
struct MetaTag
{
    std::u16string name;
    uint16_t typeCode; // 3 u16, 5 u32, 6 float, 9 text
    uint32_t number = 0;
    float real = 0;
    std::u16string text;
};

bool ParseConfigBlock(const Bytes& block, LogSettings& out, std::string& error);
Bytes BuildConfigBlock(const LogSettings& settings, const std::vector<MetaTag>& tags);

// One note record: length byte, time stamp, note type, body.
Bytes BuildNoteRecord(DeviceTime time, uint8_t noteType, const Bytes& body);
DeviceTime NoteRecordTime(const Bytes& record);
// The body of a free-text user note (with the sub-header, subtype 0, version 0).
Bytes TextNoteBody(const std::u16string& text);

struct ChannelHeader
{
    uint16_t sensorType = 0;
    uint32_t sensorSerial = 0;
    uint16_t parameterId = 0;
    uint16_t unitId = 0;
};

// The data rows of a log, a time and one value per channel each. They are kept in two flat arrays,
// so that a log that ran unattended for long catches up at a request without a stall.
class DataRows
{
public:
    explicit DataRows(size_t channels = 0) : m_channels(channels) {}

    size_t Size() const { return m_times.size(); }
    bool Empty() const { return m_times.empty(); }
    DeviceTime Time(size_t row) const { return m_times[row]; }
    DeviceTime LastTime() const { return m_times.back(); }
    float Value(size_t row, size_t channel) const { return m_values[row * m_channels + channel]; }

    // Adds a row of the values, each plus `offset`; a missing value is 0, one beyond the channels
    // is dropped.
    void Add(DeviceTime time, const std::vector<float>& values, float offset = 0.0f);

private:
    size_t m_channels;
    std::vector<DeviceTime> m_times;
    std::vector<float> m_values;
};

struct SiteHeader
{
    uint16_t deviceType = 0;
    uint32_t deviceSerial = 0;
    std::u16string deviceName; // T1
    std::u16string siteName;
    std::u16string logName; // T3
    Guid logGuid{};         // G1
    Guid siteGuid{};        // G2
    double latitude = 0, longitude = 0, altitude = 0;
};

size_t DataRowSize(size_t channels);
size_t DataHeaderSize(size_t channels); // site header v2, counts and channel headers
// The data block of the rows whose indexes are given, in that order.
Bytes BuildDataBlock(const SiteHeader& site, const std::vector<ChannelHeader>& channels, const DataRows& rows,
                     const std::vector<size_t>& selected);

struct DirectoryEntry
{
    uint16_t fileNumber = 0;
    uint16_t status = 0;
    uint16_t logType = 0;
    uint16_t noteSize = 0;
    std::u16string logName;
    std::u16string siteName;
    Guid logGuid{};
    Guid siteGuid{};
    uint32_t usedSize = 0;
    uint32_t maxRecords = 0;
    uint32_t usedRecords = 0;
    DeviceTime start;
    DeviceTime dataStop;
    DeviceTime scheduledStop;
    double latitude = 0, longitude = 0, altitude = 0;
};

// 190 bytes in version 1, 224 in version 2.
Bytes EncodeDirectoryRecord(const DirectoryEntry& e, uint16_t version);
Bytes BuildDirectoryFile(const std::vector<DirectoryEntry>& entries, uint16_t version);

} // namespace velsim
