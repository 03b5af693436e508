#pragma once
// The device object: every operation on one connected instrument goes through it. The factory
// (DeviceFactory.h) creates one per identified instrument, of the class of the instrument's family,
// and attaches it to the Modbus channel at the instrument's address.
//
// Contract
// - Every operation returns 0 or a result code (DeviceResultCodes.h, the channel's codes). An
//   exception inside an operation gives kDevUnexpectedException (kDevUnexpectedExceptionCdc for the
//   probe-block readings); nothing throws out of the object.
// - Operations that talk to the instrument check, in this order: a valid object (kDevInvalidObject),
//   a channel attached (kMbNoConnection), the instrument not swapped (kDevChanged) and, unless said
//   otherwise, the application firmware running (kDevNoApplication).
// - Any thread may call any operation. Each holds the device's re-entrant lock for its whole run, the
//   Modbus transactions included, so the device lock is always taken before the channel's. A file
//   transfer holds it too; its progress (GetTransferStatus) and CancelFileTransfer have locks of
//   their own and may be used from another thread meanwhile.
// - Objects are shared: std::shared_ptr owns them. The device holds a reference on its channel; the
//   channel lists the device without owning it, and the device leaves the list when it goes.
// - Values come from the device cache when it is initialised (UpdateCache): static values for the
//   whole connection, the status block for one refresh interval; otherwise from the instrument.

#include "device/CDeviceCache.h"
#include "modbus/CModbusComm.h"
#include "device/CTransferStatus.h"
#include "device/DeviceLifeline.h"
#include "device/DeviceRecords.h"
#include "modbus/ModbusRecords.h"
#include "modbus/TWDirectoryRecord.h"
#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CLockedFlag.h"
#include "foundation/CProgressStatus.h"
#include "foundation/CStopWatch.h"
#include "foundation/CTraceStream.h"
#include "foundation/CWideString.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CTraceFile;

namespace TWSystem {

class CFileCmdSeq;
struct LogCommand;
struct LogBlockSteps;
class CSensorConnection;
class CPellixComm;
class CBrannocComm;
class COvrinComm;
class CZephalComm;
class CQuenbyComm;
class CKestivComm;
class CBlueToothSkellet;
class CGravlockComm;
class ISensor_Zephal;
class ISensor_ConductivityPTL;
class ISensor_PressureTempLevel;
class ISensor_pHORP;
class ISensor_PressureTemp;
class ISensor_Interface;
struct SensorAlarmConfig_s;

inline constexpr uint32_t kDeviceTag = 0x44435452; // 'DCTR'

// The common registers of an instrument, as entries of the device's register-number table. A number
// of 0 means the instrument has no such register.
enum class RegisterEntry : uint8_t
{
    DeviceTypeId,
    SerialNumber,
    ManufactureDate,
    Reserved49007,
    Reserved49008,
    Reserved49009,
    MaxLogs,
    TotalLogMemory,
    TotalBatteryTicks,
    BatteryInstallDate,
    DeviceCommand,
    DeviceName,
    SiteName,
    DeviceGuid,
    Latitude,
    Longitude,
    Elevation,
    SoftwareRegister,
    DeviceClock, // first register of the 11-register status block
    DeviceStatus,
    UsedBatteryTicks,
    UsedLogMemory,
    ActiveLogFileNumber,
    ActiveLogStatus,
    ModbusAddress,
    SerialSettings,
    Eom,
    Eos,
    NotUsed49204,
    NotUsed49205,
    GoodMessageCounter,
    BadMessageCounter,
    ExceptionMessageCounter,
    SensorConnectionBlock,
    SensorConnectionBlock2,
    MeasurementCacheTimeout,
    AnalogSensorNumber,
    AnalogParameterNumber,
    AnalogFullScale,
    AnalogZeroScale,
    // The family's registers: set by the family classes, never by InitRegisterMap.
    ProbeRegisterMapVersion,
    ScratchPad,
    ExternalVoltage,
    InternalBatteryVoltage,
    TotalMeasurementCounter,
    TotalBatteryCounter,
    Count
};

// Device status bits.
inline constexpr uint32_t kStatusPowerManagementDisabled = 0x100;
inline constexpr uint32_t kStatusOffline = 0x200;

// Device command words of the device command register.
inline constexpr uint16_t kDeviceCmdGoOffline = 0xD009;
inline constexpr uint16_t kDeviceCmdGoOnline = 0xD00A;

// Device file numbers.
inline constexpr uint16_t kFirmwareFile = 65000;
inline constexpr uint16_t kLogDirectoryFile = 65001;

// The port records of the instrument's sensor connection block and the connections made to them.
struct CSensorCache
{
    // Forgets the port records and the connections; only the device detaches its connections, so a
    // copy of its cache cannot take them from it.
    void Clear();

