// The device-properties and log-configuration blocks of a log export.

#include "logfile/LogExport.h"

#include "logfile/LogTextIds.h"
#include "device/DeviceTextIds.h"
#include "device/Catalogue.h"
#include "device/DeviceModels.h"
#include "device/DeviceRecords.h"
#include "foundation/CalendarTime.h"
#include "foundation/DisplayTime.h"
#include "foundation/SystemSettings.h"
#include "foundation/TextTables.h"
#include "logfile/CTWLogFile.h"
#include "logfile/CTWUserNotes.h"
#include "logfile/ExportLayout.h"
#include "logfile/LogFileResults.h"

#include <cfloat>
#include <vector>

namespace {

using TWSystem::CTWLogFile;

// Meta tag ids read here.
enum MetaTagId : uint16_t
{
    // The numbers are the keys by which the log's meta tags are looked up, so changing one makes
    // the export read another tag.
    kTagDeviceName = 3,
    kTagDeviceSerialNum = 5,
    kTagDeviceTypeId = 6,
    kTagFirmwareRev = 7,
    kTagHardwareRev = 8,
    kTagSiteName = 9,
    kTagCreatorUserName = 11,
    kTagCreatorComputerName = 12,
    kTagApplicationName = 13,
    kTagApplicationVer = 14,
    kTagCreateDateTime = 15,
    kTagLevelMeasurementMode = 18,
    kTagSpecificGravity = 19,
    kTagLevelReferenceMode = 20,
    kTagRemindMeLater = 21,
    kTagLevelReferenceVal = 22,
    kTagLevelUnitId = 23,
    kTagLevelRefDepthOfProbe = 24,
    kTagLevelRefPressureOffset = 25,
    kTagLevelRefPressure = 26,
    kTagLevelRefPressureUnitId = 27,
    kTagLevelRefTemp = 28,
    kTagLevelRefTempUnitId = 29,
    kTagEventSensorId = 30,
    kTagEventParameterId = 31,
    kTagEventUnitsId = 32,
    kTagLevelOffset = 35,
    kTagLevelRefHeadPressure = 36,
    kTagDynamicSpecificGravityFactor = 37,
    kTagTdsFactor = 38,
    kTagSpecificConductivityMethod = 41,
    kTagSpecCondRefTemp = 42,
    kTagSpecCondAlpha = 43,
    // The first of kSpecCondCoefficientCount consecutive ids: ExportOtherLogSettings reads
    // coefficient i from this id plus i, so coefficient 2 comes from tag 46.
    kTagSpecCondBeta0 = 44,
    kTagPumpTestName = 247,
    kTagPryvelName = 249,
    kTagPumpWell = 250,
    kTagLogSetupTimeZone = 252,
    kTagDeviceAddress = 254,
    kTagDeviceCommCfg = 255,
    kTagMemoryUsedPct = 257,
    kTagBatteryUsedPct = 258,
};

// System texts.
enum TextId : uint32_t
{
    // Keys into the text table, read through T. Labels used below but not listed here come from
    // the included headers.
    kTextCreatedBy = 10008,
    kTextComputerName = 10010,
    kTextType = 10022,
    kTextFirmwareVersion = 10025,
    kTextHardwareVersion = 10026,
    kTextEnabled = 10036,
    kTextDisabled = 10037,
    kTextDevice = 10051,
    kTextDeviceProperties = 10052,
    kTextDeviceName = 10053,
    kTextSerialNumber = 10055,
    kTextSite = 10058,
    kTextMeta = 10072,
    kTextLogName = 10074,
    kTextDuration = 10079,
    kTextChannel = 10086,
    kTextParameters = 10090,
    kTextOtherLogSettings = 10096,
    kTextHeadPressure = 10097,
    kTextSampleInterval = 10098,
    kTextLevelReferenceSettings = 10100,
    kTextDepthOfProbe = 10102,
    kTextSecs = 10140,
    kTextLogConfiguration = 10143,
    kTextStep = 10144,
    kTextSteps = 10145,
    kTextMaxInterval = 10146,
    kTextOverwriteWhenFull = 10148,
    kTextNotesSize = 10151,
    kTextScheduledStart = 10154,
    kTextScheduledStop = 10155,
    kTextManualStart = 10156,
    kTextNoStopTime = 10157,
    kTextEventSensor = 10158,
    kTextEventParameter = 10159,
    kTextSampleRate = 10160,
    kTextDefaultLogRate = 10161,
    kTextHighTrigger = 10162,
    kTextLowTrigger = 10163,
    kTextChangeTrigger = 10164,
    kTextLogDataEvery = 10165,
    kTextSamplesAveraged = 10166,
    kTextSpecCondModel = 10168,
    kTextDynamicSgFactor = 10169,
    kTextLevelMeasurementMode = 10170,
    kTextLevelReferenceMode = 10175,
    kTextFirstValueToOffset = 10176,
    kTextPreExistingReference = 10177,
    kTextNewReference = 10178,
    kTextLevelReminder = 10179,
    kTextLevelReferenceValue = 10184,
    kTextLevelReferenceOffset = 10185,
    kTextLevelReferenceHeadPressure = 10186,
    kTextLinear = 10504,
    kTextTrueLogarithmic = 10508,
    kTextPumpTest = 10580,
    kTextVirtualPryvel = 10581,
    kTextPumpWell = 10582,
    // The base of a run of texts: the model number is added to it, so model 2 takes text 10592.
    kTextFirstSpecCondModel = 10590,
    kTextEventDetectionMode = 10595,
    kTextCompareToLastSample = 10596,
    kTextCompareToLastLogged = 10597,
    kTextDeviceAddress = 10598,
    kTextDeviceCommCfg = 10599,
    kTextLogSetupTimeZone = 10600,
};

CWideString T(uint32_t id)
{
    return GetTableText(id);
}

// Typed reads of the log's meta tags, each with its value for an absent tag.
class Tags
{
public:
    explicit Tags(const CTWLogFile& log) : m_log(log) {}

