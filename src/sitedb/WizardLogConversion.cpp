/*
 * Converts a log setup between the form the wizard edits and the configuration a device takes.
 * BuildDeviceLogConfig writes the sampling settings, the channel list and, for level logs, meta
 * tags; FillWizardDataFromDeviceLogConfig restores the sampling settings and then takes the
 * channels and site details from the meta tags. The two switches on the log type mirror each
 * other, so a field added to one usually needs its counterpart in the other. Tags are applied in
 * their stored order, and some depend on earlier ones: the channel count must precede the channel
 * tags, and the reference mode the reference value.
 */
#include "sitedb/WizardLogConversion.h"

#include "foundation/CVariant.h"
#include "foundation/CalendarTime.h"
#include "foundation/ResultCodes.h"
#include "logfile/LogMetaTag.h"
#include "sitedb/CDataLogConfiguration.h"
#include "sitedb/CLogConfigurationData_s.h"
#include "sitedb/COleDateTime.h"
#include "sitedb/UnitsAndTimes.h"

#include <cmath>
#include <functional>
#include <string_view>

namespace {

constexpr uint32_t kMsPerSecond = 1000;

// Days, hours and minutes are folded into seconds before scaling: 1 day, 2 hours and 30 minutes
// give 95400 s, so 95400000 ms. A 32-bit count of milliseconds holds a little under 50 days.
uint32_t IntervalMs(const WizardInterval_s& interval, uint32_t seconds = 0)
{
    return (((interval.days * 24 + interval.hours) * 60 + interval.minutes) * 60 + seconds) * kMsPerSecond;
}

// Stands for "no scheduled start" in a device configuration: BuildDeviceLogConfig writes it and
// FillWizardDataFromDeviceLogConfig compares against it. Being a display time, it shifts with the
// time zone and the IgnoreDST setting.
COleDateTime EpochDisplayTime()
{
    return COleDateTime(GetEpochDisplayTime());
}

// Whole seconds from start to stop, rounded; a stop before the start means no duration.
uint32_t DurationSeconds(const COleDateTime& start, const COleDateTime& stop)
{
    // Dates count in days, and most whole seconds have no exact binary fraction of a day. Without
    // rounding, a span of 10 s could come out just below 10 and be cut to 9.
    const double seconds = std::round((stop.GetDate() - start.GetDate()) * kSecondsPerDay);
    return seconds > 0.0 ? static_cast<uint32_t>(seconds) : 0;
}

COleDateTime AddSeconds(const COleDateTime& time, uint32_t seconds)
{
    // The status is carried over, so an invalid start does not turn into a valid stop.
    return COleDateTime(time.GetDate() + static_cast<double>(seconds) / kSecondsPerDay, time.GetStatus());
}

// The inverse of IntervalMs, cutting off the part below a second: 95405250 ms split into 1 day, 2
// hours, 30 minutes and 5 seconds, and the 250 ms are lost.
struct IntervalParts
{
    uint32_t days;
    uint32_t hours;
    uint32_t minutes;
    uint32_t seconds;