    uint32_t built = 0;
    uint16_t portCount = 0;
    uint32_t connectedPortsMask = 0; // bit k: a sensor on port k + 1
    CDynArray<TWSensorPortInfo_s> ports;
    CDynArray<std::shared_ptr<CSensorConnection>> connections;
};

class CDeviceComm : public IChannelDevice, public std::enable_shared_from_this<CDeviceComm>
{
public:
    // Unattached, with the record's packet size replaced by the "Max Packet Size Bytes" setting. The
    // tick source times the cache and the transfers (empty: the system's clock).
    explicit CDeviceComm(const TWSlaveIdRecord_s& record, TickSource ticks = {});
    ~CDeviceComm() override;
    CDeviceComm(const CDeviceComm&) = delete;
    CDeviceComm& operator=(const CDeviceComm&) = delete;

    // True for a live device object.
    static bool IsDeviceComm(const CDeviceComm* device);
    // The channel attached, or null.
    std::shared_ptr<CModbusComm> GetModbusComm() const;

    // Channel ---------------------------------------------------------------------------------------

    // Attaches to the channel at the address (1..247) with the instrument's record, reads the probe
    // register map version (family classes), resets the cache and fills the register table. A failed
    // probe read is returned with the channel kept; the caller drops the device then.
    virtual uint32_t Attach(uint16_t address, const TWSlaveIdRecord_s& record,
                            std::shared_ptr<CModbusComm> channel);
    // Leaves the given channel (and its device list); another channel than the one attached changes
    // nothing. kNullArgument for null.
    virtual uint32_t Detach(CModbusComm* channel);
    // IChannelDevice: the channel itself goes away.
    void Detach(CModbusComm& channel) override;
    bool GetAttachedAddress(uint16_t& address) const override;

    virtual uint32_t InitRegisterMap();
    uint16_t GetRegisterNumber(RegisterEntry entry) const;

    // Reads the sensor connection block and the port records into the sensor cache.
    virtual uint32_t BuildSensorCache();
    // The sensor cache as last built (empty before).
    CSensorCache GetSensorCache() const;
    // Shares the trace file (module "CDeviceComm"); a stream that has a file keeps it. 0.
    virtual uint32_t SetTraceLog(const CTraceFile* traceFile);

    // Family casts and sensor interfaces (null unless the device is of that family) ------------------

    uint32_t GetFamilyTag() const { return m_familyTag; }
    virtual std::shared_ptr<CBrannocComm> AsBrannocComm();
    virtual std::shared_ptr<CPellixComm> AsPellixComm();
    virtual std::shared_ptr<COvrinComm> AsOvrinComm();
    virtual std::shared_ptr<CZephalComm> AsZephalComm();
    virtual std::shared_ptr<CQuenbyComm> AsQuenbyComm();
    virtual std::shared_ptr<CKestivComm> AsKestivComm();
    virtual std::shared_ptr<CBlueToothSkellet> AsBlueToothSkellet();
    virtual std::shared_ptr<CGravlockComm> AsGravlockComm();
    virtual ISensor_Zephal* GetZephalInterface();
    virtual ISensor_ConductivityPTL* GetConductivityPTLInterface();
    virtual ISensor_PressureTempLevel* GetPressureTempLevelInterface();
    virtual ISensor_pHORP* GetPHORPInterface();
    virtual ISensor_PressureTemp* GetPressureTempInterface();

    // Identification and object settings (no transaction) -------------------------------------------
    // The getters check the channel and the device-changed flag, not the firmware.

    uint32_t GetSlaveIdRecord(TWSlaveIdRecord_s& record) const;
    uint32_t GetDeviceTypeId(uint16_t& typeId) const;
    uint32_t GetSerialNumber(uint32_t& serialNumber) const;
    uint32_t GetFirmwareVersion(uint16_t& version) const;
    uint32_t GetBootVersion(uint16_t& version) const;
    uint32_t GetHardwareVersion(uint16_t& version) const;
    uint32_t GetRegisterMapVersion(uint16_t& version) const;
    uint32_t GetMaxBaudRateId(uint32_t& baudId) const;
    uint32_t GetMaxPacketSize(uint16_t& bytes) const;
    // 255 for an unattached device; takes no lock.
    uint16_t GetDeviceAddress() const;
    uint16_t GetRetryCount() const;
    uint32_t SetRetryCount(uint16_t retries);
    // Lowers the packet size: kDevInvalidParameter unless 20 <= bytes <= 1024 and not above the current.
    uint32_t SetPacketSizeLimit(uint16_t bytes);
    uint16_t GetProbeRegisterMapVersion() const;

    // Device commands and online state ----------------------------------------------------------------

    // One command word to the device command register (a command sequence below register map 3).
    uint32_t SendDeviceCommand(uint16_t command);
    virtual uint32_t SetOffline();
    virtual uint32_t SetOnline();
    // FALSE unless the status read succeeds; its result is returned.
    virtual uint32_t IsOffline(bool& offline);
    virtual uint32_t IsOnline(bool& online);

    // Properties -------------------------------------------------------------------------------------