    // For callers that must tell an absent tag from one that holds the default value, such as a
    // stored 0.
    bool Has(uint16_t id) const
    {
        LogMetaTag tag;
        return m_log.GetMetaTagValue(id, tag) == kResultOk;
    }
    bool Get(uint16_t id, LogMetaTag& tag) const { return m_log.GetMetaTagValue(id, tag) == kResultOk; }
    CWideString Text(uint16_t id) const
    {
        LogMetaTag tag;
        return Get(id, tag) ? tag.GetValueAsText() : CWideString();
    }
    // The owned text of a text tag; empty for a tag of another type.
    CWideString Blob(uint16_t id) const
    {
        LogMetaTag tag;
        return Get(id, tag) ? CWideString(tag.GetValueBlob()) : CWideString();
    }
    // FLT_MAX marks an absent tag, since 0 is a possible value. Widening it to double is exact, so
    // callers can compare the result with FLT_MAX directly. Callers that want a plain number for
    // an absent tag pass 0.0 instead.
    double Float(uint16_t id, double absent = FLT_MAX) const
    {
        LogMetaTag tag;
        return Get(id, tag) ? tag.GetValueAsFloat() : absent;
    }
    uint16_t Word(uint16_t id, uint16_t absent = 0) const
    {
        LogMetaTag tag;
        return Get(id, tag) ? tag.Value().GetWord() : absent;
    }
    // The signed value is reinterpreted, not clamped: a stored -1 comes back as 4294967295.
    uint32_t Long(uint16_t id, uint32_t absent = 0) const
    {
        LogMetaTag tag;
        return Get(id, tag) ? static_cast<uint32_t>(tag.Value().GetLong()) : absent;
    }
    // The tag holds a unit id. Without the tag the question mark takes the unit's place, so a
    // value of 1.5 is printed as "1.5 (?)".
    CWideString UnitAbbreviation(uint16_t id) const { return Has(id) ? GetUnitAbbreviation(Word(id)) : u"?"; }

private:
    // A reference, so the log must outlive this object; the functions here create it as a local
    // and drop it when they return.
    const CTWLogFile& m_log;
};

CWideString OrBlank(const CWideString& text)
{
    // A row with no value thus still prints a blank in its value column.
    return text.IsEmpty() ? CWideString(u" ") : text;
}

CWideString LevelReferenceModeText(uint32_t mode)
{
    // Mode 0 and modes above 3 give the unknown text. The two level blocks differ here for a log
    // without the mode tag: the V1 block falls back to 0 and prints unknown, the other falls back
    // to 3 and prints the text for a new reference.
    switch (mode) {
    case 1:
        return T(kTextFirstValueToOffset);
    case 2:
        return T(kTextPreExistingReference);
    case 3:
        return T(kTextNewReference);
    default:
        return T(kTextUnknown);
    }
}

CWideString LogTypeText(uint32_t logType)
{
    // The range is tested on the full 32 bits, before the cast: 65537 would turn into 1 when cut
    // to 16 bits and could pass for a known type.
    return logType >= kLogTypeLinear && logType <= kLogTypeEvent
               ? GetLogTypeNameOrUnknown(static_cast<uint16_t>(logType))
               : T(kTextUnknown);
}

bool IsUnsetTime(const SYSTEMTIME& time)
{
    // Two forms count as unset: a time whose year is 0, whatever its other fields hold, and
    // exactly 1970-01-01 00:00:00.000. One millisecond later is already a date.
    return time.wYear == 0 || (time.wYear == 1970 && time.wMonth == 1 && time.wDay == 1 && time.wHour == 0 &&
                               time.wMinute == 0 && time.wSecond == 0 && time.wMilliseconds == 0);
}

// Serial numbers from 10,000,000 to 19,999,999 carry a leading 1 that is not part of the number.
uint32_t DisplaySerialNumber(uint32_t serial)
{
    // 10012345 becomes 12345, which ExportDeviceProperties then prints as "012345". 9999999 and
    // 20000000 lie just outside the range and stay as they are.
    return serial >= 10000000 && serial <= 19999999 ? serial - 10000000 : serial;
}

// Lists the channels with their parameter numbers, then the meta tags with their value type and
// text. It has no CSV form: both kinds of file get the same padded columns.
void ExportMetaTagDump(ExportFile& file, const CTWLogFile& log)
{
    std::vector<CWideString> lines;
    lines.emplace_back(u"Configuration Meta Tags\n");
    lines.emplace_back(u"     %30s:\n", T(kTextParameters));
    const CDynArray<LogChannelRef> channels = log.GetChannels();
    for (uint32_t k = 0; k < channels.GetCount(); ++k) {
        lines.emplace_back(u"          %30s [%d] - Parameter#: %d\n", T(kTextChannel), static_cast<int>(k),
                           static_cast<int>(channels[k].parameterNumber));
    }
    lines.emplace_back(u"\n");
    lines.emplace_back(u"     %30s:\n", T(kTextMeta));
    for (const LogMetaTag& tag : log.GetMetaTags()) {
        lines.emplace_back(u"     %30s(%d): %s\n", tag.Name(), static_cast<int>(tag.Value().GetType()),
                           tag.GetValueAsText());
    }
    lines.emplace_back(u"\n\n");
    WriteExportLines(file, lines);
}

// Writes a fixed list of rows. An absent tag leaves its value empty and the row is still written
// with a blank, so the block has the same rows for any log.
void ExportDeviceProperties(ExportFile& file, const CTWLogFile& log)
{
    const Tags tags(log);
    CWideString model;
    LogMetaTag typeTag;
    // The name is tried just when the id finds nothing, and whichever lookup succeeds fills
    // typeTag. If both fail, the model stays empty.
    if (tags.Get(kTagDeviceTypeId, typeTag) || log.GetMetaTagByName(u"DeviceType", typeTag) == kResultOk) {
        model = GetDeviceModelName(typeTag.Value().GetWord());
    }
    CWideString serial;
    if (tags.Has(kTagDeviceSerialNum)) {
        // Pads to at least six digits and cuts nothing: 42 becomes "000042", and a number of seven
        // digits is printed whole.
        serial.Format(u"%06u", DisplaySerialNumber(tags.Long(kTagDeviceSerialNum)));
    }
    // Gives an empty text for an absent tag, not "0", so a real zero can be told from a missing
    // value.
    const auto number = [&](uint16_t id) {
        return tags.Has(id) ? CWideString(u"%u", tags.Long(id)) : CWideString();
    };
    const CWideString firmware =
        tags.Has(kTagFirmwareRev) ? FormatVersionText(tags.Word(kTagFirmwareRev)) : u"";
    const CWideString comm =
        tags.Has(kTagDeviceCommCfg) ? FormatCommSettingsText(tags.Word(kTagDeviceCommCfg)) : u"";

    struct Row
    {
        // The id is kept instead of the text because the loop below recognises the two percentage
        // rows by it.
        uint32_t label;
        CWideString value;
    };
    const Row rows[] = {
        {kTextDevice, model},
        {kTextSite, tags.Text(kTagSiteName)},
        {kTextDeviceName, tags.Text(kTagDeviceName)},
        {kTextSerialNumber, serial},
        {kTextFirmwareVersion, firmware},
        {kTextHardwareVersion, number(kTagHardwareRev)},
        {kTextDeviceAddress, number(kTagDeviceAddress)},
        {kTextDeviceCommCfg, comm},
        {kTextUsedMemory, number(kTagMemoryUsedPct)},
        {kTextUsedBattery, number(kTagBatteryUsedPct)},
    };
    const bool csv = file.IsCsv();
    std::vector<CWideString> lines;
    lines.emplace_back(csv ? u"%s\n" : u"%s:\n", T(kTextDeviceProperties));
    for (const Row& row : rows) {
        const bool percent = row.label == kTextUsedMemory || row.label == kTextUsedBattery;
        // The percentage rows start three blanks earlier to make room for "(%)": 2 + 30 + 3
        // columns equal the 5 + 30 of the other rows, so the colons line up. In a CSV file these
        // rows look like the rest.
        const char16_t* format = csv ? u"%s%%,%s\n" : percent ? u"  %30s(%%): %s\n" : u"     %30s: %s\n";
        lines.emplace_back(format, T(row.label), OrBlank(row.value));
    }
    lines.emplace_back(u"\n");
    WriteExportLines(file, lines);
}

// Writes the general set-up rows, then the settings of the log type, and last the level blocks
// that suit the log's meta version.
void ExportLogConfiguration(ExportFile& file, const CTWLogFile& log)
{
    const Tags tags(log);
    const bool csv = file.IsCsv();
    CWideString createDate = T(kTextUnknown);
    LogMetaTag created;
    // A creation date that is present but unset is treated like an absent one, and the row shows
    // the unknown text.
    if (tags.Get(kTagCreateDateTime, created) && !IsUnsetTime(created.GetValueAsSystemTime())) {
        createDate = FormatDisplayDateTime(created.GetValueAsSystemTime(), true);
    }
    CWideString timeZone = tags.Text(kTagLogSetupTimeZone);
    if (timeZone.IsEmpty()) {
        timeZone = T(kTextUnknown);
    }
    CWideString start = T(kTextManualStart);
    CWideString stop = T(kTextNoStopTime);
    // A stop time is worked out just for a scheduled start, as a manual start has no known moment
    // to count from. A manually started log with a duration therefore keeps kTextNoStopTime here,
    // while ExportLogTypeSettings can still show the duration.
    if (log.HasScheduledStart()) {
        start = FormatDisplayDateTime(log.GetStartTime().ToSystemTime(), true);
        if (log.HasDuration()) {
            stop = FormatDisplayDateTime(log.GetStopTime().ToSystemTime(), true);
        }
    }

    // The CSV form begins with a separator, so the first column stays empty and the row sits below
    // its heading: label L and value V give "%,L%,V".
    const char16_t* pair = csv ? u"%%,%s%%,%s\n" : u"     %30s: %s\n";
    std::vector<CWideString> lines;
    lines.emplace_back(u"%s\n", T(kTextLogConfiguration));
    lines.emplace_back(pair, T(kTextLogName), OrBlank(log.GetLogName()));
    lines.emplace_back(pair, T(kTextCreatedBy), OrBlank(tags.Text(kTagCreatorUserName)));
    lines.emplace_back(pair, T(kTextComputerName), OrBlank(tags.Text(kTagCreatorComputerName)));
    lines.emplace_back(pair, T(kTextApplication), OrBlank(tags.Text(kTagApplicationName)));
    lines.emplace_back(pair, T(kTextApplicationVersion), OrBlank(tags.Text(kTagApplicationVer)));
    lines.emplace_back(pair, T(kTextCreateDate), createDate);
    lines.emplace_back(pair, T(kTextLogSetupTimeZone), timeZone);
    lines.emplace_back(csv ? u"%%,%s%%,%u\n" : u"     %30s: %u\n", T(kTextNotesSize),
                       static_cast<uint32_t>(log.GetNotesSize()));
    lines.emplace_back(pair, T(kTextOverwriteWhenFull), T(log.GetWrap() ? kTextEnabled : kTextDisabled));
    lines.emplace_back(pair, T(kTextScheduledStart), start);
    lines.emplace_back(pair, T(kTextScheduledStop), stop);
    // The row depends on the tag being there, not on its content: a tag that is not of text type
    // still gets a row, with an empty value.
    if (tags.Has(kTagPumpTestName)) {
        lines.emplace_back(pair, T(kTextPumpTest), tags.Blob(kTagPumpTestName));
    }
    if (tags.Has(kTagPryvelName)) {
        CWideString name = tags.Blob(kTagPryvelName);
        // An absent tag reads as 0, so the suffix appears just for a stored 1.
        if (tags.Long(kTagPumpWell) == 1) {
            name += u" (";
            name += T(kTextPumpWell);
            name += u")";
        }
        lines.emplace_back(pair, T(kTextVirtualPryvel), name);
    }
    // The collected rows have to be written before the calls below, because those functions write
    // to the file themselves and would otherwise come out ahead of them.
    WriteExportLines(file, lines);
    ExportLogTypeSettings(file, log);
    WriteExportLine(file, std::u16string_view(u"\n"));
    // Below version 2 the level tags are looked up by name and the block of other settings is left
    // out; from version 2 on they are looked up by id.
    if (log.GetMetaVersion() < 2) {
        ExportLevelReferenceV1(file, log);
    } else {
        ExportLevelReference(file, log);
        ExportOtherLogSettings(file, log);
    }
}

} // namespace

