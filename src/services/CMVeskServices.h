#pragma once
// The one road from the rest of the program to the connected instrument. It owns the transport, the
// Modbus channel, the device object and its family views, and the settings of the current connection.
//
// Contract
// - Every operation that talks to the instrument takes the services lock (re-entrant, always the
//   outermost lock: the device, channel and transport take theirs inside it) and, where it needs an
//   instrument, first checks the connection: not connected gives kServiceDeviceNotConnected and sends
//   nothing. Results of the device, channel and transport pass through unchanged.
// - Without the lock: the search and reset of communication settings (their own temporary channel,
//   ended by ReleaseConnection), their progress and cancel, the transfer cancel, and the operations on
//   log and SDI-12 files on disk. Any thread may call any operation.
// - Baud indexes here are the eight-rate index of connection records (0 = 9600 .. 7 = 256000); the
//   instrument and the serial port take the thirteen-rate index, which is 5 more.
// - Message boxes go through IMessageSink, also from worker threads; the connect boxes are shown with
//   the lock held, so other callers wait for the answer.

#include "device/CDeviceCache.h"
#include "device/CDeviceComm.h"
#include "foundation/CDynArray.h"
#include "foundation/CProgressStatus.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"
#include "logfile/CTWLogFileDataAndCfg.h"
#include "modbus/CModbusComm.h"
#include "modbus/ModbusRecords.h"
#include "modbus/TWDirectoryRecord.h"
#include "services/CSensor_s.h"
#include "services/CSlaveIdDiscovery.h"
#include "services/LogFileTables.h"
#include "services/ServiceResultCodes.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "transport/IIOAbstract.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CLocation;
class CLogConfigurationData_s;
class ISettings;

namespace TWSystem {
class CBrannocComm;
class CFamilyDeviceComm;
class CPellixComm;
class COvrinComm;
class CZephalComm;
class CQuenbyComm;
class CGravlockComm;
class ISensor_PressureTempLevel;
} // namespace TWSystem

// Which values of a set-up the instrument acknowledged in the last write sequence that writes them
// (SaveLevelConfiguration, WriteLogConfiguration): a write that failed may still have been taken.
struct SetupWrites_s
{
    int units = 0;        // of a log set-up: its first parameters whose unit was written
    bool gravity = false; // the specific gravity or the dynamic factor, by the water type
    bool mode = false;
    bool reminder = false;   // the level reference reminder, as reminderOn says
    bool reminderOn = false; // the last reminder write set it (else cleared it)
    bool reference = false;
    bool tdsFactor = false; // the TDS factor of the conductivity sensor, on a model whose log set-up has it
};

// What the log summary tells of a log file besides its channels and rows.
struct LogFileSummary_s
{
    CWideString siteName;
    CWideString logName;
    SYSTEMTIME creationTime{}; // UTC
    uint32_t deviceSerialNumber = 0;
    uint16_t deviceTypeId = 0;
    uint32_t logType = 0;
};

class CMVeskServices
{
public:
    // The clock of the channels made here and of the wait of a serial connect (tests pass one that
    // takes no time); the discovery settings of the process unless given others.
    explicit CMVeskServices(ModbusClock clock = {},
                            CSlaveIdDiscovery& discovery = CSlaveIdDiscovery::Process());
    virtual ~CMVeskServices();
    CMVeskServices(const CMVeskServices&) = delete;
    CMVeskServices& operator=(const CMVeskServices&) = delete;

    // Makes the store object when there is none and takes its settings (the export sections).
    uint32_t Initialize();
    // Forgets the settings, releases the connection and the store object; 0.
    uint32_t Shutdown();

    // The level-capable sensor view of port 1 (sonde, level logger or multi-sensor sonde), or null. It
    // shares the ownership of the device object, taken under the device lock, so a disconnect on
    // another thread never frees it under a caller.
    std::shared_ptr<TWSystem::ISensor_PressureTempLevel> GetSensorInterface() const;
    // The same view of a given device object.
    static std::shared_ptr<TWSystem::ISensor_PressureTempLevel>
    LevelSensorOf(const std::shared_ptr<TWSystem::CDeviceComm>& device);
    // Reading kind 1 temperature -> parameter 2, 2 pressure -> 1, 3 to 5 level -> 3; else 0xFFFF, false.
    static bool MapReadingKindToParameter(uint32_t kind, uint16_t& parameter);
    // The device object, for the facade's direct reads and the transfer progress and cancel (the device
    // serialises them itself). Takes no services lock, so it answers while a download holds it.
    std::shared_ptr<TWSystem::CDeviceComm> GetDevice() const;
    // The Modbus channel of the connection, or null; taken under the services lock.
    std::shared_ptr<CModbusComm> GetChannel() const;