    uint32_t GetManufactureDate(CDeviceTime& date);
    uint32_t GetMaxLogs(uint16_t& maxLogs);
    uint32_t GetDeviceName(CWideString& name);
    uint32_t GetSiteName(CWideString& name);
    uint32_t GetBatteryInstallDate(CDeviceTime& date);
    uint32_t GetTotalBatteryTicks(uint32_t& ticks);
    uint32_t GetTotalLogMemory(uint32_t& bytes);
    uint32_t GetSoftwareRegister(uint32_t& value);
    uint32_t GetCoordinates(double& latitude, double& longitude, double& elevation);

    uint32_t GetDeviceStatus(uint32_t& status);
    uint32_t GetUsedBatteryTicks(uint32_t& ticks);
    uint32_t GetUsedLogMemory(uint32_t& bytes);
    // kDevNoActiveLog (with the value set) when no log is active.
    uint32_t GetActiveLogFileNumber(uint16_t& fileNumber, bool useCache);
    uint32_t GetActiveLogStatus(uint32_t& status, bool useCache);

    // The instrument keeps 32 characters of a name; so does the cache.
    uint32_t SetDeviceName(const CWideString& name);
    uint32_t SetSiteName(const CWideString& name);
    // Latitude, longitude, elevation in this order; the cache follows each write that succeeded.
    uint32_t SetCoordinates(double latitude, double longitude, double elevation);
    uint32_t SetBatteryInstallDate(const CDeviceTime& date);
    uint32_t SetDeviceTime(const CDeviceTime& time);
    uint32_t SetSoftwareRegister(uint32_t value);

    // From the cache: the cached clock advanced by the time since it was read, without a transaction.
    uint32_t GetDeviceTime(CDeviceTime& time);
    // From the instrument itself, never the cache (which each read that succeeds refreshes): what a
    // write whose answer was lost has left there.
    uint32_t ReadDeviceTimeFromInstrument(CDeviceTime& time);
    uint32_t ReadSoftwareRegisterFromInstrument(uint32_t& value);
    uint32_t ReadDeviceNameFromInstrument(CWideString& name);
    uint32_t ReadDeviceStatusFromInstrument(uint32_t& status);
    uint32_t ReadSiteFromInstrument(CWideString& name, double& latitude, double& longitude,
                                    double& elevation);
    // Sets the clock to the current UTC time and, when asked, notes the manual time sync in the active
    // log (that note's result is not reported).
    uint32_t SetDeviceTimeWithNote(bool writeNote);
    uint32_t GetPercentBatteryUsed(uint16_t& percent);
    uint32_t GetPercentMemoryUsed(uint16_t& percent);
    uint32_t GetCurrentState(CDeviceTime& time, uint32_t& status, uint16_t& percentBatteryUsed,
                             uint16_t& percentMemoryUsed, uint16_t& activeFileNumber,
                             uint32_t& activeFileStatus);
    // A log is ready, pending, running or suspended; false on any failure.
    bool IsLoggingActive(bool useCache);

    // Bits 0..31 of the software register (kDevInvalidBitNumber beyond).
    uint32_t EnableSoftwareRegisterBit(uint32_t bit);
    uint32_t DisableSoftwareRegisterBit(uint32_t bit);
    uint32_t SetSoftwareRegisterBit(uint32_t bit, bool enable);
    uint32_t GetSoftwareRegisterBit(uint32_t bit, bool& enabled);

    // Probe-block readings of the family registers; kDevNotSupported where the family has none.
    virtual uint32_t GetRegisterMapTemplateVersion(uint16_t& version);
    virtual uint32_t GetExternalVoltage(uint16_t& value);
    virtual uint32_t GetInternalBatteryVoltage(uint16_t& value);
    virtual uint32_t GetTotalMeasurementCount(uint32_t& value);
    virtual uint32_t GetTotalBatteryCount(uint32_t& value);

    // Cache ------------------------------------------------------------------------------------------

    // Reads the identity, names, totals and status block in one block read and the communication
    // settings; an instrument of another type or serial number marks the device changed.
    virtual uint32_t UpdateCache();
    // Re-reads the status block once it is older than the refresh interval or stale. Called under the
    // device lock by the getters.
    uint32_t RefreshStatusCache();
    virtual uint32_t SetCacheRefreshInterval(uint32_t ms);
    virtual uint32_t SetLogDirCacheRefreshInterval(uint32_t ms);
    // Reads the identification record again; another instrument's record marks the device changed and
    // leaves the record as it was.
    virtual uint32_t UpdateSlaveId();
    // At most every 5000 ms: the serial number on the line is still the device's.
    uint32_t CheckDeviceChanged();
    bool IsCacheInitialised() const;
    bool IsDeviceChanged() const;

    // File transfers ---------------------------------------------------------------------------------
    // Below register map 3 through the file command registers, from 3 on through function 102 set-up
    // records; blocks with functions 100 and 101 of the largest size that fits the packet size.

