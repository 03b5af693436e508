/*
 * Holds the settings of one new log, edits its parameter and step lists, and stores or loads them
 * as a wizard record. The lists own their records, so copying the object clones each one.
 * Serialize runs the common fields first and then SerializeLogTypeSettings, which picks the fields
 * by logType; the type must therefore be known before that last part. Store and load share one
 * field order throughout. The level getters all rest on FindLevelParameter and so describe the
 * same record. Device and creator details, the log type version and the supported file types are
 * not part of the stored record.
 */
#include "sitedb/CLogConfigurationData_s.h"

#include "foundation/ResultCodes.h"
#include "sitedb/CArchive.h"
#include "sitedb/ClassRegistry.h"
#include "sitedb/SupportedFileTypesSource.h"

#include <algorithm>

namespace {

// These numbers are stored as logType and choose the layout of the record's tail, so renumbering
// them would misread existing files.
enum LogTypeId : uint16_t
{
    kLinear = 1,
    kLinearAverage = 2,
    kFastLinear = 3,
    kStepLinear = 4,
    kLogarithmic = 5,
    kEvent = 6,
};

constexpr uint16_t kParameterDepth = 3;
constexpr uint16_t kParameterLevelDepthToWater = 4;
constexpr uint16_t kParameterLevelSurfaceElevation = 5;
constexpr uint16_t kParameterSpecificConductivity = 10;
constexpr uint16_t kParameterTds = 13;

// Four words of two bytes each: connection, parameter number, parameter id and units id.
constexpr std::size_t kStoredParameterBytes = 8;
// Two double words of four bytes each: duration and interval.
constexpr std::size_t kStoredStepBytes = 8;
// Comes back as -1 when LoadTime reads it as a signed value.
constexpr uint32_t kNoTimeField = 0xFFFFFFFF;

// FindLevelParameter relies on this test, so a further id here also changes which record the level
// getters and SetLevelParameterId pick.
bool IsLevelParameterId(uint16_t id)
{
    return id == kParameterDepth || id == kParameterLevelDepthToWater ||
           id == kParameterLevelSurfaceElevation;
}

// Clones each record, so the two lists never share one. It appends; a caller that wants to replace
// the target clears it first.
template <class T>
void AppendCopies(const std::vector<std::unique_ptr<T>>& from, std::vector<std::unique_ptr<T>>& to)
{
    for (const auto& item : from) {
        to.push_back(std::make_unique<T>(*item));
    }
}

// Day, month, year, hour, minute, second; all -1 for a time that is not valid.
void StoreTime(CArchive& archive, const COleDateTime& time)
{
    // One test covers all six fields, so a time is stored either whole or as six -1 values, never
    // as a mixture. A negative year counts as not valid.
    const bool valid = time.IsValid() && time.GetYear() >= 0;
    for (int field : {time.GetDay(), time.GetMonth(), time.GetYear(), time.GetHour(), time.GetMinute(),
                      time.GetSecond()}) {
        archive.WriteDWord(valid ? static_cast<uint32_t>(field) : kNoTimeField);
    }
}

COleDateTime LoadTime(CArchive& archive)
{
    int32_t fields[6];
    for (int32_t& field : fields) {
        field = archive.ReadLong();
    }
    COleDateTime time;
    // The file has the day first, SetDateTime wants the year first. Stored 5, 3, 2024, 14, 30, 0
    // gives fields[2] = 2024, fields[1] = 3, fields[0] = 5, that is 5 March 2024, 14:30:00.
    time.SetDateTime(fields[2], fields[1], fields[0], fields[3], fields[4], fields[5]);
    return time;
}

// The three parts are stored as entered, without carrying over: 90 minutes stays 0 days, 0 hours,
// 90 minutes.
void SerializeInterval(CArchive& archive, WizardInterval_s& interval)
{
    for (uint32_t* value : {&interval.days, &interval.hours, &interval.minutes}) {
        if (archive.IsStoring()) {
            archive.WriteDWord(*value);
        } else {
            *value = archive.ReadDWord();
        }
    }
}

// One call for both directions keeps the store and load order from drifting apart. The helper must
// match the field's width, or every later field shifts.
void SerializeDWord(CArchive& archive, uint32_t& value)
{
    if (archive.IsStoring()) {
        archive.WriteDWord(value);
    } else {
        value = archive.ReadDWord();
    }
}

void SerializeWord(CArchive& archive, uint16_t& value)
{
    if (archive.IsStoring()) {
        archive.WriteWord(value);
    } else {
        value = archive.ReadWord();
    }
}

void SerializeFloat(CArchive& archive, float& value)
{
    if (archive.IsStoring()) {
        archive.WriteFloat(value);
    } else {
        value = archive.ReadFloat();
    }
}

} // namespace

