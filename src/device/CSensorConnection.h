#pragma once
// One sensor plugged into one sensor port (1..32) of a connected instrument. The device creates one
// per connected port when it builds its sensor cache and reaches it by port number; the connection
// reads and writes the sensor's register block through the device's channel.
//
// Sensor block (holding registers from the port's base register, words high byte first, 32-bit
// values and floats high word first, a device time as u32 seconds and u16 1/65536 s):
//   base + 0    37-register header: 0 sensor type, 1 serial (u32), 3 (unused), 4 last and 7 next
//               factory calibration, 10 last and 13 next user calibration, 16 warm-up ms, 17 fastest
//               sample ms, 18 parameter count, 19 alarm parameter, 20 alarm enable bits, 21 high alarm
//               set, 23 high alarm reset, 25 high warning set, 27 high warning reset, 29 low warning
//               reset, 31 low warning set, 33 low alarm reset, 35 low alarm set (f32 each)
//   base + 37 + 8(k-1)   parameter block k: 0 value (f32), 2 parameter id, 3 unit id, 4 quality,
//               5 sentinel (f32), 7 supported-units mask
// The port's command register takes 0xE000 calibration mode on, 0xE001 commit, 0xE002 mode off,
// 0xE003 restore calibration defaults, 0xE004 restore factory defaults.
//
// Contract
// - Every operation returns 0 or a result code (SensorResultCodes.h, the channel's codes); nothing
//   throws out. A null or detached connection gives kSensorInvalidObject; one without device or
//   channel kMbNoConnection.
// - Every operation that touches the caches or the instrument holds the device's lock (handed over
//   at attach), so sensor and device operations exclude each other. Time-outs are the settings' read
//   and write register time-outs at the time of the call, with the device's retry count.
// - The header is read on first use and kept until the next attach or refresh; the parameter blocks
//   are read in one transfer on first use of a cached parameter value and kept until the next
//   complete read. A single block read refreshes only its own reading.

#include "device/DeviceLifeline.h"
#include "device/DeviceRecords.h"
#include "device/SensorReading.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CTraceStream.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class CByteReader;
class CModbusComm;

namespace TWSystem {

class CDeviceComm;

inline constexpr uint32_t kSensorConnectionTag = 0x43535452; // 'CSTR'

// Port command words.
inline constexpr uint16_t kSensorCmdCalModeOn = 0xE000;
inline constexpr uint16_t kSensorCmdUpdateCalibration = 0xE001;
inline constexpr uint16_t kSensorCmdCalModeOff = 0xE002;
inline constexpr uint16_t kSensorCmdRestoreCalDefaults = 0xE003;
inline constexpr uint16_t kSensorCmdRestoreFactoryDefaults = 0xE004;

// A sensor announcing more parameters than this is not believed: its blocks would not fit the sensor
// block, and the count would size the reads.
inline constexpr uint16_t kMaxSensorParameters = 32;

// The alarm set-up of a sensor: enable bits and eight set points.
struct SensorAlarmConfig_s
{
    uint16_t enableBits = 0;
    float highAlarmSet = 0.0f;
    float highAlarmReset = 0.0f;
    float highWarnSet = 0.0f;
    float highWarnReset = 0.0f;
    float lowAlarmSet = 0.0f;
    float lowAlarmReset = 0.0f;
    float lowWarnSet = 0.0f;
    float lowWarnReset = 0.0f;

    friend bool operator==(const SensorAlarmConfig_s&, const SensorAlarmConfig_s&) = default;
};

struct SensorHeaderCache
{
    // All zero, no readings.
    void Reset() { *this = SensorHeaderCache(); }