    // Progress of the running (or last) transfer; readable from any thread while a transfer runs.
    CTransferStatus& GetTransferStatus() { return *m_transferStatus; }
    CProgressStatus& GetProgressStatus() { return m_progress; }
    // Progress for a dialog: percent, total and done bytes of the running block or file, the stage (0
    // none, 1 starting, 2 configuration, 3 notes, 4 data), seconds left and the result of the last
    // transfer that ended. Takes no device lock.
    uint32_t GetFileTransferStatus(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                   uint32_t& stage, double& secondsLeft, uint32_t& result);
    // Ends the running transfer with kDevCancelled at its next test; 0 and nothing done while none runs.
    // Refused (kDevNoApplication) once the boot code runs: a firmware write must not stop half-way.
    // Takes no device lock.
    uint32_t CancelFileTransfer();
    bool IsTransferActive() const { return m_transferActive.Get(); }
    uint32_t GetTransferStage() const { return m_transferStage.load(); }

    // Log commands by log number; the cached active log, its status and the log's cached directory
    // record follow a command that succeeded.
    uint32_t StartLog(uint16_t fileNumber);
    uint32_t RestartLog(uint16_t fileNumber);
    uint32_t SuspendLog(uint16_t fileNumber);
    uint32_t ResumeLog(uint16_t fileNumber);
    // With "LogMemAndBattOnStop" set, a memory-and-battery note goes into the active log first.
    uint32_t StopLog(uint16_t fileNumber);
    // Forces the next status and directory reads to the instrument.
    uint32_t DeleteLog(uint16_t fileNumber);
    uint32_t RestoreLog(uint16_t fileNumber);
    // After a log command that failed, the log's directory record is read back from the instrument:
    // an answer lost (or a retry refused) after the instrument carried the command out leaves the log
    // in the command's state, and the command counts as done. What the last failed command read back:
    // result 0 and the record, or the code of that read.
    struct LogCommandReadBack
    {
        bool tried = false; // false: the command failed before it reached the instrument
        uint32_t result = 0;
        TWDirectoryRecord_s record;
    };
    LogCommandReadBack LastLogCommandReadBack() const;
    // The status of the log's directory record (10 ready .. 15 deleted).
    uint32_t GetLogFileStatus(uint16_t fileNumber, uint32_t& status, bool useCache);
    // A memory-and-battery note into the active log. Notes are built by the log-file layer: the family
    // frame does it; this base answers kDevNotSupported.
    virtual uint32_t WriteMemoryBatteryNote();

    // The sleeps of the firmware update (polls, reboot delays); a test gives its fake clock's.
    void SetSleeper(std::function<void(uint32_t ms)> sleep);

    // A whole device file by the path the register map version selects.
    uint32_t ReadDeviceFile(CByteBuffer& data, uint16_t fileNumber);
    uint32_t WriteDeviceFile(uint16_t fileNumber, const CByteBuffer& data);
    // Function 102 transfers; kDevUnknownFileError for a command word of the other direction. A failed
    // read leaves data empty. Both return the instrument to idle once the set-up was accepted.
    uint32_t FileReadTransfer(TWFileSetupRecord_s& record, CByteBuffer& data);
    uint32_t FileWriteTransfer(TWFileSetupRecord_s& record, const CByteBuffer& data);
    uint32_t ReturnFileTransferToIdle(uint16_t fileNumber);
    // The register-protocol halves; kFailure from register map version 3 on.
    uint32_t ReadFileRegisterProtocol(uint16_t fileNumber, CByteBuffer& data);
    uint32_t WriteFileRegisterProtocol(uint16_t fileNumber, const CByteBuffer& data);
    // A device file to a disk file (overwritten; an empty device file leaves an empty file) and a disk
    // file (at most 100 MiB) to the device.
    uint32_t ReadDeviceFileToDisk(uint16_t fileNumber, const CWideString& path);
    uint32_t WriteDiskFileToDevice(uint16_t fileNumber, const CWideString& path);
    // The log types the instrument supports (file 65002), kept in the cache once read.
    uint32_t GetSupportedFileTypes(CDynArray<SupportedFileType_s>& types);

    // Log download: the three raw blocks of a log. The file written from them is the family frame's.
    // With "Suspend Log During Download" set, suspends the running active log (49107 = 12) and tells
    // which; the caller resumes it.
    uint32_t SuspendActiveLogForDownload(uint16_t& activeLog, bool& suspended);
    // Each empties the buffers first. Whole blocks for start 0 and the last device time, else the
    // interval; notes always whole with allNotes. Runs inside a transfer (file-transfer lock held).
    uint32_t DownloadLogRegisterProtocol(uint16_t fileNumber, CByteBuffer& cfg, CByteBuffer& notes,
                                         CByteBuffer& data, bool readCfg, bool readNotes, bool readData,
                                         bool allNotes, const CDeviceTime& start, const CDeviceTime& stop);
    uint32_t DownloadLogExtended(uint16_t fileNumber, CByteBuffer& cfg, CByteBuffer& notes, CByteBuffer& data,
                                 bool readCfg, bool readNotes, bool readData, bool allNotes,
                                 const CDeviceTime& start, const CDeviceTime& stop);

