/*
 * Holds one log configuration in memory and tests sampling values against the log type before it
 * stores them. SetLogType has to come first: SetWrap and the sampling getters and setters refuse a
 * type that does not match, and a type change zeroes the sampling records. Methods that touch the
 * configuration take the recursive m_lock, directly or through the method they call, so one may
 * call another; the private helpers expect it to be held already. Lists, tags and settings leave
 * the object as copies made under that lock. The typed tag accessors search the tag list afresh on
 * each call and convert what they find.
 */
#include "logfile/CTWLogFileCfg.h"

#include "foundation/CGuid.h"
#include "logfile/LogFileResults.h"
#include "logfile/MetaTagIds.h"

#include <algorithm>
#include <limits>

namespace TWSystem {

namespace {

constexpr uint32_t kMinuteMs = 60000;

bool IsWholeMinutes(uint32_t intervalMs)
{
    // The lower bound is there for 0, which would pass the remainder test alone. 60000 and 120000
    // pass; 0, 30000 and 90000 do not.
    return intervalMs >= kMinuteMs && intervalMs % kMinuteMs == 0;
}

// A decimal number as a signed 64-bit conversion reads it: blanks, a sign, digits; saturating.
int64_t TextToInt64(const char16_t* text)
{
    if (!text) {
        return 0;
    }
    // The range from tab to carriage return takes in line feed, vertical tab and form feed as
    // well.
    while (*text == u' ' || (*text >= u'\t' && *text <= u'\r')) {
        ++text;
    }
    bool negative = false;
    if (*text == u'+' || *text == u'-') {
        negative = *text == u'-';
        ++text;
    }
    uint64_t value = 0;
    // The magnitude is collected unsigned because the negative range reaches one further than the
    // positive one: 9223372036854775808 is allowed after a minus sign, 9223372036854775807
    // otherwise.
    const uint64_t limit = negative ? static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1
                                    : static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    for (; *text >= u'0' && *text <= u'9'; ++text) {
        const uint64_t digit = static_cast<uint64_t>(*text - u'0');
        // The test is made before the multiplication, so value * 10 + digit cannot pass the limit.
        // With 922337203685477580 read so far, a next digit 7 gives exactly the positive limit,
        // while 8 exceeds it and saturates. Once at the limit, each further digit leaves the value
        // there.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    // Negating in unsigned arithmetic also covers the most negative number, whose magnitude has no
    // positive int64_t counterpart. Text without digits gives 0.
    return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

} // namespace

CTWLogFileCfg::CTWLogFileCfg() = default;

CTWLogFileCfg::CTWLogFileCfg(const CTWLogFileCfg& other)
{
    // Only the source needs locking, since no other thread can know the object under construction
    // yet.
    std::lock_guard lock(other.m_lock);
    CopyConfigurationFrom(other);
}

CTWLogFileCfg& CTWLogFileCfg::operator=(const CTWLogFileCfg& other)
{
    if (this != &other) {
        // Both locks are taken together by scoped_lock, which avoids a deadlock when two threads
        // assign a pair of objects to each other in opposite directions.
        std::scoped_lock lock(m_lock, other.m_lock);
        CopyConfigurationFrom(other);
    }
    return *this;
}

CTWLogFileCfg::~CTWLogFileCfg()
{
    m_signature = 0;
}

// Callers hold the lock of the source, and in an assignment that of the target too. m_signature
// and m_lock are left out on purpose: they belong to the object, not to the configuration. A new
// configuration member must be added here and in ClearConfiguration, or copies and cleared objects
// keep a stale value.
void CTWLogFileCfg::CopyConfigurationFrom(const CTWLogFileCfg& other)
{
    m_loaded = other.m_loaded;
    m_name = other.m_name;
    m_logGuid = other.m_logGuid;
    m_logType = other.m_logType;
    m_formatVersion = other.m_formatVersion;
    m_notesSize = other.m_notesSize;
    m_optionFlags = other.m_optionFlags;
    m_configMode = other.m_configMode;
    m_startTime = other.m_startTime;
    m_channels = other.m_channels;
    m_metaTags = other.m_metaTags;
    m_linear = other.m_linear;
    m_linearAverage = other.m_linearAverage;
    m_steps = other.m_steps;
    m_logarithmicSteps = other.m_logarithmicSteps;
    m_logarithmic = other.m_logarithmic;
    m_event = other.m_event;
}

// Resets the records of all log types, not just the current one, so nothing from an earlier type
// comes back when the type is changed again. The caller holds the lock.
void CTWLogFileCfg::ZeroSamplingSettings()
{
    m_linear = {};
    m_linearAverage = {};
    m_steps.RemoveAll();
    m_logarithmicSteps = 0;
    m_logarithmic = {};
    m_event = {};
}

// The result differs from a newly built object in the notes size, which is 0 here and
// kDefaultNotesSize there. With the type back at kLogTypeNone, the sampling setters refuse
// everything until SetLogType is called. The caller holds the lock.
void CTWLogFileCfg::ClearConfiguration()
{
    m_loaded = 0;
    m_name.SetEmpty();
    m_logGuid = GUID{};
    m_logType = kLogTypeNone;
    m_formatVersion = 1;
    m_notesSize = 0;
    m_optionFlags = 0;
    m_configMode = 0;
    m_startTime = CDeviceTime();
    m_channels.RemoveAll();
    m_metaTags.RemoveAll();
    ZeroSamplingSettings();
}

void CTWLogFileCfg::Clear()
{
    std::lock_guard lock(m_lock);
    ClearConfiguration();
}

bool CTWLogFileCfg::IsValid() const
{
    return m_signature == kSignature;
}

bool CTWLogFileCfg::IsLoaded() const
{
    std::lock_guard lock(m_lock);
    return m_loaded != 0;
}

CWideString CTWLogFileCfg::GetLogName() const
{
    std::lock_guard lock(m_lock);
    return m_name;
}

uint32_t CTWLogFileCfg::SetLogName(const CWideString& name)
{
    std::lock_guard lock(m_lock);
    // The limit is the width of the name field in the configuration block, kMaxLogNameLength
    // units. A refused name leaves the old one in place.
    if (name.IsNull() || name.GetLength() > static_cast<int>(kMaxLogNameLength)) {
        return kLogInvalidName;
    }
    m_name = name;
    return kResultOk;
}

uint32_t CTWLogFileCfg::GetLogType() const
{
    std::lock_guard lock(m_lock);
    return m_logType;
}

uint32_t CTWLogFileCfg::SetLogType(uint32_t type, uint16_t configMode)
{
    std::lock_guard lock(m_lock);
    // The range test relies on the type codes being consecutive, from kLogTypeLinear (1) to
    // kLogTypeEvent (6). It runs before anything is reset, so a refused type keeps the present
    // settings.
    if (type < kLogTypeLinear || type > kLogTypeEvent) {
        return kLogInvalidType;
    }
    // Only the sampling settings belong to the type; name, channels, tags and data stay.
    ZeroSamplingSettings();
    m_logType = type;
    m_configMode = configMode;
    return kResultOk;
}

uint16_t CTWLogFileCfg::GetConfigMode() const
{
    std::lock_guard lock(m_lock);
    return m_configMode;
}

uint16_t CTWLogFileCfg::GetFormatVersion() const
{
    std::lock_guard lock(m_lock);
    return m_formatVersion;
}

void CTWLogFileCfg::SetFormatVersion(uint16_t version)
{
    std::lock_guard lock(m_lock);
    m_formatVersion = version;
}

uint16_t CTWLogFileCfg::GetNotesSize() const
{
    std::lock_guard lock(m_lock);
    return m_notesSize;
}

uint32_t CTWLogFileCfg::SetNotesSize(uint16_t size)
{
    std::lock_guard lock(m_lock);
    m_notesSize = size;
    return kResultOk;
}

uint16_t CTWLogFileCfg::GetOptionFlags() const
{
    std::lock_guard lock(m_lock);
    return m_optionFlags;
}

bool CTWLogFileCfg::GetWrap() const
{
    std::lock_guard lock(m_lock);
    return (m_optionFlags & kOptionWrap) != 0;
}

uint32_t CTWLogFileCfg::SetWrap(bool on)
{
    std::lock_guard lock(m_lock);
    // The type is tested only at the time of the call, and clearing the flag is refused for other
    // types just as setting it is.
    if (m_logType != kLogTypeLinear && m_logType != kLogTypeLinearAverage) {
        return kLogWrapNotSupported;
    }
    // The operators widen to int, hence the cast back. Only the wrap bit changes: 0x0003 becomes
    // 0x0002 when it is switched off.
    m_optionFlags = static_cast<uint16_t>(on ? m_optionFlags | kOptionWrap : m_optionFlags & ~kOptionWrap);
    return kResultOk;
}

bool CTWLogFileCfg::GetFlagBit1() const
{
    std::lock_guard lock(m_lock);
    return (m_optionFlags & kOptionFirstValueToOffset) != 0;
}

uint32_t CTWLogFileCfg::SetFlagBit1(bool on)
{
    std::lock_guard lock(m_lock);
    m_optionFlags = static_cast<uint16_t>(on ? m_optionFlags | kOptionFirstValueToOffset
                                             : m_optionFlags & ~kOptionFirstValueToOffset);
    return kResultOk;
}

CDeviceTime CTWLogFileCfg::GetStartTime() const
{
    std::lock_guard lock(m_lock);
    return m_startTime;
}

uint32_t CTWLogFileCfg::SetStartTime(const CDeviceTime& time)
{
    std::lock_guard lock(m_lock);
    m_startTime = time;
    return kResultOk;
}

bool CTWLogFileCfg::HasScheduledStart() const
{
    std::lock_guard lock(m_lock);
    // The very first instant of 1970 stands for "no scheduled start". One millisecond later
    // already counts as a schedule.
    const SYSTEMTIME start = m_startTime.ToSystemTime();
    return !(start.wYear == 1970 && start.wMonth == 1 && start.wDay == 1 && start.wHour == 0 &&
             start.wMinute == 0 && start.wSecond == 0 && start.wMilliseconds == 0);
}

uint32_t CTWLogFileCfg::GetDuration() const
{
    std::lock_guard lock(m_lock);
    switch (m_logType) {
    case kLogTypeLinear:
    case kLogTypeFastLinear:
        return m_linear.durationS;
    case kLogTypeLinearAverage:
        return m_linearAverage.durationS;
    case kLogTypeLogarithmic:
        return m_logarithmic.durationS;
    case kLogTypeEvent:
        return m_event.durationS;
    case kLogTypeStepLinear: {
        // The emptiness test has to come first, because the index of the last step does not exist
        // in an empty list. Only the last step decides whether the log is open-ended: 60, 120, 0
        // gives 0, while 60, 0, 300 gives 360.
        if (m_steps.IsEmpty() || m_steps[m_steps.GetCount() - 1].durationS == 0) {
            return 0;
        }
        uint64_t sum = 0;
        for (const LogIntervalSetting& step : m_steps) {
            sum += step.durationS;
        }
        // The sum is built in 64 bits and capped, so several very long steps give the largest
        // 32-bit value instead of wrapping round to a short duration.
        return static_cast<uint32_t>(std::min<uint64_t>(sum, std::numeric_limits<uint32_t>::max()));
    }
    default:
        return 0;
    }
}

bool CTWLogFileCfg::HasDuration() const
{
    return GetDuration() != 0;
}

CDeviceTime CTWLogFileCfg::GetStopTime() const
{
    std::lock_guard lock(m_lock);
    // GetDuration takes m_lock a second time, which works because the mutex is recursive. The
    // widening comes before the multiplication: 30 days are 2592000 s, or 2592000000 ms, too much
    // for a signed 32-bit number. An open-ended log yields its start time here, so HasDuration has
    // to be asked first to tell the two apart.
    return m_startTime.AddMilliseconds(static_cast<int64_t>(GetDuration()) * 1000);
}

uint32_t CTWLogFileCfg::GetLinearSettings(LogIntervalSetting& settings) const
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeLinear && m_logType != kLogTypeFastLinear) {
        return kLogInvalidType;
    }
    settings = m_linear;
    return kResultOk;
}

uint32_t CTWLogFileCfg::SetLinearSettings(const LogIntervalSetting& settings)
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeLinear && m_logType != kLogTypeFastLinear) {
        return kLogInvalidType;
    }
    // A linear log needs whole minutes, a fast linear log an interval of at most one minute. 60000
    // suits both; 5000 suits only the fast type and 120000 only the linear one.
    const bool fits =
        m_logType == kLogTypeLinear ? IsWholeMinutes(settings.intervalMs) : settings.intervalMs <= kMinuteMs;
    if (!fits) {
        return kLogInvalidInterval;
    }
    m_linear = settings;
    return kResultOk;
}

