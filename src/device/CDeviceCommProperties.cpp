// Typed accessors of the instrument's common registers: dates, names, coordinates, clock, status,
// battery and memory, the active log, the software register and the family's probe-block readings.

#include "device/CDeviceComm.h"

#include "device/CDeviceCommInternal.h"
#include "device/DeviceNotes.h"
#include "modbus/ModbusCommSettings.h"
#include "foundation/CByteReader.h"
#include "foundation/Paths.h"
#include "foundation/ResultCodes.h"

#include <type_traits>

namespace TWSystem {

namespace {

// These overloads let GetValue trace any value type with one call; a time is written as system
// time, and the non-template versions win over the template below for their types.
void PutValue(CTraceStream& trace, const CDeviceTime& value)
{
    trace << value.ToSystemTime();
}

void PutValue(CTraceStream& trace, const CWideString& value)
{
    trace << value;
}

template <typename T> void PutValue(CTraceStream& trace, const T& value)
{
    trace << value;
}

// Null and empty are different states of a CWideString, so a string is set to empty explicitly,
// where other types get their default value.
void ClearValue(CWideString& value)
{
    value.SetEmpty();
}

template <typename T> void ClearValue(T& value)
{
    value = T();
}

// The first 32 characters: what a name register block holds.
CWideString NameAsStored(const CWideString& name)
{
    CWideString stored;
    // A 40-character name is cut to its first 32 characters, and a null name becomes an empty one,
    // so the cache holds what a later read of the register block would give.
    if (name.GetLength() > 32) {
        stored.AssignLeft(name.GetBuffer(), 32);
    } else {
        stored = name.IsNull() ? CWideString(u"") : name;
    }
    return stored;
}

// The product is formed in 64 bits, since 50,000,000 * 100 would no longer fit 32. The division
// rounds down, so 999 of 1000 gives 99, and a total of 0 gives 0 instead of a division by zero.
uint16_t PercentOf(uint32_t used, uint32_t total)
{
    return total == 0 ? 0 : static_cast<uint16_t>(static_cast<uint64_t>(used) * 100 / total);
}

// Covers the states just below stopped (14) and deleted (15), which are no longer logging.
bool IsActiveLogState(uint32_t status)
{
    return status >= 10 && status <= 13;
}

} // namespace

// Common path of the single-value getters. An initialised cache answers from the given field,
// after a refresh if the value is one that changes by itself; otherwise the callable reads the
// register straight into the output. That direct read does not fill the cache. The word arguments
// shape the trace text and have no effect on the result.
template <typename T, typename Read>
uint32_t CDeviceComm::GetValue(T& out, T CDeviceCache::*field, bool statusValue, const char16_t* words,
                               const char16_t* readVerb, const char16_t* failureVerb, Read&& read)
{
    // Done outside the guard, so a call refused by the entry checks also leaves a cleared value.
    ClearValue(out);
    return Guarded(true, [&]() -> uint32_t {
        if (m_cache->initialised) {
            if (statusValue) {
                // A failed refresh ends the call; the old cached value is not handed out in its
                // place.
                if (const uint32_t result = RefreshStatusCache(); result != 0) {
                    return result;
                }
            }
            out = (*m_cache).*field;
            // The line is begun with Trace and finished on m_trace, so nothing else may be traced
            // between these statements.
            Trace(3) << u" - " << readVerb << u" " << words << u" from cache: ";
            PutValue(m_trace, out);
            m_trace << kTraceEnd;
            return 0;
        }
        const uint32_t result = read(out);
        if (result != 0) {
            Trace(1) << u" - failed to " << failureVerb << u" " << words << u" - " << kTraceHex << result
                     << kTraceEnd;
            return result;
        }
        Trace(3) << u" - " << readVerb << u" " << words << u": ";
        PutValue(m_trace, out);
        m_trace << kTraceEnd;
        return result;
    });
}

// Static values ----------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetManufactureDate(CDeviceTime& date)
{
    // The false marks a static value: once the cache is initialised it is served without a
    // refresh.
    return GetValue(date, &CDeviceCache::manufactureDate, false, u"mfg date", u"read", u"read",
                    [&](CDeviceTime& v) {
                        return Channel().ReadDeviceTime(m_address, Reg(RegisterEntry::ManufactureDate), v,
                                                        m_readTimeout, m_retryCount);
                    });
}

uint32_t CDeviceComm::GetMaxLogs(uint16_t& maxLogs)
{
    return GetValue(maxLogs, &CDeviceCache::maxLogs, false, u"max logs", u"read", u"read", [&](uint16_t& v) {
        return Channel().ReadUShort(m_address, Reg(RegisterEntry::MaxLogs), v, m_readTimeout, m_retryCount);
    });
}

uint32_t CDeviceComm::GetDeviceName(CWideString& name)
{
    return GetValue(name, &CDeviceCache::deviceName, false, u"device name", u"read", u"read",
                    [&](CWideString& v) {
                        // The length of 32 is the name block's size, the same limit NameAsStored
                        // applies to the cached copy after a write.
                        return Channel().ReadString(m_address, Reg(RegisterEntry::DeviceName), 32, v,
                                                    m_readTimeout, m_retryCount);
                    });
}

uint32_t CDeviceComm::GetSiteName(CWideString& name)
{
    return GetValue(name, &CDeviceCache::siteName, false, u"device site name", u"read", u"read",
                    [&](CWideString& v) {
                        return Channel().ReadString(m_address, Reg(RegisterEntry::SiteName), 32, v,
                                                    m_readTimeout, m_retryCount);
                    });
}

uint32_t CDeviceComm::GetBatteryInstallDate(CDeviceTime& date)
{
    return GetValue(date, &CDeviceCache::batteryInstallDate, false, u"battery install date", u"read", u"read",
                    [&](CDeviceTime& v) {
                        return Channel().ReadDeviceTime(m_address, Reg(RegisterEntry::BatteryInstallDate), v,
                                                        m_readTimeout, m_retryCount);
                    });
}

// Forms the base of the battery percentage; GetUsedBatteryTicks supplies the part of it that is
// used.
uint32_t CDeviceComm::GetTotalBatteryTicks(uint32_t& ticks)
{
    return GetValue(ticks, &CDeviceCache::totalBatteryTicks, false, u"total battery ticks", u"read", u"get",
                    [&](uint32_t& v) {
                        return Channel().ReadULong(m_address, Reg(RegisterEntry::TotalBatteryTicks), v,
                                                   m_readTimeout, m_retryCount);
                    });
}

// Forms the base of the memory percentage, together with GetUsedLogMemory.
uint32_t CDeviceComm::GetTotalLogMemory(uint32_t& bytes)
{
    return GetValue(bytes, &CDeviceCache::totalLogMemory, false, u"total data log memory size", u"read",
                    u"get", [&](uint32_t& v) {
                        return Channel().ReadULong(m_address, Reg(RegisterEntry::TotalLogMemory), v,
                                                   m_readTimeout, m_retryCount);
                    });
}

uint32_t CDeviceComm::GetSoftwareRegister(uint32_t& value)
{
    // Treated as static although it can be written, because SetSoftwareRegister and
    // ReadSoftwareRegisterFromInstrument store each new value in the cache.
    return GetValue(value, &CDeviceCache::softwareRegister, false, u"software register", u"read", u"read",
                    [&](uint32_t& v) {
                        return Channel().ReadULong(m_address, Reg(RegisterEntry::SoftwareRegister), v,
                                                   m_readTimeout, m_retryCount);
                    });
}

// Three values are involved, so this does not go through GetValue, but it follows the same pattern
// of cache first and registers otherwise.
uint32_t CDeviceComm::GetCoordinates(double& latitude, double& longitude, double& elevation)
{
    latitude = longitude = elevation = 0.0;
    return Guarded(true, [&]() -> uint32_t {
        if (m_cache->initialised) {
            latitude = m_cache->latitude;
            longitude = m_cache->longitude;
            elevation = m_cache->elevation;
            Trace(3) << u" - read device coordinates from cache:\n\tLat: " << latitude << u" Long: "
                     << longitude << u" Alt: " << elevation << kTraceEnd;
            return 0;
        }
        const struct
        {
            RegisterEntry entry;
            double* value;
            const char16_t* failure;
        } reads[] = {{RegisterEntry::Latitude, &latitude, u" - failed to read device latitude - "},
                     {RegisterEntry::Longitude, &longitude, u" - failed to read device longitude - "},
                     {RegisterEntry::Elevation, &elevation, u" - failed to read device elevation - "}};
        // The first failure ends the loop. If the longitude cannot be read, the latitude is
        // already filled in, so callers should use the outputs only when the result is 0.
        for (const auto& read : reads) {
            const uint32_t result =
                Channel().ReadDouble(m_address, Reg(read.entry), *read.value, m_readTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << read.failure << kTraceHex << result << kTraceEnd;
                return result;
            }
        }
        Trace(3) << u" - read device coordinates:\n\tLat: " << latitude << u" Long: " << longitude
                 << u" Alt: " << elevation << kTraceEnd;
        return 0;
    });
}

// Status values ----------------------------------------------------------------------------------------

uint32_t CDeviceComm::GetDeviceStatus(uint32_t& status)
{
    // The true makes GetValue refresh the status cache before it answers, since this value changes
    // while the instrument runs.
    return GetValue(status, &CDeviceCache::deviceStatus, true, u"device status", u"get", u"get",
                    [&](uint32_t& v) {
                        return Channel().ReadULong(m_address, Reg(RegisterEntry::DeviceStatus), v,
                                                   m_readTimeout, m_retryCount);
                    });
}

uint32_t CDeviceComm::GetUsedBatteryTicks(uint32_t& ticks)
{
    return GetValue(ticks, &CDeviceCache::usedBatteryTicks, true, u"used battery ticks", u"read", u"get",
                    [&](uint32_t& v) {
                        return Channel().ReadULong(m_address, Reg(RegisterEntry::UsedBatteryTicks), v,
                                                   m_readTimeout, m_retryCount);
                    });
}

uint32_t CDeviceComm::GetUsedLogMemory(uint32_t& bytes)
{
    return GetValue(bytes, &CDeviceCache::usedLogMemory, true, u"used data log memory size", u"read", u"get",
                    [&](uint32_t& v) {
                        return Channel().ReadULong(m_address, Reg(RegisterEntry::UsedLogMemory), v,
                                                   m_readTimeout, m_retryCount);
                    });
}

// Passing useCache as false forces a register read even when the cache is initialised. The number
// found that way is returned but not stored in the cache.
uint32_t CDeviceComm::GetActiveLogFileNumber(uint16_t& fileNumber, bool useCache)
{
    fileNumber = 0;
    return Guarded(true, [&]() -> uint32_t {
        if (useCache && m_cache->initialised) {
            if (const uint32_t result = RefreshStatusCache(); result != 0) {
                return result;
            }
            fileNumber = m_cache->activeLogFileNumber;
            Trace(3) << u" - read active log file#: " << fileNumber << u" from cache" << kTraceEnd;
        } else {
            const uint32_t result = Channel().ReadUShort(m_address, Reg(RegisterEntry::ActiveLogFileNumber),
                                                         fileNumber, m_readTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << u" - failed to get active log file# - " << kTraceHex << result << kTraceEnd;
                return result;
            }
            Trace(3) << u" - read active log file#: " << fileNumber << kTraceEnd;
        }
        // Zero means that no log is active. The caller gets kDevNoActiveLog although the
        // communication worked, so this code must not be treated as a transport error.
        return fileNumber == 0 ? kDevNoActiveLog : 0;
    });
}

// Follows the pattern of GetActiveLogFileNumber, with status 0 standing for no active log.
uint32_t CDeviceComm::GetActiveLogStatus(uint32_t& status, bool useCache)
{
    status = 0;
    return Guarded(true, [&]() -> uint32_t {
        if (useCache && m_cache->initialised) {
            if (const uint32_t result = RefreshStatusCache(); result != 0) {
                return result;
            }
            status = m_cache->activeLogStatus;
            Trace(3) << u" - read active log status: " << status << u" from cache" << kTraceEnd;
        } else {
            uint16_t value = 0;
            const uint32_t result = Channel().ReadUShort(m_address, Reg(RegisterEntry::ActiveLogStatus),
                                                         value, m_readTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << u" - failed to get active log file status - " << kTraceHex << result << kTraceEnd;
                return result;
            }
            // Register values outside the known range become 0: a reading of 16 ends as
            // kDevNoActiveLog, while 14 is passed on as it is.
            status = value >= 1 && value <= 15 ? value : 0;
            Trace(3) << u" - read active log file status: " << status << kTraceEnd;
        }
        return status == 0 ? kDevNoActiveLog : 0;
    });
}

// Setters ----------------------------------------------------------------------------------------------

uint32_t CDeviceComm::SetDeviceName(const CWideString& name)
{
    return Guarded(true, [&]() -> uint32_t {
        // The instrument is written first and the cache follows on success, so a failed write
        // leaves the cached name as it was. The other setters keep to the same order.
        const uint32_t result = Channel().WriteString(m_address, Reg(RegisterEntry::DeviceName), name,
                                                      m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set device name - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // The cache takes the name as the register block holds it rather than the argument, so a
        // longer name reads back the same from cache and instrument.
        m_cache->deviceName = NameAsStored(name);
        Trace(1) << u" - set device name to: " << m_cache->deviceName << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::SetSiteName(const CWideString& name)
{
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().WriteString(m_address, Reg(RegisterEntry::SiteName), name,
                                                      m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set device site name - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->siteName = NameAsStored(name);
        Trace(1) << u" - set device site name to: " << m_cache->siteName << kTraceEnd;
        return 0;
    });
}

// Makes three separate writes that are not undone on failure. If the longitude write fails, the
// new latitude stays in force beside the old longitude and elevation, and the cache shows that
// same mix.
uint32_t CDeviceComm::SetCoordinates(double latitude, double longitude, double elevation)
{
    return Guarded(true, [&]() -> uint32_t {
        // Each row ties a register to its new value, its cached copy and its failure text, so the
        // loop can update the cache write by write.
        const struct
        {
            RegisterEntry entry;
            double value;
            double* cached;
            const char16_t* failure;
        } writes[] = {
            {RegisterEntry::Latitude, latitude, &m_cache->latitude, u" - failed to set device latitude - "},
            {RegisterEntry::Longitude, longitude, &m_cache->longitude,
             u" - failed to set device longitude - "},
            {RegisterEntry::Elevation, elevation, &m_cache->elevation,
             u" - failed to set device altitude - "}};
        for (const auto& write : writes) {
            const uint32_t result =
                Channel().WriteDouble(m_address, Reg(write.entry), write.value, m_writeTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << write.failure << kTraceHex << result << kTraceEnd;
                return result;
            }
            // The cache follows the instrument, also when a later write fails.
            *write.cached = write.value;
        }
        Trace(1) << u" - set device coordinates to:\tLat: " << latitude << u" Long: " << longitude
                 << u" Elevation: " << elevation << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::SetBatteryInstallDate(const CDeviceTime& date)
{
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().WriteDeviceTime(m_address, Reg(RegisterEntry::BatteryInstallDate),
                                                          date, m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set battery install date - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->batteryInstallDate = date;
        Trace(1) << u" - set battery install date to: " << date.ToSystemTime() << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::SetDeviceTime(const CDeviceTime& time)
{
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().WriteDeviceTime(m_address, Reg(RegisterEntry::DeviceClock), time,
                                                          m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to set device time - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        // Clock and stopwatch form a pair: the cached time is valid for the moment the stopwatch
        // started. Setting one without restarting the other would shift each time that
        // GetDeviceTime works out.
        m_cache->deviceClock = time;
        m_cache->clockReference.Start();
        Trace(1) << u" - device time set to: " << time.ToSystemTime() << kTraceEnd;
        return 0;
    });
}

// Replaces all 32 bits at once. To change one flag and keep the others, go through
// ChangeSoftwareRegisterBit, which builds the full value first.
uint32_t CDeviceComm::SetSoftwareRegister(uint32_t value)
{
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << u" - attempting to set software register value: " << value << kTraceEnd;
        const uint32_t result = Channel().WriteULong(m_address, Reg(RegisterEntry::SoftwareRegister), value,
                                                     m_writeTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to write software register - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->softwareRegister = value;
        return 0;
    });
}

// Clock, state and derived values ----------------------------------------------------------------------

uint32_t CDeviceComm::GetDeviceTime(CDeviceTime& time)
{
    time = CDeviceTime();
    return Guarded(true, [&]() -> uint32_t {
        if (m_cache->initialised) {
            // The cached time is calculated without any traffic: a reference of 12:00:00 and 1500
            // ms elapsed give 12:00:01 and 32768/65536 of a second.
            const uint32_t offset = m_cache->clockReference.GetElapsedMs();
            time = AdvanceDeviceTime(m_cache->deviceClock, offset);
            Trace(3) << u" - read device time from cache: " << time.ToSystemTime() << u" Ref: "
                     << m_cache->deviceClock.ToSystemTime() << u" Offset: " << offset << kTraceEnd;
            return 0;
        }
        // Without an initialised cache the time is read but not kept as a reference;
        // ReadDeviceTimeFromInstrument is the call that does that.
        const uint32_t result = Channel().ReadDeviceTime(m_address, Reg(RegisterEntry::DeviceClock), time,
                                                         m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read device time - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(3) << u" - read device time: " << time.ToSystemTime() << kTraceEnd;
        return 0;
    });
}

// Reads the register even when the cache is initialised and restarts the cached clock from the
// answer, which removes any drift between the instrument's clock and the calculated one.
uint32_t CDeviceComm::ReadDeviceTimeFromInstrument(CDeviceTime& time)
{
    time = CDeviceTime();
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().ReadDeviceTime(m_address, Reg(RegisterEntry::DeviceClock), time,
                                                         m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read device time - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->deviceClock = time;
        m_cache->clockReference.Start();
        return 0u;
    });
}

// Refreshes this one field; the battery, memory and log values cached beside it keep their age.
uint32_t CDeviceComm::ReadDeviceStatusFromInstrument(uint32_t& status)
{
    status = 0;
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().ReadULong(m_address, Reg(RegisterEntry::DeviceStatus), status,
                                                    m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read device status - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->deviceStatus = status;
        return 0u;
    });
}

// Stores the name exactly as it was read, with no need for NameAsStored, since the register block
// has already limited its length.
uint32_t CDeviceComm::ReadDeviceNameFromInstrument(CWideString& name)
{
    name = CWideString(u"");
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().ReadString(m_address, Reg(RegisterEntry::DeviceName), 32, name,
                                                     m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read device name - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->deviceName = name;
        return 0u;
    });
}

// Reads name and coordinates as one unit: the cache is changed after all four reads succeeded, so
// it does not end up with the name of one site and the position of another.
uint32_t CDeviceComm::ReadSiteFromInstrument(CWideString& name, double& latitude, double& longitude,
                                             double& elevation)
{
    name = CWideString(u"");
    latitude = longitude = elevation = 0.0;
    return Guarded(true, [&]() -> uint32_t {
        uint32_t result = Channel().ReadString(m_address, Reg(RegisterEntry::SiteName), 32, name,
                                               m_readTimeout, m_retryCount);
        const struct
        {
            RegisterEntry entry;
            double* value;
        } reads[] = {{RegisterEntry::Latitude, &latitude},
                     {RegisterEntry::Longitude, &longitude},
                     {RegisterEntry::Elevation, &elevation}};
        for (const auto& read : reads) {
            // The loop runs through its remaining rows without reading once something failed,
            // which keeps the first error as the result.
            if (result == 0) {
                result = Channel().ReadDouble(m_address, Reg(read.entry), *read.value, m_readTimeout,
                                              m_retryCount);
            }
        }
        if (result != 0) {
            Trace(1) << u" - failed to read device site - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->siteName = name;
        m_cache->latitude = latitude;
        m_cache->longitude = longitude;
        m_cache->elevation = elevation;
        return 0u;
    });
}

// Brings the cached copy back in line with the instrument. ChangeSoftwareRegisterBit builds on
// that copy, so bits changed from elsewhere are kept by a later bit change if this was called
// first.
uint32_t CDeviceComm::ReadSoftwareRegisterFromInstrument(uint32_t& value)
{
    value = 0;
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t result = Channel().ReadULong(m_address, Reg(RegisterEntry::SoftwareRegister), value,
                                                    m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to read software register - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        m_cache->softwareRegister = value;
        return 0u;
    });
}

// Sets the instrument to the current time of this computer and can record that in the active log.
// Clock and note are separate steps, and the device lock is not held across both.
uint32_t CDeviceComm::SetDeviceTimeWithNote(bool writeNote)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // Taken once, so the note names the very time that was written to the clock.
        const CDeviceTime now = CDeviceTime::Now();
        const uint32_t result = SetDeviceTime(now);
        // A note is written for a successful change alone, and its own failure is not reported:
        // the return value speaks of the clock.
        if (result == 0 && writeNote) {
            CByteBuffer note;
            if (BuildManualTimeSyncNoteBody(now, GetUserNameString(), note)) {
                WriteNoteToActiveLog(note);
            }
        }
        return result;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CDeviceComm::GetPercentBatteryUsed(uint16_t& percent)
{
    percent = 0;
    // The outer guard keeps the device lock over both reads, so no other thread's operation comes
    // between total and used. The getters enter Guarded again on the same thread.
    return Guarded(true, [&]() -> uint32_t {
        Trace(3) << u" - read pct battery used" << kTraceEnd;
        uint32_t total = 0;
        uint32_t used = 0;
        // The used value is not requested if the total failed, and percent then stays 0.
        uint32_t result = GetTotalBatteryTicks(total);
        if (result == 0) {
            result = GetUsedBatteryTicks(used);
        }
        if (result != 0) {
            return result;
        }
        percent = PercentOf(used, total);
        Trace(3) << u" - pct battery used: " << percent << kTraceEnd;
        return 0;
    });
}

// Same procedure as for the battery: 250 bytes used of 1000 give 25, and a total of 0 gives 0.
uint32_t CDeviceComm::GetPercentMemoryUsed(uint16_t& percent)
{
    percent = 0;
    return Guarded(true, [&]() -> uint32_t {
        Trace(3) << u" - read pct memory used" << kTraceEnd;
        uint32_t total = 0;
        uint32_t used = 0;
        // Each getter decides for itself between cache and register, so this works before and
        // after the cache is initialised.
        uint32_t result = GetTotalLogMemory(total);
        if (result == 0) {
            result = GetUsedLogMemory(used);
        }
        if (result != 0) {
            return result;
        }
        percent = PercentOf(used, total);
        Trace(3) << u" - pct memory used: " << percent << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::ParseStatusBlock(const CByteBuffer& data, CDeviceTime& clock, uint32_t& status,
                                       uint32_t& usedBattery, uint32_t& usedMemory, uint16_t& activeFile,
                                       uint32_t& activeStatus) const
{
    // The fields need 22 bytes: 6 for the clock, three 32-bit values with 12, and two 16-bit
    // values with 4. Further bytes are ignored.
    if (data.GetLength() < 22) {
        return kBufferOverrun;
    }
    // Block reads take the first register as the high word.
    CByteReader reader(data);
    reader.SetHighWordFirst(true);
    uint16_t logStatus = 0;
    uint32_t result = 0;
    // The chain relies on evaluation from left to right: each read moves the reader on, so the
    // order here has to match the order of the registers. The first error stops it.
    if ((result = reader.ReadDeviceTime(clock)) != 0 || (result = reader.ReadUInt32(status)) != 0 ||
        (result = reader.ReadUInt32(usedBattery)) != 0 || (result = reader.ReadUInt32(usedMemory)) != 0 ||
        (result = reader.ReadUInt16(activeFile)) != 0 || (result = reader.ReadUInt16(logStatus)) != 0) {
        return result;
    }
    // The same rule as in GetActiveLogStatus, so a block read and a single read agree on unknown
    // values.
    activeStatus = logStatus >= 1 && logStatus <= 15 ? logStatus : 0;
    return 0;
}

// Collects the values of a status display in one call, from the refreshed cache or from one block
// read. Having no active log is no error here; file number and status are then simply 0.
uint32_t CDeviceComm::GetCurrentState(CDeviceTime& time, uint32_t& status, uint16_t& percentBatteryUsed,
                                      uint16_t& percentMemoryUsed, uint16_t& activeFileNumber,
                                      uint32_t& activeFileStatus)
{
    time = CDeviceTime();
    status = 0;
    percentBatteryUsed = percentMemoryUsed = 0;
    activeFileNumber = 0;
    activeFileStatus = 0;
    return Guarded(true, [&]() -> uint32_t {
        // Captures the outputs by reference, so it prints what they hold when it is called, not
        // when it is defined.
        const auto trace = [&](const char16_t* heading, uint32_t level) {
            Trace(level) << heading << u"\n\tDevice Time: " << time.ToSystemTime() << u"\n\tDevice Status: "
                         << status << u"\n\t%Batt Used: " << percentBatteryUsed << u"\n\t%Mem Used: "
                         << percentMemoryUsed << u"\n\tActive File#: " << activeFileNumber
                         << u"\n\tActive File Status: " << activeFileStatus << u"\n"
                         << kTraceEnd;
        };
        if (m_cache->initialised) {
            if (const uint32_t result = RefreshStatusCache(); result != 0) {
                return result;
            }
            // The time is calculated after the refresh, so a refresh that moves the clock
            // reference is taken into account.
            time = AdvanceDeviceTime(m_cache->deviceClock, m_cache->clockReference.GetElapsedMs());
            status = m_cache->deviceStatus;
            activeFileNumber = m_cache->activeLogFileNumber;
            activeFileStatus = m_cache->activeLogStatus;
            percentBatteryUsed = m_cache->GetPercentBatteryUsed();
            percentMemoryUsed = m_cache->GetPercentMemoryUsed();
            trace(u" - read current state from cache:", 3);
            return 0;
        }
        const uint16_t first = Reg(RegisterEntry::DeviceClock);
        // Counts both ends: with the clock at register 10 and the log status at 20 this gives 11
        // registers, the 22 bytes ParseStatusBlock asks for. The map must keep these values
        // adjacent and in that order.
        const uint16_t count = static_cast<uint16_t>(Reg(RegisterEntry::ActiveLogStatus) - first + 1);
        CByteBuffer data;
        uint32_t result = Channel().ReadRegisters(m_address, first, count, data, m_readTimeout, m_retryCount);
        if (result != 0) {
            Trace(1) << u" - failed to current state register block - " << kTraceHex << result << kTraceEnd;
            return result;
        }
        uint32_t usedBattery = 0;
        uint32_t usedMemory = 0;
        result =
            ParseStatusBlock(data, time, status, usedBattery, usedMemory, activeFileNumber, activeFileStatus);
        if (result != 0) {
            return result;
        }
        uint32_t total = 0;
        // The totals are not part of the block. If one cannot be read, its percentage stays 0 and
        // the call still succeeds with the other values.
        if (GetTotalBatteryTicks(total) == 0) {
            percentBatteryUsed = PercentOf(usedBattery, total);
        }
        if (GetTotalLogMemory(total) == 0) {
            percentMemoryUsed = PercentOf(usedMemory, total);
        }
        trace(u" - read current state:", 3);
        return 0;
    });
}

// Answers with a plain bool, so an invalid object, a lost connection and a log that is not running
// all come out as false. Callers that must tell these apart should use GetActiveLogStatus.
bool CDeviceComm::IsLoggingActive(bool useCache)
{
    if (CheckObject() != 0) {
        return false;
    }
    try {
        // Does by hand what Guarded does, because that returns a result code and this method has
        // to turn each failure into false.
        std::lock_guard guard(m_lock);
        if (CheckState(true) != 0) {
            return false;
        }
        uint32_t status = 0;
        // The result test also covers kDevNoActiveLog, so the state is looked at only when there
        // is one.
        return GetActiveLogStatus(status, useCache) == 0 && IsActiveLogState(status);
    } catch (...) {
        return false;
    }
}

// Software register bits -------------------------------------------------------------------------------

uint32_t CDeviceComm::ChangeSoftwareRegisterBit(uint32_t bit, bool enable)
{
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    // Shifting a 32-bit value by 32 or more is undefined in C++, so the number is refused before
    // the mask is built.
    if (bit > 31) {
        return kDevInvalidBitNumber;
    }
    return Guarded(true, [&]() -> uint32_t {
        Trace(1) << (enable ? u" - attempting to enable software register bit: "
                            : u" - attempting to disable software register bit: ")
                 << bit << kTraceEnd;
        uint32_t value = 0;
        // The starting value comes from the cached copy if there is one, which saves a read. The
        // bits not being changed are written back as that copy has them.
        if (m_cache->initialised) {
            value = m_cache->softwareRegister;
        } else {
            const uint32_t result = Channel().ReadULong(m_address, Reg(RegisterEntry::SoftwareRegister),
                                                        value, m_readTimeout, m_retryCount);
            if (result != 0) {
                Trace(1) << u" - failed to read software register - " << kTraceHex << result << kTraceEnd;
                return result;
            }
        }
        const uint32_t mask = 1u << bit;
        // Reading and writing happen under one hold of the device lock, so two threads changing
        // different bits do not undo each other. Clearing bit 31 of 0x80000005 writes 0x00000005,
        // and SetSoftwareRegister then updates the cache.
        const uint32_t result = SetSoftwareRegister(enable ? value | mask : value & ~mask);
        if (result != 0) {
            return result;
        }
        Trace(1) << (enable ? u" - software register bit enabled: " : u" - software register bit disabled: ")
                 << bit << kTraceEnd;
        return 0;
    });
}

uint32_t CDeviceComm::EnableSoftwareRegisterBit(uint32_t bit)
{
    return ChangeSoftwareRegisterBit(bit, true);
}

// RunLogCommand uses this to clear the level reminder while it holds the device lock itself.
uint32_t CDeviceComm::DisableSoftwareRegisterBit(uint32_t bit)
{
    return ChangeSoftwareRegisterBit(bit, false);
}

uint32_t CDeviceComm::SetSoftwareRegisterBit(uint32_t bit, bool enable)
{
    return ChangeSoftwareRegisterBit(bit, enable);
}

// The output is false on errors as well as for a cleared bit, so the result has to be checked
// before the flag is used.
uint32_t CDeviceComm::GetSoftwareRegisterBit(uint32_t bit, bool& enabled)
{
    enabled = false;
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    if (bit > 31) {
        return kDevInvalidBitNumber;
    }
    return Guarded(true, [&]() -> uint32_t {
        const uint32_t mask = 1u << bit;
        // GetSoftwareRegister would take the value from the cache too; the separate branch lets
        // the trace say that the bit came from there.
        if (m_cache->initialised) {
            enabled = (m_cache->softwareRegister & mask) != 0;
            Trace(3) << u" - read software bit from cache: " << bit
                     << (enabled ? u" - Enabled" : u" - Disabled") << kTraceEnd;
            return 0;
        }
        uint32_t value = 0;
        const uint32_t result = GetSoftwareRegister(value);
        if (result != 0) {
            return result;
        }
        enabled = (value & mask) != 0;
        Trace(3) << u" - read software bit: " << bit << (enabled ? u" - Enabled" : u" - Disabled")
                 << kTraceEnd;
        return 0;
    });
}

// Probe-block readings ---------------------------------------------------------------------------------

template <typename T>
uint32_t CDeviceComm::ReadProbeRegister(RegisterEntry entry, T& value, const char16_t* readingText,
                                        const char16_t* failureText)
{
    // The width of the output selects the register read below, so only the two widths with a
    // matching read are accepted.
    static_assert(std::is_same_v<T, uint16_t> || std::is_same_v<T, uint32_t>);
    value = 0;
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // Locks and checks by itself instead of using Guarded, because the register lookup belongs
        // between the lock and the state check: a value the map lacks is reported as not supported
        // whatever the state is. Exceptions get a code of their own here.
        std::lock_guard guard(m_lock);
        const uint16_t reg = Reg(entry);
        // Register 0 marks an entry the current map does not have, so nothing is sent for it.
        if (reg == 0) {
            return kDevNotSupported;
        }
        if (const uint32_t result = CheckState(true); result != 0) {
            return result;
        }
        Trace(1) << readingText << kTraceEnd;
        uint32_t result = 0;
        // Decided at compile time: the branch for the other width is dropped, which it must be,
        // since its read would not accept a reference to this type.
        if constexpr (std::is_same_v<T, uint16_t>) {
            result = Channel().ReadUShort(m_address, reg, value, GetReadRegisterTO(), m_retryCount);
        } else {
            result = Channel().ReadULong(m_address, reg, value, GetReadRegisterTO(), m_retryCount);
        }
        if (result != 0) {
            Trace(1) << failureText << kTraceHex << result << kTraceEnd;
            return result;
        }
        Trace(1) << u" - success" << kTraceEnd;
        return 0;
    } catch (...) {
        return kDevUnexpectedExceptionCdc;
    }
}

// FinishFlash calls this between the new identification and InitRegisterMap. On instruments whose
// map lacks the entry it returns kDevNotSupported and the version stays 0.
uint32_t CDeviceComm::GetRegisterMapTemplateVersion(uint16_t& version)
{
    return ReadProbeRegister(RegisterEntry::ProbeRegisterMapVersion, version,
                             u" - reading register map template ver",
                             u" - failed to get registry map ver, EC: ");
}

// Like the other probe-block readings this has no cached copy, so each successful call costs one
// exchange with the instrument.
uint32_t CDeviceComm::GetExternalVoltage(uint16_t& value)
{
    return ReadProbeRegister(RegisterEntry::ExternalVoltage, value, u" - reading external voltage",
                             u" - failed to get external power voltage, EC: ");
}

uint32_t CDeviceComm::GetInternalBatteryVoltage(uint16_t& value)
{
    return ReadProbeRegister(RegisterEntry::InternalBatteryVoltage, value,
                             u" - reading internal battery voltage",
                             u" - failed to get internal battery voltage, EC: ");
}

// The 32-bit output makes the template read a register pair with ReadULong, where the voltages use
// ReadUShort.
uint32_t CDeviceComm::GetTotalMeasurementCount(uint32_t& value)
{
    return ReadProbeRegister(RegisterEntry::TotalMeasurementCounter, value,
                             u" - reading total measurement counter",
                             u" - failed to get total measurement counter, EC: ");
}

// Read from its own register entry and independent of the battery ticks behind
// GetPercentBatteryUsed.
uint32_t CDeviceComm::GetTotalBatteryCount(uint32_t& value)
{
    return ReadProbeRegister(RegisterEntry::TotalBatteryCounter, value, u" - reading total battery counter",
                             u" - failed to get total battery counter, EC: ");
}

} // namespace TWSystem
