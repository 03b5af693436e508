// The meta tags every instrument stamps on a log set-up before it is programmed, so that a downloaded
// log describes where, when and with what it was made.

#include "families/CFamilyDeviceComm.h"

#include "families/CFamilyDeviceCommInternal.h"
#include "foundation/ByteFormat.h"
#include "foundation/CGuid.h"
#include "foundation/CalendarTime.h"
#include "foundation/Paths.h"
#include "foundation/SystemSettings.h"
#include "foundation/TimeZone.h"
#include "logfile/CTWLogFileCfg.h"
#include "transport/IIOAbstract.h"

namespace TWSystem {

namespace {

// Tag ids of the base set (positions in the log files' name table).
constexpr uint16_t kTagMetaVersion = 1;
constexpr uint16_t kTagDeviceName = 3;
constexpr uint16_t kTagDeviceSerialNum = 5;
constexpr uint16_t kTagDeviceTypeId = 6;
constexpr uint16_t kTagFirmwareRev = 7;
constexpr uint16_t kTagHardwareRev = 8;
constexpr uint16_t kTagSiteName = 9;
constexpr uint16_t kTagCreatorUserName = 11;
constexpr uint16_t kTagCreatorComputerName = 12;
constexpr uint16_t kTagApplicationName = 13;
constexpr uint16_t kTagApplicationVer = 14;
constexpr uint16_t kTagCreateDateTime = 15;
constexpr uint16_t kTagLogType = 17;
constexpr uint16_t kTagEventSensorId = 30;
constexpr uint16_t kTagEventParameterId = 31;
constexpr uint16_t kTagEventUnitsId = 32;
constexpr uint16_t kTagEventSensorSerialNum = 33;
constexpr uint16_t kTagValueCacheTimeOut = 52;
constexpr uint16_t kTagLogChannelCount = 53;
constexpr uint16_t kTagFirstChannel = 54; // CH0 SensorConnection; six tags a channel
// Within a group the offsets are 0 port, 1 sensor id, 2 parameter number, 3 parameter id, 4 unit,
// 5 sentinel. The last channel, 31, takes 54 + 6 * 31 = 240 to 245, below the time zone tag 252. A
// 34th channel would start at 252 and collide with it.
constexpr uint16_t kTagsPerChannel = 6;
constexpr uint16_t kTagLogSetupTimeZone = 252;
constexpr uint16_t kTagLogSetupIgnoreDst = 253;
constexpr uint16_t kTagDeviceAddress = 254;
constexpr uint16_t kTagDeviceCommCfg = 255;
constexpr uint16_t kTagBootCodeRev = 256;
constexpr uint16_t kTagLogSetupMemoryUsedPct = 257;
constexpr uint16_t kTagLogSetupBatteryUsedPct = 258;
constexpr uint16_t kTagLogSetupTimeZoneInfo = 261;
constexpr uint16_t kTagLogSetupTimeZoneInfoState = 262;

// The names run CH0 to CH31.
constexpr uint32_t kMaxChannels = 32;
// The log type for which FillLogMetaTags also stamps the event tags 30 to 33.
constexpr uint32_t kEventLog = 6;
constexpr uint32_t kMetaVersion = 2;

// This and the next two helpers fix the variant type under which a tag is stored; they also serve
// as the Make argument of TagWriter.
CVariant Word(uint16_t value)
{
    CVariant variant;
    variant.SetWord(value);
    return variant;
}

CVariant Text(const CWideString& value)
{
    CVariant variant;
    variant.SetString(value);
    return variant;
}

CVariant Float(float value)
{
    CVariant variant;
    variant.SetFloat(value);
    return variant;
}

// The five serial settings in the layout of the instrument's communication register: bit 0 framing,
// bits 1-3 baud index - 5, bit 4 data bits, bits 5-6 parity, bit 7 stop bits.
uint16_t PackCommSettings(uint32_t mode, uint32_t baudId, uint32_t dataBitsId, uint32_t parityId,
                          uint32_t stopBitsId)
{
    // Each field is masked to its width, so an odd id cannot spill into its neighbour; three bits
    // hold baud ids 5 to 12. Example: mode 1, baud id 7, data bits 1, parity 2, stop bits 1 give 1
    // + 4 + 16 + 64 + 128 = 213.
    return static_cast<uint16_t>((mode & 1) | ((baudId - 5) & 7) << 1 | (dataBitsId & 1) << 4 |
                                 (parityId & 3) << 5 | (stopBitsId & 1) << 7);
}

// Stops at the first failed store and keeps its code.
class TagWriter
{
public:
    // Only a reference is kept, so the configuration must outlive the writer.
    explicit TagWriter(CTWLogFileCfg& cfg) : m_cfg(cfg) {}

