// Operations on log files on disk, without the services lock and without the instrument: the log's
// GUID, appending, export, the last record time, and the conversion between a log file's
// configuration and the log-setup wizard's record.

#include "services/CMVeskServices.h"

#include "device/Catalogue.h"
#include "foundation/CGuid.h"
#include "foundation/Paths.h"
#include "foundation/ResultCodes.h"
#include "logfile/CTWLogFile.h"
#include "logfile/LogExport.h"
#include "services/ISettings.h"
#include "services/ServiceDates.h"
#include "sitedb/CDataLog.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/WizardLogConversion.h"

using TWSystem::CTWLogFile;

namespace {

// This bit travels twice in CLogType: inside eventCheckBits with the other flags, and on its own
// as eventOption. ReadSampling derives eventOption from it, and WriteSampling lets eventOption
// decide it again.
constexpr uint16_t kEventCompareToLastLogged = EventLogSetting::kCompareToLastLogged;
// This tag says whether the level offset counts at all. GetLogFileSummary looks at the offset tag
// only when this one holds kLevelReferenceByOffset.
constexpr uint16_t kMetaTagLevelReferenceMode = 20;
constexpr uint16_t kMetaTagLevelOffset = 35;
constexpr int16_t kLevelReferenceByOffset = 1;

// Log types with a single interval keep it in element 0. An empty list gives a default-constructed
// setting, so WriteSampling can ask for the first interval before it knows the log type, even when
// no interval was entered.
LogIntervalSetting FirstInterval(const CLogType& sampling)
{
    return sampling.intervals.IsEmpty() ? LogIntervalSetting{} : sampling.intervals[0];
}

// The export sections the user chose; the data always.
uint32_t ExportSections(ISettings* settings)
{
    // Without a settings object the export still works, with the data section alone.
    uint32_t flags = EXPORT_DATA;
    if (!settings) {
        return flags;
    }
    // The getters' results are ignored and only the value decides. It is set to zero before each
    // call, so a getter that fails without writing counts as "not chosen" and cannot inherit the
    // answer to the previous question.
    uint32_t value = 0;
    if (settings->GetShowFileInfo(value), value != 0) {
        flags |= EXPORT_FILE_INFO;
    }
    value = 0;
    if (settings->GetShowDeviceInfo(value), value != 0) {
        flags |= EXPORT_DEVICE_INFO;
    }
    value = 0;
    if (settings->GetShowLogCfg(value), value != 0) {
        flags |= EXPORT_LOG_CONFIG;
    }
    value = 0;
    if (settings->GetShowLogNotes(value), value != 0) {
        flags |= EXPORT_NOTES;
    }
    return flags;
}

// The sampling settings of the configuration's log type into the wizard-side record.
uint32_t ReadSampling(const CTWLogFile& log, CLogType& sampling)
{
    // The list is emptied first, so a failed read or an unknown log type leaves no intervals from
    // an earlier use of the record.
    sampling.intervals.RemoveAll();
    uint32_t result = 0;
    switch (sampling.logType) {
    case 1:
    case 3: {
        LogIntervalSetting linear;
        if ((result = log.GetLinearSettings(linear)) == 0) {
            sampling.intervals.Add(linear);
        }
        break;
    }
    case 2: {
        LinearAverageSetting average;
        if ((result = log.GetLinearAverageSettings(average)) == 0) {
            // The logging interval and duration go into the common interval list, where
            // FirstInterval finds them again. The two averaging numbers have fields of their own,
            // because an interval entry has no place for them.
            sampling.intervals.Add({average.logIntervalMs, average.durationS});
            sampling.linearAverageSampleCount = average.samplesAveraged;
            sampling.linearAverageSecondCount = average.sampleIntervalS;
        }
        break;
    }
    case 4: {
        CDynArray<LogIntervalSetting> steps;
        uint32_t logarithmicSteps = 0;
        if ((result = log.GetSteps(steps, logarithmicSteps)) == 0) {
            sampling.intervals = steps;
            sampling.stepLinearOption = logarithmicSteps;
        }
        break;
    }
    case 5: {
        // This read gives 1 when it succeeds; only a result with the high bit set is a failure.
        LogIntervalSetting logarithmic;
        const uint32_t read = log.GetLogarithmicSettings(logarithmic);
        if (read & 0x80000000u) {
            result = read;
        } else {
            // The 1 is not passed on: result stays 0, because BuildDataLogFromFile gives up on any
            // non-zero result from this function.
            sampling.intervals.Add(logarithmic);
        }
        break;
    }
    case 6: {
        EventLogSetting event;
        if ((result = log.GetEventSettings(event)) == 0) {
            sampling.intervals.Add({event.sampleIntervalMs, event.durationS});
            sampling.eventSensorConnection = event.channelWordA;
            sampling.eventParameterNumber = event.channelWordB;
            sampling.eventCheckBits = event.flags;
            sampling.eventSampleCount = event.samplesPerDefaultLog;
            // The order high, low, change is fixed: WriteSampling takes the thresholds back by
            // index 0, 1 and 2.
            sampling.eventThresholds = {event.highTrigger, event.lowTrigger, event.changeTrigger};
            sampling.eventOption = (event.flags & kEventCompareToLastLogged) ? 1 : 0;
        }
        break;
    }
    // A type without sampling settings here is no error when reading: the result is 0 and the list
    // stays empty. WriteSampling is stricter and refuses such a type.
    default:
        break;
    }
    return result;
}

// The counterpart of ReadSampling: the log type chooses the setter, and its result is returned
// unchanged. Types 1, 2, 3, 5 and 6 use just the first interval, while type 4 hands over the whole
// list. A new log type needs a case in both functions, or it can be read from a file but not
// written to one.
uint32_t WriteSampling(const CLogType& sampling, CTWLogFile& log)
{
    const LogIntervalSetting first = FirstInterval(sampling);
    switch (sampling.logType) {
    case 1:
    case 3:
        return log.SetLinearSettings(first);
    case 2:
        // The braces fill the setting by position, so this order must follow the declaration of
        // LinearAverageSetting. ReadSampling takes the same four values by name.
        return log.SetLinearAverageSettings({sampling.linearAverageSampleCount,
                                             sampling.linearAverageSecondCount, first.intervalMs,
                                             first.durationS});
    case 4:
        return log.SetSteps(sampling.intervals, sampling.stepLinearOption);
    case 5:
        return log.SetLogarithmicSettings(first);
    case 6: {
        EventLogSetting event;
        event.sampleIntervalMs = first.intervalMs;
        event.durationS = first.durationS;
        event.channelWordA = sampling.eventSensorConnection;
        event.channelWordB = sampling.eventParameterNumber;
        // The whole flag word is copied before the compare bit is set from eventOption. In the
        // reverse order the copy would overwrite the user's choice with the bit that came from the
        // file.
        event.flags = sampling.eventCheckBits;
        event.SetCompareToLastLogged(sampling.eventOption != 0);
        event.samplesPerDefaultLog = sampling.eventSampleCount;
        event.highTrigger = sampling.eventThresholds[0];
        event.lowTrigger = sampling.eventThresholds[1];
        event.changeTrigger = sampling.eventThresholds[2];
        return log.SetEventSettings(event);
    }
    default:
        return kInvalidArgument;
    }
}

} // namespace

