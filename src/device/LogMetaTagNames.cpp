/*
 * Maps log meta tag ids to names and back through one table, in which the index is the id. The
 * table is built on first use from two fixed lists with the generated channel names between them,
 * and is then shared read-only by both lookups. Ids therefore depend on list order: a name
 * inserted or removed in the middle renumbers those after it.
 */
#include "device/LogMetaTagNames.h"

#include "foundation/TextFormat.h"

#include <array>
#include <string>

namespace {

// A name missing here would leave a null pointer at the end of the array, which the string_view in
// Names() cannot take. An unused id therefore keeps an empty string.
constexpr const char16_t* kFixedNamesLow[kFirstChannelMetaTagId] = {
    u"Unknown",
    u"MetaVersion",
    u"", // reserved
    u"DeviceName",
    u"LogFileNum",
    u"DeviceSerialNum",
    u"DeviceTypeId",
    u"FirmwareRev",
    u"HardwareRev",
    u"SiteName",
    u"SiteGUID",
    u"CreatorUserName",
    u"CreatorComputerName",
    u"ApplicationName",
    u"ApplicationVer",
    u"CreateDateTime",
    u"LogGUID",
    u"LogType",
    u"LevelMeasurementMode",
    u"SpecificGravity",
    u"LevelReferenceMode",
    u"RemindMeLater",
    u"LevelReferenceVal",
    u"LevelUnitId",
    u"LevelRefDepthOfProbe",
    u"LevelRefPressureOffset",
    u"LevelRefPressure",
    u"LevelRefPressureUnitId",
    u"LevelRefTemp",
    u"LevelRefTempUnitId",
    u"EventSensorId",
    u"EventParameterId",
    u"EventUnitsId",
    u"EventSensorSerialNum",
    u"BaroAdjustedValues",
    u"LevelOffset",
    u"LevelRefHeadPressure",
    u"DynamicSpecificGravityFactor",
    u"TDSFactor",
    u"SpecCondMethod_KCellOffset",
    u"SpecCondMethod_KCellConstant",
    u"SpecificConductivityMethod",
    u"SpecCondCoeff_RefTemp",
    u"SpecCondCoeff_Alpha",
    u"SpecCondCoeff_Beta0",
    u"SpecCondCoeff_Beta1",
    u"SpecCondCoeff_Beta2",
    u"SpecCondCoeff_Beta3",
    u"SpecCondCoeff_Beta4",
    u"SpecCondCoeff_Beta5",
    u"SpecCondCoeff_Beta6",
    u"SpecCondCoeff_Beta7",
    u"ValueCacheTimeOut",
    u"LogChannelCount",
};

constexpr uint16_t kFirstHighFixedId =
    kFirstChannelMetaTagId + kMetaTagFieldsPerChannel * kMetaTagChannelCount; // 246

// Entry 0 is id 246, and the 23 entries run to id 268.
constexpr const char16_t* kFixedNamesHigh[kLogMetaTagNameCount - kFirstHighFixedId] = {
    u"VPryvel_PumpTestId",
    u"VPryvel_PumpTestName",
    u"VPryvel_PryvelId",
    u"VPryvel_PryvelName",
    u"VPryvel_PumpWellVesk",
    u"LogCfgId",
    u"LogSetupTimeZone",
    u"LogSetupIgnoreDST",
    u"DeviceAddress",
    u"DeviceCommCfg",
    u"BootCodeRev",
    u"LogSetupMemoryUsedPct",
    u"LogSetupBatteryUsedPct",
    u"LogSetupBattMeasCnt",
    u"LogSetupTotalMeasCnt",
    u"LogSetupTimeZoneInfo",
    u"LogSetupTimeZoneInfoState",
    u"LogTemplateName",
    u"LogTemplateDescription",
    u"LogSetupHeadUnitId",
    u"LogSetupHeadRefMode",
    u"LogSetupHeadRefVal",
    u"LogSetupHeadRefPressure",
};

// The position is the field offset within a channel's six ids.
constexpr const char16_t* kChannelFieldNames[kMetaTagFieldsPerChannel] = {
    u"SensorConnection", u"SensorId", u"ParameterNumber", u"ParameterId", u"UnitsId", u"SentinelValue"};

using NameTable = std::array<CWideString, kLogMetaTagNameCount>;

const NameTable& Names()
{
    // Initialised once, even with concurrent first calls, and unchanged afterwards, so the
    // pointers GetLogMetaTagName returns stay valid until static objects are destroyed at exit.
    static const NameTable table = [] {
        NameTable names;
        for (uint16_t id = 0; id < kFirstChannelMetaTagId; ++id) {
            names[id] = CWideString(std::u16string_view(kFixedNamesLow[id]));
        }
        for (uint16_t channel = 0; channel < kMetaTagChannelCount; ++channel) {
            for (uint16_t field = 0; field < kMetaTagFieldsPerChannel; ++field) {
                // Channel 2, field 3 gives 54 + 12 + 3 = 69, named "CH2 ParameterId". Channels
                // count from 0, so the last one ends at id 245 with "CH31 SentinelValue".
                const uint16_t id = kFirstChannelMetaTagId + kMetaTagFieldsPerChannel * channel + field;
                names[id] = CWideString(std::u16string_view(
                    FormatTextOf(u"CH%d %s", static_cast<int>(channel), kChannelFieldNames[field])));
            }
        }
        for (uint16_t id = kFirstHighFixedId; id < kLogMetaTagNameCount; ++id) {
            names[id] = CWideString(std::u16string_view(kFixedNamesHigh[id - kFirstHighFixedId]));
        }
        return names;
    }();
    return table;
}

} // namespace

const char16_t* GetLogMetaTagName(uint16_t id)
{
    const CWideString& name = Names()[id < kLogMetaTagNameCount ? id : 0];
    // An empty name may have no buffer; the literal keeps the result non-null.
    return name.GetBuffer() ? name.GetBuffer() : u"";
}

uint16_t GetMetaTagId(const char16_t* name)
{
    if (!name || !name[0]) {
        return 0;
    }
    const NameTable& names = Names();
    for (uint16_t id = 0; id < kLogMetaTagNameCount; ++id) {
        if (!names[id].IsEmpty() && names[id].CompareNoCase(name) == 0) {
            return id;
        }
    }
    // Also the id of "Unknown", so a caller cannot tell that name from no match.
    return 0;
}
