#pragma once
// The facade through which every panel, dialog and worker reaches the connected instrument. It owns
// the device services object, keeps the instrument's identity and the connection in use, the sensor,
// parameter and unit lists, and the heartbeat thread that polls the instrument.
//
// Contract
// - No exception leaves an operation; each returns its result code (0x830100a5 or 0x8000FFFF for an
//   exception caught below it).
// - A failed device operation is shown in one error box (the operation's text, a newline and
//   "Original Error: [%08X] %s"); a read time-out or an invalid answer is shown only when connecting.
//   Callers only test the code.
// - Almost every operation first makes the readiness test (services object, device object,
//   application firmware running): 0x830100a6 without a box when it fails.
// - Any thread may call; the services serialise device operations with their own lock. The facade
//   lock guards only the heartbeat snapshot and is never held together with the services lock; the
//   list lock guards the three lists, whose readers get copies.
// - The heartbeat posts to the installed IViewNotifier, taken once when the thread starts.

#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"
#include "modbus/ModbusRecords.h"
#include "modbus/TWDirectoryRecord.h"
#include "services/CDeviceParameterUnit_s.h"
#include "services/CMVeskServices.h"
#include "services/CSensor_s.h"
#include "services/CalibrationLeftOn_s.h"
#include "services/HeartbeatSnapshot_s.h"
#include "sitedb/CConnectionParams.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/CSensorPortParameter_s.h"
#include "sitedb/SupportedFileTypesSource.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class IViewNotifier;

// Makes the services object of Initialize (tests give one with a clock that takes no time).
using ServicesFactory = std::function<std::unique_ptr<CMVeskServices>()>;

class CMVesk
{
public:
    explicit CMVesk(ServicesFactory makeServices = {});
    // Stops a running heartbeat before the services object goes.
    virtual ~CMVesk();
    CMVesk(const CMVesk&) = delete;
    CMVesk& operator=(const CMVesk&) = delete;

    // Life cycle and identity -------------------------------------------------------------------------

    uint32_t Initialize();
    // Stops a running heartbeat, then shuts the services down; 0.
    uint32_t Uninitialize();
    bool IsConnected() const { return m_connected; }
    bool IsDeviceReady() const;
    uint16_t GetDeviceType() const;
    // 0 for a number above 999999.
    uint32_t GetSerialNumber() const;
    uint16_t GetFirmwareVersionNumber() const;
    uint16_t GetSlaveIdWord2() const; // boot code revision
    uint16_t GetSlaveIdWord3() const; // hardware revision
    CWideString GetDeviceModelName() const;
    CConnectionParams GetCurrentConnection() const;
    // The connection's device address (the current connection's), for register accesses on GetChannel().
    uint8_t GetDeviceAddress() const;
    // The connected device object, shared, or null without one. A disconnect in between makes it refuse
    // its calls; it is never freed under a holder. Takes no services lock (a download may hold it).
    std::shared_ptr<TWSystem::CDeviceComm> GetDevice() const;
    // The services' Modbus channel, shared and taken under their lock, or null. Callers use it on the
    // user-interface thread with GetDeviceAddress(), outside the services lock.
    std::shared_ptr<CModbusComm> GetChannel() const;

    // Shows the error box: text, a newline and the code line for a negative code; nothing when quiet
    // and the code is a read time-out or an invalid answer.
    // What the instrument was found to hold after the failure follows the code line, after an empty line.
    static void ReportError(const CWideString& text, uint32_t code, uint32_t boxType, bool quiet,
                            const CWideString& held = CWideString());
    // The failures a quiet report keeps to itself: a read time-out and an invalid answer.
    static bool IsQuietFailure(uint32_t code);
    // The last ReportError of the calling thread, counted: its code and whether it showed its box. A
    // wrapper that returns 0x830100a5 for every failure tells through it what the failure was.
    struct FailureReport
    {
        uint64_t sequence = 0; // 0: none yet
        uint32_t code = 0;
        bool shown = false;
    };
    static FailureReport LastFailureReport();
    // The text of ReportError's box, without what was held.
    static CWideString FailureText(const CWideString& text, uint32_t code);
    // What a failed factory reset's box adds of where the instrument was found; null: nothing.
    static const char16_t* RestoreOutcomeText(CMVeskServices::RestoreOutcome outcome);