    // Connection -------------------------------------------------------------------------------------

    // Opens the transport of the connection's method, logs in to a telemetry link when the connection
    // has a password, identifies the instrument and makes its device object. A failed serial connect
    // offers the common settings (the record then holds what worked). 0, kServiceBootCodeRunning with
    // the connection open, or the failure with the object not connected.
    virtual uint32_t Connect(CConnectionParams& connection, TWSlaveIdRecord_s& slaveId);
    virtual uint32_t SetTransmissionMode(uint32_t mode);
    // Releases the connection (a telemetry link is logged out first); 0.
    virtual uint32_t Disconnect();
    virtual bool IsConnected();
    // Broadcasts the factory communication settings to every instrument on the serial port; the
    // broadcast's own failure is returned (a port that could not be opened gives its failure).
    virtual uint32_t ResetAllDeviceComm(uint16_t serialPort);
    // Walks the addresses and serial settings of the port; 0 with the settings found in `found`.
    virtual uint32_t SearchForDevice(uint16_t serialPort, CConnectionParams& found);
    // 0 when connected, else kServiceDeviceNotConnected; the argument is not used.
    virtual uint32_t CheckConnected(uint32_t unused);
    virtual uint32_t SetTransmissionDelay(uint32_t ms);
    // Progress of the running search or reset; returns the count.
    virtual uint32_t GetSearchProgress(uint32_t& total, uint32_t& count);
    virtual void CancelSearch();

    // Instrument ---------------------------------------------------------------------------------------