uint32_t ExportConfigurationSection(ExportFile& file, const CTWLogFile& log, uint32_t flags)
{
    // Depends on the debug level alone, so with debugging on the dump precedes the blocks even
    // when just one of the two flags is set.
    if (GetDebugLevel() != 0) {
        ExportMetaTagDump(file, log);
    }
    if (flags & EXPORT_DEVICE_INFO) {
        ExportDeviceProperties(file, log);
    }
    if (flags & EXPORT_LOG_CONFIG) {
        ExportLogConfiguration(file, log);
    }
    // Returned even after a failed write, since the blocks above report nothing back; such a
    // failure is kept in the file's own result.
    return kResultOk;
}

// Fills a table of rows by position and writes it at the end. Row 0 is the type and row 1 the
// duration; what the later rows mean depends on the log type.
void ExportLogTypeSettings(ExportFile& file, const CTWLogFile& log)
{
    const Tags tags(log);
    const bool csv = file.IsCsv();
    // Rows by position, as a log type fills them; an empty row writes nothing.
    std::vector<CWideString> lines(100);
    // Positions past the end are ignored, which keeps a long list of steps inside the table.
    const auto set = [&](size_t row, CWideString text) {
        if (row < lines.size()) {
            lines[row] = std::move(text);
        }
    };
    const char16_t* pair = csv ? u"%%,%s%%,%s\n" : u"     %30s: %s\n";
    const char16_t* setting = csv ? u" %%,%s%%,%s\n" : u"     %30s: %s\n";
    const uint32_t logType = log.GetLogType();
    set(0, CWideString(pair, T(kTextType), LogTypeText(logType)));
    // A duration of 0 leaves row 1 empty, so no line is written for it.
    if (const uint32_t duration = log.GetDuration(); duration != 0) {
        set(1, CWideString(setting, T(kTextDuration), FormatElapsedSeconds(duration)));
    }
    switch (logType) {
    case kLogTypeLinear:
    // Both linear types keep their interval in the same setting and share this row.
    case kLogTypeFastLinear: {
        LogIntervalSetting linear;
        log.GetLinearSettings(linear);
        set(2, CWideString(setting, T(kTextInterval), FormatElapsedMilliseconds(linear.intervalMs)));
        break;
    }
    case kLogTypeLinearAverage: {
        LinearAverageSetting average;
        // The two intervals come in different units: the logging interval in milliseconds,
        // formatted as elapsed time, and the sampling interval in seconds, printed as a plain
        // number with its unit.
        log.GetLinearAverageSettings(average);
        set(2, CWideString(setting, T(kTextLogDataEvery), FormatElapsedMilliseconds(average.logIntervalMs)));
        set(3, CWideString(csv ? u" %%,%s%%,%u%%,%s\n" : u"     %30s: %u (%s)\n", T(kTextSampleInterval),
                           static_cast<uint32_t>(average.sampleIntervalS), T(kTextSecs)));
        set(4, CWideString(csv ? u" %%,%s%%,%u\n" : u"     %30s: %u\n", T(kTextSamplesAveraged),
                           static_cast<uint32_t>(average.samplesAveraged)));
        break;
    }
    case kLogTypeStepLinear: {
        CDynArray<LogIntervalSetting> steps;
        uint32_t logarithmic = 0;
        // The number of steps takes row 1, replacing a duration set above, as the steps carry
        // their own durations. Step i then fills rows 2 + 3i to 4 + 3i: the first step rows 2, 3
        // and 4, the second rows 5, 6 and 7. A step of duration 0 is shown with kTextNoStopTime.
        log.GetSteps(steps, logarithmic);
        set(1, CWideString(csv ? u" %s%%,%d (%s)\n" : u"     %30s: %d (%s)\n", T(kTextSteps),
                           static_cast<int>(steps.GetCount()),
                           T(logarithmic ? kTextTrueLogarithmic : kTextLinear)));
        const char16_t* stepFormat = csv ? u" %%,%s%%,%d\n" : u"          %30s: %d\n";
        const char16_t* stepSetting = csv ? u" %%,%s%%,%s\n" : u"                %30s: %s\n";
        for (uint32_t i = 0; i < steps.GetCount(); ++i) {
            const LogIntervalSetting& step = steps[i];
            set(2 + 3 * i, CWideString(stepFormat, T(kTextStep), static_cast<int>(i + 1)));
            set(3 + 3 * i,
                CWideString(stepSetting, T(kTextDuration),
                            step.durationS == 0 ? T(kTextNoStopTime) : FormatElapsedSeconds(step.durationS)));
            set(4 + 3 * i,
                CWideString(stepSetting, T(kTextInterval), FormatElapsedMilliseconds(step.intervalMs)));
        }
        break;
    }
    case kLogTypeLogarithmic: {
        LogIntervalSetting settings;
        log.GetLogarithmicSettings(settings);
        set(2, CWideString(setting, T(kTextMaxInterval), FormatElapsedMilliseconds(settings.intervalMs)));
        break;
    }
    case kLogTypeEvent: {
        // The rows below name the sensor, the parameter and the unit, so one missing tag drops
        // them all and leaves just the type and a duration.
        if (!tags.Has(kTagEventSensorId) || !tags.Has(kTagEventParameterId) || !tags.Has(kTagEventUnitsId)) {
            break;
        }
        EventLogSetting event;
        // The default log rate below is the sample interval times the samples per default log. One
        // factor is widened to 64 bits first: 100000 ms times 60000 samples is 6000000000, more
        // than 32 bits hold.
        log.GetEventSettings(event);
        const CWideString unit = GetUnitAbbreviation(tags.Word(kTagEventUnitsId));
        set(2, CWideString(pair, T(kTextEventSensor), GetSensorTypeShortName(tags.Word(kTagEventSensorId))));
        set(3, CWideString(csv ? u"%%,%s%%,%s (%s)\n" : u"     %30s: %s (%s)\n", T(kTextEventParameter),
                           GetParameterName(tags.Word(kTagEventParameterId)), unit));
        set(4, CWideString(pair, T(kTextSampleRate), FormatElapsedMilliseconds(event.sampleIntervalMs)));
        set(5, CWideString(pair, T(kTextDefaultLogRate),
                           FormatElapsedMilliseconds64(static_cast<uint64_t>(event.sampleIntervalMs) *
                                                       event.samplesPerDefaultLog)));
        // A trigger of 12.5 is printed as "12.500", padded to 15 characters, in a CSV file, and as
        // "12.5" in a text file.
        const char16_t* trigger = csv ? u"%%,%s%%,%15.3f%%,(%s)\n" : u"     %30s: %g (%s)\n";
        if (event.flags & EventLogSetting::kHighTrigger) {
            set(6, CWideString(trigger, T(kTextHighTrigger), static_cast<double>(event.highTrigger), unit));
        }
        if (event.flags & EventLogSetting::kLowTrigger) {
            set(7, CWideString(trigger, T(kTextLowTrigger), static_cast<double>(event.lowTrigger), unit));
        }
        // The detection mode is tied to the change trigger: without that flag rows 8 and 9 both
        // stay empty.
        if (event.flags & EventLogSetting::kChangeTrigger) {
            set(8,
                CWideString(trigger, T(kTextChangeTrigger), static_cast<double>(event.changeTrigger), unit));
            set(9, CWideString(pair, T(kTextEventDetectionMode),
                               T(event.GetCompareToLastLogged() ? kTextCompareToLastLogged
                                                                : kTextCompareToLastSample)));
        }
        break;
    }
    default:
        break;
    }
    WriteExportLines(file, lines);
    WriteExportLine(file, std::u16string_view(u"\n\n"));
}

