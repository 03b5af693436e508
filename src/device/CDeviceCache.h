#pragma once
// What a device object keeps of its instrument between operations: the static values read once per
// connection, the status block (re-read once per refresh interval), the log directory and the list of
// supported file types, and the flag that the instrument on the line is no longer the one identified.
// Owned by one device object and used under its lock; only the stopwatches have locks of their own.

#include "modbus/TWDirectoryRecord.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CStopWatch.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"

#include <atomic>
#include <cstdint>

// One entry of the instrument's supported log file types.
struct SupportedFileType_s
{
    uint32_t logType = 0;
    uint16_t version = 0;

    friend bool operator==(const SupportedFileType_s&, const SupportedFileType_s&) = default;
};

class CDeviceCache
{
public:
    explicit CDeviceCache(TickSource ticks = {});

    // Back to the state of a new connection: nothing known, everything stale, device not changed.
    void Reset();
    // The directory must be read again: marked stale, or a log that can still change (ready, pending,
    // running, suspended) is listed and the directory is older than its refresh interval.
    bool IsLogDirectoryStale() const;
    // used / total x 100, truncated; 0 for a total of 0.
    uint16_t GetPercentBatteryUsed() const;
    uint16_t GetPercentMemoryUsed() const;

    bool initialised = false;
    bool staticStale = true;
    uint32_t refreshInterval;
    CStopWatch age;
    CStopWatch
        clockReference; // restarted whenever the cached clock is taken from or written to the instrument

    CDeviceTime deviceClock;
    CDeviceTime manufactureDate;
    CDeviceTime batteryInstallDate;
    uint16_t maxLogs = 0;
    uint16_t activeLogFileNumber = 0;
    uint32_t activeLogStatus = 0; // 1..15, else 0
    uint16_t eos = 0;
    uint16_t eom = 0;
    uint32_t deviceStatus = 0;
    uint32_t totalBatteryTicks = 0;
    uint32_t totalLogMemory = 0;
    uint32_t usedBatteryTicks = 0;
    uint32_t usedLogMemory = 0;
    uint32_t softwareRegister = 0;
    double longitude = 0.0;
    double latitude = 0.0;
    double elevation = 0.0;
    GUID deviceGuid{};
    uint32_t transmissionMode = 0;
    uint32_t baudId = 0;
    uint32_t dataBitsId = 0;
    uint32_t parityId = 0;
    uint32_t stopBitsId = 0;
    CWideString siteName;
    CWideString deviceName;

    bool fileTypesRead = false;
    CDynArray<SupportedFileType_s> fileTypes;

    // The I/O configuration (SDI-12, analog output, data logging present): the instrument's hardware.
    bool ioConfigRead = false;
    uint16_t ioConfig = 0;

    uint32_t logDirectoryInterval;
    bool logDirectoryStale = true;
    CDynArray<TWDirectoryRecord_s> logDirectory;
    CStopWatch logDirectoryAge;

    // Read without the device's lock by CancelFileTransfer.
    std::atomic<bool> deviceChanged{false};
    CStopWatch slaveIdCheckAge;
};