    explicit IntervalParts(uint32_t ms)
        : days(ms / 86400000), hours((ms / kMsPerSecond % kSecondsPerDay) / 3600), minutes((ms / kMsPerSecond % 3600) / 60),
          seconds(ms / kMsPerSecond % 60)
    {
    }
    // Drops the seconds; the event log, whose interval has them, reads them from the parts
    // separately.
    WizardInterval_s AsWizardInterval() const { return {days, hours, minutes}; }
};

// The cast brings back values above 32767 that the signed getter shows as negative: -25536 becomes
// 40000.
uint16_t Word(const LogMetaTag& tag)
{
    return static_cast<uint16_t>(tag.GetValueAsInt16());
}

CWideString Text(const LogMetaTag& tag)
{
    const char16_t* text = tag.GetValueBlob();
    return text ? CWideString(text) : CWideString();
}

using TagAction = std::function<void(const LogMetaTag&, CLogConfigurationData_s&, int& channelCount)>;

// The count passed to apply belongs to ReadLogMetaTagsIntoWizardData. It lets the
// "LogChannelCount" reader tell ApplyChannelTag how many channel names to try from then on.
struct TagReader
{
    std::u16string_view name;
    TagAction apply;
};

// In the order the names are tried; a name matches exactly, case included.
const std::vector<TagReader>& TagReaders()
{
    using W = CLogConfigurationData_s;
    // Built at the first call and kept for the life of the program, so the readers must hold no
    // state of a single conversion.
    static const std::vector<TagReader> readers = {
        {u"DeviceName", [](const LogMetaTag& t, W& w, int&) { w.deviceName = Text(t); }},
        {u"DeviceSerialNum",
         [](const LogMetaTag& t, W& w, int&) { w.deviceSerialNumber = CWideString(u"%u", t.GetValueAsUInt32()); }},
        {u"DeviceTypeId", [](const LogMetaTag& t, W& w, int&) { w.deviceTypeId = Word(t); }},
        {u"FirmwareRev", [](const LogMetaTag& t, W& w, int&) { w.firmwareRevision = Word(t); }},
        {u"SiteName", [](const LogMetaTag& t, W& w, int&) { w.site.name = Text(t); }},
        {u"CreatorUserName", [](const LogMetaTag& t, W& w, int&) { w.creatorUserName = Text(t); }},
        {u"CreateDateTime",
         [](const LogMetaTag& t, W& w, int&) { w.creationTime = COleDateTime(t.GetValueAsSystemTime()); }},
        {u"LogGUID", [](const LogMetaTag& t, W& w, int&) { w.logGuid = Text(t); }},
        {u"EventSensorId", [](const LogMetaTag& t, W& w, int&) { w.eventSensorId = Word(t); }},
        {u"EventParameterId", [](const LogMetaTag& t, W& w, int&) { w.eventParameterId = Word(t); }},
        {u"EventUnitsId", [](const LogMetaTag& t, W& w, int&) { w.eventUnitsId = Word(t); }},
        {u"EventSensorSerialNum",
         [](const LogMetaTag& t, W& w, int&) { w.eventSensorSerialNumber = t.GetValueAsUInt32(); }},
        {u"LogChannelCount",
         [](const LogMetaTag& t, W& w, int& channelCount) {
             channelCount = Word(t);
             // Adds default rows now, so that the "CHn" tags that follow have a parameter to fill.
             // The rows are appended, which is why the caller has to empty the list beforehand and
             // check the limit.
             for (int i = 0; i < channelCount; ++i) {
                 w.AddParameter(WizardParameter_s{});
             }
         }},
        {u"LevelMeasurementMode", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.measurementMode = Word(t); }},
        {u"LevelSubCategory", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.levelSubCategory = Word(t); }},
        {u"SpecificGravity", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.specificGravity = t.GetValueAsFloat(); }},
        {u"WaterType", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.waterType = Word(t); }},
        {u"DynamicSpecificGravityFactor",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.dynamicSpecificGravityFactor = t.GetValueAsFloat(); }},
        {u"AdvancedSGDensity",
         [](const LogMetaTag& t, W& w, int&) {
             w.levelSetup.advancedDensity = t.GetValueAsFloat();
             // The density tag itself switches the advanced calculation on; the latitude and
             // elevation tags only fill in values.
             w.levelSetup.advancedSpecificGravityUsed = 1;
         }},
        {u"AdvancedSGLatitude",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.advancedLatitude = t.GetValueAsDouble(); }},
        {u"AdvancedSGElevation",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.advancedElevation = t.GetValueAsDouble(); }},
        {u"AdvancedSGElevationUnitId",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.advancedElevationUnitId = Word(t); }},
        {u"LevelReferenceMode", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.levelReferenceMode = Word(t); }},
        {u"LevelReferenceVal",
         [](const LogMetaTag& t, W& w, int&) {
             // The same tag means an offset in mode 1 and a reference value otherwise. The mode
             // must be known by now, either from the configuration's level reference flag or from
             // an earlier "LevelReferenceMode" tag.
             if (w.levelSetup.levelReferenceMode == 1) {
                 w.levelSetup.levelOffset = t.GetValueAsFloat();
             } else {
                 w.levelSetup.levelReferenceValue = t.GetValueAsFloat();
             }
         }},
        {u"RemindMeLater",
         [](const LogMetaTag& t, W& w, int&) {
             w.levelSetup.remindMeLater = t.GetValueAsUInt32();
             // Clears a reference value read earlier, whatever number this tag holds.
             w.levelSetup.levelReferenceValue = 0.0f;
         }},
        {u"LevelRefDepthOfProbe", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.depthOfProbe = t.GetValueAsFloat(); }},
        {u"LevelRefPressureOffset",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.referencePressureOffset = t.GetValueAsFloat(); }},
        {u"LevelRefPressure", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.referencePressure = t.GetValueAsFloat(); }},
        {u"LevelRefPressureUnitId",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.referencePressureUnitId = Word(t); }},
        {u"LevelRefTemp", [](const LogMetaTag& t, W& w, int&) { w.levelSetup.referenceTemperature = t.GetValueAsFloat(); }},
        {u"LevelRefTempUnitId",
         [](const LogMetaTag& t, W& w, int&) { w.levelSetup.referenceTemperatureUnitId = Word(t); }},
        {u"TDSFactor", [](const LogMetaTag& t, W& w, int&) { w.tdsFactor = t.GetValueAsFloat(); }},
    };
    return readers;
}

