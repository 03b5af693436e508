/*
 * Keeps an instrument's logs in one vector and lets time pass only when asked: Tick starts pending
 * logs that are due, adds the rows owed since the last call and ends logs whose duration has run
 * out. Command, WriteConfiguration, NotesBlock and DataBlock call it first, so they work on the
 * state as of now. Logs enter through Add, from a description, or WriteConfiguration, from an
 * uploaded block; a log's status then decides which commands it takes and whether it samples.
 * Refusals leave as a ModbusException, except in Add, which returns false with a reason. Deleted
 * logs stay in the vector, marked by their status.
 */
#include "LogStore.h"

#include "ModbusException.h"

namespace velsim {

namespace {

// Rows a single tick may add, so that a long-idle log cannot stall the line: a log that ran unattended
// for years catches up over many requests, each answered well within any read time-out (also in a
// sanitizer build on a busy machine).
constexpr uint32_t kMaxRowsPerTick = 2000;

Bytes CommandNoteBody(uint16_t word)
{
    Bytes b;
    ByteWriter(b).U16(word);
    return b;
}

} // namespace

// Both references are kept, so the clock and the channel source must outlive the store.
LogStore::LogStore(const IClock& clock, const IChannelSource& channels) : m_clock(clock), m_channels(channels)
{
}

// Nothing already stored is trimmed: the log count is checked when WriteConfiguration brings a new
// file number, and MaxRecords reads the memory size anew at each use.
void LogStore::SetLimits(uint16_t maxLogs, uint32_t memoryBytes)
{
    m_maxLogs = maxLogs;
    m_memory = memoryBytes;
}

// Looks up each channel in the order of the settings, so that header i describes value i of every
// row. On failure the headers found so far remain in the log; both callers then discard it.
bool LogStore::BuildHeaders(SimLog& log, std::string& error) const
{
    log.headers.clear();
    for (const auto& [port, parameter] : log.settings.channels) {
        ChannelHeader h;
        float value = 0;
        if (!m_channels.Channel(port, parameter, h, value)) {
            error = "no sensor parameter " + std::to_string(port) + ":" + std::to_string(parameter);
            return false;
        }
        log.headers.push_back(h);
    }
    return true;
}

// Pushes one value per channel whatever the lookup returns, so positions stay in step with the
// headers. BuildHeaders has already found these channels before a log is stored.
std::vector<float> LogStore::CurrentValues(const SimLog& log) const
{
    std::vector<float> values;
    values.reserve(log.settings.channels.size());
    for (const auto& [port, parameter] : log.settings.channels) {
        ChannelHeader h;
        float value = 0;
        m_channels.Channel(port, parameter, h, value);
        values.push_back(value);
    }
    return values;
}

// The row count before adding sets the offset: row 0 gets 0, row 7 gets 0.07, row 99 gets 0.99 and
// row 100 starts again at 0.
void LogStore::Sample(SimLog& log, DeviceTime t, const std::vector<float>& values)
{
    // A small steady change per row so that downloaded data can be told apart.
    log.rows.Add(t, values, 0.01f * static_cast<float>(log.rows.Size() % 100));
}

bool LogStore::Add(const LogDescription& d, const std::vector<MetaTag>& tags, std::string& error)
{
    // Find also sees deleted logs, so their numbers count as taken here.
    if (Find(d.fileNumber)) {
        error = "two logs with file number " + std::to_string(d.fileNumber);
        return false;
    }
    SimLog log;
    log.fileNumber = d.fileNumber;
    log.status = d.status;
    log.settings.formatVersion = d.configVersion;
    log.settings.name = d.name;
    log.settings.logGuid = d.logGuid;
    log.settings.notesSize = d.notesSize;
    log.settings.optionFlags = d.optionFlags;
    log.settings.logType = d.logType;
    log.settings.start = d.start;
    log.settings.intervalMs = d.intervalMs;
    log.settings.channels = d.channels;
    log.settings.siteName = d.site;
    log.settings.hasSiteName = true;
    log.settings.siteGuid = d.siteGuid;
    if (log.settings.channels.empty()) {
        error = "log " + std::to_string(d.fileNumber) + " has no channels";
        return false;
    }
    if (!BuildHeaders(log, error)) {
        return false;
    }
    // The caller's tags come first, then the log's own. The number field carries the value for
    // type 3, the text field for type 9.
    std::vector<MetaTag> all = tags;
    all.push_back({u"LogGUID", 9, 0, 0, Utf8ToUtf16(FormatGuid(d.logGuid))});
    all.push_back({u"SiteName", 9, 0, 0, d.site});
    all.push_back({u"SiteGUID", 9, 0, 0, Utf8ToUtf16(FormatGuid(d.siteGuid))});
    all.push_back({u"LogFileNum", 3, d.fileNumber, 0, {}});
    all.push_back({u"LogType", 3, d.logType, 0, {}});
    log.configBlock = BuildConfigBlock(log.settings, all);
    log.startedAt = d.start;
    // The channel count must be set before rows are added, since DataRows finds a value by row
    // times channels.
    log.rows = DataRows(log.settings.channels.size());
    const std::vector<float> values = CurrentValues(log);
    // The product is taken in 64 bits: 100000 rows at 60000 ms are 6000000000 ms, more than 32
    // bits hold.
    for (uint32_t i = 0; i < d.generatedRows; ++i) {
        Sample(log, AddMilliseconds(d.start, uint64_t(d.intervalMs) * i), values);
    }
    // Described rows follow the generated ones and keep their exact values, without the offset
    // that Sample adds.
    for (const RowDescription& r : d.rows) {
        log.rows.Add(r.time, r.values);
    }
    for (const NoteDescription& n : d.notes) {
        log.notes.push_back(BuildNoteRecord(n.time, 0, TextNoteBody(n.text)));
    }
    if (!log.rows.Empty()) {
        log.stoppedAt = log.rows.LastTime();
    }
    // A described log takes its next reading when it is served, never the readings it would have taken
    // since its last described row: a log described as running since 2024 would otherwise make every
    // request add thousands of rows until its memory is full.
    const DeviceTime now = m_clock.Now();
    // With a last row at 10:00 and a 60 s interval, a clock at 10:00:30 gives 10:01, while a clock
    // at 12:00 gives 12:00.
    log.nextSample = log.rows.Empty() ? now : AddMilliseconds(log.rows.LastTime(), d.intervalMs);
    if (log.nextSample < now) {
        log.nextSample = now;
    }
    // If several described logs are in these states, the last one added becomes the active one.
    if (log.status >= kReady && log.status <= kSuspended) {
        m_active = log.fileNumber;
    }
    m_logs.push_back(std::move(log));
    return true;
}

// The pointer goes into the vector, so it must not be used after a log has been added.
SimLog* LogStore::Find(uint16_t fileNumber)
{
    for (SimLog& log : m_logs) {
        if (log.fileNumber == fileNumber) {
            return &log;
        }
    }
    return nullptr;
}

SimLog& LogStore::Require(uint16_t fileNumber)
{
    SimLog* log = Find(fileNumber);
    if (!log) {
        throw ModbusException{kBadFileNumber};
    }
    return *log;
}

// m_active is only a candidate: it still names a log after that log is stopped or deleted, and the
// status check turns that into 0.
uint16_t LogStore::ActiveLog() const
{
    for (const SimLog& log : m_logs) {
        // An invalid or over-memory log (1 to 5) stays the active one until it is deleted.
        const bool active = (log.status >= kReady && log.status <= kSuspended) || (log.status >= 1 && log.status <= 5);
        if (log.fileNumber == m_active && active) {
            return m_active;
        }
    }
    return 0;
}

uint16_t LogStore::ActiveStatus() const
{
    uint16_t active = ActiveLog();
    for (const SimLog& log : m_logs) {
        if (active != 0 && log.fileNumber == active) {
            return log.status;
        }
    }
    return 0;
}

// Counts rows and whole note records; the configuration block is left out.
size_t LogStore::LogBytes(const SimLog& log) const
{
    size_t notes = 0;
    for (const Bytes& n : log.notes) {
        notes += n.size();
    }
    return log.rows.Size() * DataRowSize(log.headers.size()) + notes;
}

uint32_t LogStore::UsedMemory() const
{
    size_t used = 0;
    for (const SimLog& log : m_logs) {
        if (log.status != kDeleted) {
            used += LogBytes(log);
        }
    }
    return static_cast<uint32_t>(used);
}

// Rows that the whole memory limit holds at this log's row size, rounded down. If a row took 16
// bytes, the default 4194304 bytes would give 262144.
uint32_t LogStore::MaxRecords(const SimLog& log) const
{
    return static_cast<uint32_t>(m_memory / DataRowSize(log.headers.size()));
}

void LogStore::AddNote(SimLog& log, DeviceTime t, uint8_t type, const Bytes& body)
{
    size_t used = 0;
    for (const Bytes& n : log.notes) {
        used += n.size();
    }
    // Eight bytes are reckoned on top of the body. With a notes size of 4096 and 4000 bytes used,
    // a body of 88 just fits and one of 89 is refused, leaving the notes as they were.
    if (used + body.size() + 8 > log.settings.notesSize) {
        throw ModbusException{kLogMemoryFull};
    }
    log.notes.push_back(BuildNoteRecord(t, type, body));
}

void LogStore::Command(uint16_t word, uint16_t fileNumber)
{
    // Brings the states up to date before they are checked: a pending log may be running by now,
    // and a running one may have reached its end.
    Tick();
    SimLog& log = Require(fileNumber);
    DeviceTime now = m_clock.Now();
    // A suspended log counts as running here, because it can be resumed at any time.
    auto otherRunning = [&] {
        for (const SimLog& l : m_logs) {
            if (l.fileNumber != fileNumber && (l.status == kRunning || l.status == kSuspended)) {
                return true;
            }
        }
        return false;
    };
    switch (word) {
    case 0xF010: // start
    case 0xF011: // restart: of a log that is under way (pending or running); a stopped log stays stopped
        if ((word == 0xF010 && log.status != kReady && log.status != kPending) ||
            (word == 0xF011 && log.status != kPending && log.status != kRunning) || otherRunning()) {
            throw ModbusException{kBadLogCommandSequence};
        }
        // Sampling begins now, even if the schedule names a later start. Earlier rows are kept,
        // and since the duration counts from startedAt, a restart begins it anew.
        log.status = kRunning;
        log.startedAt = now;
        log.nextSample = now;
        m_active = fileNumber;
        break;
    case 0xF012:
        if (log.status != kRunning) {
            throw ModbusException{kBadLogCommandSequence};
        }
        // Tick passes over suspended logs, so they neither gain rows nor reach the end of their
        // duration until resumed.
        log.status = kSuspended;
        break;
    case 0xF013:
        if (log.status != kSuspended) {
            throw ModbusException{kBadLogCommandSequence};
        }
        log.status = kRunning;
        // Without this, the next Tick would fill the pause with rows. startedAt is left alone, so
        // the pause counts towards the duration.
        log.nextSample = now;
        break;
    case 0xF014:
        if (log.status < kReady || log.status > kSuspended) {
            throw ModbusException{kBadLogCommandSequence};
        }
        log.status = kStopped;
        log.stoppedAt = now;
        break;
    case 0xF015:
        if (log.status == kRunning || log.status == kSuspended || log.status == kDeleted) {
            throw ModbusException{kBadLogCommandSequence};
        }
        // Only the status changes; rows, notes and configuration stay, which lets 0xF016 bring the
        // log back. Both commands return early and so leave no note.
        log.status = kDeleted;
        return;
    case 0xF016:
        if (log.status != kDeleted) {
            throw ModbusException{kBadLogCommandSequence};
        }
        // The status before deletion is not kept, so a log that was ready or pending also comes
        // back as stopped.
        log.status = kStopped;
        return;
    default:
        throw ModbusException{kBadFileCommand};
    }
    // The instrument notes every start, restart, suspend, resume and stop in the log.
    log.notes.push_back(BuildNoteRecord(now, 8, CommandNoteBody(word)));
}

void LogStore::WriteConfiguration(uint16_t fileNumber, const Bytes& block)
{
    Tick();
    // The new log is built apart and stored only after all checks, so a refused upload leaves an
    // existing log untouched. An accepted one replaces it whole, with its rows and notes.
    SimLog log;
    std::string error;
    // File numbers 1 to 64999 are accepted; the parser's reason is dropped in favour of the
    // exception code.
    if (fileNumber == 0 || fileNumber >= 65000 || !ParseConfigBlock(block, log.settings, error)) {
        throw ModbusException{kBadFileBlock};
    }
    SimLog* existing = Find(fileNumber);
    if (existing && (existing->status == kRunning || existing->status == kSuspended)) {
        throw ModbusException{kLogConfigNotEditable};
    }
    for (const SimLog& l : m_logs) {
        if (l.fileNumber != fileNumber && (l.status == kRunning || l.status == kSuspended)) {
            throw ModbusException{kBadLogCommandSequence};
        }
    }
    // Replacing a log needs no free place. Deleted logs still occupy theirs.
    if (!existing && m_logs.size() >= m_maxLogs) {
        throw ModbusException{kLogDirectoryFull};
    }
    if (!BuildHeaders(log, error)) {
        throw ModbusException{kNoSensorOnPort};
    }
    DeviceTime now = m_clock.Now();
    log.fileNumber = fileNumber;
    // Kept as uploaded, so that ConfigurationBlock returns the same bytes; the site name filled in
    // below goes into the settings only.
    log.configBlock = block;
    log.rows = DataRows(log.settings.channels.size());
    if (!log.settings.hasSiteName) {
        log.settings.siteName = m_site.siteName;
    }
    // A set upload state overrides the schedule. Otherwise no start time means waiting for a start
    // command, and a future one means waiting for Tick.
    if (m_uploadState != 0) {
        log.status = m_uploadState;
    } else if (log.settings.start.IsZero()) {
        log.status = kReady;
    } else if (now < log.settings.start) {
        log.status = kPending;
    } else {
        // A start time already past begins the log now, so no rows are made up for the time before
        // the upload.
        log.status = kRunning;
        log.startedAt = now;
        log.nextSample = now;
    }
    if (existing) {
        *existing = std::move(log);
    } else {
        m_logs.push_back(std::move(log));
    }
    m_active = fileNumber;
}

void LogStore::WriteUserNote(uint16_t fileNumber, const Bytes& body)
{
    SimLog& log = Require(fileNumber);
    if (log.status == kDeleted) {
        throw ModbusException{kBadFileNumber};
    }
    // Bodies of 1 to 246 bytes pass. A full notes area is reported to the caller from AddNote,
    // unlike in AddDeviceNote.
    if (body.empty() || body.size() > 246) {
        throw ModbusException{kBadFileBlock};
    }
    AddNote(log, m_clock.Now(), 0, body);
}

void LogStore::AddDeviceNote(uint8_t noteType, const Bytes& body)
{
    SimLog* log = Find(ActiveLog());
    if (log) {
        try {
            AddNote(*log, m_clock.Now(), noteType, body);
        } catch (const ModbusException&) {
            // A full notes area loses the instrument's own note, not the command.
        }
    }
}

Bytes LogStore::ConfigurationBlock(uint16_t fileNumber)
{
    SimLog& log = Require(fileNumber);
    if (log.status == kDeleted) {
        throw ModbusException{kBadFileNumber};
    }
    return log.configBlock;
}

Bytes LogStore::NotesBlock(uint16_t fileNumber, const std::optional<TimeRange>& range)
{
    Tick();
    SimLog& log = Require(fileNumber);
    Bytes out;
    for (const Bytes& n : log.notes) {
        // Both ends of the range count as inside, and without a range all records are taken. No
        // match gives an empty block.
        if (!range || range->Contains(NoteRecordTime(n))) {
            out.insert(out.end(), n.begin(), n.end());
        }
    }
    return out;
}

Bytes LogStore::DataBlock(uint16_t fileNumber, const std::optional<TimeRange>& range)
{
    Tick();
    SimLog& log = Require(fileNumber);
    std::vector<size_t> selected;
    for (size_t row = 0; row < log.rows.Size(); ++row) {
        if (!range || range->Contains(log.rows.Time(row))) {
            selected.push_back(row);
        }
    }
    // Works on a copy: the instrument's own fields stay, while names and GUIDs come from the log.
    SiteHeader site = m_site;
    site.siteName = log.settings.siteName;
    site.logName = log.settings.name;
    site.logGuid = log.settings.logGuid;
    site.siteGuid = log.settings.siteGuid;
    return BuildDataBlock(site, log.headers, log.rows, selected);
}

DirectoryEntry LogStore::Entry(const SimLog& log) const
{
    DirectoryEntry e;
    e.fileNumber = log.fileNumber;
    e.status = log.status;
    e.logType = log.settings.logType;
    e.noteSize = log.settings.notesSize;
    e.logName = log.settings.name;
    e.siteName = log.settings.siteName;
    e.logGuid = log.settings.logGuid;
    e.siteGuid = log.settings.siteGuid;
    e.usedSize = static_cast<uint32_t>(LogBytes(log));
    e.maxRecords = MaxRecords(log);
    e.usedRecords = static_cast<uint32_t>(log.rows.Size());
    // The scheduled start wins over the actual one; startedAt serves logs that were started by
    // command.
    e.start = log.settings.start.IsZero() ? log.startedAt : log.settings.start;
    e.dataStop = log.rows.Empty() ? log.stoppedAt : log.rows.LastTime();
    if (log.settings.durationS > 0 && !e.start.IsZero()) {
        e.scheduledStop = AddMilliseconds(e.start, uint64_t(log.settings.durationS) * 1000);
    }
    e.latitude = m_site.latitude;
    e.longitude = m_site.longitude;
    e.altitude = m_site.altitude;
    return e;
}

// Lists deleted logs too, with their status. It does not call Tick, so it shows things as the last
// Tick or command left them.
std::vector<DirectoryEntry> LogStore::Directory() const
{
    std::vector<DirectoryEntry> out;
    for (const SimLog& log : m_logs) {
        out.push_back(Entry(log));
    }
    return out;
}

void LogStore::Tick()
{
    DeviceTime now = m_clock.Now();
    for (SimLog& log : m_logs) {
        // The log starts at its scheduled time, however late this call comes, and goes on to
        // sampling in the same pass. With a start at 10:00, a 60 s interval and a clock at 10:05,
        // six rows are added.
        if (log.status == kPending && !(now < log.settings.start)) {
            log.status = kRunning;
            log.startedAt = log.settings.start;
            log.nextSample = log.settings.start;
        }
        if (log.status != kRunning) {
            continue;
        }
        uint32_t added = 0;
        uint32_t max = MaxRecords(log);
        // The sensors hold still while a request is answered: their values are read once per tick.
        std::optional<std::vector<float>> values;
        // Stops when the log has caught up, at the cap per tick or when memory is full. nextSample
        // keeps the place: 5000 rows owed take three ticks, of 2000, 2000 and 1000.
        while (!(now < log.nextSample) && added < kMaxRowsPerTick && log.rows.Size() < max) {
            if (!values) {
                values = CurrentValues(log);
            }
            Sample(log, log.nextSample, *values);
            log.nextSample = AddMilliseconds(log.nextSample, log.settings.intervalMs);
            ++added;
        }
        // A duration of 0 sets no end; such a log runs until it is stopped by command.
        if (log.settings.durationS > 0) {
            DeviceTime end = AddMilliseconds(log.startedAt, uint64_t(log.settings.durationS) * 1000);
            if (!(now < end)) {
                log.status = kStopped;
                // The stop is dated at the due end, not at the moment this call noticed it.
                log.stoppedAt = end;
            }
        }
    }
}

} // namespace velsim