// Loads just the configuration, which is enough for the GUID. The text is emptied first and filled
// only when the load gives exactly 0, so any other result comes with an empty text.
uint32_t CMVeskServices::GetLogFileHeaderText(const CWideString& path, CWideString& logGuidText)
{
    logGuidText = u"";
    CTWLogFile log;
    uint32_t result = log.Load(path, kLoadConfiguration);
    if (result == 0) {
        logGuidText = CGuid(log.GetLogGuid()).ToString();
    }
    return result;
}

// Both files must exist before the append starts. The result text is emptied up front, so a
// missing file leaves it empty, and exceptions are turned into a result code and do not reach the
// caller.
uint32_t CMVeskServices::AppendLogFiles(const CWideString& target, const CWideString& appended,
                                        CWideString& result)
{
    result = u"";
    try {
        if (!FileExists(target) || !FileExists(appended)) {
            return kServiceNoLogFileFound;
        }
        return CTWLogFile::Append(target, appended, result);
    } catch (...) {
        return kServiceUnknownException;
    }
}

uint32_t CMVeskServices::ExportLogFile(const CWideString& outputPath, const CWideString& logPath)
{
    CTWLogFile log;
    const uint32_t loaded = log.Load(logPath, kLoadFull);
    // Only the high bit means failure. A load result such as 1 lets the export go on and is
    // returned at the end if the export itself gives 0, while a non-zero export result takes
    // precedence.
    if (loaded & 0x80000000u) {
        return loaded;
    }
    const uint32_t exported =
        log.ExportAsText(outputPath, ExportSections(m_settings), kExportWholeLogStart, kExportWholeLogEnd);
    // A log without data exports its sections; the caller still has to hear that there were no rows.
    return exported == 0 ? loaded : exported;
}