// The level block of logs with a meta version below 2. Tags are found by name, and an absent mode
// or specific gravity is printed from the default 0, not left out.
void ExportLevelReferenceV1(ExportFile& file, const CTWLogFile& log)
{
    const auto byName = [&](const char16_t* name, LogMetaTag& tag) {
        return log.GetMetaTagByName(CWideString(name), tag) == kResultOk;
    };
    LogMetaTag tag;
    const uint16_t measurementMode = byName(u"LevelMeasurementMode", tag) ? tag.Value().GetWord() : 0;
    const uint16_t referenceMode = byName(u"LevelReferenceMode", tag) ? tag.Value().GetWord() : 0;
    const double specificGravity = byName(u"SpecificGravity", tag) ? tag.GetValueAsFloat() : 0.0;
    bool remind = false;
    // Means that no reference value was found; 0 could not serve, as it may be a real reference.
    double value = FLT_MAX;
    bool haveUnit = false;
    uint16_t unit = 0;
    // The reminder, the value and the unit are looked up just for mode 3, the one mode that prints
    // them.
    if (referenceMode == 3) {
        remind = byName(u"RemindMeLater", tag) && tag.Value().GetWord() != 0;
        if (byName(u"LevelReference", tag)) {
            value = tag.GetValueAsFloat();
        }
        const uint32_t channels = log.GetChannels().GetCount();
        for (uint32_t k = 0; k < channels && !haveUnit; ++k) {
            // Takes the unit of the first channel whose parameter id is 3 and that also has a unit
            // tag; channels are numbered from 0, as in "CH0 ParameterId". The order of the tests
            // matters: the last lookup overwrites tag, so the parameter id has to be compared
            // before it.
            if (byName(CWideString(u"CH%d ParameterId", static_cast<int>(k)).GetBuffer(), tag) &&
                tag.Value().GetWord() == 3 &&
                byName(CWideString(u"CH%d UnitsId", static_cast<int>(k)).GetBuffer(), tag)) {
                unit = tag.Value().GetWord();
                haveUnit = true;
            }
        }
    }

    const bool csv = file.IsCsv();
    std::vector<CWideString> lines;
    lines.emplace_back(u"\n");
    lines.emplace_back(csv ? u"%s\n" : u"%s:\n", T(kTextLevelReferenceSettings));
    lines.emplace_back(csv ? u"%%,%s%%,%s\n" : u"     %30s: %s\n", T(kTextLevelMeasurementMode),
                       GetParameterName(measurementMode));
    lines.emplace_back(csv ? u"%%,%s%%,%g\n" : u"     %30s: %g\n", T(kTextSpecificGravity), specificGravity);
    lines.emplace_back(csv ? u"%%,%s%%,%s\n" : u"     %30s: %s\n", T(kTextLevelReferenceMode),
                       LevelReferenceModeText(referenceMode));
    if (referenceMode == 3) {
        // A pending reminder takes the place of the reference value. Without one, the value is
        // printed just when both it and its unit were found.
        if (remind) {
            lines.emplace_back(csv ? u"%%,%s%%,%s\n" : u"     %30s: %s\n", T(kTextLevelReminder),
                               T(kTextEnabled));
        } else if (value != FLT_MAX && haveUnit) {
            lines.emplace_back(csv ? u"%%,%s%%,%g (%s)\n" : u"     %30s: %g (%s)\n",
                               T(kTextLevelReferenceValue), value, GetUnitAbbreviation(unit));
        }
    }
    lines.emplace_back(u"\n\n");
    WriteExportLines(file, lines);
}

