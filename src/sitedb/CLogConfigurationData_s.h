#pragma once
// Everything the log-setup wizard collects for one new log, and the record of one log type in the
// wizard-state file "LgCfgWizard.dat". The stored form begins with the level set-up.

#include "device/CDeviceCache.h"
#include "foundation/CDynArray.h"
#include "foundation/CWideString.h"
#include "logfile/CTWLogFileCfg.h"
#include "sitedb/CLevelConfigurationData_s.h"
#include "sitedb/CLocation.h"
#include "sitedb/CObject.h"
#include "sitedb/COleDateTime.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

// One logged channel of the wizard; the sensor id is not stored.
struct WizardParameter_s
{
    uint16_t sensorConnection = 0;
    uint16_t sensorId = 0;
    uint16_t parameterNumber = 0;
    uint16_t parameterId = 0;
    uint16_t unitsId = 0;

    friend bool operator==(const WizardParameter_s&, const WizardParameter_s&) = default;
};

// An interval as the wizard pages enter it.
struct WizardInterval_s
{
    uint32_t days = 0;
    uint32_t hours = 0;
    uint32_t minutes = 0;

    friend bool operator==(const WizardInterval_s&, const WizardInterval_s&) = default;
};

class CLogConfigurationData_s : public CObject
{
public:
    static constexpr uint32_t kVersion = 1;

    CLogConfigurationData_s();
    CLogConfigurationData_s(const CLogConfigurationData_s& other);
    // Copies everything but the record version and the supported file types.
    CLogConfigurationData_s& operator=(const CLogConfigurationData_s& other);

    const CRuntimeClass& GetRuntimeClass() const override;
    // A stored record of another version than 1 fails the load (nothing after it could be trusted).
    void Serialize(CArchive& archive) override;

    int AddParameter(const WizardParameter_s& parameter);
    int GetParameterCount() const { return static_cast<int>(parameters.size()); }
    WizardParameter_s* GetParameterAt(int index);
    void RemoveParameterAt(int index);
    void RemoveAllParameters() { parameters.clear(); }
    void CopyParameters(const std::vector<std::unique_ptr<WizardParameter_s>>& other);
    // Sets the parameter id of every record of that parameter number.
    void SetParameterIdForKey(uint16_t parameterNumber, uint16_t parameterId);
    // The parameter id of the last record of that parameter number; 0 when none.
    uint16_t GetParameterIdForKey(uint16_t parameterNumber) const;

    bool HasLevelParameter() const;                // parameter id 3, 4 or 5
    bool HasLevelReferenceParameter() const;       // 4 or 5
    bool HasTdsParameter() const;                  // 13
    bool HasSpecificConductivityParameter() const; // 10
    // Units id, parameter number and sensor connection of the first level parameter; 0 when none.
    uint16_t GetLevelParameterUnit() const;
    uint16_t GetLevelParameterSensor() const;
    uint16_t GetLevelParameterConnection() const;
    // The parameter id of the first level parameter (0 when none), and the id given to every record of
    // its sensor connection and parameter number: another sensor's parameter of the same number (a
    // sonde numbers the parameters of each sensor from 1) keeps its own.
    uint16_t GetLevelParameterId() const;
    void SetLevelParameterId(uint16_t parameterId);

    int AddStep(const LogIntervalSetting& step);
    int GetStepCount() const { return static_cast<int>(steps.size()); }
    LogIntervalSetting* GetStepAt(int index);
    // kInvalidArgument, with nothing changed, for an index outside the list.
    uint32_t RemoveStepAt(int index);
    void RemoveAllSteps() { steps.clear(); }
    void CopySteps(const std::vector<std::unique_ptr<LogIntervalSetting>>& other);

    void GetStartTime(COleDateTime& out) const { out = startTime; }
    void GetStopTime(COleDateTime& out) const { out = stopTime; }
    // Year to minute of the argument with the seconds 0; an invalid argument makes the time invalid.
    void SetStartTime(const COleDateTime& time);
    void SetStopTime(const COleDateTime& time);

    // The instrument's supported file types, read once through the installed source when the list
    // is still empty; out is empty when nothing could be read.
    void GetSupportedFileTypes(CDynArray<SupportedFileType_s>& out);
    // Stores the log type and, when the supported file types list it, its version.
    void SetLogType(uint16_t type);

    uint32_t version = kVersion;
    CWideString deviceName = u" ";
    CWideString deviceSerialNumber = u" ";
    uint16_t deviceTypeId = 0;
    uint16_t firmwareRevision = 0;
    CWideString creatorUserName = u" ";
    COleDateTime creationTime;
    CWideString logGuid = u" ";
    CLocation site;
    CWideString logName = u"";
    float tdsFactor = 0.65f;
    // Whether tdsFactor is the instrument's own or one the user entered (not stored): a factor that
    // could not be read from the instrument is not written to it when the log is programmed.
    bool tdsFactorKnown = true;
    std::vector<std::unique_ptr<WizardParameter_s>> parameters;
    uint16_t logType = 1; // 1 linear .. 6 event
    uint16_t logTypeVersion = 1;
    std::array<uint16_t, 3> reservedWords = {0, 0, 0};
    uint32_t scheduledStart = 0;
    COleDateTime startTime;
    uint32_t stopAtTime = 0;
    COleDateTime stopTime;
    uint32_t wrap = 0;
    WizardInterval_s linearInterval = {0, 0, 15};
    WizardInterval_s linearAverageInterval = {0, 0, 1};
    uint32_t averagingMinutes = 0;
    uint32_t averagingSeconds = 1;
    uint32_t averagingSampleCount = 2;
    WizardInterval_s logarithmicInterval = {0, 0, 1};
    uint32_t fastLinearValue = 1;
    uint16_t fastLinearUnit = 2; // 1 seconds, 2 milliseconds
    std::vector<std::unique_ptr<LogIntervalSetting>> steps;
    uint32_t stepLinearOption = 0;
    WizardInterval_s eventMonitorInterval = {0, 0, 1};
    uint32_t eventMonitorSeconds = 0;
    uint32_t eventSensorConnection = 0;
    uint16_t eventParameterNumber = 0;
    uint16_t eventSensorId = 0;
    uint32_t eventSensorSerialNumber = 0;
    uint16_t eventParameterId = 0;
    uint16_t eventUnitsId = 0;
    std::array<uint32_t, 3> eventChecks = {0, 0, 0};
    std::array<float, 3> eventThresholds = {0.0f, 0.0f, 0.0f};
    uint32_t eventSampleCount = 60;
    uint32_t eventOption = 0;
    CLevelConfigurationData_s levelSetup;
    CDynArray<SupportedFileType_s> supportedFileTypes;

private:
    bool HasParameterWithId(std::initializer_list<uint16_t> ids) const;
    const WizardParameter_s* FindLevelParameter() const;
    void SerializeLogTypeSettings(CArchive& archive);
};
