#pragma once
// What one simulated instrument is: identity, settings, sensors and the logs it starts with.
// Made from a model's defaults, then changed by a description file (format in README.md).

#include "Clock.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velsim {

using Guid = std::array<uint8_t, 16>; // wire order: Data1, Data2, Data3 big-endian, then Data4

bool ParseGuid(const std::string& text, Guid& out);
std::string FormatGuid(const Guid& g);
// A fresh random (version 4) GUID.
Guid NewGuid();

struct ParameterDescription
{
    uint16_t parameterId = 0;
    uint16_t unitId = 0;
    float value = 0;
    float sentinel = -99999.0f;
    uint16_t unitsMask = 1;
    uint16_t quality = 0;
};

// What the reads of one parameter give, one entry per read of its value register; the last entry
// repeats. A converging parameter moves in equal steps from `from` to `to` over `reads` reads, then
// stays at `to`.
struct ParameterScript
{
    struct Entry
    {
        float value = 0;
        int quality = -1; // -1: 6 in calibration mode, else the parameter's own
    };
    uint16_t parameter = 1; // 1-based, in the sensor's parameter order
    std::vector<Entry> entries;
    bool converges = false;
    float from = 0;
    float to = 0;
    uint32_t reads = 1;
};

struct SensorDescription
{
    uint16_t port = 1;
    uint16_t sensorType = 1;
    uint32_t serial = 0;
    uint16_t warmupMs = 0;
    uint16_t fastestMs = 1000;
    DeviceTime lastFactoryCal;
    DeviceTime nextFactoryCal;
    DeviceTime lastUserCal;
    DeviceTime nextUserCal;
    std::vector<ParameterDescription> parameters;
    std::vector<ParameterScript> scripts;
};

struct RowDescription
{
    DeviceTime time;
    std::vector<float> values;
};

struct NoteDescription
{
    DeviceTime time;
    std::u16string text;
};

struct LogDescription
{
    uint16_t fileNumber = 1;
    std::u16string name;
    std::u16string site;
    uint16_t logType = 1;
    uint16_t status = 14;
    uint32_t intervalMs = 60000;
    DeviceTime start;
    std::vector<std::pair<uint16_t, uint16_t>> channels; // sensor port, parameter number
    uint32_t generatedRows = 0;                          // rows made from the sensors' values
    std::vector<RowDescription> rows;
    std::vector<NoteDescription> notes;
    Guid logGuid{};
    Guid siteGuid{};
    uint16_t notesSize = 4096;
    uint16_t optionFlags = 0;
    uint16_t configVersion = 2;
};

// A log type the instrument supports, with the version of its support (the limits of a log set-up follow
// it).
struct SupportedLogType
{
    SupportedLogType(uint16_t logType, uint16_t logVersion = 1) : type(logType), version(logVersion) {}
    uint16_t type;
    uint16_t version;
};

struct DeviceDescription
{
    uint16_t typeId = 1;
    uint16_t address = 1;
    uint32_t serial = 100001;
    uint16_t firmware = 210; // version x 100
    uint16_t bootVersion = 105;
    uint16_t hardware = 3;
    uint16_t registerMap = 3;
    uint16_t probeMap = 2;
    uint16_t packetSize = 1024;
    uint16_t maxBaudId = 8;
    bool bootMode = false;
    uint16_t bootRegisterMap = 0; // 0 = as the application
    uint16_t bootPacketSize = 0;  // 0 = as the application
    std::u16string name = u"Simulated instrument";
    std::u16string site = u"Test site";
    double latitude = 52.0907;
    double longitude = 5.1214;
    double elevation = 2.5;
    uint16_t serialSettings = 0x0012; // 19200 8E1 RTU
    uint16_t eom = 0;
    uint16_t eos = 5000;
    uint16_t maxLogs = 16;
    uint32_t logMemory = 4u * 1024 * 1024;
    uint16_t uploadState = 0; // the state an uploaded log takes; 0 as its schedule says
    uint32_t batteryTotal = 1000000;
    uint32_t batteryUsed = 12500;
    uint32_t status = 0;
    uint32_t software = 0;
    DeviceTime manufactured{1609459200, 0};
    DeviceTime batteryInstalled{1640995200, 0};
    int64_t clockOffsetSeconds = 0;
    uint16_t directoryVersion = 0; // 0 = 2 from register map 3, else 1
    uint16_t ioConfig = 0x0007;    // SDI-12, analog output, data logging
    uint16_t cacheTimeoutMs = 0;
    uint16_t externalVoltage = 1200;
    uint16_t internalBattery = 3600;
    uint32_t totalMeasurements = 52311;
    Guid guid{};
    char16_t sdi12Address = u'0';
    std::vector<std::pair<uint16_t, uint16_t>> sdi12Pairs;
    std::vector<SupportedLogType> logTypes{1, 2, 3, 4, 5, 6};
    std::map<uint16_t, uint16_t> registers; // extra or changed holding registers
};

struct InstrumentDescription
{
    DeviceDescription device;
    std::vector<SensorDescription> sensors;
    std::vector<LogDescription> logs;

    // The out-of-the-box instrument of a model: its sensors and one stopped demo log.
    static InstrumentDescription Defaults(uint16_t typeId);
};

// Applies a description file's text to `desc` (which holds the defaults). Returns false and
// an error "line N: ..." on the first fault.
bool ParseDescription(const std::string& text, InstrumentDescription& desc, std::string& error);
bool LoadDescription(const std::string& path, InstrumentDescription& desc, std::string& error);
// The device type a description file names, read before the defaults are made; 0 when none.
uint16_t PeekDeviceType(const std::string& text);

} // namespace velsim