CLogConfigurationData_s::CLogConfigurationData_s() : creationTime(COleDateTime::GetCurrentTime()) {}

// Members start from their defaults and are then assigned, so the copy has the current record
// version and an empty list of supported file types.
CLogConfigurationData_s::CLogConfigurationData_s(const CLogConfigurationData_s& other) : CObject(other)
{
    *this = other;
}

CLogConfigurationData_s& CLogConfigurationData_s::operator=(const CLogConfigurationData_s& other)
{
    // Without this test, self-assignment would clear the parameters and steps before copying them.
    if (this == &other) {
        return *this;
    }
    deviceName = other.deviceName;
    deviceSerialNumber = other.deviceSerialNumber;
    deviceTypeId = other.deviceTypeId;
    firmwareRevision = other.firmwareRevision;
    creatorUserName = other.creatorUserName;
    creationTime = other.creationTime;
    logGuid = other.logGuid;
    site = other.site;
    logName = other.logName;
    tdsFactor = other.tdsFactor;
    tdsFactorKnown = other.tdsFactorKnown;
    // AppendCopies adds to what is there, so the old records must go first; the same holds for the
    // steps below.
    parameters.clear();
    AppendCopies(other.parameters, parameters);
    logType = other.logType;
    logTypeVersion = other.logTypeVersion;
    reservedWords = other.reservedWords;
    scheduledStart = other.scheduledStart;
    startTime = other.startTime;
    stopAtTime = other.stopAtTime;
    stopTime = other.stopTime;
    wrap = other.wrap;
    linearInterval = other.linearInterval;
    linearAverageInterval = other.linearAverageInterval;
    averagingMinutes = other.averagingMinutes;
    averagingSeconds = other.averagingSeconds;
    averagingSampleCount = other.averagingSampleCount;
    logarithmicInterval = other.logarithmicInterval;
    fastLinearValue = other.fastLinearValue;
    fastLinearUnit = other.fastLinearUnit;
    steps.clear();
    AppendCopies(other.steps, steps);
    stepLinearOption = other.stepLinearOption;
    eventMonitorInterval = other.eventMonitorInterval;
    eventMonitorSeconds = other.eventMonitorSeconds;
    eventSensorConnection = other.eventSensorConnection;
    eventParameterNumber = other.eventParameterNumber;
    eventSensorId = other.eventSensorId;
    eventSensorSerialNumber = other.eventSensorSerialNumber;
    eventParameterId = other.eventParameterId;
    eventUnitsId = other.eventUnitsId;
    eventChecks = other.eventChecks;
    eventThresholds = other.eventThresholds;
    eventSampleCount = other.eventSampleCount;
    eventOption = other.eventOption;
    levelSetup = other.levelSetup;
    return *this;
}

const CRuntimeClass& CLogConfigurationData_s::GetRuntimeClass() const
{
    return RuntimeClassNamed("CLogConfigurationData_s");
}

// Stores a copy and returns its index in the list.
int CLogConfigurationData_s::AddParameter(const WizardParameter_s& parameter)
{
    parameters.push_back(std::make_unique<WizardParameter_s>(parameter));
    return GetParameterCount() - 1;
}

// Null for an index outside the list. The record stays owned by the list, and the pointer holds
// until that record is removed or the list is cleared.
WizardParameter_s* CLogConfigurationData_s::GetParameterAt(int index)
{
    return index >= 0 && index < GetParameterCount() ? parameters[index].get() : nullptr;
}