    // 0, 0x030100A3 connected to boot code (no heartbeat, not ready), or the failure after its box.
    uint32_t Connect(const CConnectionParams& connection);
    uint32_t Disconnect();
    // A calibration whose end could not put back all it had changed on the connected instrument (its
    // sensor's calibration mode, its time-outs): the next connect to that instrument does it before the
    // sensors are listed.
    void NoteCalibrationLeftOn(const CalibrationLeftOn_s& leftOn);
    // Reports a failure in one box that says where the instrument was found; a restore that took shows
    // no box: its caller tells it, with RestoreFollowUpFailure.
    uint32_t RestoreFactoryDefaults();
    // After a RestoreFactoryDefaults that took: the first failing read of what the instrument holds
    // after it (its cache, its sensors), or 0. Nothing was shown of it.
    uint32_t RestoreFollowUpFailure() const { return m_restoreFollowUpFailure; }

    // Direct device reads (the device object serialises them itself) -------------------------------------

    double GetLatitude();
    double GetLongitude();
    double GetAltitude();
    CWideString GetSiteName();
    COleDateTime GetManufactureDate();
    // The TDS factor of the instrument's conductivity sensor, whichever family holds it; 0x830100a6
    // without a box when it has none. The read reports its failure; the read from the instrument and
    // the write report nothing (the caller's box tells a failed write with the factor read back).
    uint32_t ReadTdsFactor(float* factor);
    uint32_t ReadTdsFactorFromInstrument(float* factor);
    uint32_t WriteTdsFactor(float factor);
    uint32_t ReadLevel(float* level, uint16_t* unitId);
    bool HasAnalogOutputSupport();
    bool SupportsDataLogging();
    // The connected device's sensor count; 0 without a device or when it cannot be read.
    uint16_t GetSensorCount();

    // Heartbeat ------------------------------------------------------------------------------------------

    uint32_t StartHeartbeatThread();
    // Off while a transfer or an upload holds the line: the heartbeat reads nothing meanwhile.
    void EnableHeartbeatPolling(bool on) { m_polling = on; }
    bool IsHeartbeatPollingEnabled() const { return m_polling; }
    // Ends and joins the heartbeat thread; the line stays open. The program's exit ends it before the
    // windows (and the notifier it posts to) go.
    void StopHeartbeat();
    uint32_t GetLastHeartbeatTime(HeartbeatSnapshot_s* out) const;
    // Waits until a heartbeat reading under way has ended; false when the heartbeat has found the line
    // lost since the connection began (it has told the main view): a command is then not sent.
    bool WaitForLineAfterHeartbeat() const;
    // Takes a heartbeat reading now on the caller's thread and tells the main view as the heartbeat
    // does, so that what shows the last reading follows a command without waiting for the next one.
    // Nothing while the heartbeat's polling is off or no device is connected.
    void RefreshHeartbeatReading();
    uint16_t GetLastDeviceStatus() const;
    // 0 no alarm or warning, 1 warnings only, 2 at least one error.
    int BuildStatusAlarmText(CWideString& out) const;
    // Milliseconds between readings on a connection of that method: "DashboardInterval" when set,
    // else 5000 on a serial port and on TCP/IP, and 60000 on a modem line.
    static uint32_t HeartbeatIntervalFor(uint32_t connectionMethod);

    // Connection, identity and communication settings ------------------------------------------------------