using ChannelField = uint16_t WizardParameter_s::*;
// The part of a channel tag's name after the channel number; channel 0 has for example "CH0
// SensorId".
constexpr std::pair<std::u16string_view, ChannelField> kChannelFields[] = {
    {u"SensorConnection", &WizardParameter_s::sensorConnection},
    {u"SensorId", &WizardParameter_s::sensorId},
    {u"ParameterNumber", &WizardParameter_s::parameterNumber},
    {u"ParameterId", &WizardParameter_s::parameterId},
    {u"UnitsId", &WizardParameter_s::unitsId},
};

// Compares the tag with each name that channels 0 to channelCount - 1 can have. With a count of 0
// nothing matches, so channel tags stored ahead of "LogChannelCount" have no effect. True means
// the name was recognized and the tag needs no further reader.
bool ApplyChannelTag(const LogMetaTag& tag, CLogConfigurationData_s& wizard, int channelCount)
{
    for (int channel = 0; channel < channelCount; ++channel) {
        for (const auto& [field, member] : kChannelFields) {
            if (tag.Name() == CWideString(u"CH%d %s", channel, field)) {
                // A recognized tag still counts as handled when the wizard has no such row.
                if (WizardParameter_s* parameter = wizard.GetParameterAt(channel)) {
                    parameter->*member = Word(tag);
                }
                return true;
            }
        }
    }
    return false;
}

} // namespace