void CLogConfigurationData_s::RemoveParameterAt(int index)
{
    if (index >= 0 && index < GetParameterCount()) {
        // Later records move down by one, so indexes kept by a caller must be adjusted.
        parameters.erase(parameters.begin() + index);
    }
}

// Adds to the existing parameters instead of replacing them. The argument must not be this
// object's own list, which would grow while it is being walked.
void CLogConfigurationData_s::CopyParameters(const std::vector<std::unique_ptr<WizardParameter_s>>& other)
{
    AppendCopies(other, parameters);
}

// Matches by parameter number alone, whatever the sensor connection; SetLevelParameterId is the
// narrower form.
void CLogConfigurationData_s::SetParameterIdForKey(uint16_t parameterNumber, uint16_t parameterId)
{
    for (auto& parameter : parameters) {
        if (parameter->parameterNumber == parameterNumber) {
            parameter->parameterId = parameterId;
        }
    }
}

uint16_t CLogConfigurationData_s::GetParameterIdForKey(uint16_t parameterNumber) const
{
    uint16_t id = 0;
    // Runs to the end without an early exit, so with duplicates the last record wins.
    for (const auto& parameter : parameters) {
        if (parameter->parameterNumber == parameterNumber) {
            id = parameter->parameterId;
        }
    }
    return id;
}

bool CLogConfigurationData_s::HasParameterWithId(std::initializer_list<uint16_t> ids) const
{
    for (const auto& parameter : parameters) {
        if (std::find(ids.begin(), ids.end(), parameter->parameterId) != ids.end()) {
            return true;
        }
    }
    return false;
}

bool CLogConfigurationData_s::HasLevelParameter() const
{
    return FindLevelParameter() != nullptr;
}

bool CLogConfigurationData_s::HasLevelReferenceParameter() const
{
    return HasParameterWithId({kParameterLevelDepthToWater, kParameterLevelSurfaceElevation});
}

bool CLogConfigurationData_s::HasTdsParameter() const
{
    return HasParameterWithId({kParameterTds});
}

bool CLogConfigurationData_s::HasSpecificConductivityParameter() const
{
    return HasParameterWithId({kParameterSpecificConductivity});
}

// The first match in list order decides, so the order in which parameters were added matters when
// several level parameters are present.
const WizardParameter_s* CLogConfigurationData_s::FindLevelParameter() const
{
    for (const auto& parameter : parameters) {
        if (IsLevelParameterId(parameter->parameterId)) {
            return parameter.get();
        }
    }
    return nullptr;
}

// A result of 0 can also come from a record whose units id is 0; HasLevelParameter tells the two
// apart.
uint16_t CLogConfigurationData_s::GetLevelParameterUnit() const
{
    const WizardParameter_s* parameter = FindLevelParameter();
    return parameter ? parameter->unitsId : 0;
}

uint16_t CLogConfigurationData_s::GetLevelParameterSensor() const
{
    const WizardParameter_s* parameter = FindLevelParameter();
    return parameter ? parameter->parameterNumber : 0;
}

uint16_t CLogConfigurationData_s::GetLevelParameterConnection() const
{
    const WizardParameter_s* parameter = FindLevelParameter();
    return parameter ? parameter->sensorConnection : 0;
}

uint16_t CLogConfigurationData_s::GetLevelParameterId() const
{
    const WizardParameter_s* parameter = FindLevelParameter();
    return parameter ? parameter->parameterId : 0;
}

void CLogConfigurationData_s::SetLevelParameterId(uint16_t parameterId)
{
    const WizardParameter_s* level = FindLevelParameter();
    if (!level) {
        return;
    }
    // The pair of connection and number identifies the channel. With records (connection 1, number
    // 2, id 3) and (connection 2, number 2, id 3), setting id 5 changes the first and leaves the
    // second at 3.
    const uint16_t connection = level->sensorConnection;
    const uint16_t number = level->parameterNumber;
    for (auto& parameter : parameters) {
        if (parameter->sensorConnection == connection && parameter->parameterNumber == number) {
            // An id other than 3, 4 or 5 makes the record stop counting as a level parameter, so
            // later level lookups pass over it.
            parameter->parameterId = parameterId;
        }
    }
}