    uint16_t deviceAddress = 0;
    uint16_t deviceTypeId = 0;
    uint16_t portNumber = 0;
    uint16_t sensorTypeId = 0;
    uint16_t alarmParameter = 0;
    uint16_t warmupTime = 0;        // ms
    uint16_t fastestSampleRate = 0; // ms
    uint16_t parameterCount = 0;
    uint32_t deviceSerialNumber = 0;
    uint32_t sensorSerialNumber = 0;
    SensorAlarmConfig_s alarms;
    CDeviceTime lastFactoryCal;
    CDeviceTime nextFactoryCal;
    CDeviceTime lastUserCal;
    CDeviceTime nextUserCal;
    CDynArray<SensorReading> readings; // index = parameter number - 1
};

class CSensorConnection
{
public:
    CSensorConnection();
    ~CSensorConnection();
    CSensorConnection(const CSensorConnection&) = delete;
    CSensorConnection& operator=(const CSensorConnection&) = delete;

    // Lifecycle -----------------------------------------------------------------------------------

    // Binds the connection to the port record (port 1..32, else kDevInvalidSensorPort), the device's
    // lifeline (its lock and the device, which detaches the connection before it goes), a reference
    // on the channel and a copy of the device's trace stream. No device or channel: kNullArgument.
    uint32_t Attach(const TWSensorPortInfo_s& port, std::shared_ptr<DeviceLifeline> lifeline,
                    std::shared_ptr<CModbusComm> channel, const CTraceStream& trace);
    // Drops the channel reference, the device and the caches; the object is invalid afterwards.
    uint32_t Detach();
    static bool IsValid(const CSensorConnection* connection);
    // Shares the device's trace stream again (the device's trace file changed).
    void SetTrace(const CTraceStream& trace);

    // Reading the instrument ------------------------------------------------------------------------

    uint32_t ReadSensorHeader();
    uint32_t ReadParameterBlock(uint16_t parameter);
    uint32_t ReadAllParameterBlocks();
    // 16 bytes of a parameter block into a reading for parameter k.
    uint32_t DecodeParameterBlock(uint16_t parameter, CByteReader& reader, SensorReading& reading) const;

    // Header values (the header is read first when it is not valid) ----------------------------------

    uint32_t GetSensorId(uint16_t& sensorTypeId);
    uint32_t GetSerialNumber(uint32_t& serialNumber);
    uint32_t GetLastFactoryCalDate(CDeviceTime& date);
    uint32_t GetNextFactoryCalDate(CDeviceTime& date);
    // Read from the instrument while marked stale (after a continuous calibration or a commit), each
    // date on its own; otherwise from the header.
    uint32_t GetLastUserCalDate(CDeviceTime& date);
    uint32_t GetNextUserCalDate(CDeviceTime& date);
    uint32_t GetWarmupTime(uint16_t& ms);
    uint32_t GetFastestSampleRate(uint16_t& ms);
    uint32_t GetAlarmParameter(uint16_t& parameter);
    uint32_t GetParameterCount(uint16_t& count);
    uint32_t GetAlarmConfig(SensorAlarmConfig_s& config);
    // The port number; no transaction.
    uint16_t GetConnectionNumber() const { return m_port; }

    // Parameter values (all blocks are read first when they are not valid); parameter 1..count -------

    uint32_t GetParameterId(uint16_t parameter, uint16_t& parameterId);
    uint32_t GetUnits(uint16_t parameter, uint16_t& unitId);
    uint32_t GetSentinelValue(uint16_t parameter, float& sentinel);
    uint32_t GetSupportedUnitsMask(uint16_t parameter, uint16_t& mask);
    // A fresh read of the parameter's block, or with useCached the reading kept. Value 0.0 and quality
    // 0x100 until a reading is had; a kept reading that failed or was never made gives its own result.
    uint32_t GetValue(uint16_t parameter, float& value, uint16_t& quality, uint16_t& unitId, bool useCached);

    // Writing the instrument ------------------------------------------------------------------------