CDataLogConfiguration& BuildDeviceLogConfig(CDataLogConfiguration& config, const CLogConfigurationData_s& wizard)
{
    config.logName = wizard.logName;
    // Both flags are cleared first, so a configuration that is reused does not keep them from its
    // earlier content. The other bits stay as they are.
    config.flags = (config.flags & ~(kLogFlagWrap | kLogFlagLevelReference)) | (wizard.wrap ? kLogFlagWrap : 0);
    if (wizard.HasLevelReferenceParameter() && wizard.levelSetup.levelReferenceMode == 1) {
        config.flags |= kLogFlagLevelReference;
    }
    config.logType = wizard.logType;
    CLogType& sampling = config.sampling;
    sampling.logType = wizard.logType;
    sampling.logTypeVersion = wizard.logTypeVersion;
    sampling.startTime = wizard.scheduledStart ? wizard.startTime : EpochDisplayTime();
    // Each case below appends, so intervals left from an earlier build must go first.
    sampling.intervals.RemoveAll();
    // Needs sampling.startTime, which must be set before this. A duration of 0 stands for a log
    // without a stop time, and is also the result when the stop is not after the start.
    const uint32_t duration = wizard.stopAtTime ? DurationSeconds(sampling.startTime, wizard.stopTime) : 0;

    switch (wizard.logType) {
    case 1:
        sampling.intervals.Add({IntervalMs(wizard.linearInterval), duration});
        break;
    case 2:
        sampling.intervals.Add({IntervalMs(wizard.linearAverageInterval), duration});
        sampling.linearAverageSampleCount = static_cast<uint16_t>(wizard.averagingSampleCount);
        // Minutes and seconds travel as one count: 2 min 30 s become 150.
        sampling.linearAverageSecondCount = static_cast<uint16_t>(wizard.averagingMinutes * 60 + wizard.averagingSeconds);
        break;
    case 3: {
        // Unit 1 is seconds and unit 2 milliseconds; any other unit gives an interval of 0.
        const uint32_t ms = wizard.fastLinearUnit == 1   ? wizard.fastLinearValue * kMsPerSecond
                            : wizard.fastLinearUnit == 2 ? wizard.fastLinearValue
                                                         : 0;
        sampling.intervals.Add({ms, duration});
        break;
    }
    case 4:
        sampling.stepLinearOption = wizard.stepLinearOption;
        // Each step brings its own interval and duration, so the duration worked out above is not
        // used for a step log.
        for (const auto& step : wizard.steps) {
            sampling.intervals.Add(*step);
        }
        break;
    case 5:
        sampling.intervals.Add({IntervalMs(wizard.logarithmicInterval), duration});
        break;
    case 6:
        sampling.intervals.Add({IntervalMs(wizard.eventMonitorInterval, wizard.eventMonitorSeconds), duration});
        sampling.eventSampleCount = static_cast<uint16_t>(wizard.eventSampleCount);
        sampling.eventSensorConnection = static_cast<uint16_t>(wizard.eventSensorConnection);
        sampling.eventParameterNumber = wizard.eventParameterNumber;
        // One bit for each check, the first lowest: the first and third checks together give 1 + 4
        // = 5. The reading side shifts the bits back out in the same order.
        sampling.eventCheckBits = static_cast<uint16_t>((wizard.eventChecks[0] ? 1 : 0) | (wizard.eventChecks[1] ? 2 : 0) |
                                                        (wizard.eventChecks[2] ? 4 : 0));
        sampling.eventThresholds = wizard.eventThresholds;
        sampling.eventOption = wizard.eventOption;
        break;
    default:
        // An unknown type leaves the interval list empty, and FillWizardDataFromDeviceLogConfig
        // refuses such a configuration.
        break;
    }

    const int count = wizard.GetParameterCount();
    config.parameters.parameterCount = static_cast<uint16_t>(count);
    // Replaces all old entries with default ones, so members not set in the loop keep no earlier
    // value, and the size agrees with parameterCount.
    config.parameters.entries.assign(static_cast<size_t>(count), CSensorPortParameter_s());
    for (int i = 0; i < count; ++i) {
        const WizardParameter_s& source = *wizard.parameters[static_cast<size_t>(i)];
        CSensorPortParameter_s& entry = config.parameters.entries[static_cast<size_t>(i)];
        entry.sensorPort = source.sensorConnection;
        entry.parameterNumber = source.parameterNumber;
        entry.unitId = source.unitsId;
    }
    // Has no effect on a configuration that already carries meta tags; those are left as they are.
    AddLevelSetupMetaTags(config, wizard);
    return config;
}