// The level block of logs with meta version 2 or above. Its early returns write nothing at all,
// heading included. Otherwise the tags are read up front and two modes choose the rows:
// measurement mode 3 prints no reference rows, reference mode 1 prints the mode and its offset,
// and higher modes print the reference value.
void ExportLevelReference(ExportFile& file, const CTWLogFile& log)
{
    CDynArray<TWSystem::CTWLogNotesRecord> notes;
    log.GetNotes(notes);
    for (const TWSystem::CTWLogNotesRecord& note : notes) {
        // A level corrected after the log was made makes its set-up values misleading.
        if (note.GetNoteType() == TWSystem::kNoteUser &&
            note.GetUserNoteSubtype() == TWSystem::kUserNotePostLevelCorrection) {
            return;
        }
    }
    const Tags tags(log);
    // A log set up without a level parameter holds no level set-up: no block of defaults for it.
    if (!tags.Has(kTagLevelMeasurementMode)) {
        return;
    }
    const uint16_t measurementMode = tags.Word(kTagLevelMeasurementMode);
    // An absent mode tag counts as 3, so such a log is shown with a new reference.
    const uint32_t referenceMode = tags.Long(kTagLevelReferenceMode, 3);
    const bool remind = tags.Long(kTagRemindMeLater) != 0;
    const double value = tags.Float(kTagLevelReferenceVal);
    const double specificGravity = tags.Float(kTagSpecificGravity);
    // Read from kTagLevelRefPressure. The similarly named kTagLevelRefHeadPressure is a separate
    // tag, which ExportOtherLogSettings prints.
    const double headPressure = tags.Float(kTagLevelRefPressure);
    const double offset = tags.Float(kTagLevelOffset);
    const CWideString levelUnit = tags.UnitAbbreviation(kTagLevelUnitId);
    const CWideString pressureUnit = tags.UnitAbbreviation(kTagLevelRefPressureUnitId);

    const bool csv = file.IsCsv();
    // In this block the CSV labels keep their padding to 30 characters, unlike the CSV labels of
    // the other blocks.
    const char16_t* textLine = csv ? u"%%,%30s:%%,%s\n" : u"     %30s: %s\n";
    const char16_t* valueLine = csv ? u"%%,%30s:%%,%g (%s)\n" : u"     %30s: %g (%s)\n";
    std::vector<CWideString> lines;
    lines.emplace_back(u"%s\n", T(kTextLevelReferenceSettings));
    lines.emplace_back(csv ? u"%%,%30s%%,%s\n" : u"     %30s: %s\n", T(kTextLevelMeasurementMode),
                       GetParameterName(measurementMode));
    if (specificGravity != FLT_MAX) {
        lines.emplace_back(csv ? u"%%,%30s%%,%g\n" : u"     %30s: %g\n", T(kTextSpecificGravity),
                           specificGravity);
    }
    if (measurementMode != 3) {
        if (referenceMode == 1) {
            lines.emplace_back(textLine, T(kTextLevelReferenceMode), LevelReferenceModeText(referenceMode));
            if (offset != FLT_MAX) {
                lines.emplace_back(valueLine, T(kTextLevelReferenceOffset), offset, levelUnit);
            }
        } else if (referenceMode > 1) {
            if (remind) {
                lines.emplace_back(textLine, T(kTextLevelReminder), T(kTextEnabled));
            }
            // In a text file the reminder replaces the mode row; a CSV file gets both. The
            // reference value follows in either case.
            if (!remind || csv) {
                lines.emplace_back(textLine, T(kTextLevelReferenceMode),
                                   LevelReferenceModeText(referenceMode));
            }
            lines.emplace_back(valueLine, T(kTextLevelReferenceValue), value, levelUnit);
            if (headPressure != FLT_MAX) {
                lines.emplace_back(csv ? u"%%,%30s%%,%g (%s)\n" : u"     %30s: %g (%s)\n",
                                   T(kTextLevelReferenceHeadPressure), headPressure, pressureUnit);
            }
        }
    }
    lines.emplace_back(u"\n\n");
    WriteExportLines(file, lines);
}

