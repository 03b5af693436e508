#pragma once
// The configuration of one data log: name, type and sampling settings, scheduled start, logged
// channels, notes size, option flags and meta tags. Its byte form is the configuration block
// (BuildCfgBlock / ParseCfgBlock). Every operation holds the object's recursive lock for its whole
// run; result codes are 0 or a code, and an exception inside gives 0x8000FFFF.

#include "foundation/CByteBuffer.h"
#include "foundation/CDeviceTime.h"
#include "foundation/CDynArray.h"
#include "foundation/CVariant.h"
#include "foundation/CWideString.h"
#include "foundation/SystemTypes.h"
#include "logfile/LogMetaTag.h"

#include <cstdint>
#include <mutex>

// Log types.
inline constexpr uint32_t kLogTypeNone = 0;
inline constexpr uint32_t kLogTypeLinear = 1;
inline constexpr uint32_t kLogTypeLinearAverage = 2;
inline constexpr uint32_t kLogTypeFastLinear = 3;
inline constexpr uint32_t kLogTypeStepLinear = 4;
inline constexpr uint32_t kLogTypeLogarithmic = 5;
inline constexpr uint32_t kLogTypeEvent = 6;

// Configuration modes: 1 standard, 2 extended (600 averaged samples, the logarithmic-steps flag).
inline constexpr uint16_t kConfigModeStandard = 1;
inline constexpr uint16_t kConfigModeExtended = 2;

inline constexpr uint16_t kOptionWrap = 0x0001;
inline constexpr uint16_t kOptionFirstValueToOffset = 0x0002;
inline constexpr uint32_t kMaxLogNameLength = 32;
inline constexpr uint32_t kMaxLogSteps = 15;
inline constexpr uint16_t kDefaultNotesSize = 4096;

struct LogChannelRef
{
    uint16_t sensorConnection = 0;
    uint16_t parameterNumber = 0;

    friend bool operator==(const LogChannelRef&, const LogChannelRef&) = default;
};

// Interval in ms and duration in s (0: no stop): linear and fast-linear settings, one step of a
// step-linear log, and the logarithmic settings (whose interval is the largest one).
struct LogIntervalSetting
{
    uint32_t intervalMs = 0;
    uint32_t durationS = 0;

    friend bool operator==(const LogIntervalSetting&, const LogIntervalSetting&) = default;
};

struct LinearAverageSetting
{
    uint16_t samplesAveraged = 0;
    uint16_t sampleIntervalS = 0;
    uint32_t logIntervalMs = 0;
    uint32_t durationS = 0;

    friend bool operator==(const LinearAverageSetting&, const LinearAverageSetting&) = default;
};

struct EventLogSetting
{
    // Event flags: high, low and change triggers on; the change trigger compares with the last
    // logged value (clear: with the last sample).
    static constexpr uint16_t kHighTrigger = 0x0001;
    static constexpr uint16_t kLowTrigger = 0x0002;
    static constexpr uint16_t kChangeTrigger = 0x0004;
    static constexpr uint16_t kCompareToLastLogged = 0x0008;

    uint16_t channelWordA = 0; // carried unchanged between the set-up and the block
    uint16_t channelWordB = 0;
    uint16_t flags = 0;
    uint16_t samplesPerDefaultLog = 0;
    uint32_t sampleIntervalMs = 0;
    uint32_t durationS = 0;
    float highTrigger = 0;
    float lowTrigger = 0;
    float changeTrigger = 0;

    bool GetCompareToLastLogged() const { return (flags & kCompareToLastLogged) != 0; }
    void SetCompareToLastLogged(bool on)
    {
        flags = static_cast<uint16_t>(on ? flags | kCompareToLastLogged : flags & ~kCompareToLastLogged);
    }

    friend bool operator==(const EventLogSetting&, const EventLogSetting&) = default;
};

namespace TWSystem {

class CTWLogFileCfg
{
public:
    static constexpr uint32_t kSignature = 0x4C464944; // "LFID"

    CTWLogFileCfg();
    CTWLogFileCfg(const CTWLogFileCfg& other);
    // Copies the configuration only, also between derived objects.
    CTWLogFileCfg& operator=(const CTWLogFileCfg& other);
    virtual ~CTWLogFileCfg();

    // Back to the cleared state (notes size 0, format version 1); a derived object drops its data too.
    virtual void Clear();
    virtual bool IsValid() const;

    bool IsLoaded() const;

    // Name, type, version, flags.
    CWideString GetLogName() const;
    // 0x81020070 for a null name or one longer than 32 characters; an empty name is kept (the
    // block builder refuses it).
    uint32_t SetLogName(const CWideString& name);
    uint32_t GetLogType() const;
    // Types 1 to 6 only (else 0x81020071, nothing changed). Stores type and configuration mode and
    // zeroes every sampling-settings record; name, channels, tags and any loaded data stay.
    uint32_t SetLogType(uint32_t type, uint16_t configMode);
    uint16_t GetConfigMode() const;
    uint16_t GetFormatVersion() const;
    void SetFormatVersion(uint16_t version);
    uint16_t GetNotesSize() const;
    uint32_t SetNotesSize(uint16_t size);
    uint16_t GetOptionFlags() const;
    bool GetWrap() const;
    // Linear and linear-average logs only, else 0x8102009A.
    uint32_t SetWrap(bool on);
    bool GetFlagBit1() const;
    uint32_t SetFlagBit1(bool on);