uint32_t CTWLogFileCfg::GetLinearAverageSettings(LinearAverageSetting& settings) const
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeLinearAverage) {
        return kLogInvalidType;
    }
    settings = m_linearAverage;
    return kResultOk;
}

uint32_t CTWLogFileCfg::SetLinearAverageSettings(const LinearAverageSetting& settings)
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeLinearAverage) {
        return kLogInvalidType;
    }
    if (!IsWholeMinutes(settings.logIntervalMs)) {
        return kLogInvalidInterval;
    }
    // The upper limit depends on the configuration mode given to SetLogType, so the mode must be
    // set before the averaging settings: 100 samples pass in extended mode and fail in standard
    // mode.
    const uint16_t maxSamples = m_configMode == kConfigModeExtended ? 600 : 20;
    if (settings.samplesAveraged < 2 || settings.samplesAveraged > maxSamples) {
        return kLogBadAverageCount;
    }
    if (settings.sampleIntervalS < 1 || settings.sampleIntervalS > 360) {
        return kLogBadSampleInterval;
    }
    // Reached only when all checks have passed; a refused record leaves the earlier settings
    // whole.
    m_linearAverage = settings;
    return kResultOk;
}

uint32_t CTWLogFileCfg::GetSteps(CDynArray<LogIntervalSetting>& steps, uint32_t& logarithmicSteps) const
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeStepLinear) {
        return kLogInvalidType;
    }
    steps = m_steps;
    logarithmicSteps = m_logarithmicSteps;
    return kResultOk;
}