    // Data-type codes 0, 1, 2, 7 one register; 3, 4 two (32-bit); 5 float; 6 double; 8 text of
    // `count` registers; 9 and above read nothing and return 0. A failed read gives
    // kServiceReadRegisterFailed.
    struct RegisterValue
    {
        uint16_t u16 = 0;
        uint32_t u32 = 0;
        float f32 = 0.0f;
        double f64 = 0.0;
        CWideString text;
    };
    virtual uint32_t ReadRegisterValue(uint16_t address, uint16_t registerNumber, uint16_t count,
                                       uint32_t dataType, RegisterValue& value);
    virtual uint32_t ReadSlaveId(TWSlaveIdRecord_s& slaveId);
    virtual uint32_t ReadPortOneParameter1(float& value, uint16_t& unitId); // pressure
    virtual uint32_t ReadPortOneParameter2(float& value, uint16_t& unitId); // temperature
    virtual uint32_t ReadPortOneParameter3(float& value, uint16_t& unitId); // level
    virtual uint32_t GetSerialNumber(uint32_t& serialNumber);
    virtual uint32_t SetDeviceOffline();
    virtual uint32_t SetDeviceOnline();
    virtual uint32_t GetSerialConfiguration(uint16_t& mode, uint16_t& baudIndex, uint16_t& dataBits,
                                            uint16_t& parity, uint16_t& stopBits);
    virtual uint32_t GetCurrentState(COleDateTime& deviceTime, uint32_t& status, uint16_t& batteryPercent,
                                     uint16_t& memoryPercent, uint16_t& activeLog, uint32_t& activeLogStatus);
    virtual uint32_t ClearDeviceStatus();
    // A restore whose answer was lost (or the answer of the step after it) is looked for at the factory
    // settings (address 1, 19200 8E1 RTU on a serial line), then at the former ones; found restored it
    // counts as done.
    virtual uint32_t RestoreFactoryDefaults();
    enum class RestoreOutcome
    {
        NotSent,                  // the failure came before the restore command went out
        Restored,                 // it answers at the factory settings, which it did not have before
        AnswersAtFactorySettings, // it answers at them, but had them before: restored or not is unknown
        NotRestored,              // it still answers at its former settings
        Unknown,                  // it answers at neither
    };
    // Of the last RestoreFactoryDefaults.
    RestoreOutcome GetRestoreOutcome() const;
    // Of the last RestoreFactoryDefaults that took: the first failing read of the cache and the sensors
    // made anew after it, or 0.
    uint32_t GetRestoreFollowUpFailure() const;
    // A change of address or line settings whose answer was lost (the instrument may have taken it and
    // no longer answers at the former ones) is looked for at the changed settings, then at the former
    // ones; found at the changed ones it counts as done.
    enum class LineChangeOutcome
    {
        NotLooked, // it succeeded, or the instrument answered (refused it) or it was not sent
        NotTaken,  // it still answers at its former settings
        Unknown,   // it answers at neither; the program talks at the former ones
    };
    // Of the last SetDeviceAddress or ChangeCommSettings that failed.
    LineChangeOutcome GetLineChangeOutcome() const;
    virtual uint32_t GetManufactureDate(COleDateTime& date);
    virtual uint32_t GetFirmwareVersion(uint16_t& version);
    virtual uint32_t GetBootVersion(uint16_t& version);
    virtual uint32_t GetHardwareVersion(uint16_t& version);
    virtual uint32_t GetMaxLogs(uint16_t& maxLogs);
    virtual uint32_t GetDeviceName(CWideString& name);
    virtual uint32_t SetDeviceName(const CWideString& name);
    // From the instrument, never the cache.
    virtual uint32_t ReadDeviceNameFromInstrument(CWideString& name);
    virtual uint32_t GetSiteInfo(CLocation& site);
    virtual uint32_t SetSiteInfo(CLocation site);
    // From the instrument, never the cache: the name and coordinates.
    virtual uint32_t ReadSiteFromInstrument(CLocation& site);
    virtual uint32_t GetDeviceTime(SYSTEMTIME& utc);
    // From the instrument, never the cache.
    virtual uint32_t ReadDeviceTimeFromInstrument(SYSTEMTIME& utc);
    // Display time; an invalid date is refused with kInvalidArgument.
    virtual uint32_t SetDeviceTime(const COleDateTime& time);
    virtual uint32_t GetDeviceStatus(uint32_t& status);
    virtual uint32_t GetBatteryInstallDate(COleDateTime& date);
    virtual uint32_t SetBatteryInstallDate(const COleDateTime& date);
    virtual uint32_t GetTotalBatteryTicks(uint32_t& ticks);
    virtual uint32_t GetUsedBatteryTicks(uint32_t& ticks);
    virtual uint32_t GetBatteryUsedPercent(uint16_t& percent);
    virtual uint32_t GetTotalLogMemory(uint32_t& bytes);
    virtual uint32_t GetUsedLogMemory(uint32_t& bytes);
    virtual uint32_t GetMemoryUsedPercent(uint16_t& percent);
    virtual uint32_t SetDeviceAddress(uint16_t address);
    virtual uint32_t ChangeCommSettings(uint32_t mode, uint32_t baudIndex, uint32_t dataBits, uint32_t parity,
                                        uint32_t stopBits);
    virtual uint32_t GetEomTimeout(uint32_t& value);
    virtual uint32_t SetEomTimeout(uint32_t value);
    virtual uint32_t GetEosTimeout(uint32_t& value);
    virtual uint32_t SetEosTimeout(uint32_t value);
    virtual uint32_t GetMaxBaudRateId(uint16_t& baudIndex);
    virtual uint32_t GetGoodMessageCount(uint32_t& count);
    virtual uint32_t GetBadMessageCount(uint32_t& count);
    virtual uint32_t GetExceptionMessageCount(uint32_t& count);
    virtual uint32_t ClearMessageCounters();
    virtual uint32_t SynchronizeDeviceTime();
    // The level-reference reminder bit; false when not connected or on failure.
    virtual bool GetSoftwareBit();
    // The same bit, or the failing code.
    virtual uint32_t GetLevelReferenceReminder(bool& set);
    // The same bit as the instrument holds it now, read from it rather than the cache.
    virtual uint32_t ReadLevelReferenceReminderFromInstrument(bool& set);
    virtual uint32_t ClearLevelReferenceReminder();
    virtual uint32_t SetLevelReferenceReminder();

