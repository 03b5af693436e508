// The configuration block: the byte form of a log configuration, big-endian throughout.
//
//   u16 format version (1, 2); 64-byte name (32 units, zero-filled); version 2: 16-byte log GUID;
//   u16 notes size; u16 option flags; u16 log type; u16 configuration mode; u32 + u16 start time;
//   sampling settings by type (each duration s first, intervals ms):
//     1, 3, 5: duration, interval                             2: duration, interval, u16 count, u16 s
//     4: u16 step count (mode 2: bit 15 = logarithmic steps), then duration, interval per step
//     6: duration, sample interval, u16 samples/default log, u16 word A, u16 word B, u16 flags,
//        f32 high, f32 low, f32 change
//   u16 1, u16 channel count, u16 sensor connection + u16 parameter number per channel;
//   optional: u16 1, u16 tag count, per tag 64-byte name, u16 variant type, u16 length, the value.

#include "logfile/CTWLogFileCfg.h"

#include "foundation/ByteFormat.h"
#include "foundation/CByteReader.h"
#include "foundation/CByteWriter.h"
#include "foundation/CGuid.h"
#include "foundation/ErrorLog.h"
#include "logfile/LogFileResults.h"
#include "logfile/MetaTagIds.h"

#include <string>

namespace TWSystem {

namespace {

constexpr uint32_t kBlockCapacity = 65536;
constexpr uint16_t kSectionVersion = 1;
// Together with the next constant this splits the 16-bit step count word: the low 15 bits count
// the steps, the top bit is the flag.
constexpr uint16_t kStepCountMask = 0x7FFF;
constexpr uint16_t kLogarithmicStepsBit = 0x8000;

// The width of a value of each variant type in the block; 0 for text (its length says) and for
// codes the block cannot hold.
uint32_t ValueWidth(uint32_t type)
{
    switch (type) {
    case CVariant::kTypeByte:
    case CVariant::kTypeChar:
        return 1;
    case CVariant::kTypeShort:
    case CVariant::kTypeWord:
    case CVariant::kTypeWChar:
        return 2;
    case CVariant::kTypeLong:
    case CVariant::kTypeDWord:
    case CVariant::kTypeFloat:
    case CVariant::kTypeInt:
    case CVariant::kTypeUInt:
        return 4;
    // Six bytes because a time is stored as 32-bit seconds plus a 16-bit fraction, not as a
    // SYSTEMTIME record.
    case CVariant::kTypeSystemTime:
        return 6;
    case CVariant::kTypeDouble:
        return 8;
    case CVariant::kTypeGuid:
        return 16;
    default:
        return 0;
    }
}

bool IsStoredType(uint32_t type)
{
    // Relies on the numeric order of the CVariant type codes. A further storable type must lie
    // inside this range and also needs its case in ValueWidth, WriteTagValue and ReadTagValue;
    // otherwise it falls into their defaults, where the width says 0 but four bytes are written.
    return type >= CVariant::kTypeByte && type <= CVariant::kTypeChar;
}

bool WriteSetting(CByteWriter& writer, const LogIntervalSetting& setting)
{
    // The duration goes first although the struct declares the interval first. ReadSetting must
    // keep the same order.
    return writer.WriteUInt32(setting.durationS) && writer.WriteUInt32(setting.intervalMs);
}

uint32_t ReadSetting(CByteReader& reader, LogIntervalSetting& setting)
{
    // Reads straight into the caller's record, so when the second read fails the new duration is
    // already in place.
    if (const uint32_t result = reader.ReadUInt32(setting.durationS); result != kResultOk) {
        return result;
    }
    return reader.ReadUInt32(setting.intervalMs);
}

// The value bytes of a tag; false when the type has no block form or the value does not fit.
uint32_t WriteTagValue(CByteWriter& writer, const CVariant& value)
{
    const uint32_t type = value.GetType();
    if (!IsStoredType(type)) {
        return kLogUnexpected;
    }
    bool written = false;
    if (type == CVariant::kTypeString) {
        const CWideString text = value.ToString();
        // The length is counted in 16-bit units here but stored in bytes, hence the factor 2.
        // 32767 units make 65534 bytes and fit; 32768 units make 65536 and are refused.
        const uint32_t units = static_cast<uint32_t>(text.GetLength());
        // The length field has 16 bits: a longer text would shift every record after it.
        if (2 * units > 0xFFFF) {
            return kLogUnexpected;
        }
        // Exactly as many units are written as the length field announces, since the parser finds
        // the next record by that length.
        written = writer.WriteUInt16(static_cast<uint16_t>(type)) &&
                  writer.WriteUInt16(static_cast<uint16_t>(2 * units)) && writer.WriteString(text, units);
        return written ? kResultOk : kOutOfMemory;
    }
    // The width written here has to equal the number of bytes the switch below produces. If they
    // differed, the parser would skip the tag or read the following records from the wrong place.
    written = writer.WriteUInt16(static_cast<uint16_t>(type)) &&
              writer.WriteUInt16(static_cast<uint16_t>(ValueWidth(type)));
    switch (type) {
    case CVariant::kTypeByte:
    // Both one-byte types are written alike; the type code in front lets ReadTagValue restore the
    // right one.
    case CVariant::kTypeChar:
        written = written && writer.WriteUInt8(value.GetByte());
        break;
    case CVariant::kTypeShort:
    case CVariant::kTypeWord:
        written = written && writer.WriteUInt16(value.GetWord());
        break;
    case CVariant::kTypeWChar:
        written = written && writer.WriteUInt16(value.GetWChar());
        break;
    case CVariant::kTypeFloat:
        written = written && writer.WriteFloat(value.GetFloat());
        break;
    case CVariant::kTypeDouble:
        written = written && writer.WriteDouble(value.GetDouble());
        break;
    // Stored in the compact device form, 4 bytes of seconds and 2 of fraction, which makes up the
    // 6 that ValueWidth announces.
    case CVariant::kTypeSystemTime: {
        SYSTEMTIME time;
        value.GetSystemTime(time);
        const CDeviceTime deviceTime(time);
        written = written && writer.WriteUInt32(deviceTime.GetSeconds()) &&
                  writer.WriteUInt16(deviceTime.GetFraction());
        break;
    }
    case CVariant::kTypeGuid: {
        GUID guid;
        value.GetGuid(guid);
        written = written && writer.WriteGuid(guid);
        break;
    }
    default: // the 32-bit integer kinds
        // Signed and unsigned kinds share one path because the cast keeps the bits: -1 is stored
        // as 0xFFFFFFFF, and ReadTagValue casts it back by the type code.
        written = written && writer.WriteUInt32(static_cast<uint32_t>(value.GetLong()));
        break;
    }
    return written ? kResultOk : kOutOfMemory;
}

// Reads a value of a fixed-width type; the caller has checked that its bytes are there.
CVariant ReadTagValue(CByteReader& reader, uint32_t type)
{
    // The read results below are dropped because ParseCfgBlockLocked has already compared the
    // length with ValueWidth and with the bytes remaining.
    CVariant value;
    switch (type) {
    case CVariant::kTypeByte: {
        uint8_t v = 0;
        reader.ReadUInt8(v);
        value.SetByte(v);
        break;
    }
    case CVariant::kTypeChar: {
        uint8_t v = 0;
        reader.ReadUInt8(v);
        value.SetChar(static_cast<char>(v));
        break;
    }
    case CVariant::kTypeShort:
    case CVariant::kTypeWord:
    case CVariant::kTypeWChar: {
        uint16_t v = 0;
        reader.ReadUInt16(v);
        // The three 16-bit types have the same bytes and differ only in how they are taken: 0xFFFE
        // becomes -2 as a short and 65534 as a word.
        if (type == CVariant::kTypeShort) {
            value.SetShort(static_cast<int16_t>(v));
        } else if (type == CVariant::kTypeWord) {
            value.SetWord(v);
        } else {
            value.SetWChar(static_cast<char16_t>(v));
        }
        break;
    }
    case CVariant::kTypeFloat: {
        float v = 0;
        reader.ReadFloat(v);
        value.SetFloat(v);
        break;
    }
    case CVariant::kTypeDouble: {
        double v = 0;
        reader.ReadDouble(v);
        value.SetDouble(v);
        break;
    }
    case CVariant::kTypeSystemTime: {
        // The counterpart of the seconds and fraction written by WriteTagValue, turned back into a
        // SYSTEMTIME.
        CDeviceTime time;
        reader.ReadDeviceTime(time);
        value.SetSystemTime(time.ToSystemTime());
        break;
    }
    case CVariant::kTypeGuid: {
        GUID guid;
        reader.ReadGuid(guid);
        value.SetGuid(guid);
        break;
    }
    // The 32-bit integers share one read. The last branch takes kTypeUInt, and with it any code
    // that has no case of its own.
    default: {
        uint32_t v = 0;
        reader.ReadUInt32(v);
        if (type == CVariant::kTypeLong) {
            value.SetLong(static_cast<int32_t>(v));
        } else if (type == CVariant::kTypeDWord) {
            value.SetDWord(v);
        } else if (type == CVariant::kTypeInt) {
            value.SetInt(static_cast<int32_t>(v));
        } else {
            value.SetUInt(v);
        }
        break;
    }
    }
    return value;
}

// Moves the reader past n bytes; the caller has checked that they are there.
void Skip(CByteReader& reader, uint32_t n)
{
    uint8_t byte = 0;
    for (uint32_t i = 0; i < n; ++i) {
        reader.ReadUInt8(byte);
    }
}

} // namespace

uint32_t CTWLogFileCfg::BuildCfgBlock(CByteBuffer& buffer) const
{
    std::lock_guard lock(m_lock);
    const uint32_t result = GuardLogOperation([&] { return BuildCfgBlockLocked(buffer); });
    // A block that failed half-way is no block; nothing of it may be stored.
    if (result != kResultOk && result != kLogInvalidType && result != kLogNoParameters &&
        result != kLogInvalidName) {
        buffer.Free();
    }
    return result;
}

uint32_t CTWLogFileCfg::BuildCfgBlockLocked(CByteBuffer& buffer) const
{
    // These checks must stay ahead of SetSize, because BuildCfgBlock takes their codes as proof
    // that the buffer was not touched. Their order decides which code is given when several things
    // are missing.
    if (m_logType == kLogTypeNone) {
        return kLogInvalidType;
    }
    if (m_channels.IsEmpty()) {
        return kLogNoParameters;
    }
    if (m_name.IsEmpty()) {
        return kLogInvalidName;
    }
    // The full capacity is requested once, before writing. A write that returns false later on is
    // reported as kOutOfMemory as well.
    if (!buffer.SetSize(kBlockCapacity)) {
        return kOutOfMemory;
    }
    CByteWriter writer(buffer);
    // Selects the big-endian form; the parser sets the same option on its reader, and the two must
    // agree.
    writer.SetHighWordFirst(true);
    bool ok = writer.WriteUInt16(m_formatVersion) && writer.WriteString(m_name, kMaxLogNameLength);
    // Version 1 has no GUID field and carries the GUID only in its tag. The fixed part up to the
    // start time is thus 80 bytes long in version 1 and 96 in version 2.
    if (m_formatVersion == 2) {
        ok = ok && writer.WriteGuid(m_logGuid);
    }
    ok = ok && writer.WriteUInt16(m_notesSize) && writer.WriteUInt16(m_optionFlags) &&
         writer.WriteUInt16(static_cast<uint16_t>(m_logType)) && writer.WriteUInt16(m_configMode) &&
         writer.WriteUInt32(m_startTime.GetSeconds()) && writer.WriteUInt16(m_startTime.GetFraction());
    if (!ok) {
        return kOutOfMemory;
    }

    switch (m_logType) {
    case kLogTypeLinear:
    case kLogTypeFastLinear:
        // A version 1 linear log with one channel and no tags comes to 100 bytes: 80 fixed, 8
        // here, 4 for the channel section's version and count, 4 for the channel, and 4 for an
        // empty tag section.
        ok = WriteSetting(writer, m_linear);
        break;
    case kLogTypeLogarithmic:
        ok = WriteSetting(writer, m_logarithmic);
        break;
    case kLogTypeLinearAverage:
        ok = writer.WriteUInt32(m_linearAverage.durationS) &&
             writer.WriteUInt32(m_linearAverage.logIntervalMs) &&
             writer.WriteUInt16(m_linearAverage.samplesAveraged) &&
             writer.WriteUInt16(m_linearAverage.sampleIntervalS);
        break;
    case kLogTypeStepLinear: {
        // Tested before the count is written. The limit also keeps the top bit of the count word
        // free for the flag.
        if (m_steps.GetCount() > kMaxLogSteps) {
            return kLogUnexpected;
        }
        uint16_t count = static_cast<uint16_t>(m_steps.GetCount());
        // The flag exists only in extended mode; in another mode m_logarithmicSteps is not
        // written. Five steps with the flag give 0x8005, without it 0x0005.
        if (m_configMode == kConfigModeExtended && m_logarithmicSteps != 0) {
            count |= kLogarithmicStepsBit;
        }
        ok = writer.WriteUInt16(count);
        for (const LogIntervalSetting& step : m_steps) {
            ok = ok && WriteSetting(writer, step);
        }
        break;
    }
    case kLogTypeEvent:
        // The order is that of the block, not of the struct, and must match the chain of reads in
        // ParseCfgBlockLocked.
        ok = writer.WriteUInt32(m_event.durationS) && writer.WriteUInt32(m_event.sampleIntervalMs) &&
             writer.WriteUInt16(m_event.samplesPerDefaultLog) && writer.WriteUInt16(m_event.channelWordA) &&
             writer.WriteUInt16(m_event.channelWordB) && writer.WriteUInt16(m_event.flags) &&
             writer.WriteFloat(m_event.highTrigger) && writer.WriteFloat(m_event.lowTrigger) &&
             writer.WriteFloat(m_event.changeTrigger);
        break;
    default:
        // Must not be kLogInvalidType: the buffer already holds the fixed part here, and
        // BuildCfgBlock frees it only for codes outside its three early ones.
        return kLogUnexpected;
    }

    ok = ok && writer.WriteUInt16(kSectionVersion) &&
         writer.WriteUInt16(static_cast<uint16_t>(m_channels.GetCount()));
    for (const LogChannelRef& channel : m_channels) {
        ok =
            ok && writer.WriteUInt16(channel.sensorConnection) && writer.WriteUInt16(channel.parameterNumber);
    }
    // The tag section is written even when there are no tags, with a count of 0.
    ok = ok && writer.WriteUInt16(kSectionVersion) &&
         writer.WriteUInt16(static_cast<uint16_t>(m_metaTags.GetCount()));
    // Both counts were narrowed to 16 bits when written, so 65536 entries would appear as 0. This
    // test rejects such a block before it is used. A failed write takes precedence in the code
    // returned.
    if (!ok || m_channels.GetCount() > 0xFFFF || m_metaTags.GetCount() > 0xFFFF) {
        return ok ? kLogUnexpected : kOutOfMemory;
    }
    for (const LogMetaTag& tag : m_metaTags) {
        if (!writer.WriteString(tag.Name(), kMaxMetaTagNameLength)) {
            return kOutOfMemory;
        }
        // The code is passed on as it is, so the caller can tell a value without a block form
        // (kLogUnexpected) from a failed write (kOutOfMemory).
        if (const uint32_t result = WriteTagValue(writer, tag.Value()); result != kResultOk) {
            return result;
        }
    }
    return kResultOk;
}

uint32_t CTWLogFileCfg::ParseCfgBlock(const CByteBuffer& buffer)
{
    std::lock_guard lock(m_lock);
    // The lock is held over the whole parse, so no other thread sees a half-read configuration
    // meanwhile. After a failure, the fields read up to that point keep their new values and
    // m_loaded stays as it was.
    return GuardLogOperation([&] { return ParseCfgBlockLocked(buffer); });
}

uint32_t CTWLogFileCfg::ParseCfgBlockLocked(const CByteBuffer& buffer)
{
    if (buffer.IsEmpty()) {
        return kFailure;
    }
    CByteReader reader(buffer);
    reader.SetHighWordFirst(true);
    uint32_t result = kResultOk;
    // Each field is stored as soon as it is read.
    auto read16 = [&](uint16_t& field) { return result = reader.ReadUInt16(field), result == kResultOk; };
    // Both lambdas leave the reader's code in result and return whether the read succeeded. Reads
    // can therefore be chained with &&, and returning result hands on the code of the one that
    // failed.
    auto read32 = [&](uint32_t& field) { return result = reader.ReadUInt32(field), result == kResultOk; };

    uint16_t version = 0;
    if (!read16(version)) {
        return result;
    }
    // Tested before any member is changed, so a block of an unknown version leaves the object as
    // it was.
    if (version != 1 && version != 2) {
        return kLogBadFormatVersion;
    }
    m_formatVersion = version;
    if ((result = reader.ReadFixedText(kMaxLogNameLength, m_name)) != kResultOk) {
        return result;
    }
    if (version == 2) {
        // Read into a local first, so a block that ends inside the GUID does not disturb
        // m_logGuid.
        GUID guid;
        if ((result = reader.ReadGuid(guid)) != kResultOk) {
            return result;
        }
        m_logGuid = guid;
    }
    uint16_t logType = 0;
    if (!read16(m_notesSize) || !read16(m_optionFlags) || !read16(logType)) {
        return result;
    }
    // Tested on the local value, so m_logType never takes a number outside 1 to 6 from a block.
    // Type 0 is refused too.
    if (logType < kLogTypeLinear || logType > kLogTypeEvent) {
        return kLogInvalidType;
    }
    m_logType = logType;
    if (!read16(m_configMode)) {
        return result;
    }
    CDeviceTime start;
    if ((result = reader.ReadDeviceTime(start)) != kResultOk) {
        return result;
    }
    m_startTime = start;

    const bool standardOnly =
        logType == kLogTypeLinear || logType == kLogTypeFastLinear || logType == kLogTypeLogarithmic;
    // Linear, fast linear and logarithmic logs must have mode 1 exactly; the other types accept 0,
    // 1 and 2.
    if (standardOnly ? m_configMode != kConfigModeStandard : m_configMode > kConfigModeExtended) {
        return kLogBadFormatVersion;
    }
    switch (logType) {
    case kLogTypeLinear:
    case kLogTypeFastLinear:
        result = ReadSetting(reader, m_linear);
        break;
    case kLogTypeLogarithmic:
        result = ReadSetting(reader, m_logarithmic);
        break;
    case kLogTypeLinearAverage:
        // The outcome of these chains is not used directly: a failed read stays in result, which
        // is tested once after the switch.
        if (read32(m_linearAverage.durationS) && read32(m_linearAverage.logIntervalMs)) {
            read16(m_linearAverage.samplesAveraged) && read16(m_linearAverage.sampleIntervalS);
        }
        break;
    case kLogTypeStepLinear: {
        uint16_t count = 0;
        if (!read16(count)) {
            break;
        }
        // In extended mode 0x8003 means three steps with the flag set. In another mode the bit is
        // not split off, so the same word counts as 32771 steps and fails the limit below.
        if (m_configMode == kConfigModeExtended) {
            m_logarithmicSteps = (count & kLogarithmicStepsBit) ? 1 : 0;
            count &= kStepCountMask;
        }
        if (count > kMaxLogSteps) {
            return kLogUnexpected;
        }
        for (uint16_t i = 0; i < count && result == kResultOk; ++i) {
            LogIntervalSetting step;
            // Steps are appended, so parsing into an object that already has some adds to them.
            if ((result = ReadSetting(reader, step)) == kResultOk && m_steps.Add(step) < 0) {
                result = kOutOfMemory;
            }
        }
        break;
    }
    case kLogTypeEvent: {
        auto readFloat = [&](float& field) { return result = reader.ReadFloat(field), result == kResultOk; };
        if (read32(m_event.durationS) && read32(m_event.sampleIntervalMs) &&
            read16(m_event.samplesPerDefaultLog) && read16(m_event.channelWordA) &&
            read16(m_event.channelWordB) && read16(m_event.flags)) {
            readFloat(m_event.highTrigger) && readFloat(m_event.lowTrigger) &&
                readFloat(m_event.changeTrigger);
        }
        break;
    }
    }
    // The common exit for read errors in all the cases above; going on would take leftover bytes
    // for the channel section.
    if (result != kResultOk) {
        return result;
    }

    uint16_t channelVersion = 0, channelCount = 0;
    if (!read16(channelVersion)) {
        return result;
    }
    if (channelVersion != kSectionVersion) {
        return kLogBadFormatVersion;
    }
    if (!read16(channelCount)) {
        return result;
    }
    for (uint16_t i = 0; i < channelCount; ++i) {
        LogChannelRef channel;
        if (!read16(channel.sensorConnection) || !read16(channel.parameterNumber)) {
            return result;
        }
        // Appended directly, without the duplicate test of AddChannel: a pair that occurs twice in
        // the block is also twice in the list.
        if (m_channels.Add(channel) < 0) {
            return kOutOfMemory;
        }
    }

    // The tag section is optional, so a block that ends right after its channels is complete.
    if (reader.GetRemaining() > 0) {
        uint16_t metaVersion = 0;
        if (!read16(metaVersion)) {
            return result;
        }
        // A meta section of another version is left unread.
        if (metaVersion == kSectionVersion) {
            uint16_t tagCount = 0;
            if (!read16(tagCount)) {
                return result;
            }
            for (uint16_t i = 0; i < tagCount; ++i) {
                CWideString name;
                uint16_t type = 0, length = 0;
                if ((result = reader.ReadFixedText(kMaxMetaTagNameLength, name)) != kResultOk ||
                    !read16(type) || !read16(length)) {
                    return result;
                }
                // An unknown type code ends the parse with an error, whereas a known type with an
                // unsuitable length only loses that one tag.
                if (!IsStoredType(type)) {
                    return kLogUnexpected;
                }
                // Must come before both the skipping and the reading below, since Skip and
                // ReadTagValue do not look at the results of their reads.
                if (reader.GetRemaining() < length) {
                    return kBufferOverrun;
                }
                // The length field bounds every record, so a record that disagrees with its type is
                // stepped over whole and the records after it stay in place.
                const uint32_t width = ValueWidth(type);
                // Text needs an even number of bytes, and 0 is allowed. Other types need their
                // exact width: a 4-byte integer with length 2 is skipped, as is a text of 7 bytes.
                const bool fits = type == CVariant::kTypeString ? length % 2 == 0 : length == width;
                if (!fits || !IsValidMetaTagName(name)) {
                    Skip(reader, length);
                    // Recorded in the log rather than returned, so one unusable tag does not cost
                    // the rest of the configuration.
                    AppendErrorLog(CWideString(
                        u"Log configuration \"%s\": meta tag \"%s\" skipped - value type %u, length %u",
                        m_name, name, static_cast<unsigned>(type), static_cast<unsigned>(length)));
                    continue;
                }
                CVariant value;
                if (type == CVariant::kTypeString) {
                    CWideString text;
                    // The length is in bytes, the reader counts 16-bit units: 10 bytes are 5
                    // units.
                    reader.ReadFixedText(length / 2u, text);
                    // A null text is replaced by an empty one, so the tag still gets a text value.
                    value.SetString(text.IsNull() ? CWideString(u"") : text);
                } else {
                    value = ReadTagValue(reader, type);
                }
                // Appended without looking for a tag of the same name. If a block repeats a name,
                // all its tags stay in the list and the lookups return the first.
                if (m_metaTags.Add(LogMetaTag(name, std::move(value))) < 0) {
                    return kOutOfMemory;
                }
            }
        }
    }

    // Has to follow the tag section, because version 1 has the GUID only as a tag. A tag that does
    // not hold text sets the field to the all-zero GUID; without the tag the field keeps its
    // previous value.
    if (version == 1) {
        if (const LogMetaTag* tag = FindTagById(kMetaTagLogGuid)) {
            GUID guid{};
            if (tag->Value().GetType() == CVariant::kTypeString) {
                CGuid::Parse(tag->GetValueBlob(), guid);
            }
            m_logGuid = guid;
        }
    }
    // Set last, so that only a parse that went through to the end marks the object as loaded.
    m_loaded = 1;
    return kResultOk;
}

} // namespace TWSystem