// Stores a copy and returns its index.
int CLogConfigurationData_s::AddStep(const LogIntervalSetting& step)
{
    steps.push_back(std::make_unique<LogIntervalSetting>(step));
    return GetStepCount() - 1;
}

LogIntervalSetting* CLogConfigurationData_s::GetStepAt(int index)
{
    return index >= 0 && index < GetStepCount() ? steps[index].get() : nullptr;
}

uint32_t CLogConfigurationData_s::RemoveStepAt(int index)
{
    // Reports a bad index to the caller, whereas RemoveParameterAt ignores it silently.
    if (index < 0 || index >= GetStepCount()) {
        return kInvalidArgument;
    }
    steps.erase(steps.begin() + index);
    return kResultOk;
}

// Appends like CopyParameters; call RemoveAllSteps first to replace the list.
void CLogConfigurationData_s::CopySteps(const std::vector<std::unique_ptr<LogIntervalSetting>>& other)
{
    AppendCopies(other, steps);
}

void CLogConfigurationData_s::SetStartTime(const COleDateTime& time)
{
    // The seconds are dropped, not rounded: 10:15:42 becomes 10:15:00.
    startTime.SetDateTime(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
                          0);
}

void CLogConfigurationData_s::SetStopTime(const COleDateTime& time)
{
    stopTime.SetDateTime(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(), 0);
}

void CLogConfigurationData_s::GetSupportedFileTypes(CDynArray<SupportedFileType_s>& out)
{
    if (supportedFileTypes.IsEmpty()) {
        if (ISupportedFileTypesSource* source = GetSupportedFileTypesSource()) {
            // Read into a local list, so a failed read leaves the member empty and the next call
            // tries again.
            CDynArray<SupportedFileType_s> read;
            if (source->ReadSupportedFileTypes(read)) {
                supportedFileTypes = read;
            }
        }
    }
    out = supportedFileTypes;
}

void CLogConfigurationData_s::SetLogType(uint16_t type)
{
    logType = type;
    CDynArray<SupportedFileType_s> fileTypes;
    // May trigger the first read of the list through the installed source.
    GetSupportedFileTypes(fileTypes);
    for (const SupportedFileType_s& fileType : fileTypes) {
        if (fileType.logType == type) {
            // The first entry of this type decides. When none matches, logTypeVersion keeps its
            // former value.
            logTypeVersion = fileType.version;
            return;
        }
    }
}

void CLogConfigurationData_s::Serialize(CArchive& archive)
{
    // Precedes the version number in the file, so on loading levelSetup has already been replaced
    // when an unknown version is refused below.
    levelSetup.Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteDWord(kVersion);
        site.Serialize(archive);
        archive.WriteString(logGuid);
        archive.WriteString(logName);
        archive.WriteDWord(static_cast<uint32_t>(parameters.size()));
        for (const auto& parameter : parameters) {
            for (uint16_t value : {parameter->sensorConnection, parameter->parameterNumber,
                                   parameter->parameterId, parameter->unitsId}) {
                archive.WriteWord(value);
            }
        }
        archive.WriteWord(logType);
    } else {
        version = archive.ReadDWord();
        if (version != kVersion) {
            throw CArchiveException(CArchiveException::Cause::BadSchema,
                                    "wizard record of an unknown version");
        }
        site.Serialize(archive);
        logGuid = archive.ReadString();
        logName = archive.ReadString();
        const uint32_t count = archive.ReadDWord();
        // The count comes from the file, so it is limited before anything is created from it.
        if (count > CArchive::kMaxCollectionCount) {
            throw CArchiveException(CArchiveException::Cause::BoundExceeded,
                                    "parameter count above its limit");
        }
        // Checks that the bytes are there before the loop starts: a count of 100 needs 800.
        archive.Require(static_cast<std::size_t>(count) * kStoredParameterBytes, "parameter list");
        // Cleared after both checks, so a refused count leaves the previous parameters in place.
        parameters.clear();
        for (uint32_t i = 0; i < count; ++i) {
            // The sensor id is not in the file and stays 0 in a loaded record.
            auto parameter = std::make_unique<WizardParameter_s>();
            for (uint16_t* value : {&parameter->sensorConnection, &parameter->parameterNumber,
                                    &parameter->parameterId, &parameter->unitsId}) {
                *value = archive.ReadWord();
            }
            parameters.push_back(std::move(parameter));
        }
        // Must be set before SerializeLogTypeSettings runs, which switches on it.
        logType = archive.ReadWord();
    }
    for (uint16_t& word : reservedWords) {
        SerializeWord(archive, word);
    }
    SerializeDWord(archive, scheduledStart);
    // Times use separate store and load functions, hence the split; both halves keep the order
    // start time, stop flag, stop time.
    if (archive.IsStoring()) {
        StoreTime(archive, startTime);
        archive.WriteDWord(stopAtTime);
        StoreTime(archive, stopTime);
    } else {
        startTime = LoadTime(archive);
        stopAtTime = archive.ReadDWord();
        stopTime = LoadTime(archive);
    }
    SerializeDWord(archive, wrap);
    SerializeFloat(archive, tdsFactor);
    // Comes last because its length depends on the log type.
    SerializeLogTypeSettings(archive);
}

