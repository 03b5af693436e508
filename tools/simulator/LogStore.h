#pragma once
// The instrument's data logs in memory: configuration block, notes and data rows per log, the
// log commands and their states, and the rows a running log keeps adding from its sensors.

#include "Description.h"
#include "LogBlocks.h"
#include "SensorBank.h"

#include <optional>
#include <vector>

namespace velsim {

enum LogStatus : uint16_t
{
    kReady = 10,
    kPending = 11,
    kRunning = 12,
    kSuspended = 13,
    kStopped = 14,
    kDeleted = 15
};

struct SimLog
{
    uint16_t fileNumber = 0;
    uint16_t status = kStopped;
    Bytes configBlock;
    LogSettings settings;
    std::vector<ChannelHeader> headers;
    DataRows rows;
    std::vector<Bytes> notes; // whole note records, in order
    DeviceTime startedAt;
    DeviceTime stoppedAt;
    DeviceTime nextSample;
};

struct TimeRange
{
    DeviceTime start;
    DeviceTime stop;
    bool Contains(DeviceTime t) const { return !(t < start) && !(stop < t); }
};

class LogStore
{
public:
    LogStore(const IClock& clock, const IChannelSource& channels);

    void SetLimits(uint16_t maxLogs, uint32_t memoryBytes);
    // The state an uploaded configuration leaves its log in (1 to 4 invalid, 5 over memory); 0 as the
    // schedule says.
    void SetUploadState(uint16_t state) { m_uploadState = state; }
    void SetSiteHeader(const SiteHeader& site) { m_site = site; }
    // Adds a log of a description file; false with a reason when it does not fit the sensors.
    bool Add(const LogDescription& desc, const std::vector<MetaTag>& tags, std::string& error);

    SimLog* Find(uint16_t fileNumber);
    const std::vector<SimLog>& Logs() const { return m_logs; }

    // The active log: the one set up last, or started; 0 when none.
    uint16_t ActiveLog() const;
    uint16_t ActiveStatus() const;
    uint32_t UsedMemory() const;

    // Command words 0xF010..0xF016; exception answers for an unknown log or a wrong state.
    void Command(uint16_t word, uint16_t fileNumber);
    // A configuration block uploaded for a log number (write-configuration command).
    void WriteConfiguration(uint16_t fileNumber, const Bytes& block);
    // A note body (a user note from its sub-header on) written into a log.
    void WriteUserNote(uint16_t fileNumber, const Bytes& body);
    // A note the instrument writes itself into its active log (clock set, offline, ...).
    void AddDeviceNote(uint8_t noteType, const Bytes& body);

    Bytes ConfigurationBlock(uint16_t fileNumber);
    Bytes NotesBlock(uint16_t fileNumber, const std::optional<TimeRange>& range);
    Bytes DataBlock(uint16_t fileNumber, const std::optional<TimeRange>& range);
    DirectoryEntry Entry(const SimLog& log) const;
    std::vector<DirectoryEntry> Directory() const;

    // Starts pending logs whose time came and adds the rows that running logs have sampled.
    void Tick();

private:
    SimLog& Require(uint16_t fileNumber);
    void AddNote(SimLog& log, DeviceTime t, uint8_t type, const Bytes& body);
    bool BuildHeaders(SimLog& log, std::string& error) const;
    // The channels' values as the sensors hold them now, in the log's channel order.
    std::vector<float> CurrentValues(const SimLog& log) const;
    // Adds a row at time t: the values plus the change of its row index.
    void Sample(SimLog& log, DeviceTime t, const std::vector<float>& values);
    uint32_t MaxRecords(const SimLog& log) const;
    size_t LogBytes(const SimLog& log) const;

    const IClock& m_clock;
    const IChannelSource& m_channels;
    std::vector<SimLog> m_logs;
    uint16_t m_active = 0;
    uint16_t m_maxLogs = 16;
    uint32_t m_memory = 4u * 1024 * 1024;
    uint16_t m_uploadState = 0;
    SiteHeader m_site;
};

} // namespace velsim