uint32_t CTWLogFileCfg::SetSteps(const CDynArray<LogIntervalSetting>& steps, uint32_t logarithmicSteps)
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeStepLinear) {
        return kLogInvalidType;
    }
    // Copying the list can allocate memory, so it runs inside the guard, which turns an exception
    // into a result code. The step count is not tested here; BuildCfgBlockLocked refuses more than
    // kMaxLogSteps.
    return GuardLogOperation([&] {
        m_steps = steps;
        m_logarithmicSteps = logarithmicSteps;
        return kResultOk;
    });
}

uint32_t CTWLogFileCfg::GetLogarithmicSettings(LogIntervalSetting& settings) const
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeLogarithmic) {
        return kLogInvalidType;
    }
    settings = m_logarithmic;
    return 1;
}

uint32_t CTWLogFileCfg::SetLogarithmicSettings(const LogIntervalSetting& settings)
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeLogarithmic) {
        return kLogInvalidType;
    }
    if (!IsWholeMinutes(settings.intervalMs)) {
        return kLogInvalidInterval;
    }
    m_logarithmic = settings;
    return kResultOk;
}

uint32_t CTWLogFileCfg::GetEventSettings(EventLogSetting& settings) const
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeEvent) {
        return kLogInvalidType;
    }
    settings = m_event;
    return kResultOk;
}