    // Firmware: the image (checked record by record, of this device type and hardware revision) is
    // written as file 65000 in the boot code, which the instrument is switched to first when needed.
    // Then the device is identified again and its cache refilled.
    uint32_t UpdateFirmware(const CWideString& path);
    uint32_t FlashFirmware(const CWideString& path);
    uint32_t FlashFirmwareRegisterProtocol(const CByteBuffer& image, uint32_t blockSize);
    uint32_t FlashFirmwareExtended(const CByteBuffer& image, uint32_t blockSize);
    // Blocks of at most blockSize bytes that each end at a line feed.
    uint32_t WriteFlashBlocks(const CByteBuffer& image, uint32_t blockSize);

    // Notes: the body of a user note record (from its sub-header 00 02 on), as the instrument appends it
    // to the notes of a log.
    uint32_t WriteNoteToActiveLog(const CByteBuffer& noteBody);
    uint32_t WriteNoteToLog(uint16_t fileNumber, const CByteBuffer& noteBody);

    // Log directory: the directory file (65001), kept in the cache while it cannot have changed.
    uint32_t ReadLogDirectory(CDynArray<TWDirectoryRecord_s>& records, bool useCache);
    uint32_t ReadLogDirectoryRecord(uint16_t fileNumber, TWDirectoryRecord_s& record, bool useCache);
    // Parses a directory file: u16 version (1 or 2), u16 count, count records of 190 or 224 bytes.
    uint32_t ExtractLogDirectory(CDynArray<TWDirectoryRecord_s>& records, const CByteBuffer& file);
    uint32_t ReadLogDirectoryRecordRegisterProtocol(uint16_t fileNumber, TWDirectoryRecord_s& record);

    // Sensors, device commands and communication settings, analog output ---------------------------
    // Sensor operations take the port (1..32) first and forward to the port's sensor connection
    // (CSensorConnection.h) under the device lock; the sensor cache is built on first use.

    uint32_t GetSensorPortInfo(uint32_t port, TWSensorPortInfo_s& info);
    uint32_t GetSensorCount(uint16_t& count);
    uint32_t GetSensorConnectionStatus(uint32_t& mask);
    uint32_t GetActiveSensorPorts(CDynArray<uint16_t>& ports);
    uint32_t GetSensorId(uint32_t port, uint16_t& sensorTypeId);
    uint32_t GetSensorSerialNumber(uint32_t port, uint32_t& serialNumber);
    uint32_t RefreshSensorHeader(uint32_t port);
    uint32_t RefreshSensorParameter(uint32_t port, uint16_t parameter);
    uint32_t EnableSensorCalContinuous(uint32_t port);
    virtual uint32_t SensorCalModeOn(uint32_t port);
    virtual uint32_t SensorCalModeOff(uint32_t port);
    virtual uint32_t UpdateSensorCalibration(uint32_t port);
    virtual uint32_t RestoreSensorCalDefaults(uint32_t port);
    virtual uint32_t RestoreSensorFactoryDefaults(uint32_t port);
    uint32_t GetSensorLastFactoryCalDate(uint32_t port, CDeviceTime& date);
    uint32_t GetSensorNextFactoryCalDate(uint32_t port, CDeviceTime& date);
    uint32_t GetSensorLastUserCalDate(uint32_t port, CDeviceTime& date);
    uint32_t GetSensorNextUserCalDate(uint32_t port, CDeviceTime& date);
    uint32_t GetSensorWarmupTime(uint32_t port, uint16_t& ms);
    uint32_t GetSensorFastestSampleRate(uint32_t port, uint16_t& ms);
    uint32_t GetSensorAlarmParameter(uint32_t port, uint16_t& parameter);
    uint32_t SetSensorAlarmParameter(uint32_t port, uint16_t parameter);
    uint32_t SetSensorAlarmConfig(uint32_t port, const SensorAlarmConfig_s& config);
    uint32_t GetSensorAlarmConfig(uint32_t port, SensorAlarmConfig_s& config);
    uint32_t GetSensorParameterCount(uint32_t port, uint16_t& count);
    uint32_t GetSensorParameterId(uint32_t port, uint16_t parameter, uint16_t& parameterId);
    uint32_t GetParameterUnits(uint32_t port, uint16_t parameter, uint16_t& unitId);
    uint32_t SetParameterUnits(uint32_t port, uint16_t parameter, uint16_t unitId);
    uint32_t GetParameterSentinelValue(uint32_t port, uint16_t parameter, float& sentinel);
    uint32_t SetParameterSentinelValue(uint32_t port, uint16_t parameter, float sentinel);
    uint32_t ReadSensorUShort(uint32_t port, uint16_t offset, uint16_t& value);
    uint32_t WriteSensorUShort(uint32_t port, uint16_t offset, uint16_t value);
    uint32_t ReadSensorFloat(uint32_t port, uint16_t offset, float& value);
    uint32_t WriteSensorFloat(uint32_t port, uint16_t offset, float value);
    // A fresh reading, or with useCached the one kept; quality 0x100 when there is none.
    uint32_t ReadSensorValue(uint32_t port, uint16_t parameter, float& value, uint16_t& quality,
                             uint16_t& unitId, bool useCached);
    // The unit ids the parameter may be switched to, ascending.
    uint32_t GetSupportedUnits(uint32_t port, uint16_t parameter, CDynArray<uint16_t>& units);
    // The family's own sensor view for every port of a single-sensor family (not referenced);
    // kDevSensorTypeUnknown for a device type outside the known ones.
    virtual uint32_t GetSensorInterface(uint32_t port, uint32_t kind, ISensor_Interface*& sensor);
    // The instrument's measurement cache time-out (ms); kDevNotSupported without its register.
    uint32_t GetMeasurementCacheTimeout(uint16_t& ms);
    uint32_t SetMeasurementCacheTimeout(uint16_t ms);

