// The device cache: the block read of the static values and status, the status refresh, the refresh
// intervals, and the checks that the instrument on the line is still the one identified.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "modbus/ModbusResultCodes.h"
#include "foundation/CByteReader.h"
#include "foundation/ResultCodes.h"

namespace TWSystem {

namespace {

// CheckDeviceChanged compares this with the time since the last good identity check, so frequent
// calls do not each cost an exchange on the line.
constexpr uint32_t kSlaveIdCheckIntervalMs = 5000;

// The identity, names, totals and status block: 49000..49107, and the GUID from map version 3.
constexpr RegisterField_s kReservedBlock[] = {
    {49000, 1}, {49001, 1}, {49002, 2}, {49004, 3}, {49007, 1},  {49008, 1},  {49009, 1}, {49010, 1},
    {49011, 2}, {49013, 2}, {49015, 3}, {49018, 1}, {49019, 32}, {49051, 32}, {49083, 4}, {49087, 4},
    {49091, 4}, {49095, 2}, {49097, 3}, {49100, 2}, {49102, 2},  {49104, 2},  {49106, 1}, {49107, 1}};
// Eight registers are the 16 bytes of a GUID. They start right after 49107, so the field extends
// the reserved block without a gap.
constexpr RegisterField_s kGuidField{49108, 8};
// The settings word, EOM and EOS, in the order in which UpdateCache parses them.
constexpr RegisterField_s kCommControlBlock[] = {{49201, 1}, {49202, 1}, {49203, 1}};

} // namespace

bool CDeviceComm::IsCacheInitialised() const
{
    std::lock_guard guard(m_lock);
    return m_cache->initialised;
}

// UpdateCache, UpdateSlaveId and CheckDeviceChanged set this flag when the identity differs. None
// of them sets it back, even if a later check matches.
bool CDeviceComm::IsDeviceChanged() const
{
    std::lock_guard guard(m_lock);
    return m_cache->deviceChanged;
}

// Rebuilds the cache in two block reads: first identity, names, totals and status, then the
// communication settings. The identity is compared with m_record before any other value is stored,
// and the cache counts as initialised only once both blocks have been parsed.
uint32_t CDeviceComm::UpdateCache()
{
    return Guarded(false, [&]() -> uint32_t {
        Trace(1) << u" Starting cache update" << kTraceEnd;
        CDeviceCache& cache = *m_cache;
        // Everything is marked out of date before the first step that can fail, so an early return
        // cannot leave old contents looking current.
        cache.initialised = false;
        cache.fileTypesRead = false;
        cache.ioConfigRead = false;
        cache.logDirectoryStale = true;
        cache.staticStale = true;
        if (!m_record.IsApplicationRunning()) {
            return kDevNoApplication;
        }

        CDynArray<RegisterField_s> fields;
        for (const RegisterField_s& field : kReservedBlock) {
            fields.Add(field);
        }
        // The same flag decides whether the GUID is requested here and parsed below. The two must
        // agree, or the reader would run past the data or leave the GUID unread.
        const bool withGuid = m_record.registerMapVersion >= 3;
        if (withGuid) {
            fields.Add(kGuidField);
        }
        CByteBuffer data;
        uint32_t result =
            Channel().ReadRegisterBlock(m_address, data, m_readTimeout, m_retryCount, PacketSize(), fields);
        if (result != 0) {
            Trace(1) << u" - failed to read the reserved register block - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }

        // Block reads take the first register as the high word.
        CByteReader reader(data);
        reader.SetHighWordFirst(true);
        // Receives registers that are not kept. They still have to be read in turn, because the
        // reader has no addresses: skipping one would shift every later value by a register.
        uint16_t unused = 0;
        uint16_t typeId = 0;
        uint32_t serialNumber = 0;
        if ((result = reader.ReadUInt16(unused)) != 0 || (result = reader.ReadUInt16(typeId)) != 0 ||
            (result = reader.ReadUInt32(serialNumber)) != 0) {
            return result;
        }
        // Another instrument's values stop here, before its names, totals or status reach the
        // cache.
        if (typeId != m_record.deviceTypeId || serialNumber != m_record.serialNumber) {
            cache.deviceChanged = true;
            Trace(1) << u" - device changed, id: " << typeId << u" serial: " << serialNumber << kTraceEnd;
            return kDevChanged;
        }
        uint16_t logStatus = 0;
        // The reads must follow kReservedBlock entry by entry, with matching sizes: 3 registers
        // for a time, 2 for a 32-bit value, 4 for a double, 32 for a name. Values go straight into
        // the cache, so a failure part-way leaves a mix of new and old fields, with initialised
        // still false.
        if ((result = reader.ReadDeviceTime(cache.manufactureDate)) != 0 ||
            (result = reader.ReadUInt16(unused)) != 0 || (result = reader.ReadUInt16(unused)) != 0 ||
            (result = reader.ReadUInt16(unused)) != 0 || (result = reader.ReadUInt16(cache.maxLogs)) != 0 ||
            (result = reader.ReadUInt32(cache.totalLogMemory)) != 0 ||
            (result = reader.ReadUInt32(cache.totalBatteryTicks)) != 0 ||
            (result = reader.ReadDeviceTime(cache.batteryInstallDate)) != 0 ||
            (result = reader.ReadUInt16(unused)) != 0 ||
            (result = reader.ReadString(32, cache.deviceName)) != 0 ||
            (result = reader.ReadString(32, cache.siteName)) != 0 ||
            (result = reader.ReadDouble(cache.latitude)) != 0 ||
            (result = reader.ReadDouble(cache.longitude)) != 0 ||
            (result = reader.ReadDouble(cache.elevation)) != 0 ||
            (result = reader.ReadUInt32(cache.softwareRegister)) != 0 ||
            (result = reader.ReadDeviceTime(cache.deviceClock)) != 0 ||
            (result = reader.ReadUInt32(cache.deviceStatus)) != 0 ||
            (result = reader.ReadUInt32(cache.usedBatteryTicks)) != 0 ||
            (result = reader.ReadUInt32(cache.usedLogMemory)) != 0 ||
            (result = reader.ReadUInt16(cache.activeLogFileNumber)) != 0 ||
            (result = reader.ReadUInt16(logStatus)) != 0) {
            return result;
        }
        // Values from 1 to 15 are kept and all others become 0: 3 stays 3, while 16 is stored as
        // 0.
        cache.activeLogStatus = logStatus >= 1 && logStatus <= 15 ? logStatus : 0;
        // Below map version 3 nothing is read, and deviceGuid keeps the value it had.
        if (withGuid && (result = reader.ReadGuid(cache.deviceGuid)) != 0) {
            return result;
        }
        // A null string is replaced by an empty one, so that users of the cached names do not meet
        // a null.
        if (cache.deviceName.IsNull()) {
            cache.deviceName = u"";
        }
        if (cache.siteName.IsNull()) {
            cache.siteName = u"";
        }
        // age tells RefreshStatusCache how old the status is. clockReference restarts whenever
        // deviceClock is stored, so it measures the time passed since that clock reading.
        cache.age.Start();
        cache.clockReference.Start();
        cache.staticStale = false;

        // The communication registers start at 49201, well away from the reserved block, and are
        // fetched by a read of their own. If it fails, the values above stay stored but
        // initialised remains false.
        CDynArray<RegisterField_s> commFields;
        for (const RegisterField_s& field : kCommControlBlock) {
            commFields.Add(field);
        }
        CByteBuffer comm;
        result = Channel().ReadRegisterBlock(m_address, comm, m_readTimeout, m_retryCount, PacketSize(),
                                             commFields);
        if (result != 0) {
            Trace(1) << u" - failed to read the comm control register block - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        CByteReader commReader(comm);
        commReader.SetHighWordFirst(true);
        uint16_t settings = 0;
        if ((result = commReader.ReadUInt16(settings)) != 0 ||
            (result = commReader.ReadUInt16(cache.eom)) != 0 ||
            (result = commReader.ReadUInt16(cache.eos)) != 0) {
            return result;
        }
        DecodeCommSettingsWord(settings, cache.transmissionMode, cache.baudId, cache.dataBitsId,
                               cache.parityId, cache.stopBitsId);
        // The instrument sleeps after EOS ms of silence: wake it up after that long.
        Channel().SetWakeUpThreshold(m_address, cache.eos);
        Trace(1) << u" Cache Initialized" << kTraceEnd;
        // Set last, after the settings are decoded and the wake-up threshold is passed to the
        // channel.
        cache.initialised = true;
        return result;
    });
}

// Refreshes just the changing part of the cache, from the device clock to the log status, and
// leaves names, totals and initialised alone.
uint32_t CDeviceComm::RefreshStatusCache()
{
    return Guarded(true, [&]() -> uint32_t {
        CDeviceCache& cache = *m_cache;
        // With an interval of 1000, a call at 999 ms is served from the cache and one at 1000 ms
        // reads again. An interval of 0 makes every call read, since no elapsed time is below 0.
        if (!cache.staticStale && cache.age.GetElapsedMs() < cache.refreshInterval) {
            return 0;
        }
        CByteBuffer data;
        // The 11 registers are clock 3, status 2, used battery 2, used memory 2, active file 1 and
        // file status 1, the same sizes as at the end of kReservedBlock.
        uint32_t result = Channel().ReadRegisters(m_address, Reg(RegisterEntry::DeviceClock), 11, data,
                                                  m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read register block - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Parsed aside first: a short answer leaves the cached status as it was.
        CDeviceTime clock;
        uint32_t status = 0;
        uint32_t usedBattery = 0;
        uint32_t usedMemory = 0;
        uint16_t activeFile = 0;
        uint32_t activeStatus = 0;
        result = ParseStatusBlock(data, clock, status, usedBattery, usedMemory, activeFile, activeStatus);
        if (result != 0) {
            return result;
        }
        cache.deviceClock = clock;
        cache.deviceStatus = status;
        cache.usedBatteryTicks = usedBattery;
        cache.usedLogMemory = usedMemory;
        cache.activeLogFileNumber = activeFile;
        cache.activeLogStatus = activeStatus;
        Trace(3) << u" - cached status info updated:\n\tDevice Time: " << clock.ToSystemTime()
                 << u"\n\tDevice Status: " << status << u"\n\tBatt Used: " << usedBattery << u"\n\tMem Used: "
                 << usedMemory << u"\n\tActive File#: " << activeFile << u"\n\tActive File Status: "
                 << activeStatus << u"\n"
                 << kTraceEnd;
        // Restarted only after a good read, so a failed refresh does not postpone the next
        // attempt.
        cache.age.Start();
        cache.clockReference.Start();
        cache.staticStale = false;
        return 0;
    });
}

// Takes effect at the next RefreshStatusCache, which compares the age with the interval at each
// call; the running age is not reset.
uint32_t CDeviceComm::SetCacheRefreshInterval(uint32_t ms)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    // The lock and the trace are inside the try, so an exception from either comes back as a
    // result code.
    try {
        std::lock_guard guard(m_lock);
        // Traced before the assignment, while the old interval is still there to be shown.
        Trace(1) << u" cache refresh interval changed from " << m_cache->refreshInterval << u" to " << ms
                 << u"(ms)" << kTraceEnd;
        m_cache->refreshInterval = ms;
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Works like SetCacheRefreshInterval, but for the separate interval of the log directory.
uint32_t CDeviceComm::SetLogDirCacheRefreshInterval(uint32_t ms)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        std::lock_guard guard(m_lock);
        Trace(1) << u" log dir cache refresh interval changed from " << m_cache->logDirectoryInterval
                 << u" to " << ms << u"(ms)" << kTraceEnd;
        m_cache->logDirectoryInterval = ms;
        return 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

// Replaces m_record with a fresh one from the same instrument and then rebuilds what depends on
// it. Serial number and type must both match; otherwise the old record stays.
uint32_t CDeviceComm::UpdateSlaveId()
{
    return Guarded(false, [&]() -> uint32_t {
        Trace(1) << u" Starting slave id update" << kTraceEnd;
        // Read aside: a failed read keeps the record, another instrument's record must not replace it.
        TWSlaveIdRecord_s record;
        uint32_t result = Channel().ReportSlaveId(m_address, record, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read the device slave id - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if (record.serialNumber != m_record.serialNumber || record.deviceTypeId != m_record.deviceTypeId) {
            m_cache->deviceChanged = true;
            Trace(1) << u" - device changed, id: " << record.deviceTypeId << u" serial: "
                     << record.serialNumber << kTraceEnd;
            return kDevChanged;
        }
        // Clamped in the local copy, so that m_record does not hold the unclamped packet size at
        // any point.
        record.maxPacketSize = ClampPacketSize(record.maxPacketSize);
        m_record = record;
        RecordChanged();
        // The record just read proves the identity, so CheckDeviceChanged need not ask again for
        // the next 5 seconds.
        m_cache->slaveIdCheckAge.Start();
        // Runs after the new record is in place. If it fails, its error is returned but the new
        // record stays.
        result = InitRegisterMap();
        Trace(1) << (result == 0 ? u" Slave id updated successfully" : u" Slave id update failed")
                 << kTraceEnd;
        return result;
    });
}

// A cheaper check than UpdateSlaveId: it compares the serial number alone and leaves m_record as
// it is.
uint32_t CDeviceComm::CheckDeviceChanged()
{
    return Guarded(false, [&]() -> uint32_t {
        CStopWatch& age = m_cache->slaveIdCheckAge;
        // A watch that is not running forces a check. Otherwise 4999 ms since the last good check
        // returns 0 without an exchange, and 5000 ms asks the instrument again.
        if (age.IsRunning() && age.GetElapsedMs() < kSlaveIdCheckIntervalMs) {
            return 0;
        }
        TWSlaveIdRecord_s record;
        const uint32_t result = Channel().ReportSlaveId(m_address, record, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read serial # - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        if (record.serialNumber != m_record.serialNumber) {
            m_cache->deviceChanged = true;
            Trace(1) << u" - device changed, serial: " << record.serialNumber << kTraceEnd;
            return kDevChanged;
        }
        // Reached only when the serial number matched. After a failed read or a mismatch the watch
        // is not restarted, so the next call asks again.
        age.Start();
        return result;
    });
}

} // namespace TWSystem