// The type and the intervals are checked before the wizard is touched, so a refusal at that point
// leaves it unchanged. A refusal from the meta tags comes later, when the sampling fields are
// already overwritten.
uint32_t FillWizardDataFromDeviceLogConfig(const CDataLogConfiguration& config, CLogConfigurationData_s& wizard)
{
    const CLogType& sampling = config.sampling;
    // Known log types only, and at least one interval (a step log's steps are its intervals).
    if (config.logType < 1 || config.logType > 6 || sampling.intervals.IsEmpty()) {
        return kInvalidArgument;
    }
    wizard.logName = config.logName;
    wizard.wrap = (config.flags & kLogFlagWrap) ? 1 : 0;
    // Must come before the meta tags are read, since the mode decides where "LevelReferenceVal" is
    // stored. Without the flag the wizard's present mode stays.
    if (config.flags & kLogFlagLevelReference) {
        wizard.levelSetup.levelReferenceMode = 1;
    }
    wizard.logType = config.logType;
    wizard.logTypeVersion = sampling.logTypeVersion;
    wizard.startTime = sampling.startTime;
    wizard.scheduledStart = sampling.startTime == EpochDisplayTime() ? 0 : 1;

    // Safe to index because an empty list was refused above.
    const LogIntervalSetting first = sampling.intervals[0];
    wizard.stopAtTime = first.durationS != 0 ? 1 : 0;
    // With a duration of 0 the stop time equals the start and stopAtTime is off.
    wizard.stopTime = AddSeconds(wizard.startTime, first.durationS);
    const IntervalParts parts(first.intervalMs);

    switch (config.logType) {
    case 1:
        wizard.linearInterval = parts.AsWizardInterval();
        break;
    case 2:
        wizard.linearAverageInterval = parts.AsWizardInterval();
        wizard.averagingSampleCount = sampling.linearAverageSampleCount;
        wizard.averagingMinutes = sampling.linearAverageSecondCount / 60;
        wizard.averagingSeconds = sampling.linearAverageSecondCount % 60;
        break;
    case 3:
        // Whole seconds are shown as seconds, the rest as milliseconds: 5000 ms become 5 with unit
        // 1, 1500 ms stay 1500 with unit 2. An interval entered as 2000 ms therefore comes back as
        // 2 s.
        if (first.intervalMs % kMsPerSecond == 0) {
            wizard.fastLinearValue = first.intervalMs / kMsPerSecond;
            wizard.fastLinearUnit = 1;
        } else {
            wizard.fastLinearValue = first.intervalMs;
            wizard.fastLinearUnit = 2;
        }
        break;
    case 4:
        wizard.stepLinearOption = sampling.stepLinearOption;
        for (uint32_t i = 0; i < sampling.intervals.GetCount(); ++i) {
            wizard.AddStep(sampling.intervals[i]);
        }
        break;
    case 5:
        wizard.logarithmicInterval = parts.AsWizardInterval();
        break;
    case 6:
        wizard.eventMonitorInterval = parts.AsWizardInterval();
        wizard.eventMonitorSeconds = parts.seconds;
        wizard.eventSampleCount = sampling.eventSampleCount;
        wizard.eventSensorConnection = sampling.eventSensorConnection;
        wizard.eventParameterNumber = sampling.eventParameterNumber;
        for (int bit = 0; bit < 3; ++bit) {
            wizard.eventChecks[static_cast<size_t>(bit)] = (sampling.eventCheckBits >> bit) & 1;
        }
        wizard.eventThresholds = sampling.eventThresholds;
        wizard.eventOption = sampling.eventOption;
        break;
    default:
        break;
    }
    // The channels are rebuilt from the meta tags, not from config.parameters. The
    // "LogChannelCount" reader appends, so old rows would otherwise stay in front and receive the
    // new channels' values.
    wizard.RemoveAllParameters();
    return ReadLogMetaTagsIntoWizardData(config, wizard);
}

// One pass in stored order, in which a later tag overwrites an earlier one of the same field. Tags
// applied before an early return keep their effect.
uint32_t ReadLogMetaTagsIntoWizardData(const CDataLogConfiguration& config, CLogConfigurationData_s& wizard)
{
    int channelCount = 0;
    for (uint32_t i = 0; i < config.metaTags.GetCount(); ++i) {
        const LogMetaTag& tag = config.metaTags[i];
        // Tried before the named readers, because channel names are built from the count and
        // cannot stand in their fixed table.
        if (ApplyChannelTag(tag, wizard, channelCount)) {
            continue;
        }
        // Checked before the reader adds its rows, counting those already present, so a tag that
        // would exceed the limit adds none.
        if (tag.Name() == u"LogChannelCount" &&
            wizard.GetParameterCount() + Word(tag) > CDataLogConfiguration::kMaxChannels) {
            return kInvalidArgument;
        }
        if (tag.Name() == u"MetaVersion") {
            // An older tag version ends the reading but counts as success; tags stored after this
            // one are ignored.
            if (tag.GetValueAsUInt32() < 2) {
                return 0;
            }
            continue;
        }
        // A name without a reader is passed over, so unknown tags do no harm to the conversion.
        for (const TagReader& reader : TagReaders()) {
            if (tag.Name().View() == reader.name) {
                reader.apply(tag, wizard, channelCount);
                break;
            }
        }
    }
    return 0;
}

