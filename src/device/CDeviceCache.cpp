/*
 * Puts the cached instrument state back to its starting values, judges whether the log directory
 * needs another read, and works out usage percentages from the cached counters. It reads nothing
 * from the instrument itself: the fields are public and are filled from outside.
 */
#include "device/CDeviceCache.h"

#include "modbus/ModbusCommSettings.h"

namespace {

uint16_t Percent(uint32_t used, uint32_t total)
{
    if (total == 0) {
        return 0;
    }
    // Doubles keep used * 100 from overflowing 32 bits. The cast drops the fraction, so 2 of 3
    // gives 66; a used count above the total gives more than 100.
    const double percent = static_cast<double>(used) / static_cast<double>(total) * 100.0;
    return static_cast<uint16_t>(static_cast<uint64_t>(percent));
}

} // namespace

CDeviceCache::CDeviceCache(TickSource ticks)
    : refreshInterval(GetCacheRefreshRate()), age(ticks), clockReference(ticks),
      logDirectoryInterval(GetLogDirCacheRefreshRate()), logDirectoryAge(ticks), slaveIdCheckAge(ticks)
{
}

void CDeviceCache::Reset()
{
    // The two refresh intervals are left out: they are settings taken at construction, not
    // instrument state.
    initialised = false;
    staticStale = true;
    age.Stop();
    clockReference.Stop();
    deviceClock = CDeviceTime();
    manufactureDate = CDeviceTime();
    batteryInstallDate = CDeviceTime();
    maxLogs = 0;
    activeLogFileNumber = 0;
    activeLogStatus = 0;
    eos = 0;
    eom = 0;
    deviceStatus = 0;
    totalBatteryTicks = 0;
    totalLogMemory = 0;
    usedBatteryTicks = 0;
    usedLogMemory = 0;
    softwareRegister = 0;
    longitude = 0.0;
    latitude = 0.0;
    elevation = 0.0;
    deviceGuid = GUID{};
    transmissionMode = 0;
    baudId = 0;
    dataBitsId = 0;
    parityId = 0;
    stopBitsId = 0;
    siteName = u"";
    deviceName = u"";
    fileTypesRead = false;
    fileTypes.RemoveAll();
    ioConfigRead = false;
    ioConfig = 0;
    logDirectoryStale = true;
    logDirectory.RemoveAll();
    logDirectoryAge.Stop();
    slaveIdCheckAge.Stop();
    deviceChanged = false;
}

bool CDeviceCache::IsLogDirectoryStale() const
{
    if (logDirectoryStale) {
        return true;
    }
    // One log with a status from 10 to 13 is enough to make the age count.
    for (const TWDirectoryRecord_s& record : logDirectory) {
        if (record.status >= 10 && record.status <= 13) {
            return logDirectoryAge.GetElapsedMs() > logDirectoryInterval;
        }
    }
    return false;
}

uint16_t CDeviceCache::GetPercentBatteryUsed() const
{
    return Percent(usedBatteryTicks, totalBatteryTicks);
}

uint16_t CDeviceCache::GetPercentMemoryUsed() const
{
    return Percent(usedLogMemory, totalLogMemory);
}