    uint32_t SetTransmissionDelay(uint32_t ms);
    uint32_t SearchForDevice(uint16_t serialPort, CConnectionParams& found);
    uint32_t ResetAllDeviceComm(uint16_t serialPort);
    uint32_t GetSearchProgress(uint32_t& total, uint32_t& count);
    uint32_t CancelSearch();
    // reportFailure false: the caller's box tells the failure.
    uint32_t ReadSlaveId(bool reportFailure = true);
    // 0 the read failed, 1 boot code running, 2 application firmware running.
    int RefreshSlaveId();
    uint32_t GetSerialConfiguration(uint16_t& mode, uint16_t& baudIndex, uint16_t& dataBits, uint16_t& parity,
                                    uint16_t& stopBits);
    uint32_t ChangeCommSettings(uint32_t mode, uint32_t baudIndex, uint32_t dataBits, uint32_t parity,
                                uint32_t stopBits);
    uint32_t SetDeviceAddress(uint16_t address);
    uint32_t GetEomTimeout(uint32_t& value);
    uint32_t SetEomTimeout(uint32_t value);
    uint32_t GetEosTimeout(uint32_t& value);
    uint32_t SetEosTimeout(uint32_t value);

    // Device information, clock and status -----------------------------------------------------------------

    CWideString GetDeviceName();
    // Writes the name; reports nothing (the caller's box tells the failure and the name read back).
    uint32_t SetDeviceName(const CWideString& name);
    // The name as the instrument holds it now (never the cache).
    uint32_t ReadDeviceNameFromInstrument(CWideString& name);
    // True only when the services read the clock with result 0.
    bool GetDeviceTime(SYSTEMTIME& utc);
    // Writes the clock; reports nothing (the caller's box tells the failure and the clock read back).
    uint32_t SetDeviceTime(const COleDateTime& time);
    // The clock as the instrument holds it now (one transaction, never the cache), UTC.
    uint32_t ReadDeviceTimeFromInstrument(SYSTEMTIME& utc);
    // Sets the clock to the PC's; reports nothing (the caller's box tells the failure and the clock read
    // back).
    uint32_t SynchronizeDeviceTime();
    // statusBit9: bit 9 of the status word after a good read, else false.
    uint32_t GetDeviceStatus(bool& statusBit9);
    uint32_t ClearDeviceStatus();
    uint32_t GetMaxLogs(uint16_t& maxLogs);
    uint32_t SetSiteInfo(const CWideString& name, double latitude, double longitude, double elevation);
    // The same; reports nothing (the caller's box tells the failure and the site read back).
    uint32_t WriteSiteInfo(const CWideString& name, double latitude, double longitude, double elevation);
    // The site's name and coordinates as the instrument holds them now (never the cache).
    uint32_t ReadSiteFromInstrument(CLocation& site);
    // After a connect: adds the instrument's site to the site database when missing, and asks which
    // side to update when the stored coordinates differ. 0; -1 a site could not be created or changed,
    // or the database could not be loaded; -99 no instrument ready. A stored site that the user sends to
    // the instrument goes through writeSite (its elevation in metres), which tells a failure itself;
    // without one, through SetSiteInfo and its box. While the site database is kept damaged, the box
    // that the instrument's site is not added says so once for each damage and site in a run.
    int UpdateSiteAfterConnect(const std::function<void(const CLocation&)>& writeSite = {});
    uint32_t SetDeviceOnline();
    uint32_t SetDeviceOffline();
    uint32_t PutDeviceBackOnline(uint32_t unused);
    bool GetSoftwareBit();
    uint32_t ClearLevelReferenceReminder();

    // Data logs
    // ----------------------------------------------------------------------------------------------