// Prints settings whose tags are present, then the conductivity model and the two factors. The
// heading is written even when none of them is there.
void ExportOtherLogSettings(ExportFile& file, const CTWLogFile& log)
{
    const Tags tags(log);
    const bool csv = file.IsCsv();
    const CWideString temperatureUnit = tags.UnitAbbreviation(kTagLevelRefTempUnitId);
    const CWideString levelUnit = tags.UnitAbbreviation(kTagLevelUnitId);
    const CWideString pressureUnit = tags.UnitAbbreviation(kTagLevelRefPressureUnitId);

    std::vector<CWideString> lines;
    lines.emplace_back(u"%s\n", T(kTextOtherLogSettings));
    struct Setting
    {
        uint32_t label;
        uint16_t tag;
        // Refers to one of the unit texts above, which live as long as the table; two rows share
        // the pressure unit.
        const CWideString& unit;
    };
    const Setting settings[] = {
        {kTextPressureOffset, kTagLevelRefPressureOffset, pressureUnit},
        {kTextDepthOfProbe, kTagLevelRefDepthOfProbe, levelUnit},
        {kTextHeadPressure, kTagLevelRefHeadPressure, pressureUnit},
        {kTextTemperature, kTagLevelRefTemp, temperatureUnit},
    };
    for (const Setting& setting : settings) {
        if (tags.Has(setting.tag)) {
            // The label width of 35 puts the colon where the other blocks have it with 5 blanks
            // and 30 columns.
            lines.emplace_back(csv ? u"%%,%s:%%,%g (%s)\n" : u"%35s: %g (%s)\n", T(setting.label),
                               tags.Float(setting.tag, 0.0), setting.unit);
        }
    }
    lines.emplace_back(u"\n");

    // The method tag is tested for presence alone; the model itself is worked out below from the
    // coefficients, the reference temperature and the temperature coefficient.
    if (tags.Has(kTagSpecificConductivityMethod) && tags.Has(kTagSpecCondRefTemp) &&
        tags.Has(kTagSpecCondAlpha)) {
        CDynArray<float> coefficients;
        for (uint16_t i = 0; i < kSpecCondCoefficientCount; ++i) {
            // An absent coefficient is added as 0 instead of being skipped, so that each one keeps
            // its position in the array.
            coefficients.Add(
                static_cast<float>(tags.Float(static_cast<uint16_t>(kTagSpecCondBeta0 + i), 0.0)));
        }
        const float referenceTemperature = static_cast<float>(tags.Float(kTagSpecCondRefTemp, 0.0));
        const float temperatureCoefficient = static_cast<float>(tags.Float(kTagSpecCondAlpha, 0.0));
        const int model = ClassifySpecCondCurve(coefficients, referenceTemperature, temperatureCoefficient);
        lines.emplace_back(csv ? u"%%,%s:%%,%s\n" : u"%35s: %s\n", T(kTextSpecCondModel),
                           T(kTextFirstSpecCondModel + static_cast<uint32_t>(model)));
        // The model decides which numbers explain it: 2 and 3 list the coefficients, 1 gives the
        // reference temperature and its coefficient, and other models show just their name.
        if (model == 2 || model == 3) {
            CWideString line(csv ? u"%%,%s:" : u"%35s:", T(kTextCurveCoefficient));
            for (uint32_t i = 0; i < coefficients.GetCount(); ++i) {
                // Adds to one line, so coefficients 1.5 and 0 end a text row with " [0: 1.5] [1:
                // 0]".
                line += CWideString(csv ? u"%%, [%d: %g]%%, " : u" [%d: %g]", static_cast<int>(i),
                                    static_cast<double>(coefficients[i]));
            }
            line += u"\n";
            lines.push_back(line);
        } else if (model == 1) {
            // Set one level deeper than the model row: five more blanks in a text file, one more
            // empty column in a CSV file.
            const char16_t* format = csv ? u"%%,%%,%s:%%,%g\n" : u"     %35s: %g\n";
            lines.emplace_back(format, T(kTextReferenceTemperature),
                               static_cast<double>(referenceTemperature));
            lines.emplace_back(format, T(kTextTemperatureCoefficient),
                               static_cast<double>(temperatureCoefficient));
        }
    }
    // Pairs of tag id and label id, both in 16 bits. The braces make the compiler reject a
    // constant that does not fit.
    const uint16_t factors[][2] = {{kTagDynamicSpecificGravityFactor, kTextDynamicSgFactor},
                                   {kTagTdsFactor, kTextTdsFactor}};
    for (const auto& factor : factors) {
        if (tags.Has(factor[0])) {
            // The blank line belongs to the factor, so an absent factor leaves no gap.
            lines.emplace_back(u"\n");
            lines.emplace_back(csv ? u"%%,%s:%%,%g\n" : u"%35s: %g\n", T(factor[1]),
                               tags.Float(factor[0], 0.0));
        }
    }
    lines.emplace_back(u"\n\n");
    WriteExportLines(file, lines);
}