// Gives the time of the last record through the log's cursor, without a full load. The caller's
// time is written only on a result of 0, so it keeps its old content on failure. A load result
// without the high bit is replaced by that of the time read.
uint32_t CMVeskServices::GetLogFileLastRecordTime(const CWideString& path, SYSTEMTIME& utc)
{
    CTWLogFile log;
    uint32_t result = log.Load(path, kLoadCursor);
    if (result & 0x80000000u) {
        return result;
    }
    CDeviceTime last;
    result = log.GetLastDataTime(last);
    if (result == 0) {
        utc = last.ToSystemTime();
    }
    return result;
}

// Collects what a list or preview of a log needs: site and log identity, channel headers and the
// data rows, with the level column corrected by the offset from the meta tags. Only a load failure
// stops it before the summary is filled.
uint32_t CMVeskServices::GetLogFileSummary(const CWideString& path,
                                           CTarnixLogFileColumnHeaderRecord& channels,
                                           CTarnixLogFileDataRow& rows, LogFileSummary_s& summary)
{
    CTWLogFile log;
    uint32_t result = log.Load(path, kLoadCursor);
    if (result & 0x80000000u) {
        return result;
    }
    float levelOffset = 0.0f;
    LogMetaTag mode, offset;
    // The tests run left to right, so mode is looked at only after it was read, and the offset is
    // fetched only for a log whose mode asks for it. If one of them does not hold, levelOffset
    // stays 0 and the rows are left as stored.
    if (log.GetMetaTagValue(kMetaTagLevelReferenceMode, mode) == 0 &&
        mode.GetValueAsInt16() == kLevelReferenceByOffset &&
        log.GetMetaTagValue(kMetaTagLevelOffset, offset) == 0) {
        levelOffset = offset.GetValueAsFloat();
    }
    LogDataSiteHeader site;
    result = log.GetSiteHeader(site);
    summary.siteName = site.siteName;
    summary.logName = log.GetLogName();
    summary.creationTime = log.GetCreateDateTime().ToSystemTime();
    summary.deviceSerialNumber = site.deviceSerialNumber;
    summary.deviceTypeId = site.deviceTypeId;
    summary.logType = log.GetLogType();

    int levelColumn = -1;
    for (uint16_t k = 0; k < log.GetChannelCount(); ++k) {
        LogChannelHeader header;
        if ((result = log.GetChannelHeader(k, header)) != 0) {
            break;
        }
        if (IsLevelParameter(header.parameterId)) {
            // With several level channels the last one wins, and only that column is corrected.
            levelColumn = k;
        }
        channels.Add(header);
    }
    // The rows need their column count before the first one is added, so this comes after the
    // channel loop. The headers were appended to channels, and its full count becomes the width.
    rows.RemoveAll(static_cast<uint32_t>(channels.GetCount()));
    rows.Reserve(log.GetDataRowCount());
    for (uint32_t k = 0; k < log.GetDataRowCount(); ++k) {
        TWSystem::CTWLogFileDataRow row;
        if ((result = log.GetDataRow(k, row)) != 0) {
            // An unreadable row is left out and the loop goes on, so there can be fewer rows than
            // GetDataRowCount says.
            continue;
        }
        LogDataValue cell;
        // The row's GetValue is tested the other way round from the log's reads: non-zero lets the
        // cell be used. With an offset of 2.5, a stored level of 10.0 becomes 12.5 in the row
        // handed out, and the file is not touched.
        if (levelColumn >= 0 && levelOffset != 0.0f && row.GetValue(levelColumn, cell) != 0) {
            cell.value += levelOffset;
            row.SetValue(levelColumn, cell);
        }
        rows.AddRow(row);
    }
    return result;
}

// No time is searched for: the method compares the file's site name with the given one, ignoring
// case, and gives the time of the last row. The caller gets that time whether or not the name
// matches.
uint32_t CMVeskServices::FindLogFileRecordByTime(const CWideString& path, const CWideString& siteName,
                                                 bool& match, COleDateTime& lastRowTime)
{
    CTWLogFile log;
    uint32_t result = log.Load(path, kLoadCursor);
    if (result & 0x80000000u) {
        return result;
    }
    LogDataSiteHeader site;
    result = log.GetSiteHeader(site);
    CDeviceTime last;
    const uint32_t rowCount = log.GetDataRowCount();
    // The count is unsigned, so with no rows rowCount - 1 would wrap to 4294967295. An empty log
    // skips the read and leaves the time as constructed.
    if (rowCount > 0) {
        log.GetDataRowTime(rowCount - 1, last);
    }
    if (siteName.CompareNoCase(site.siteName) == 0) {
        // match is only ever set to true here. The caller must pass it as false for the answer to
        // mean anything.
        match = true;
    }
    lastRowTime = COleDateTime(last.ToSystemTime());
    return result;
}