    // Running (12) or suspended (13).
    bool IsLogActive();
    // A device without an active log reads as file number 0 with result 0.
    uint32_t GetActiveLogFileNumber(uint16_t* fileNumber);
    // reportFailure false: no box (a failure's box has told what the instrument holds).
    uint32_t ReadLogDirectory(CDynArray<TWDirectoryRecord_s>& records, bool useCache,
                              bool reportFailure = true);
    uint32_t CheckNewLogAllowed(uint16_t& newLogNumber);
    // The last two requests on the line met no answer: asking it more only waits out time-outs.
    bool LineFellSilent();
    // Writes the set-up in one locked sequence; 0, or the failing code without a box (what was written
    // before the failure stays written; the caller says so).
    uint32_t SaveLevelConfiguration(const CLevelConfigurationData_s& level);
    // Of the last SaveLevelConfiguration: the values the instrument acknowledged.
    SetupWrites_s LastSetupWrites();
    // After a failed SaveLevelConfiguration: the gravity, the mode and (for a held mode with one) the
    // reminder and the reference as the instrument now holds them, read without a box; the first failing
    // read's code.
    uint32_t ReadHeldLevelConfiguration(const CLevelConfigurationData_s& written, CLevelConfigurationData_s& held);
    uint32_t CancelDownload();
    uint32_t StartLog(uint16_t fileNumber);
    // Asks first; 0 without stopping when the user declines; 0x8301009f for a log that cannot stop.
    uint32_t StopLog(uint16_t fileNumber);
    uint32_t SuspendLog(uint16_t fileNumber);
    uint32_t ResumeLog(uint16_t fileNumber);
    uint32_t RestartLog(uint16_t fileNumber);
    uint32_t DeleteLog(uint16_t fileNumber);
    uint32_t RestoreLog(uint16_t fileNumber);
    uint32_t GetLogFileStatus(uint16_t fileNumber, uint16_t& status);
    uint32_t GetSupportedLogTypes(CDynArray<SupportedFileType_s>& types);
    bool IsLogTypeSupported(uint16_t logType);
    uint32_t GetLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record);
    uint32_t ReadLogConfigurationFile(uint16_t fileNumber, const CWideString& path);
    uint32_t GetLogConfigurationFromFile(CLogConfigurationData_s& record, const CWideString& path);
    // A signed status: -99 not ready, -1 failed (after its box), 12 failed while a log runs (no box),
    // 1 to 5 the new log's status, else 0.
    int WriteLogConfiguration(uint16_t fileNumber, CLogConfigurationData_s& record);
    // What writing a site and a log set-up into the instrument did, for the caller's one box.
    struct LogProgramming_s
    {
        uint32_t code = 0;          // the failure; 0 when every step went
        CWideString failureText;    // the failing step's message
        bool siteWritten = false;   // the instrument took the new site
        bool siteRestored = false;  // after a log that was not written, the previous site went back
        bool logWritten = false;    // the instrument holds the log (its state may be unread)
        int state = 0;              // 1 to 5 the state the instrument gave the log, 12 a log runs, else 0
        SetupWrites_s acknowledged; // of the record's units and level set-up, what the instrument took
        bool lineSilent = false;    // two requests in a row met no answer: nothing more was sent
    };
    // Writes the site, then the log set-up, then reads the new log's state, showing no box. When the
    // log is not written after the site was, the instrument's previous site is written back, so the
    // site changes only with the log. A line that falls silent ends the sequence: after a request that
    // timed out only one more goes out, and when it times out too nothing more is sent (lineSilent).
    LogProgramming_s ProgramLogSetup(uint16_t fileNumber, CLogConfigurationData_s& record, const CWideString& siteName,
                                     double latitude, double longitude, double elevation);
    // What the instrument holds of what ProgramLogSetup writes, read back after it failed.
    struct HeldLogSetup_s
    {
        CWideString siteName;
        bool logPresent = false; // the log of the number is in the instrument's directory
        uint32_t logStatus = 0;  // its state, when present
        CWideString logName;     // its name, when present
        bool levelRead = false;  // the record has a level parameter and its set-up was read
        CLevelConfigurationData_s level;
        bool tdsRead = false; // the record writes the TDS factor and the factor was read
        float tdsFactor = 0.0f;
    };
    // Reads the site name, the log of the number from the directory (not the cache), for a record with a
    // level parameter the level set-up it writes and for one that writes the TDS factor that; no box. 0, or
    // the first failing read's code (the state is then unknown).
    uint32_t ReadHeldLogSetup(uint16_t fileNumber, const CLogConfigurationData_s& record,
                              HeldLogSetup_s& held);
    // The whole input of a new log's set-up whose Finish lost the line, kept for the next new log's
    // wizard on the instrument connected now (the stored last used entries hold only part of it); Take
    // hands it over once, and only while that instrument (by type and serial number) is connected. Any
    // thread.
    void KeepUnfinishedLogSetup(const CLogConfigurationData_s& input);
    std::optional<CLogConfigurationData_s> TakeUnfinishedLogSetup();
    uint32_t WriteLogFileNote(uint16_t fileNumber, const CWideString& text);
    // After a failed WriteLogFileNote: whether the log's last user note is that text; no box.
    uint32_t ReadLogEndsWithNote(uint16_t fileNumber, const CWideString& text, bool& holds);
    uint32_t DownloadLogFile(uint16_t fileNumber, const CWideString& path);
    uint32_t DownloadLogFileRange(uint16_t fileNumber, const COleDateTime& start, const COleDateTime& end,
                                  const CWideString& path);
    uint32_t DownloadLogFileSince(uint16_t fileNumber, const COleDateTime& start, const CWideString& path);
    // After a download: the write of its Download note (0: written); no box. After a failed one: whether
    // the log's last user note is that note; no box.
    uint32_t DownloadNoteResult();
    uint32_t ReadLogEndsWithDownloadNote(uint16_t fileNumber, bool& holds);
    // The log's identifier from the instrument; no box on failure.
    uint32_t ReadLogGuid(uint16_t fileNumber, GUID& guid);
    uint32_t GetDownloadInfo(uint16_t& percent, uint32_t& totalBytes, uint32_t& bytesDone,
                             double& secondsLeft, uint32_t& stage, uint32_t& result);
    // Needs only the connection (boot code too): -99 not connected (no box), kFirmwareUpdateFailed after
    // the box that says why, 0 done.
    static constexpr int kFirmwareUpdateFailed = -1;
    int UpdateFirmware(const CWideString& path);
    // After a failed UpdateFirmware: the instrument answered that it runs the application it was
    // connected with (the one the program knows), so that nothing shown of it is stale.
    bool FirmwareRunsAsConnected();
    // The instrument's refusal of the settings' file is shown, a failure of the line is not (the caller
    // tells it); the code is returned.
    uint32_t ReadSdi12Configuration(uint16_t* address, std::vector<CSensorPortParameter_s>& pairs);
    // Reports nothing (the caller's box tells a failure); the code is returned.
    uint32_t WriteSdi12Configuration(char16_t address, const std::vector<CSensorPortParameter_s>& pairs);

    // Log files on disk, under the program's log-file lock; no instrument needed ----------------------------

    uint32_t GetLogFileDataInfo(const CWideString& path, LogDataSiteHeader& header);
    uint32_t GetLogFileSummary(const CWideString& path, CTarnixLogFileColumnHeaderRecord& channels,
                               CTarnixLogFileDataRow& rows, LogFileSummary_s& summary);
    // No box: the error text goes back to the caller.
    uint32_t ExportLogFile(const CWideString& outputPath, const CWideString& logPath, CWideString& errorText);

    // Sensors, level and analog output ---------------------------------------------------------------------

    uint32_t ReadPressureReading(float& value, uint16_t& unitId);
    // The pressure of that sensor port's parameter, with the pressure reading's box on failure.
    uint32_t ReadPressureReadingOf(uint16_t port, uint16_t parameter, float& value, uint16_t& unitId);
    uint32_t ReadSensorValue(uint16_t port, uint16_t parameter, float& value, uint16_t& quality,
                             uint16_t& unitId);
    // The sample rate of sensor port 1, or the failing code.
    uint32_t GetFastestSampleRate();
    // The sample rate of sensor port 1 in milliseconds; a failed read counts as 1000 ms.
    uint32_t GetFastestSampleRateMs();
    uint32_t GetSpecificGravity(float& value);
    uint32_t GetLevelReference(float& value);
    uint32_t SetLevelReference(float value);
    // The level sensor's pressure offset, which zeroing sets.
    uint32_t GetPressureOffset(float& value);
    uint32_t GetLevelMeasurementMode(uint16_t& mode);
    uint32_t GetDynamicSpecificGravityFactor(float& factor);
    uint32_t EnableAnalogOutput();
    uint32_t DisableAnalogOutput();
    // The output's "disabled" word: 0 enabled, non-zero disabled; untouched after a failure, whose
    // code is returned.
    uint32_t GetAnalogOutputState(uint32_t& disabled);
    uint32_t GetAnalogParameterNumber(uint16_t& sensorNumber, uint16_t& parameterNumber);
    uint32_t SetAnalogParameterNumber(uint16_t sensorNumber, uint16_t parameterNumber);
    uint32_t GetAnalogScaling(float& fullScale, float& zeroScale);
    uint32_t SetAnalogScaling(float fullScale, float zeroScale);
    uint32_t HoldAnalogZeroScale();
    uint32_t HoldAnalogFullScale();
    uint32_t ClearAnalogHold();
    // The analog output's whole set-up: sensor port and parameter it follows, its scaling and, where
    // switchWritten, its switch (disabled: the instrument's "disabled" word is non-zero).
    struct AnalogOutputSetup
    {
        uint16_t sensorPort = 0;
        uint16_t parameterId = 0;
        float fullScale = 0.0f;
        float zeroScale = 0.0f;
        bool switchWritten = false;
        bool disabled = false;
    };
    // Writes the set-up in the instrument's order, stopping at the first failure, whose code is
    // returned; reports nothing (the caller's box tells the failure and what was read back).
    uint32_t WriteAnalogOutputSetup(const AnalogOutputSetup& setup);
    // The set-up as the instrument holds it now (its switch only where setup.switchWritten); reports
    // nothing.
    uint32_t ReadAnalogOutputSetupFromInstrument(AnalogOutputSetup& setup);
    uint32_t GetSupportedUnits(uint16_t port, uint16_t parameter, CDynArray<uint16_t>& units);
    // Writes the record's unit and passes the code; reports nothing (the caller's box tells a failure
    // with the unit read back).
    uint32_t SetParameterUnit(CSensorPortParameter_s parameter);
    // The parameter's unit as the instrument holds it now (never the cache); reports nothing.
    uint32_t ReadParameterUnitFromInstrument(uint16_t port, uint16_t parameterNumber, uint16_t& unitId);
    // Writes the record's sentinel value and passes the code; reports nothing (the caller's box tells a
    // failure with the value read back).
    uint32_t SetSentinelValue(CSensorPortParameter_s parameter);
    // The parameter's sentinel value as the instrument holds it now (never the cache); reports nothing.
    uint32_t ReadSentinelValueFromInstrument(uint16_t port, uint16_t parameterNumber, float& value);
    uint32_t GetSentinelValue(CSensorPortParameter_s* parameter);
    uint32_t GetAlarmParameter(uint16_t port, uint16_t& parameter);
    uint32_t SetAlarmParameter(uint16_t port, uint16_t parameter);
    uint32_t GetAlarmSetup(uint16_t port, uint32_t& w1, uint32_t& w2, uint32_t& w3, uint32_t& w4,
                           float (&values)[8]);
    uint32_t SetAlarmSetup(uint16_t port, uint32_t w1, uint32_t w2, uint32_t w3, uint32_t w4,
                           const float (&values)[8]);
    // The sensor's alarm parameter, enable bits and eight values as the instrument holds them now (its
    // header read again, never the cache); reports nothing.
    uint32_t ReadAlarmSettingsFromInstrument(uint16_t port, uint16_t& parameter, uint32_t& enableWord,
                                             float (&values)[8]);
    // Writes the sensor's alarm parameter, then its enable bits and values, stopping at the first
    // failure, whose code is returned; reports nothing (the caller's box tells it with what was read
    // back).
    uint32_t WriteAlarmSettings(uint16_t port, uint16_t parameter, uint32_t enableWord,
                                const float (&values)[8]);
    // "No active log" counts as success; the instrument is then put back online.
    uint32_t Calibrate(uint32_t first, uint32_t second);
    uint32_t GetSensorData(std::vector<CSensor_s>& sensors);

    // Sensor, parameter and unit lists
    // -----------------------------------------------------------------------

    uint32_t RefreshSensorList();
    uint32_t CopySensorList(std::vector<CSensor_s>& out) const;
    CWideString GetSensorTextById(uint16_t sensorPort) const;
    uint32_t GetSensorParameters(bool withValues);
    uint32_t RefreshSensorParameters(std::vector<CSensorPortParameter_s>& out, bool withValues);
    bool GetSensorParameterList(uint16_t sensorPort, uint16_t parameterNumber);
    uint32_t BuildParameterUnitList(std::vector<CDeviceParameterUnit_s>& out);
    static void AddSensorPortParameter(const CDeviceParameterUnit_s& templ, const CDynArray<uint16_t>& units,
                                       std::vector<CDeviceParameterUnit_s>& out);
    static void AddParameterUnits(CDeviceParameterUnit_s templ, const CDynArray<uint16_t>& units,
                                  std::vector<CDeviceParameterUnit_s>& out);
    uint32_t CopyDeviceParameterUnits(std::vector<CDeviceParameterUnit_s>& out) const;
    bool HasDeviceParameterUnit(uint16_t sensorPort, uint16_t parameterNumber, uint16_t unitId) const;