    // Start, duration and stop.
    CDeviceTime GetStartTime() const;
    uint32_t SetStartTime(const CDeviceTime& time);
    bool HasScheduledStart() const;
    // Seconds by log type; a step-linear log whose last step has no duration runs open-ended (0).
    uint32_t GetDuration() const;
    bool HasDuration() const;
    CDeviceTime GetStopTime() const;

    // Sampling settings; getters and setters give 0x81020071 for another log type.
    uint32_t GetLinearSettings(LogIntervalSetting& settings) const;
    uint32_t SetLinearSettings(const LogIntervalSetting& settings);
    uint32_t GetLinearAverageSettings(LinearAverageSetting& settings) const;
    uint32_t SetLinearAverageSettings(const LinearAverageSetting& settings);
    uint32_t GetSteps(CDynArray<LogIntervalSetting>& steps, uint32_t& logarithmicSteps) const;
    uint32_t SetSteps(const CDynArray<LogIntervalSetting>& steps, uint32_t logarithmicSteps);
    // Returns 1 on success.
    uint32_t GetLogarithmicSettings(LogIntervalSetting& settings) const;
    uint32_t SetLogarithmicSettings(const LogIntervalSetting& settings);
    uint32_t GetEventSettings(EventLogSetting& settings) const;
    uint32_t SetEventSettings(const EventLogSetting& settings);

    // Channels.
    CDynArray<LogChannelRef> GetChannels() const;
    // Appends the pair unless it is in the list already.
    uint32_t AddChannel(uint16_t sensorConnection, uint16_t parameterNumber);

    // Meta tags.
    CDynArray<LogMetaTag> GetMetaTags() const;
    uint32_t GetMetaTagByName(const CWideString& name, LogMetaTag& tag) const;
    // 0x81020076 for id 0; 0x8102007B when no tag maps to the id.
    uint32_t GetMetaTagValue(uint16_t id, LogMetaTag& tag) const;
    uint32_t SetMetaTagValue(uint16_t id, const CVariant& value);
    uint32_t SetMetaTag(uint16_t id, CVariant value);
    // Replaces the first tag of the same name (case ignored) or appends.
    uint32_t AddOrReplaceMetaTag(const LogMetaTag& tag);
    uint32_t MergeMetaTags(const CDynArray<LogMetaTag>& tags);
    uint32_t RemoveMetaTag(uint16_t id);

    // Typed tag accessors, each with its default when the tag is absent.
    uint32_t GetMetaVersion() const;
    CWideString GetMetaSiteName() const;
    GUID GetSiteGuid() const;
    CWideString GetDeviceName() const;
    CWideString GetCreatorUserName() const;
    uint32_t GetDeviceSerialNumber() const;
    uint16_t GetFirmwareRev() const;
    uint16_t GetBootCodeRev() const;
    uint16_t GetDeviceTypeId() const;
    GUID GetLogGuid() const;
    CDeviceTime GetCreateDateTime() const;
    // The log GUID field and the "LogGUID" tag (braced text).
    uint32_t SetNewLogGuid(const GUID& guid);

    // The configuration block. Build: 0x81020071 without a log type, 0x810200A0 without channels,
    // 0x81020070 without a name (buffer untouched), 0x8102006D for a type above 6, more than 15
    // steps or a tag value the block cannot hold. Parse: see the .cpp; parses into this object
    // without clearing it first.
    uint32_t BuildCfgBlock(CByteBuffer& buffer) const;
    uint32_t ParseCfgBlock(const CByteBuffer& buffer);

protected:
    std::recursive_mutex& Lock() const { return m_lock; }

private:
    void CopyConfigurationFrom(const CTWLogFileCfg& other);
    void ClearConfiguration();
    void ZeroSamplingSettings();
    const LogMetaTag* FindTagById(uint16_t id) const;
    const LogMetaTag* FindTagByName(const CWideString& name) const;
    uint32_t AddOrReplaceMetaTagLocked(const LogMetaTag& tag);
    uint32_t ParseCfgBlockLocked(const CByteBuffer& buffer);
    uint32_t BuildCfgBlockLocked(CByteBuffer& buffer) const;

    uint32_t m_loaded = 0;
    CWideString m_name;
    GUID m_logGuid;
    uint32_t m_logType = kLogTypeNone;
    uint16_t m_formatVersion = 1;
    uint16_t m_notesSize = kDefaultNotesSize;
    uint16_t m_optionFlags = 0;
    uint16_t m_configMode = 0;
    uint32_t m_signature = kSignature;
    CDeviceTime m_startTime;
    CDynArray<LogChannelRef> m_channels;
    CDynArray<LogMetaTag> m_metaTags;
    LogIntervalSetting m_linear;
    LinearAverageSetting m_linearAverage;
    CDynArray<LogIntervalSetting> m_steps;
    uint32_t m_logarithmicSteps = 0;
    LogIntervalSetting m_logarithmic;
    EventLogSetting m_event;
    mutable std::recursive_mutex m_lock;
};

} // namespace TWSystem