uint32_t CMVeskServices::GetLogFileDataInfo(const CWideString& path, LogDataSiteHeader& header)
{
    CTWLogFile log;
    uint32_t result = log.Load(path, kLoadCursor);
    if (result & 0x80000000u) {
        return result;
    }
    if ((result = log.GetSiteHeader(header)) != 0) {
        return result;
    }
    // Some headers carry no site name, so the log is asked for it separately. The GUID that comes
    // with it is dropped, and if this finds nothing either, the name stays empty and the result is
    // still 0.
    if (header.siteName.IsEmpty()) {
        CWideString guid;
        log.GetSiteName(header.siteName, guid);
    }
    return 0;
}

// Turns a log file into the wizard's record in two stages: the file fills a device-style
// configuration, and FillWizardDataFromDeviceLogConfig converts that. BuildLogFileFromDataLog goes
// the opposite way, so a setting added to one needs its counterpart in the other.
uint32_t CMVeskServices::BuildDataLogFromFile(CLogConfigurationData_s& record, const CWideString& path)
{
    try {
        CTWLogFile log;
        uint32_t result = log.Load(path, kLoadFull);
        if (result & 0x80000000u) {
            return result;
        }
        CDataLog dataLog;
        CDataLogConfiguration& config = dataLog.configuration;
        config.logName = log.GetLogName();
        config.logType = static_cast<uint16_t>(log.GetLogType());
        // ReadSampling chooses its read by this field, so it must be set before the call.
        config.sampling.logType = config.logType;
        config.sampling.logTypeVersion = log.GetConfigMode();
        const CDeviceTime start = log.GetStartTime();
        config.sampling.startTime = DeviceTimeToDisplayDate(start);
        config.flags =
            (log.GetWrap() ? kLogFlagWrap : 0u) | (log.GetFlagBit1() ? kLogFlagLevelReference : 0u);
        if ((result = ReadSampling(log, config.sampling)) != 0) {
            return result;
        }
        config.parameters.entries.clear();
        for (const LogChannelRef& channel : log.GetChannels()) {
            // Without an instrument the channel keeps what the file says it logs.
            CSensorPortParameter_s parameter;
            parameter.sensorPort = channel.sensorConnection;
            parameter.parameterNumber = channel.parameterNumber;
            // The result is not tested, so a channel stays in the list even when the look-up
            // fails. The look-up stops at its first failing read, and the names and unit text are
            // then not filled in.
            GetSensorParameterInfo(channel.sensorConnection, channel.parameterNumber, parameter);
            config.parameters.entries.push_back(parameter);
        }
        config.parameters.parameterCount = static_cast<uint16_t>(config.parameters.entries.size());
        config.metaTags = log.GetMetaTags();
        return FillWizardDataFromDeviceLogConfig(config, record);
    } catch (...) {
        // The high bit is set, so callers that test only for that bit also see this as a failure.
        return 0x8000FFFF;
    }
}

// Each step runs only while result is 0, so the first failure is the one returned and no file is
// saved after it. The log type goes in first, followed by the general settings, the sampling, the
// channels and the meta tags.
uint32_t CMVeskServices::BuildLogFileFromDataLog(const CLogConfigurationData_s& record,
                                                 const CWideString& path)
{
    CDataLogConfiguration config;
    BuildDeviceLogConfig(config, record);
    CTWLogFile log;
    uint32_t result = log.SetLogType(config.logType, config.sampling.logTypeVersion);
    if (result == 0) {
        result = log.SetLogName(config.logName);
    }
    CDeviceTime start;
    if (result == 0) {
        // A start date that cannot be expressed in device time ends the build here, before any
        // file is written.
        if (!DisplayDateToDeviceTime(config.sampling.startTime, start)) {
            return kInvalidArgument;
        }
        result = log.SetStartTime(start);
    }
    // Wrapping is set for log types 1 and 2 only. For the others the flag in the configuration is
    // passed over without an error.
    if (result == 0 && (config.logType == 1 || config.logType == 2)) {
        result = log.SetWrap((config.flags & kLogFlagWrap) != 0);
    }
    if (result == 0) {
        result = log.SetFlagBit1((config.flags & kLogFlagLevelReference) != 0);
    }
    if (result == 0) {
        result = WriteSampling(config.sampling, log);
    }
    if (result != 0) {
        return result;
    }
    for (const CSensorPortParameter_s& p : config.parameters.entries) {
        // 0xFFFF in either number marks an entry without a usable channel. Such entries are
        // skipped and the rest are still added.
        if (p.sensorPort != 0xFFFF && p.parameterNumber != 0xFFFF) {
            log.AddChannel(p.sensorPort, p.parameterNumber);
        }
    }
    log.MergeMetaTags(config.metaTags);
    // A set-up has neither notes nor data yet: a configuration-only file.
    return log.SaveAs(path, false, false);
}