    // Logs ---------------------------------------------------------------------------------------------

    virtual uint32_t StartLog(uint16_t fileNumber);
    virtual uint32_t StopLog(uint16_t fileNumber);
    virtual uint32_t SuspendLog(uint16_t fileNumber);
    virtual uint32_t ResumeLog(uint16_t fileNumber);
    virtual uint32_t RestartLog(uint16_t fileNumber);
    virtual uint32_t DeleteLog(uint16_t fileNumber);
    virtual uint32_t RestoreLog(uint16_t fileNumber);
    // After a log command that failed: the log's record as read back from the instrument, or the code
    // of that read.
    virtual TWSystem::CDeviceComm::LogCommandReadBack LastLogCommandReadBack();
    virtual uint32_t GetLogFileStatus(uint16_t fileNumber, uint16_t& status);
    virtual uint32_t ReadLogDirectory(CDynArray<TWDirectoryRecord_s>& records, bool useCache);
    virtual uint32_t ReadLogDirectoryRecord(uint16_t fileNumber, TWDirectoryRecord_s& record, bool useCache);
    // The set-up of a log on the instrument as the wizard's record, through a temporary ".vml".
    virtual uint32_t GetLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record);
    // Applies the record's units, level set-up and TDS factor, stamps its identity and programs it as
    // the log.
    virtual uint32_t WriteLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record);
    virtual uint32_t SaveLevelConfiguration(CLevelConfigurationData_s level);
    // What the instrument holds of the values that SaveLevelConfiguration writes: the gravity of `written`'s
    // water type, the mode and, for a held mode with a reference, the reminder and the reference; the
    // other fields stay at their defaults. The first failing read's code.
    virtual uint32_t ReadHeldLevelConfiguration(const CLevelConfigurationData_s& written,
                                                CLevelConfigurationData_s& held);
    // Of the last SaveLevelConfiguration or WriteLogConfiguration.
    SetupWrites_s LastSetupWrites() const;
    // The last SetLevelMeasurementMode's write was acknowledged (a read after it may have failed).
    bool LevelModeWritten();
    virtual uint32_t ReadLogConfigurationFile(uint16_t fileNumber, const CWideString& path);
    // Programs the configuration of a ".vml" with the given LogGUID (its working copy stays in the
    // temporary folder).
    virtual uint32_t WriteLogConfigurationFromFile(uint16_t fileNumber, const CWideString& path,
                                                   const CWideString& logGuid);
    // The lowest free log number from 1 to 999; kServiceMaxLog when all are taken.
    virtual uint32_t CheckNewLogAllowed(uint16_t& newLogNumber);
    virtual uint32_t GetActiveLogFileNumber(uint16_t& fileNumber);
    virtual uint32_t GetActiveLogStatus(uint16_t& status);
    // Downloads into a ".vml"; a failed download leaves no file at the path. Dates are display times;
    // an invalid one is refused with kInvalidArgument. "Since" reads to the end of the log.
    virtual uint32_t DownloadLogFile(uint16_t fileNumber, const CWideString& path);
    virtual uint32_t DownloadLogFileRange(uint16_t fileNumber, const COleDateTime& start,
                                          const COleDateTime& end, const CWideString& path);
    virtual uint32_t DownloadLogFileSince(uint16_t fileNumber, const COleDateTime& start,
                                          const CWideString& path);
    virtual uint32_t WriteLogFileNote(uint16_t fileNumber, const CWideString& text);
    // Whether the last user note of the log is that text, read from the instrument.
    uint32_t LogEndsWithTextNote(uint16_t fileNumber, const CWideString& text, bool& holds);
    // The write of the last download's Download note (0: written); after a failed one, whether the log's
    // last user note is that note, read from the instrument.
    uint32_t DownloadNoteResult();
    uint32_t LogEndsWithDownloadNote(uint16_t fileNumber, bool& holds);
    virtual uint32_t GetSupportedLogTypes(CDynArray<SupportedFileType_s>& types);
    // The log identifier of the log's configuration block.
    virtual uint32_t ReadLogGuid(uint16_t fileNumber, GUID& guid);
    virtual uint32_t UpdateFirmware(CWideString path);
    // After a failed UpdateFirmware: the instrument was left in its boot code.
    virtual bool FirmwareLeftInBootCode();
    // After a failed UpdateFirmware: what the instrument's identification then said it runs.
    virtual TWSystem::CDeviceComm::FirmwareFound FirmwareFoundAfterFailure();
    // Progress of the running transfer, without the lock (a worker holds it for the transfer).
    virtual uint32_t GetTransferStatus(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                       uint32_t& stage, double& secondsLeft, uint32_t& result);
    virtual uint32_t GetDownloadInfo(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                                     double& secondsLeft, uint32_t& stage, uint32_t& result);
    virtual uint32_t CancelTransfer();

    // Log and SDI-12 files on disk: no lock, no instrument (but BuildDataLogFromFile asks a connected
    // instrument for its parameters' names and units).
    virtual uint32_t GetLogFileHeaderText(const CWideString& path, CWideString& logGuidText);
    virtual uint32_t AppendLogFiles(const CWideString& target, const CWideString& appended,
                                    CWideString& result);
    virtual uint32_t ExportLogFile(const CWideString& outputPath, const CWideString& logPath);
    virtual uint32_t GetLogFileLastRecordTime(const CWideString& path, SYSTEMTIME& utc);
    // The channel headers and rows of a log file, a level column raised by the log's level offset when
    // the log references its level that way.
    virtual uint32_t GetLogFileSummary(const CWideString& path, CTarnixLogFileColumnHeaderRecord& channels,
                                       CTarnixLogFileDataRow& rows, LogFileSummary_s& summary);
    // The time of the last row (the zero device time without rows) and, when the data's site is the
    // given one (case ignored), the match flag set.
    virtual uint32_t FindLogFileRecordByTime(const CWideString& path, const CWideString& siteName,
                                             bool& match, COleDateTime& lastRowTime);
    // The data's site header, its site name from the log's tags when the header has none.
    virtual uint32_t GetLogFileDataInfo(const CWideString& path, LogDataSiteHeader& header);
    virtual uint32_t ReadSdi12ConfigurationFile(CWideString& path);
    virtual uint32_t ReadSdi12ParameterCount(const CWideString& path, uint16_t& count);
    virtual uint32_t ReadSdi12ParameterList(const CWideString& path, char16_t& address,
                                            std::vector<CSensorPortParameter_s>& list);
    // A pair the file cannot hold fails the whole write before anything is sent.
    virtual uint32_t WriteSdi12Configuration(char16_t address,
                                             const std::vector<CSensorPortParameter_s>& list);
    virtual uint32_t BuildDataLogFromFile(CLogConfigurationData_s& record, const CWideString& path);
    virtual uint32_t BuildLogFileFromDataLog(const CLogConfigurationData_s& record, const CWideString& path);
    // Identity of the instrument and, for a level log, its current level reference settings.
    uint32_t FillLogHeaderInfo(CLogConfigurationData_s& record);

    // Sensors ------------------------------------------------------------------------------------------

    virtual uint32_t GetSensorConnectionCount(uint16_t& count);
    virtual uint32_t GetSensorData(std::vector<CSensor_s>& sensors);
    virtual uint32_t GetActiveSensors(std::vector<CSensor_s>& sensors);
    virtual uint32_t ReadSensorValue(uint16_t port, uint16_t parameter, float& value, uint16_t& quality,
                                     uint16_t& unitId);
    virtual uint32_t GetSupportedUnits(uint16_t port, uint16_t parameter, CDynArray<uint16_t>& units);
    // Zeroes the pressure of port 1; the arguments are not used.
    virtual uint32_t Calibrate(uint32_t, uint32_t, uint32_t);
    virtual uint32_t GetParameterCount(uint16_t port, uint16_t& count);
    virtual uint32_t GetSensorParameters(std::vector<CSensorPortParameter_s>& parameters, bool readValues);
    virtual uint32_t GetSensorParameterInfo(uint16_t port, uint16_t parameter, CSensorPortParameter_s& info);
    virtual uint32_t SetSentinelValue(uint16_t port, uint16_t parameter, float value);
    virtual uint32_t GetSentinelValue(uint16_t port, uint16_t parameter, float& value);
    virtual uint32_t SetParameterUnit(uint16_t port, uint16_t parameter, uint16_t unitId);
    virtual uint32_t GetParameterUnit(uint16_t port, uint16_t parameter, uint16_t& unitId);
    virtual uint32_t GetFastestSampleRate(uint16_t port, uint16_t& rate);
    virtual uint32_t GetAlarmParameter(uint16_t port, uint16_t& parameter);
    virtual uint32_t SetAlarmParameter(uint16_t port, uint16_t parameter);
    // Reads the sensor's header (its alarm parameter and set-up among it) from the instrument again, and
    // its parameter blocks on next use; a failed read leaves them to be read on next use.
    virtual uint32_t RereadSensorHeader(uint16_t port);
    // w4 carries the enable bits; w1 to w3 have no register on the instrument (left as given). The
    // eight values go to the instrument in the order v7, v8, v3, v4, v5, v6, v1, v2.
    virtual uint32_t GetAlarmSetup(uint16_t port, uint32_t& w1, uint32_t& w2, uint32_t& w3, uint32_t& w4,
                                   float (&values)[8]);
    virtual uint32_t SetAlarmSetup(uint16_t port, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4,
                                   const float (&values)[8]);
    virtual uint32_t GetSpecificGravity(float& value);
    virtual uint32_t SetSpecificGravity(float value);
    virtual uint32_t GetPressureOffset(float& value);
    virtual uint32_t SetPressureOffset(float value);
    virtual uint32_t GetLevelReference(float& value);
    virtual uint32_t SetLevelReference(float value);
    virtual uint32_t GetPressureReference(float& value);
    virtual uint32_t SetPressureReference(float value);
    // Modes 3, 4 and 5; any other value reads and writes as 4.
    virtual uint32_t GetLevelMeasurementMode(uint16_t& mode);
    virtual uint32_t SetLevelMeasurementMode(uint16_t mode);

    // Analog output ------------------------------------------------------------------------------------

    virtual uint32_t EnableAnalogOutput();
    virtual uint32_t DisableAnalogOutput();
    virtual uint32_t GetAnalogOutputState(uint32_t& state);
    virtual uint32_t GetAnalogParameterNumber(uint16_t& sensorNumber, uint16_t& parameterNumber);
    virtual uint32_t SetAnalogParameterNumber(uint16_t sensorNumber, uint16_t parameterNumber);
    virtual uint32_t GetAnalogScaling(float& fullScale, float& zeroScale);
    virtual uint32_t SetAnalogScaling(float fullScale, float zeroScale);
    virtual uint32_t HoldAnalogZeroScale();
    virtual uint32_t HoldAnalogFullScale();
    virtual uint32_t ClearAnalogHold();
    // Sonde only; the setter also serves the multi-sensor sonde (which takes no factor value).
    virtual uint32_t GetDynamicSpecificGravityFactor(float& factor);
    virtual uint32_t SetDynamicSpecificGravityFactor(float factor);

    // The services lock, for a caller (the heartbeat) that reads several values as one state.
    std::unique_lock<std::recursive_mutex> Hold() const { return std::unique_lock(m_lock); }

    // The settings of the current connection and the identification of the current instrument: the
    // last ones made, also after a disconnect.
    CConnectionParams GetCurrentConnection() const;
    TWSlaveIdRecord_s GetSlaveIdRecord() const;