    uint32_t ClearDeviceStatus();
    uint32_t ClearMessageCounters();
    uint32_t EnablePowerManagement();
    uint32_t DisablePowerManagement();
    uint32_t IsPowerManagementEnabled(bool& enabled);
    // Factory settings on the instrument: address 1 and, on a serial line, 19200 8E1 RTU on both ends.
    virtual uint32_t RestoreFactoryDefaults();
    // Whether the last RestoreFactoryDefaults sent the restore command itself (its answer, or the
    // answer of a later step, may be lost while the instrument has restored).
    bool RestoreCommandSent() const { return m_restoreCommandSent; }
    // Whether the instrument answered the last restore command with an exception: it refused it and
    // keeps its settings.
    bool RestoreCommandRefused() const { return m_restoreCommandRefused; }
    // Reads the cache and the sensors' headers and parameter blocks anew after a restore; the first
    // failure's code (the reads go on after it).
    uint32_t ReloadAfterRestore();
    // Of the reload that the last RestoreFactoryDefaults ran itself (0 when it ran none).
    uint32_t ReloadAfterRestoreResult() const { return m_reloadAfterRestore; }
    // Whether the last firmware update that failed left the instrument in its boot code (it had
    // switched to it, and no new application started).
    bool LeftInBootCode() const { return m_leftInBootCode; }
    // What the instrument was found to run after the last firmware update that failed once it had
    // begun on the instrument: read back from its identification.
    struct FirmwareFound
    {
        bool asked = false;    // a read-back was made
        uint32_t readBack = 0; // its code: 0 answered
        bool bootCode = false;
        uint16_t version = 0; // times 100, of the application
    };
    FirmwareFound FirmwareFoundAfterFailure() const
    {
        std::lock_guard lock(m_firmwareFoundLock);
        return m_firmwareFound;
    }
    // Talks to the instrument at that address from now on (no transaction): where a restore whose
    // answer was lost is looked for.
    void TalkAtAddress(uint16_t address);
    uint32_t SetDeviceAddress(uint16_t address);
    // Mode 0 RTU, 1 ASCII; baud ids 5..8; data bits 0 seven, 1 eight (RTU needs eight); parity 0 even,
    // 1 odd, 2 none; stop bits 0 one, 1 two. The line of this end is not changed.
    uint32_t SetCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId, uint32_t parityId,
                             uint32_t stopBitsId);
    // Whether the last SetCommSettings sent its write (its answer may be lost while the instrument took
    // the settings).
    bool CommSettingsWriteSent() const { return m_commSettingsWriteSent; }
    // Whether the instrument's communication register (read from it, never the cache) holds these
    // settings; 0 or the code of the read.
    uint32_t HoldsCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId, uint32_t parityId,
                               uint32_t stopBitsId, bool& holds);
    // The instrument was found to have taken these settings: the cache holds them (no transaction).
    void NoteCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId, uint32_t parityId,
                          uint32_t stopBitsId);
    uint32_t GetCommSettings(uint32_t& mode, uint32_t& baudId, uint32_t& dataBitsId, uint32_t& parityId,
                             uint32_t& stopBitsId);
    uint32_t GetEom(uint16_t& eom);
    uint32_t GetEos(uint16_t& eos);
    // The end-of-message time-out as the instrument holds it (a read, never the cache), which the
    // cache then keeps: where a write of it may have failed.
    uint32_t ReadEosFromInstrument(uint16_t& eos);
    // A failed write is read back from the instrument: found holding the value it counts as done (only
    // its answer was lost); otherwise the write's code, with the read-back in LastTimeoutReadBack.
    uint32_t SetEom(uint16_t eom);
    // Raised to the channel's longest time-out first; read back as SetEom.
    uint32_t SetEos(uint16_t ms);
    // What the read after the last failed SetEom or SetEos found: whether it was made, its code and the
    // value held.
    struct TimeoutReadBack
    {
        bool made = false;
        uint32_t read = 0;
        uint16_t held = 0;
    };
    TimeoutReadBack LastTimeoutReadBack() const;
    uint32_t GetGoodMessageCount(uint32_t& count);
    uint32_t GetBadMessageCount(uint16_t& count);
    uint32_t GetExceptionMessageCount(uint16_t& count);
    bool SupportsSdi12();
    bool SupportsDataLogging();
    bool HasScratchPadRegister() const;
    // Exactly 20 bytes: the buffer is padded with zeros or cut to that in place. Takes no device lock.
    uint32_t WriteScratchPad(CByteBuffer& data);
    uint32_t ClearScratchPad();

    // The 4-20 mA output. A hold writes an extreme scaling and keeps the scaling it replaced until
    // ClearAnalogHold writes it back; the device restores it before it goes.
    bool SupportsAnalogOutput();
    bool SupportsAnalogEnable();
    uint32_t EnableAnalogOutput(uint32_t disable);
    uint32_t GetAnalogOutputState(uint32_t& disabled);
    uint32_t SetAnalogParameter(uint16_t sensorNumber, uint16_t parameterNumber);
    uint32_t GetAnalogParameter(uint16_t& sensorNumber, uint16_t& parameterNumber);
    uint32_t SetAnalogScaling(float fullScale, float zeroScale);
    uint32_t GetAnalogScaling(float& fullScale, float& zeroScale);
    uint32_t HoldAnalogZeroScale();
    uint32_t HoldAnalogFullScale();
    uint32_t ClearAnalogHold();
    bool IsAnalogHoldActive() const;

    struct SavedAnalogScaling_s
    {
        float zeroScale = 0.0f;
        float fullScale = 0.0f;
    };