uint32_t CTWLogFileCfg::SetEventSettings(const EventLogSetting& settings)
{
    std::lock_guard lock(m_lock);
    if (m_logType != kLogTypeEvent) {
        return kLogInvalidType;
    }
    // Whole seconds only: 1000 and 2000 pass, 1500 does not, and 0 falls to the lower bound.
    if (settings.sampleIntervalMs < 1000 || settings.sampleIntervalMs % 1000 != 0) {
        return kLogBadSampleInterval;
    }
    if (settings.samplesPerDefaultLog < 2) {
        return kLogBadEventSampleCount;
    }
    m_event = settings;
    return kResultOk;
}

CDynArray<LogChannelRef> CTWLogFileCfg::GetChannels() const
{
    std::lock_guard lock(m_lock);
    return m_channels;
}

uint32_t CTWLogFileCfg::AddChannel(uint16_t sensorConnection, uint16_t parameterNumber)
{
    std::lock_guard lock(m_lock);
    const LogChannelRef channel{sensorConnection, parameterNumber};
    // The short circuit makes Add run only when the pair is new. Adding a known pair is therefore
    // a success that changes nothing, and a negative index from Add means that it failed.
    if (std::find(m_channels.begin(), m_channels.end(), channel) == m_channels.end() &&
        m_channels.Add(channel) < 0) {
        return kOutOfMemory;
    }
    return kResultOk;
}

CDynArray<LogMetaTag> CTWLogFileCfg::GetMetaTags() const
{
    std::lock_guard lock(m_lock);
    return m_metaTags;
}