private:
    // The reading of that kind (MapReadingKindToParameter) of the sensor on that port.
    uint32_t ReadPortParameterOfKind(uint16_t port, uint32_t kind, float& value, uint16_t& unitId);
    // The connection as a factory reset leaves it: address 1, on a serial line 19200 8E1 RTU.
    CConnectionParams FactoryConnection() const;
    // Talks at the connection's address and line settings from now on (no transaction); false when this
    // end's line could not take them.
    bool TalkAt(const CConnectionParams& connection);
    // TalkAt, then whether the instrument answers its identification request there (an exception answer
    // counts).
    bool AnswersAt(const CConnectionParams& connection);
    RestoreOutcome FindWhereRestoredInstrumentAnswers();
    enum class AnswersWhere
    {
        AtChanged,
        AtFormer,
        Neither,
    };
    // Where the instrument answers: at the changed connection, else at the current one (when it
    // differs); at neither the program talks at the current one again.
    // holdsChange, when given, confirms an answer at either connection (a line that ignores the line
    // settings answers at any): whether the instrument holds the change, nothing when that could not be
    // read (then where it answers is unknown).
    AnswersWhere FindWhereInstrumentAnswers(const CConnectionParams& changed,
                                            const std::function<std::optional<bool>()>& holdsChange = {});
    // One look of FindWhereInstrumentAnswers, which looks twice where the first finds neither.
    AnswersWhere LookWhereInstrumentAnswers(const CConnectionParams& changed,
                                            const std::function<std::optional<bool>()>& holdsChange);
    // After a failed change to the connection: looks where the instrument answers, unless the failure
    // was the instrument's own refusal; true when it answers at the changed one (which is current then).
    bool FoundAtChangedConnection(uint32_t failure, const CConnectionParams& changed,
                                  const std::function<std::optional<bool>()>& holdsChange = {});

    // Runs op under the lock when connected; kServiceDeviceNotConnected otherwise.
    template <typename F> uint32_t Checked(F&& op);
    template <typename F> uint32_t WithLevelInterface(F&& op);

    uint32_t CreateSerialTransport(const CConnectionParams& connection);
    uint32_t CreateIpTransport(const CConnectionParams& connection);
    uint32_t CreateModemTransport(const CConnectionParams& connection);
    uint32_t ConfigureChannelTransport(const CConnectionParams& connection);
    uint32_t ConnectDevice(const CConnectionParams& connection, TWSlaveIdRecord_s& slaveId);
    uint32_t LoginToLink(const CConnectionParams& connection);
    uint32_t CreateDeviceObject();
    uint32_t FallBackToCommonSettings(CConnectionParams& connection, TWSlaveIdRecord_s& slaveId,
                                      uint32_t failure);
    void ReleaseConnection();
    void SetDevice(std::shared_ptr<TWSystem::CDeviceComm> device);
    // The temporary channel of a search or reset on the port, or the open one.
    uint32_t OpenLineChannel(uint16_t serialPort);
    // A new empty file "log..." in the private temporary folder; empty (after a box) when none can be made.
    CWideString MakeTempFileName();
    TWSystem::CFamilyDeviceComm* Family() const;
    uint32_t Download(uint16_t fileNumber, const CDeviceTime& start, const CDeviceTime& stop,
                      const CWideString& path);
    uint32_t ReadDisplayDate(uint32_t (TWSystem::CDeviceComm::*read)(CDeviceTime&), COleDateTime& date);

    ModbusClock m_clock;
    CSlaveIdDiscovery& m_discovery;
    mutable std::recursive_mutex m_lock;
    // Guards only the device pointer, for the readers that must not wait for the services lock.
    mutable std::mutex m_deviceLock;
    std::unique_ptr<TWTools::IIOAbstract> m_transport;
    std::shared_ptr<CModbusComm> m_channel;
    std::shared_ptr<TWSystem::CDeviceComm> m_device;
    std::shared_ptr<TWSystem::COvrinComm> m_ovrin;
    std::shared_ptr<TWSystem::CPellixComm> m_pellix;
    std::shared_ptr<TWSystem::CBrannocComm> m_brannoc;
    std::shared_ptr<TWSystem::CZephalComm> m_zephal;
    std::shared_ptr<TWSystem::CQuenbyComm> m_quenby;
    std::shared_ptr<TWSystem::CGravlockComm> m_gravlock;
    ISettings* m_settings = nullptr;
    bool m_wakeUpPending = false;
    bool m_linkLoggedIn = false;
    TWSlaveIdRecord_s m_slaveId;
    CConnectionParams m_connection;
    RestoreOutcome m_restoreOutcome = RestoreOutcome::NotSent;
    uint32_t m_restoreFollowUpFailure = 0;
    LineChangeOutcome m_lineChangeOutcome = LineChangeOutcome::NotLooked;
    uint16_t m_maxLogs = 0;
    SetupWrites_s m_setupWrites;
    CProgressStatus m_searchProgress;
};

template <typename F> uint32_t CMVeskServices::Checked(F&& op)
{
    std::lock_guard lock(m_lock);
    if (!IsConnected()) {
        return kServiceDeviceNotConnected;
    }
    return op();
}