protected:
    // The port's connection, borrowed while the caller holds the device lock.
    uint32_t FindSensorConnection(uint32_t port, CSensorConnection*& connection);
    // The family's sensor view, for GetSensorInterface; null in the base class.
    virtual ISensor_Interface* GetOwnSensorInterface() { return nullptr; }

private:
    template <typename F> uint32_t WithSensor(uint32_t port, F&& call);
    // Attaches one connection per connected port of a freshly read sensor cache.
    void AttachSensorConnections();
    // Detaches every connection of the sensor cache and empties it.
    void ReleaseSensorConnections();
    void CopyTraceToSensorConnections();
    uint32_t RunDeviceCommand(uint16_t command);
    uint32_t HoldAnalog(bool zeroEnd);
    // Writes the scaling a hold replaced back before the device goes.
    void ReleaseAnalogHold();

    std::unique_ptr<SavedAnalogScaling_s> m_analogHold;

protected:
    void SetRegisterNumber(RegisterEntry entry, uint16_t registerNumber);
    CTraceStream& Trace(uint32_t level) const;
    // A trace line that starts with another prefix than "Device: ", then the address.
    CTraceStream& Trace(uint32_t level, const char16_t* prefix) const;

    // What a family class reaches of the device inside Guarded: the channel (checked there), the
    // address, the register time-outs and the retry count.
    CModbusComm& AttachedChannel() const { return *m_channel; }
    uint16_t ModbusAddress() const { return m_address; }
    uint32_t ReadTimeout() const { return m_readTimeout; }
    uint32_t WriteTimeout() const { return m_writeTimeout; }
    uint16_t Retries() const { return m_retryCount; }

    // 0 for a valid object, else kDevInvalidObject.
    uint32_t CheckObject() const;
    // Channel, device changed and (when asked) application firmware, in this order.
    uint32_t CheckState(bool needApplication) const;
    // The object check, the device lock, the state checks and the exception guard around body.
    template <typename F> uint32_t Guarded(bool needApplication, F&& body);
    template <typename F> uint32_t Guarded(bool needApplication, F&& body) const;

    // The whole-file frame: the device checks, the file-transfer lock, the in-progress flag, a fresh
    // transfer status and cancel word; afterwards stage 0 and the result into the transfer status.
    template <typename F> uint32_t RunTransfer(F&& flow, bool needApplication = true);
    // The file-transfer lock alone, for flows that set the status themselves (the log download).
    std::recursive_mutex& TransferLock() { return m_transferLock; }
    CLockedFlag& TransferActiveFlag() { return m_transferActive; }
    void SetTransferStage(uint32_t stage) { m_transferStage = stage; }
    bool IsCancelRequested() { return m_progress.IsCancelled() != 0; }
    uint16_t RegisterMapVersion() const { return m_record.registerMapVersion; }
    CDeviceCache& Cache() { return *m_cache; }
    uint32_t WriteNoteRecord(uint16_t fileNumber, const CByteBuffer& noteBody);
    // A file command sequence reports its progress and failures to the device's transfer status, sees
    // its cancel word and traces into the device's trace.
    void AttachTransferStatus(CFileCmdSeq& sequence);

    uint32_t m_tag = kDeviceTag;
    uint32_t m_familyTag = 0;