// The pointer leads into m_metaTags, so it may be used only while the lock is held and the list is
// unchanged. Of several tags with the same id, the first is returned. Names outside the id table
// all carry id 0, so a search for 0 would hit an arbitrary one of them.
const LogMetaTag* CTWLogFileCfg::FindTagById(uint16_t id) const
{
    for (const LogMetaTag& tag : m_metaTags) {
        if (tag.GetTagId() == id) {
            return &tag;
        }
    }
    return nullptr;
}

// Ignores case and passes over tags with a null name. The pointer has the same limits as the one
// from FindTagById.
const LogMetaTag* CTWLogFileCfg::FindTagByName(const CWideString& name) const
{
    for (const LogMetaTag& tag : m_metaTags) {
        if (!tag.Name().IsNull() && tag.Name().CompareNoCase(name) == 0) {
            return &tag;
        }
    }
    return nullptr;
}

uint32_t CTWLogFileCfg::GetMetaTagByName(const CWideString& name, LogMetaTag& tag) const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* found = FindTagByName(name);
    if (!found) {
        return kLogMetaNotFound;
    }
    // Copied while the lock is still held, because another thread could replace or remove the tag
    // right after.
    tag = *found;
    return kResultOk;
}

uint32_t CTWLogFileCfg::GetMetaTagValue(uint16_t id, LogMetaTag& tag) const
{
    std::lock_guard lock(m_lock);
    if (id == 0) {
        return kLogInvalidMetaType;
    }
    const LogMetaTag* found = FindTagById(id);
    if (!found) {
        return kLogMetaNotFound;
    }
    tag = *found;
    return kResultOk;
}

uint32_t CTWLogFileCfg::SetMetaTagValue(uint16_t id, const CVariant& value)
{
    // No lock is taken here; AddOrReplaceMetaTag does that.
    return AddOrReplaceMetaTag(LogMetaTag(id, value));
}

uint32_t CTWLogFileCfg::SetMetaTag(uint16_t id, CVariant value)
{
    return AddOrReplaceMetaTag(LogMetaTag(id, std::move(value)));
}

// The caller holds the lock and supplies the exception guard. Keeping this step separate lets
// MergeMetaTags and SetNewLogGuid make it part of a larger locked operation.
uint32_t CTWLogFileCfg::AddOrReplaceMetaTagLocked(const LogMetaTag& tag)
{
    // A tag without a name (id 0, a reserved id) cannot be stored or found again.
    if (tag.Name().IsEmpty()) {
        return kLogInvalidMetaType;
    }
    for (LogMetaTag& existing : m_metaTags) {
        if (existing.Name().CompareNoCase(tag.Name()) == 0) {
            // The whole tag is exchanged in its place, so the order of the list, and with it the
            // order in the block, stays the same.
            existing = tag;
            return kResultOk;
        }
    }
    return m_metaTags.Add(tag) < 0 ? kOutOfMemory : kResultOk;
}

uint32_t CTWLogFileCfg::AddOrReplaceMetaTag(const LogMetaTag& tag)
{
    std::lock_guard lock(m_lock);
    return GuardLogOperation([&] { return AddOrReplaceMetaTagLocked(tag); });
}

uint32_t CTWLogFileCfg::MergeMetaTags(const CDynArray<LogMetaTag>& tags)
{
    std::lock_guard lock(m_lock);
    return GuardLogOperation([&] {
        // One lock covers the whole loop, so no other thread sees the list between two tags. When
        // two incoming tags share a name, the later one replaces the earlier.
        for (const LogMetaTag& tag : tags) {
            if (LogFailed(AddOrReplaceMetaTagLocked(tag))) {
                break;
            }
        }
        return kResultOk;
    });
}

uint32_t CTWLogFileCfg::RemoveMetaTag(uint16_t id)
{
    std::lock_guard lock(m_lock);
    // Id 0 stands for every name outside the table; it never removes one of them by chance.
    if (id == 0) {
        return kResultOk;
    }
    for (uint32_t i = 0; i < m_metaTags.GetCount(); ++i) {
        if (m_metaTags[i].GetTagId() == id) {
            m_metaTags.RemoveAt(i);
            // Stops at once, since the removal shifts the later tags down and only the first match
            // is meant to go. An id that is not present also counts as success.
            break;
        }
    }
    return kResultOk;
}