uint32_t AddLevelSetupMetaTags(CDataLogConfiguration& config, const CLogConfigurationData_s& wizard)
{
    // Tags are written only into an empty list, so a second call adds no duplicates and existing
    // tags are not mixed with the wizard's values.
    if (!config.metaTags.IsEmpty() || !wizard.HasLevelParameter()) {
        return 0;
    }
    const CLevelConfigurationData_s& level = wizard.levelSetup;
    auto add = [&config](const char16_t* name, MetaTagValueType type, double value) {
        AddTypedMetaTag(config, name, static_cast<int>(type), value);
    };
    add(u"LevelSubCategory", MetaTagValueType::Word, level.levelSubCategory);
    add(u"WaterType", MetaTagValueType::Word, level.waterType);
    // The four advanced values are written together with their marker or not at all.
    if (level.advancedSpecificGravityUsed) {
        add(u"AdvancedSGUsed", MetaTagValueType::Long, 1);
        add(u"AdvancedSGDensity", MetaTagValueType::Float, level.advancedDensity);
        add(u"AdvancedSGLatitude", MetaTagValueType::Double, level.advancedLatitude);
        add(u"AdvancedSGElevation", MetaTagValueType::Double, level.advancedElevation);
        add(u"AdvancedSGElevationUnitId", MetaTagValueType::Word, level.advancedElevationUnitId);
    }
    // A depth (ground or surface water) takes no offset from a reference.
    if (LevelModeHasReference(level.measurementMode) && level.levelReferenceMode == 1 &&
        level.levelOffset != 0.0f) {
        add(u"LevelOffset", MetaTagValueType::Float, level.levelOffset);
    }
    return 0;
}

// All numeric types share one double parameter, which holds every 32-bit integer exactly. Casting
// to an integer type cuts the fraction, so 2.9 as a Word is stored as 2. The text argument counts
// only for the Text type, and number is then ignored.
uint32_t AddTypedMetaTag(CDataLogConfiguration& config, const CWideString& name, int typeCode, double number,
                         const CWideString& text)
{
    CVariant value;
    switch (static_cast<MetaTagValueType>(typeCode)) {
    case MetaTagValueType::Byte:
        value.SetByte(static_cast<uint8_t>(number));
        break;
    case MetaTagValueType::Short:
        value.SetShort(static_cast<int16_t>(number));
        break;
    case MetaTagValueType::Word:
        value.SetWord(static_cast<uint16_t>(number));
        break;
    case MetaTagValueType::Long:
        value.SetLong(static_cast<int32_t>(number));
        break;
    case MetaTagValueType::DWord:
        value.SetDWord(static_cast<uint32_t>(number));
        break;
    case MetaTagValueType::Float:
        value.SetFloat(static_cast<float>(number));
        break;
    case MetaTagValueType::Double:
        value.SetDouble(number);
        break;
    case MetaTagValueType::Text:
        value.SetString(text);
        break;
    case MetaTagValueType::DateTime: {
        SYSTEMTIME time;
        // For a date that cannot be converted, value stays as constructed, and the tag is still
        // added under its name.
        if (COleDateTime(number, COleDateTime::kValid).GetAsSystemTime(time)) {
            value.SetSystemTime(time);
        }
        break;
    }
    // An unknown type code likewise adds a tag whose value was not set; the result is 0 in every
    // case.
    default:
        break;
    }
    config.metaTags.Add(LogMetaTag(name, value));
    return 0;
}