void CLogConfigurationData_s::SerializeLogTypeSettings(CArchive& archive)
{
    // Just the settings of the current type are stored or loaded; those of the other types keep
    // the values they had in memory.
    switch (logType) {
    case kLinear:
        SerializeInterval(archive, linearInterval);
        break;
    case kLinearAverage:
        SerializeInterval(archive, linearAverageInterval);
        SerializeDWord(archive, averagingMinutes);
        SerializeDWord(archive, averagingSeconds);
        SerializeDWord(archive, averagingSampleCount);
        break;
    case kFastLinear:
        SerializeDWord(archive, fastLinearValue);
        SerializeWord(archive, fastLinearUnit);
        break;
    case kStepLinear:
        // stepLinearOption is not stored.
        if (archive.IsStoring()) {
            archive.WriteDWord(static_cast<uint32_t>(steps.size()));
            for (const auto& step : steps) {
                archive.WriteDWord(step->durationS);
                archive.WriteDWord(step->intervalMs);
            }
        } else {
            const uint32_t count = archive.ReadDWord();
            if (count > CArchive::kMaxCollectionCount) {
                throw CArchiveException(CArchiveException::Cause::BoundExceeded,
                                        "step count above its limit");
            }
            // Each step takes 8 bytes, so a count of 10 needs 80 before the first is read.
            archive.Require(static_cast<std::size_t>(count) * kStoredStepBytes, "step list");
            for (uint32_t i = 0; i < count; ++i) {
                auto step = std::make_unique<LogIntervalSetting>();
                step->durationS = archive.ReadDWord();
                step->intervalMs = archive.ReadDWord();
                steps.push_back(std::move(step));
            }
        }
        break;
    case kLogarithmic:
        SerializeInterval(archive, logarithmicInterval);
        break;
    case kEvent:
        SerializeInterval(archive, eventMonitorInterval);
        SerializeDWord(archive, eventMonitorSeconds);
        // The file order differs from the declaration order: the sample count comes before the
        // sensor connection, and the parameter id before the sensor id. The sensor serial number
        // and eventOption are not stored.
        SerializeDWord(archive, eventSampleCount);
        SerializeDWord(archive, eventSensorConnection);
        SerializeWord(archive, eventParameterNumber);
        SerializeWord(archive, eventParameterId);
        SerializeWord(archive, eventSensorId);
        SerializeWord(archive, eventUnitsId);
        // All three checks come first, then all three thresholds; they are not stored in pairs.
        for (uint32_t& check : eventChecks) {
            SerializeDWord(archive, check);
        }
        for (float& threshold : eventThresholds) {
            SerializeFloat(archive, threshold);
        }
        break;
    default:
        break; // no settings of an unknown log type are stored
    }
}