private:
    // RefreshSensorList, with the box of a failed read left to the caller: readResult is its code.
    uint32_t RebuildSensorList(bool reportFailure, uint32_t& readResult);
    // The device object for one call when a device is ready, else null: held by shared ownership taken
    // under the device lock, so a disconnect on another thread after the test never frees it under the
    // call (the call then fails on the closed channel).
    std::shared_ptr<TWSystem::CDeviceComm> ReadyDevice() const;
    // The operation on the connected instrument's conductivity sensor; 0x830100a6 without one.
    uint32_t WithConductivitySensor(const std::function<uint32_t(TWSystem::ISensor_ConductivityPTL&)>& op);

    // How a wrapper turns the services result into its own.
    enum class Outcome
    {
        PassCode,     // the services result unchanged
        ZeroOrCode,   // 0 on success, the failing code after the box
        ZeroOrUnknown // 0 on success, 0x830100a5 after the box
    };
    struct SpecialText
    {
        uint32_t code;
        uint32_t textId;
    };
    // One wrapper's rule: its check, its failure texts (special codes first, 0: no box), its outcome
    // and the code of a caught exception.
    struct WrapperRule
    {
        bool needsReady = true;
        uint32_t textId = 0;
        Outcome outcome = Outcome::ZeroOrUnknown;
        uint32_t exceptionCode = 0;
        std::vector<SpecialText> special = {};
    };

    template <typename Op> uint32_t Wrap(const WrapperRule& rule, Op&& op);
    // A log command: done when the instrument took it or its record read back after a failure shows
    // it carried out; otherwise one box with the text, the code and the log's state as read back (or
    // that it is unknown, followed by unknownFollowUp when given). The read-back state equal to
    // unclearStatus cannot tell whether the command was carried out, and the box says so.
    uint32_t RunLogCommand(uint16_t fileNumber, uint32_t textId,
                           uint32_t (CMVeskServices::*command)(uint16_t), uint32_t unclearStatus = 0,
                           const char16_t* unknownFollowUp = nullptr);
    // The log's state read before a command that depends on it: 0, or 0x830100a5 after one box of the
    // command's text, the code and that the command was not sent (followed by unknownFollowUp when
    // given), a read time-out included; a read left unanswered counts the line lost (CountLostLine).
    uint32_t ReadStateForLogCommand(uint16_t fileNumber, uint32_t textId, uint16_t& status,
                                    const char16_t* unknownFollowUp = nullptr);
    // Loads the failure text of the code (special codes first) and reports it; a time-out or a garbled
    // answer shows no box.
    static void ReportFailure(const WrapperRule& rule, uint32_t code);
    // The box of a failed change of the instrument's address or line settings: with where the
    // instrument was then found to answer, or that this is unknown; the code passes through.
    uint32_t ReportLineChangeFailure(const WrapperRule& rule, uint32_t code);
    // A failed time-out write: one box with the text, the code and the value the instrument was then
    // found to hold (heldForm, "%1" the value), or that this is unknown; an instrument that refused it
    // gets the plain box. kServiceUnknownError for a failure.
    uint32_t ReportTimeoutFailure(uint32_t textId, const char16_t* heldForm, uint32_t code);

    TWSlaveIdRecord_s SlaveId() const;
    void HeartbeatThreadProc(IViewNotifier* notifier, uint32_t intervalMs);
    // True when the reading counted as a lost connection or the thread is to end.
    bool ReadHeartbeat(IViewNotifier* notifier);
    // A reading that the instrument left unanswered: the line is taken as lost, and the views are told
    // (the main view's lost-line box); WaitForLineAfterHeartbeat is false from now on.
    void CountLostLine(IViewNotifier* notifier);
    bool HeartbeatShouldEnd() const;
    void ClearLists();
    template <typename Read> double ReadCoordinate(Read&& read);

    // The wizard records' road to the instrument's supported log types.
    class SupportedTypesSource : public ISupportedFileTypesSource
    {
    public:
        explicit SupportedTypesSource(CMVesk& facade) : m_facade(facade) {}
        bool ReadSupportedFileTypes(CDynArray<SupportedFileType_s>& fileTypes) override;

    private:
        CMVesk& m_facade;
    };

    ServicesFactory m_makeServices;
    SupportedTypesSource m_supportedTypesSource{*this};
    mutable std::mutex m_identityLock; // the connection and slave-id copies
    std::atomic<uint32_t> m_restoreFollowUpFailure{0};
    CConnectionParams m_currentConnection;
    std::unique_ptr<CMVeskServices> m_services;
    TWSlaveIdRecord_s m_slaveId;

    mutable std::mutex m_listLock;
    std::vector<CDeviceParameterUnit_s> m_parameterUnits;
    std::vector<CSensor_s> m_sensors;
    std::vector<CSensorPortParameter_s> m_sensorPortParameters;

    std::atomic<bool> m_connected{false};
    std::atomic<bool> m_polling{false};
    // Of the last failed firmware update (UpdateFirmware, on the upload's worker).
    std::atomic<bool> m_firmwareRunsAsConnected{true};

    mutable std::mutex m_facadeLock; // the snapshot, the failure count, the unfinished set-up, the
                                     // sensors left in calibration mode
    HeartbeatSnapshot_s m_lastReading;
    uint16_t m_failureCount = 0;
    struct UnfinishedLogSetup_s
    {
        uint16_t deviceType = 0;
        uint32_t serialNumber = 0;
        CLogConfigurationData_s input;
    };
    std::optional<UnfinishedLogSetup_s> m_unfinishedLogSetup;
    struct CalibrationLeftOnInstrument_s
    {
        uint16_t deviceType = 0;
        uint32_t serialNumber = 0;
        std::vector<uint16_t> portsInCalibrationMode;
        std::optional<uint16_t> cacheTimeoutMs;
        std::optional<uint16_t> eosMs;
    };
    std::vector<CalibrationLeftOnInstrument_s> m_calibrationsLeftOn;
    // Takes the connected instrument's sensors noted as left in calibration mode out of it and writes
    // back the time-outs noted; what still fails stays noted, and a box says what is left.
    void EndCalibrationModesLeftOn();

    // The box told last that the instrument's site is not added to a damaged site database.
    CWideString m_siteNotAddedTold;

    std::atomic<bool> m_heartbeatRun{false};
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
    bool m_wakePending = false;
    std::thread m_heartbeat;
};