    // After a failure this does nothing, which lets callers chain many tags and test Result once
    // at the end.
    void Set(uint16_t id, const CVariant& value)
    {
        if (m_result == 0) {
            m_result = m_cfg.SetMetaTag(id, value);
        }
    }
    // A value read from the device: its failure ends the fill like a failed store, and after a failure
    // nothing more is read (on a silent line each read would wait its time-out).
    template <typename Read, typename T, typename Make>
    void SetRead(uint16_t id, Read&& read, const T& value, Make make)
    {
        // The value is taken by reference to the variable that read() fills, and make(value) runs
        // only after the read. Passed by value, it would still hold what the variable had before
        // the read.
        if (m_result == 0 && (m_result = read()) == 0) {
            Set(id, make(value));
        }
    }
    // A value that may be missing: a failed read only skips the tag; after a failure nothing is read.
    template <typename Read, typename T, typename Make>
    void SetIfRead(uint16_t id, Read&& read, const T& value, Make make)
    {
        // The code of the failed read is not kept in m_result, so later tags still go in. A failed
        // store of the value does end the fill.
        if (m_result == 0 && read() == 0) {
            Set(id, make(value));
        }
    }
    uint32_t Result() const { return m_result; }

private:
    CTWLogFileCfg& m_cfg;
    uint32_t m_result = 0;
};

} // namespace

uint32_t CFamilyDeviceComm::FillLogMetaTags(CTWLogFileCfg& cfg)
{
    // The checks and the GUID come first and return directly. The tags then go through one
    // TagWriter, whose first failure stops further device reads and is returned at the check
    // before the channel tags.
    if (const uint32_t result = CheckObject(); result != 0) {
        return result;
    }
    try {
        // Tag names exist for 32 channels only: refused before anything is set.
        if (cfg.GetChannels().GetCount() > kMaxChannels) {
            return kDevInvalidParameter;
        }
        TWSlaveIdRecord_s record;
        if (const uint32_t result = GetSlaveIdRecord(record); result != 0) {
            return result;
        }
        // Register map version 3 and above gets format 2, anything older format 1; the transfers
        // switch protocol at the same version.
        cfg.SetFormatVersion(record.registerMapVersion >= 3 ? 2 : 1);
        CGuid guid;
        // Created once and used for both the configuration and the scratch pad, so the two carry
        // the same GUID.
        if (const uint32_t result = guid.CreateNew(); result != 0) {
            return result;
        }
        if (const uint32_t result = cfg.SetNewLogGuid(guid); result != 0) {
            return result;
        }
        // The result of the pad write is ignored: a log can be set up without it, and
        // WriteLogCfgFile writes the pad again after programming.
        if (HasScratchPadRegister()) {
            CByteBuffer bytes;
            if (GuidToBytes(guid, bytes)) {
                WriteScratchPad(bytes);
            }
        }

        TagWriter tags(cfg);
        tags.Set(kTagMetaVersion, DWordValue(kMetaVersion));
        CWideString deviceName;
        tags.SetRead(
            kTagDeviceName, [&] { return GetDeviceName(deviceName); }, deviceName, Text);
        tags.Set(kTagDeviceSerialNum, DWordValue(record.serialNumber));
        tags.Set(kTagDeviceAddress, Word(GetDeviceAddress()));
        uint32_t connectionType = 0;
        const std::shared_ptr<CModbusComm> channel = GetModbusComm();
        // The serial settings are read only over a serial connection; without a channel, or over
        // another transport, tag 255 is left out.
        if (channel && channel->GetConnectionType(connectionType) == 0 &&
            connectionType == TWTools::kTransportTypeSerial) {
            uint32_t mode = 0;
            uint32_t baudId = 0;
            uint32_t dataBitsId = 0;
            uint32_t parityId = 0;
            uint32_t stopBitsId = 0;
            const auto read = [&] { return GetCommSettings(mode, baudId, dataBitsId, parityId, stopBitsId); };
            // Five values make one tag, so the value argument is a dummy 0 that the lambda
            // ignores. The lambda captures the five variables by reference and packs them after
            // the read has filled them.
            tags.SetIfRead(kTagDeviceCommCfg, read, 0, [&](int) {
                return Word(PackCommSettings(mode, baudId, dataBitsId, parityId, stopBitsId));
            });
        }
        tags.Set(kTagDeviceTypeId, Word(record.deviceTypeId));
        tags.Set(kTagBootCodeRev, Word(record.bootVersion));
        tags.Set(kTagFirmwareRev, Word(record.firmwareVersion));
        tags.Set(kTagHardwareRev, Word(record.hardwareVersion));
        CWideString siteName;
        tags.SetRead(
            kTagSiteName, [&] { return GetSiteName(siteName); }, siteName, Text);
        tags.Set(kTagCreatorUserName, Text(GetUserNameString()));
        tags.Set(kTagCreatorComputerName, Text(GetComputerNameString()));
        tags.Set(kTagApplicationName, Text(GetFileNameFromPath(GetModuleFilePath())));
        tags.Set(kTagApplicationVer, Text(GetProgramVersionString()));
        CVariant now;
        now.SetSystemTime(GetSystemTimeNow());
        tags.Set(kTagCreateDateTime, now);
        CVariant ignoreDst;
        ignoreDst.SetInt(GetIgnoreDST() ? 1 : 0);
        tags.Set(kTagLogSetupIgnoreDst, ignoreDst);
        TIME_ZONE_INFORMATION zone;
        const uint32_t zoneState = GetTimeZoneInformation(zone);
        // Every state other than daylight, a failed query included, takes the standard name; an
        // empty name is stored as "Unknown".
        const char16_t* zoneName = zoneState == kTimeZoneIdDaylight ? zone.DaylightName : zone.StandardName;
        tags.Set(kTagLogSetupTimeZone,
                 Text(zoneName[0] != 0 ? CWideString(zoneName) : CWideString(u"Unknown")));
        tags.Set(kTagLogSetupTimeZoneInfo, Text(FormatRecordAsHex(zone)));
        tags.Set(kTagLogSetupTimeZoneInfoState, DWordValue(zoneState));
        tags.Set(kTagLogType, Word(static_cast<uint16_t>(cfg.GetLogType())));
        // The three reads below can share this variable because each value is stored before the
        // next read starts.
        uint16_t value = 0;
        tags.SetIfRead(
            kTagValueCacheTimeOut, [&] { return GetMeasurementCacheTimeout(value); }, value, Word);
        tags.SetIfRead(
            kTagLogSetupMemoryUsedPct, [&] { return GetPercentMemoryUsed(value); }, value, Word);
        tags.SetIfRead(
            kTagLogSetupBatteryUsedPct, [&] { return GetPercentBatteryUsed(value); }, value, Word);
        // Must be tested here: FillChannelTags makes its own TagWriter, which starts without the
        // failure and would go on reading a silent device.
        if (tags.Result() != 0) {
            return tags.Result();
        }
        if (const uint32_t result = FillChannelTags(cfg); result != 0) {
            return result;
        }
        // Only event logs have an event channel to describe, so other types finish with success
        // here.
        return cfg.GetLogType() == kEventLog ? FillEventTags(cfg) : 0;
    } catch (...) {
        return kDevUnexpectedException;
    }
}

uint32_t CFamilyDeviceComm::FillChannelTags(CTWLogFileCfg& cfg)
{
    // FillLogMetaTags has already refused more than 32 channels, so the count fits a word and the
    // tag ids below stay inside their range.
    const CDynArray<LogChannelRef> channels = cfg.GetChannels();
    TagWriter tags(cfg);
    tags.Set(kTagLogChannelCount, Word(static_cast<uint16_t>(channels.GetCount())));
    // Testing the result here ends the loop at the first failure instead of walking the remaining
    // channels for nothing.
    for (uint32_t k = 0; k < channels.GetCount() && tags.Result() == 0; ++k) {
        const uint16_t port = channels[k].sensorConnection;
        const uint16_t parameter = channels[k].parameterNumber;
        // Channel 2, for example, starts at 54 + 6 * 2 = 66 and fills tags 66 to 71.
        const uint16_t first = static_cast<uint16_t>(kTagFirstChannel + kTagsPerChannel * k);
        tags.Set(first, Word(port));
        uint16_t sensorId = 0;
        // Port and parameter number come from the configuration; the ids, the unit and the
        // sentinel are asked of the device, and one failed read ends the whole fill.
        tags.SetRead(
            first + 1, [&] { return GetSensorId(port, sensorId); }, sensorId, Word);
        tags.Set(first + 2, Word(parameter));
        uint16_t parameterId = 0;
        tags.SetRead(
            first + 3, [&] { return GetSensorParameterId(port, parameter, parameterId); }, parameterId, Word);
        uint16_t unitId = 0;
        tags.SetRead(
            first + 4, [&] { return GetParameterUnits(port, parameter, unitId); }, unitId, Word);
        float sentinel = 0;
        tags.SetRead(
            first + 5, [&] { return GetParameterSentinelValue(port, parameter, sentinel); }, sentinel, Float);
    }
    return tags.Result();
}

uint32_t CFamilyDeviceComm::FillEventTags(CTWLogFileCfg& cfg)
{
    EventLogSetting event;
    // Without the event settings there is no port to ask about, so this returns before any device
    // read.
    if (const uint32_t result = cfg.GetEventSettings(event); result != 0) {
        return result;
    }
    // The event channel: sensor port and parameter number.
    const uint16_t port = event.channelWordA;
    const uint16_t parameter = event.channelWordB;
    TagWriter tags(cfg);
    uint16_t sensorId = 0;
    tags.SetRead(
        kTagEventSensorId, [&] { return GetSensorId(port, sensorId); }, sensorId, Word);
    uint16_t parameterId = 0;
    tags.SetRead(
        kTagEventParameterId, [&] { return GetSensorParameterId(port, parameter, parameterId); }, parameterId,
        Word);
    uint16_t unitId = 0;
    tags.SetRead(
        kTagEventUnitsId, [&] { return GetParameterUnits(port, parameter, unitId); }, unitId, Word);
    // A sensor serial number needs 32 bits, hence DWordValue where the ids above use Word.
    uint32_t serial = 0;
    tags.SetRead(
        kTagEventSensorSerialNum, [&] { return GetSensorSerialNumber(port, serial); }, serial, DWordValue);
    return tags.Result();
}

} // namespace TWSystem