    uint32_t CalModeOn();
    uint32_t CalModeOff();
    // Commits the calibration; the user calibration dates are read again on their next use.
    uint32_t UpdateCalibration();
    uint32_t RestoreCalDefaults();
    uint32_t RestoreFactoryDefaults();
    // Takes the device offline and restores the calibration defaults in a command sequence.
    uint32_t EnableCalContinuous();
    uint32_t SetAlarmParameter(uint16_t parameter);
    // Set points out of order give kDevInvalidAlarmSetpoint and write nothing. A write that fails half
    // way returns its code with the header cache holding what the sensor was left with.
    uint32_t SetAlarmConfig(const SensorAlarmConfig_s& config);
    // Writes the unit id when it differs from the cached one, then reads header and block again.
    uint32_t SetUnits(uint16_t parameter, uint16_t unitId);
    uint32_t SetSentinelValue(uint16_t parameter, float sentinel);

    // Raw access at an offset of the sensor block (base + offset) ----------------------------------

    uint32_t ReadUShortAtOffset(uint16_t offset, uint16_t& value);
    uint32_t WriteUShortAtOffset(uint16_t offset, uint16_t value);
    uint32_t ReadFloatAtOffset(uint16_t offset, float& value);
    uint32_t WriteFloatAtOffset(uint16_t offset, float value);

    // State, for callers that need to know what is cached --------------------------------------------

    bool IsHeaderValid() const;
    bool AreParametersValid() const;
    bool IsFactoryCalExpired() const;
    const TWSensorPortInfo_s& GetPortInfo() const { return m_portInfo; }

private:
    using Lock = std::unique_lock<std::recursive_mutex>;

    // The object check, the device lock, the device-and-channel check and the exception guard.
    template <typename F> uint32_t Locked(bool needDevice, F&& body);
    // One field of the header, read from the sensor first when the cache does not hold it.
    template <typename T> uint32_t ReadHeaderField(T& out, T SensorHeaderCache::*field);
    // One field of a parameter's block, read from the sensor first when the cache does not hold it.
    template <typename T> uint32_t ReadParameterField(uint16_t parameter, T& out, T SensorReading::*field);
    uint32_t ReadSensorHeaderLocked();
    uint32_t EnsureHeader();
    uint32_t EnsureParameters(uint16_t parameter);
    uint32_t ReadParameterBlockLocked(uint16_t parameter);
    uint32_t ReadAllParameterBlocksLocked();
    uint32_t ReadUserCalDate(uint16_t offset, bool& stale, CDeviceTime& cached, CDeviceTime& date,
                             const char16_t* failureText);
    uint32_t SendCommand(uint16_t command, const char16_t* failureText, const char16_t* successText);
    uint32_t ParameterBlockTimeout(uint32_t parameters, bool allBlocks);
    uint16_t DeviceAddress() const;
    uint16_t Retries() const;
    uint16_t Base() const { return m_portInfo.sensorBlockBaseRegister; }
    uint16_t BlockRegister(uint16_t parameter) const
    {
        return static_cast<uint16_t>(Base() + 37 + 8 * (parameter - 1));
    }
    CTraceStream& Trace(uint32_t level);
    // Records what the instrument holds after the writes of SetAlarmConfig that went through.
    void StoreAlarms(const SensorAlarmConfig_s& config, const char16_t* title);

    // The device, or null once it went; read under the lifeline's lock.
    CDeviceComm* Device() const { return m_lifeline ? m_lifeline->device : nullptr; }

    std::shared_ptr<DeviceLifeline> m_lifeline;
    std::shared_ptr<CModbusComm> m_channel;
    bool m_lastUserCalStale = false;
    bool m_nextUserCalStale = false;
    bool m_headerValid = false;
    std::atomic<bool> m_parametersValid{false};
    bool m_factoryCalExpired = false;
    uint16_t m_port = 0;
    uint16_t m_deviceTypeId = 0;
    std::atomic<uint32_t> m_tag{kSensorConnectionTag};
    TWSensorPortInfo_s m_portInfo;
    SensorHeaderCache m_header;
    CTraceStream m_trace;
};

} // namespace TWSystem