uint32_t CTWLogFileCfg::GetMetaVersion() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagMetaVersion);
    return tag ? tag->GetValueAsUInt32() : 0;
}

CWideString CTWLogFileCfg::GetMetaSiteName() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagSiteName);
    return tag ? tag->GetValueAsText() : CWideString(u"");
}

GUID CTWLogFileCfg::GetSiteGuid() const
{
    std::lock_guard lock(m_lock);
    // Zeroed first, so a missing tag gives the all-zero GUID. The tag may hold the GUID as text or
    // in binary form, and each has its own conversion.
    GUID guid{};
    if (const LogMetaTag* tag = FindTagById(kMetaTagSiteGuid)) {
        if (tag->Value().GetType() == CVariant::kTypeString) {
            CGuid::Parse(tag->GetValueBlob(), guid);
        } else {
            tag->Value().GetGuid(guid);
        }
    }
    return guid;
}

CWideString CTWLogFileCfg::GetDeviceName() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagDeviceName);
    return tag ? tag->GetValueAsText() : CWideString(u"");
}

CWideString CTWLogFileCfg::GetCreatorUserName() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagCreatorUserName);
    return tag ? tag->GetValueAsText() : CWideString(u"");
}

uint32_t CTWLogFileCfg::GetDeviceSerialNumber() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagDeviceSerialNum);
    if (!tag) {
        return 0;
    }
    if (tag->Value().GetType() == CVariant::kTypeString) {
        // Text is converted in 64 bits so that a number too large for the result can be
        // recognised. "4294967296" gives 0xFFFFFFFF instead of wrapping to 0, while a negative
        // text keeps its low 32 bits, so "-1" gives 0xFFFFFFFF too.
        const int64_t number = TextToInt64(tag->GetValueBlob());
        return number >= (int64_t{1} << 32) ? 0xFFFFFFFFu : static_cast<uint32_t>(number);
    }
    return tag->GetValueAsUInt32();
}

uint16_t CTWLogFileCfg::GetFirmwareRev() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagFirmwareRev);
    // The value is read as signed and returned unsigned with the same bits: -2 comes out as 65534.
    return tag ? static_cast<uint16_t>(tag->GetValueAsInt16()) : 0;
}

uint16_t CTWLogFileCfg::GetBootCodeRev() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagBootCodeRev);
    return tag ? static_cast<uint16_t>(tag->GetValueAsInt16()) : 0;
}

uint16_t CTWLogFileCfg::GetDeviceTypeId() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagDeviceTypeId);
    if (!tag) {
        // Falls back to the tag name when no tag maps to the id; the name comparison ignores case.
        tag = FindTagByName(CWideString(u"DeviceType"));
    }
    return tag ? static_cast<uint16_t>(tag->GetValueAsInt16()) : 0;
}

GUID CTWLogFileCfg::GetLogGuid() const
{
    std::lock_guard lock(m_lock);
    // The tag takes precedence over m_logGuid, which counts only when there is no such tag. A tag
    // that does not hold text gives the all-zero GUID, not the field.
    const LogMetaTag* tag = FindTagById(kMetaTagLogGuid);
    if (!tag) {
        return m_logGuid;
    }
    GUID guid{};
    if (tag->Value().GetType() == CVariant::kTypeString) {
        CGuid::Parse(tag->GetValueBlob(), guid);
    }
    return guid;
}

CDeviceTime CTWLogFileCfg::GetCreateDateTime() const
{
    std::lock_guard lock(m_lock);
    const LogMetaTag* tag = FindTagById(kMetaTagCreateDateTime);
    // The type is tested before the conversion, so a date stored in any other form, text included,
    // gives a default CDeviceTime.
    if (!tag || tag->Value().GetType() != CVariant::kTypeSystemTime) {
        return CDeviceTime();
    }
    return CDeviceTime(tag->GetValueAsSystemTime());
}

uint32_t CTWLogFileCfg::SetNewLogGuid(const GUID& guid)
{
    std::lock_guard lock(m_lock);
    // The GUID is kept twice: version 2 of the block has a field for it, version 1 carries it only
    // as a tag, and GetLogGuid prefers the tag. Changing just one of them would let the two
    // disagree.
    m_logGuid = guid;
    return GuardLogOperation([&] {
        return AddOrReplaceMetaTagLocked(LogMetaTag(kMetaTagLogGuid, CVariant(CGuid(guid).ToString())));
    });
}

} // namespace TWSystem