private:
    using RegisterTable = std::array<uint16_t, static_cast<size_t>(RegisterEntry::Count)>;

    uint16_t Reg(RegisterEntry entry) const { return m_registers[static_cast<size_t>(entry)]; }
    // Whether the I/O configuration register has a feature bit set, read once per connection; called
    // with the device lock held.
    uint32_t ReadIoFeature(uint16_t featureBit, bool& present);
    // The communication register as the instrument holds it (never the cache); a failed read is traced.
    // After a failed write of a time-out register: 0 when the instrument holds the value (the cache
    // takes it), else the failure, the read-back kept for LastTimeoutReadBack.
    uint32_t ConfirmTimeoutWrite(RegisterEntry entry, uint16_t value, uint16_t& cached, uint32_t failure);
    uint32_t ReadCommSettingsWord(uint16_t& word);
    CModbusComm& Channel() const { return *m_channel; }

    // A getter of a cached value: from the cache field when initialised (status values after a status
    // refresh), else by read; the trace lines say "<verb> <words>".
    template <typename T, typename Read>
    uint32_t GetValue(T& out, T CDeviceCache::*field, bool statusValue, const char16_t* words,
                      const char16_t* readVerb, const char16_t* failureVerb, Read&& read);
    template <typename T>
    uint32_t ReadProbeRegister(RegisterEntry entry, T& value, const char16_t* readingText,
                               const char16_t* failureText);
    uint32_t ParseStatusBlock(const CByteBuffer& data, CDeviceTime& clock, uint32_t& status,
                              uint32_t& usedBattery, uint32_t& usedMemory, uint16_t& activeFile,
                              uint32_t& activeStatus) const;
    uint32_t ChangeSoftwareRegisterBit(uint32_t bit, bool enable);
    uint32_t RunLogCommand(const LogCommand& command, uint16_t fileNumber);
    void ApplyLogCommandToCache(const LogCommand& command, uint16_t fileNumber);
    // The two transports' block readers of a download.
    uint32_t ReadLogConfigurationBlock(CFileCmdSeq& sequence, CByteBuffer& cfg);
    uint32_t ReadLogNotesBlock(CFileCmdSeq& sequence, CByteBuffer& notes, const CDeviceTime& start,
                               const CDeviceTime& stop);
    uint32_t ReadLogDataBlock(CFileCmdSeq& sequence, CByteBuffer& data, const CDeviceTime& start,
                              const CDeviceTime& stop);
    uint32_t ReadLogBlock(const LogBlockSteps& steps, CFileCmdSeq& sequence, CByteBuffer& block,
                          const CDeviceTime& start, const CDeviceTime& stop);
    uint32_t ReadLogBlockExtended(uint32_t stage, TWFileSetupRecord_s record, CByteBuffer& block,
                                  const char16_t* failureText);
    // The return-to-idle record without the entry checks (the boot code runs no application).
    uint32_t SendIdleRecord(uint16_t fileNumber);
    uint32_t SwitchToBootCode();
    uint32_t FinishFlash();
    // The instrument's identification after a failed update: what it runs, and whether it is left in
    // its boot code, where it answers.
    void ReadBackAfterFailedFlash();
    // The identification copy changed: the lock-free cancel test follows it.
    void RecordChanged()
    {
        m_applicationRunning = m_record.runIndicator == TWSlaveIdRecord_s::kApplicationRunning;
    }
    void Sleep(uint32_t ms) const;
    uint32_t ReadLogDirectoryLocked(CDynArray<TWDirectoryRecord_s>& records, bool useCache);
    void TraceDirectoryRecord(const TWDirectoryRecord_s& record);
    uint16_t PacketSize() const { return m_record.maxPacketSize; }

    std::shared_ptr<CModbusComm> m_channel;
    std::atomic<uint16_t> m_attachedAddress{255};
    std::atomic<bool> m_restoreCommandSent{false};
    std::atomic<bool> m_restoreCommandRefused{false};
    std::atomic<uint32_t> m_reloadAfterRestore{0};
    TimeoutReadBack m_timeoutReadBack; // under the device lock
    std::atomic<bool> m_leftInBootCode{false};
    mutable std::mutex m_firmwareFoundLock;
    FirmwareFound m_firmwareFound;
    std::atomic<bool> m_commSettingsWriteSent{false};
    LogCommandReadBack m_logCommandReadBack;
    uint16_t m_address = 0;
    uint16_t m_retryCount;
    uint16_t m_probeMapVersion = 0;
    RegisterTable m_registers{};
    uint32_t m_readTimeout;
    uint32_t m_writeTimeout;
    std::atomic<uint32_t> m_transferStage{0};
    std::atomic<bool> m_applicationRunning{false};
    std::function<void(uint32_t ms)> m_sleep;
    TickSource m_ticks;
    CLockedFlag m_transferActive;
    // The device's lock lives in the lifeline, which its sensor connections share.
    const std::shared_ptr<DeviceLifeline> m_lifeline = std::make_shared<DeviceLifeline>();
    std::recursive_mutex& m_lock = m_lifeline->lock;
    std::recursive_mutex m_transferLock;
    std::unique_ptr<CTransferStatus> m_transferStatus;
    CProgressStatus m_progress;
    TWSlaveIdRecord_s m_record;
    std::unique_ptr<CDeviceCache> m_cache;
    std::unique_ptr<CSensorCache> m_sensorCache;
    mutable CTraceStream m_trace;
};

} // namespace TWSystem
